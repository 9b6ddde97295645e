#pragma once

namespace engine {
class Content;
}

namespace engine::render {

// Registers the rendering components and the named materials (content/materials.json), so that templates and
// content can name them. Called where the engine is assembled (engine/Engine.cpp).
void Register(Content& content);

}  // namespace engine::render
