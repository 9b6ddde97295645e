#include "engine/core/Engine.h"

#include "engine/core/Error.h"

namespace engine {

// Set by the constructor in engine/Engine.cpp; the previous engine becomes current again when this
// one ends.
Engine* Engine::s_current = nullptr;

Engine& Engine::Current() {
    if (s_current == nullptr) {
        throw Error("No engine is running");
    }
    return *s_current;
}

bool Engine::HasCurrent() {
    return s_current != nullptr;
}

}  // namespace engine
