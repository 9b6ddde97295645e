#pragma once

#include <cstdint>

namespace engine {

// Game time, read by the game as the engine's `Time`. Written only by the frame loop.
// During a fixed step, `deltaTime` reads the fixed step and `time` the fixed-step clock, so that
// physics-step code can use the same expressions as frame code.
struct Time {
    float deltaTime = 0.0f;                // scaled seconds of this frame (of this step inside a fixed step)
    float unscaledDeltaTime = 0.0f;        // real seconds of this frame
    float fixedDeltaTime = 0.02f;          // physics step, seconds
    float timeScale = 1.0f;                // 0 stops fixed steps and scaled waits
    float maximumDeltaTime = 1.0f / 3.0f;  // scaled frames are capped so a hitch cannot explode physics
    double time = 0.0;                     // scaled seconds since start
    double unscaledTime = 0.0;
    double timeSinceLevelLoad = 0.0;  // scaled seconds since the current scene was loaded
    double fixedTime = 0.0;           // scaled time of the last fixed step
    std::int64_t frameCount = 0;      // frames started so far
    int targetFrameRate = -1;         // -1: as fast as the platform allows
    bool inFixedStep = false;
};

}  // namespace engine
