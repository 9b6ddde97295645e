#pragma once

namespace engine {
class Content;
}

namespace engine::ui {

// Registers the interface components, so that templates and content can name them. Called where the engine is
// assembled (engine/Engine.cpp).
void Register(Content& content);

}  // namespace engine::ui
