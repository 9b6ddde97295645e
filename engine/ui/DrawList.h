#pragma once

// What the interface layer hands to the renderer each frame: textured, tinted quads in screen
// pixels, back to front. The UI builds it (layout, text, widgets); the renderer only draws it, so
// the interface works the same headless, where nothing draws.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine::ui {

// A picture in memory, RGBA8, rows top to bottom. The renderer uploads it once per `version`.
struct Image2D {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t version = 1;  // bump after changing the pixels
};

struct Quad {
    Vector2 min{0.0f};  // screen pixels, origin at the top-left corner
    Vector2 max{0.0f};
    Vector2 uvMin{0.0f};  // texture coordinates, (0,0) top-left of the image
    Vector2 uvMax{1.0f};
    Color color;                     // multiplies the texture
    const Image2D* image = nullptr;  // null: plain colour
    float rotation = 0.0f;           // radians, counter-clockwise on screen, about the centre
};

struct DrawList {
    Vector2 screenSize{1080.0f, 1920.0f};
    std::vector<Quad> quads;  // back to front
    void Clear() { quads.clear(); }
};

}  // namespace engine::ui
