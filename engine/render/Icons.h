#pragma once

// Icons of templates drawn from their models: a card or an offer shows what a raft looks like by
// naming the picture of its template as a sprite, "icon:prefabs/rafts/tower".
//
//     {"type": "Image", "sprite": "icon:prefabs/rafts/tower", "preserveAspect": true}
//
// The first request of a template makes its picture (an empty one); the next frame a renderer that
// keeps pictures (the OpenGL ES backend, in the window or for a headless screenshot) draws the
// template's meshes from above and behind, the way the game's camera sees the island, fitted into
// a square with a transparent background, and fills the picture in. The null backend draws none:
// headless, without screenshots, an icon stays empty and its image shows nothing. A picture is
// drawn once and lives as long as the process.

#include <string>
#include <string_view>

namespace engine {

class Engine;
class Renderer;
namespace ui {
struct Image2D;
}

class TemplateIcons {
public:
    static constexpr int Size = 256;  // pixels a side

    // The picture of the template at `prefabPath`; null while it has not been drawn yet.
    static const ui::Image2D* Get(std::string_view prefabPath);
    // Draws the pictures asked for and not drawn yet with `renderer`'s backend (Renderer::Render
    // does, before its frame). A template that cannot be loaded is reported once and left empty.
    static void DrawPending(Renderer& renderer, Engine& engine);
    static bool HasPending();
    // Makes the sprite scheme "icon" name these pictures (the render module's registration).
    static void RegisterSpriteSource();
};

}  // namespace engine
