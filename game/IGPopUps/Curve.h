#pragma once

#include <vector>

#include "engine/content/Fields.h"

namespace Kesto::PopUps {

// One key of a curve: the value at a time, and the slopes (value per unit of time) the curve
// arrives with and leaves with.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static void Fields(engine::Fields<Keyframe>& f);
};

// A value over time, smooth between its keys (cubic Hermite through each pair of neighbouring
// keys with their slopes). Before the first key and after the last the curve holds the end value;
// a curve without keys is 0 everywhere. Pop-ups read theirs over normalised time, 0 to 1.
//
//     {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1}]}   // eases out
struct Curve {
    std::vector<Keyframe> keys;  // in order of time

    // A straight line from (t0, v0) to (t1, v1).
    static Curve Linear(float t0, float v0, float t1, float v1);
    // `value` on [0, 1] and everywhere else.
    static Curve Constant(float value);

    float Evaluate(float t) const;

    static void Fields(engine::Fields<Curve>& f);
};

}  // namespace Kesto::PopUps
