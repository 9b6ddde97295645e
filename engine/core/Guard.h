#pragma once

#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

// The per-callback error guard: runs one engine callback; an error it throws is logged at error
// level with its message and the callback is abandoned, so the engine can go on with the next one.
// Returns false when the callback threw.
template <class F>
bool Guarded(F&& callback) noexcept {
    try {
        std::forward<F>(callback)();
        return true;
    } catch (const std::exception& e) {
        Log::Write(LogLevel::Error, e.what());
    } catch (...) {
        Log::Write(LogLevel::Error, "unknown error in a callback");
    }
    return false;
}

}  // namespace engine
