#pragma once

namespace engine {
class Content;
}

namespace engine::presentation {

// Registers the presentation stand-ins (the animation controller and particle effects), so that templates and
// content can name them. Called where the engine is assembled (engine/Engine.cpp).
void Register(Content& content);

}  // namespace engine::presentation
