#include <gtest/gtest.h>

#include "game/IGPopUps/Curve.h"
#include "game/IGPopUps/IGPopUpPreset.h"

namespace Kesto::PopUps::testing {
namespace {

// Sample points of each curve shape the presets use, with the value the curve must give there.
TEST(PopUpCurveTest, SamplePoints) {
    const Curve linear = Curve::Linear(0, 0, 1, 1);
    const Curve fade = Curve::Linear(0, 1, 1, 0);
    const Curve constant = Curve::Constant(0.7f);
    // Leaves with slope 2 and arrives flat: 2t - t^2, a rise that settles.
    const Curve easeOut{{{0, 0, 0, 2}, {1, 1, 0, 0}}};
    // Up and back down again, smooth through the middle key.
    const Curve hump{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
    const Curve single{{{0.3f, 4, 0, 0}}};
    const Curve empty;
    struct Case {
        const char* what;
        const Curve* curve;
        float t;
        float value;
    };
    const Case cases[] = {
        {"linear: start", &linear, 0.0f, 0.0f},
        {"linear: a quarter", &linear, 0.25f, 0.25f},
        {"linear: end", &linear, 1.0f, 1.0f},
        {"linear: held before the first key", &linear, -0.5f, 0.0f},
        {"linear: held after the last key", &linear, 1.7f, 1.0f},
        {"fade: a quarter", &fade, 0.25f, 0.75f},
        {"constant anywhere", &constant, 0.6f, 0.7f},
        {"ease out: a quarter", &easeOut, 0.25f, 0.4375f},
        {"ease out: half", &easeOut, 0.5f, 0.75f},
        {"ease out: nine tenths", &easeOut, 0.9f, 0.99f},
        {"hump: a quarter (smoothstep of the first half)", &hump, 0.25f, 0.5f},
        {"hump: the middle key", &hump, 0.5f, 1.0f},
        {"hump: three quarters, on the way down", &hump, 0.75f, 0.5f},
        {"hump: an eighth", &hump, 0.125f, 0.15625f},
        {"one key: its value everywhere", &single, 0.9f, 4.0f},
        {"no keys: nothing", &empty, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.value, 1e-5f) << c.what;
    }
}

// A new preset flies as the defaults say: up 50 pixels in one second, fading out, full size, no
// sideways drift, no icon, "+ 1".
TEST(PopUpCurveTest, ANewPresetHasTheDefaultFlight) {
    const IGPopUpPreset preset;
    EXPECT_EQ(preset.text, "+ 1");
    EXPECT_FALSE(preset.icon.present);
    EXPECT_EQ(preset.localOffset, engine::Vector2(0, 1));
    EXPECT_FLOAT_EQ(preset.flyDuration, 1.0f);
    EXPECT_EQ(preset.animationArea, engine::Vector2(50, 50));
    EXPECT_EQ(preset.customIconRotation, engine::Vector3(0));
    for (const float t : {0.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(preset.flyVerticalSpeedCurve.Evaluate(t), t, 1e-6f);
        EXPECT_FLOAT_EQ(preset.flyHorizontalSpeedCurve.Evaluate(t), 0.0f);
        EXPECT_FLOAT_EQ(preset.sizeCurve.Evaluate(t), 1.0f);
        EXPECT_NEAR(preset.alphaCurve.Evaluate(t), 1.0f - t, 1e-6f);
    }
}

}  // namespace
}  // namespace Kesto::PopUps::testing
