#pragma once

namespace engine {

class Content;

// Registers the components the engine itself provides (colliders, rigidbodies, renderers, ...) so
// that templates can name them. Content's constructor calls it; each engine module adds its lines
// to EngineComponents.cpp.
void RegisterEngineComponents(Content& content);

}  // namespace engine
