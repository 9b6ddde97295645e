#pragma once

namespace engine {

// Switches for players who want a calmer picture: no camera shake, fewer particles, no flashing,
// a text caret that stays lit. The settings set it from the stored "ReduceMotion" key.
struct MotionSettings {
    static inline bool reduceMotion = false;
};

}  // namespace engine
