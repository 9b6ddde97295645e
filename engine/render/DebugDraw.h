#pragma once

// Lines drawn for developers: a development build records them with the game time until which
// they show (the island assembly's rays, for one). Release builds of the game do not call it.

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class DebugDraw {
public:
    struct DebugLine {
        Vector3 from{0.0f};
        Vector3 to{0.0f};
        Color color;
        double until = 0.0;  // game time at which the line goes
    };

    // A line from `from` to `to` for `duration` seconds of game time.
    static void Line(const Vector3& from, const Vector3& to, const Color& color, float duration);
    // The lines still showing at game time `time`; older ones are forgotten.
    static const std::vector<DebugLine>& Lines(double time);
    static void Clear();

private:
    static inline std::vector<DebugLine> _lines;
};

}  // namespace engine
