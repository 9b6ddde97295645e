#pragma once

namespace engine {
class Content;
}

namespace engine::physics {

// Registers the physics components (bodies and colliders), so that templates and content can name them.
// Called where the engine is assembled (engine/Engine.cpp).
void Register(Content& content);

}  // namespace engine::physics
