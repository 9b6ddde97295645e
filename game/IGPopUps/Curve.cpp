/*
 * Builds and samples the keyed curves that shape a pop-up's flight, size and opacity over its
 * normalised time.
 */
#include "game/IGPopUps/Curve.h"

#include <algorithm>

namespace Kesto::PopUps {

void Keyframe::Fields(engine::Fields<Keyframe>& f) {
    f.Field("time", &Keyframe::time);
    f.Field("value", &Keyframe::value);
    f.Field("inTangent", &Keyframe::inTangent);
    f.Field("outTangent", &Keyframe::outTangent);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Using the chord's slope for every tangent makes the cubic a straight line: (0, 1) to (1, 0)
    // gives -1. Equal times would divide by zero, so they get slope 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    Curve curve;
    curve.keys = {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
    return curve;
}

Curve Curve::Constant(float value) {
    Curve curve;
    curve.keys = {{0.0f, value, 0.0f, 0.0f}, {1.0f, value, 0.0f, 0.0f}};
    return curve;
}

float Curve::Evaluate(float t) const {
    if (keys.empty()) {
        return 0.0f;
    }
    if (t <= keys.front().time) {
        return keys.front().value;
    }
    // With ordered keys, t now lies strictly between the first and last times, so the search below
    // cannot return begin or end and both neighbours exist.
    if (t >= keys.back().time) {
        return keys.back().value;
    }
    // The segment whose end key is the first after t.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe& key) { return time < key.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) {
        return b.value;
    }
    const float s = (t - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Slopes are per unit of time, so span converts them to the 0 to 1 segment. From value 0 with
    // outTangent 2 to value 1 with inTangent 0 over one second, t = 0.5 gives 0.125 * 2 + 0.5 =
    // 0.75.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

void Curve::Fields(engine::Fields<Curve>& f) {
    f.Field("keys", &Curve::keys);
}

}  // namespace Kesto::PopUps
