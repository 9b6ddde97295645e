#pragma once

// Engines for tests and the frame steps that drive them.

#include <cmath>
#include <filesystem>

#include "engine/Engine.h"

namespace support {

// Tests step the engine as the game runs: 60 frames a second.
inline constexpr float FrameSeconds = 1.0f / 60.0f;

// A bare engine: an in-memory store and no content.
inline engine::EngineConfig BareConfig() {
    engine::EngineConfig config;
    config.openStore = false;
    return config;
}

// An engine reading the content folder at `contentDir` (the game's own content/ by default),
// still with an in-memory store.
inline engine::EngineConfig ContentConfig(
    const std::filesystem::path& contentDir = std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content") {
    engine::EngineConfig config = BareConfig();
    config.contentDir = contentDir;
    return config;
}

// `count` frames of `delta` seconds each.
inline void Frames(engine::Engine& engine, int count, float delta = FrameSeconds) {
    for (int i = 0; i < count; ++i) {
        engine.Frame(delta);
    }
}

// Seconds of play at 60 frames a second, rounded to whole frames.
inline void Seconds(engine::Engine& engine, double seconds) {
    Frames(engine, static_cast<int>(std::lround(seconds / FrameSeconds)));
}

}  // namespace support
