/*
 * Pins down the conventions of the engine's rotation, vector and scalar helpers by comparing their
 * results with values worked out by hand. Vector results pass through ExpectNear, which compares
 * component by component within a tolerance, while rotations are judged by the angle between them
 * or by where they send an axis. The tests use no fixture and share no mutable state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"

namespace engine::math {
namespace {

constexpr float Eps = 1e-4f;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = Eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerTurnsAboutZThenXThenY) {
    ExpectNear(Euler({0, 90, 0}) * Forward, Right);
    ExpectNear(Euler({90, 0, 0}) * Forward, -Up);
    ExpectNear(Euler({0, 0, 90}) * Right, Up);
    // Roll first, then pitch, then yaw: the right axis after (0, 0, 90) then (0, 90, 0) points up.
    ExpectNear(Euler({0, 90, 90}) * Right, Up);
    // Pitch acts first and takes forward to straight down; that lies on the yaw axis, so the
    // second 90 changes nothing.
    ExpectNear(Euler({90, 90, 0}) * Forward, -Up);
    ExpectNear(Euler({30, 0, 0}) * Up, {0.0f, std::cos(30 * Deg2Rad), std::sin(30 * Deg2Rad)});
}

TEST(MathTest, EulerAnglesComeBackInZeroTo360) {
    for (const Vector3 angles :
         {Vector3(10, 20, 30), Vector3(350, 270, 5), Vector3(0, 180, 0), Vector3(45, 0, 300)}) {
        const Vector3 back = EulerAngles(Euler(angles));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Compares rotations, not the triples: different angles can name one rotation, as (0, 180,
        // 0) and (180, 0, 180) do.
        EXPECT_LT(Angle(Euler(back), Euler(angles)), 0.01f) << angles.x << " " << angles.y << " " << angles.z;
    }
}

TEST(MathTest, LookRotationFacesTheDirectionKeepingUpRight) {
    for (const Vector3 f : {Vector3(1, 0, 0), Vector3(0, 0, -2), Vector3(1, 1, 0), Vector3(-3, 0.5f, 4)}) {
        const Quaternion q = LookRotation(f);
        ExpectNear(q * Forward, Normalized(f));
        EXPECT_NEAR((q * Right).y, 0.0f, Eps) << "no roll";
        // A level right axis also fits an upside-down pose; this rules that out.
        EXPECT_GT((q * Up).y, 0.0f);
    }
    // Straight up or down still gives a proper rotation, and no direction gives none.
    ExpectNear(LookRotation(Up) * Forward, Up);
    ExpectNear(LookRotation(-Up) * Forward, -Up);
    EXPECT_EQ(LookRotation(Vector3(0.0f)), Identity);
}

TEST(MathTest, RotateTowardsStepsByAtMostTheLimitTheShortWay) {
    const Quaternion from = Identity;
    const Quaternion to = Euler({0, 90, 0});
    EXPECT_NEAR(Angle(from, to), 90.0f, 1e-3f);
    const Quaternion step = RotateTowards(from, to, 30.0f);
    // 30 done and 60 left add up to the full 90, so the step lies on the direct arc.
    EXPECT_NEAR(Angle(from, step), 30.0f, 1e-3f);
    EXPECT_NEAR(Angle(step, to), 60.0f, 1e-3f);
    EXPECT_LT(Angle(RotateTowards(from, to, 120.0f), to), 1e-3f) << "no overshoot";
    EXPECT_LT(Angle(RotateTowards(to, to, 5.0f), to), 1e-3f);
    // A turn of 270 degrees one way is 90 the other: the step takes the short way.
    const Quaternion back = Euler({0, 270, 0});
    const Quaternion half = RotateTowards(from, back, 45.0f);
    ExpectNear(half * Forward, Euler({0, -45, 0}) * Forward);
    // The sign of a quaternion does not change the rotation it names.
    EXPECT_NEAR(Angle(to, -to), 0.0f, 1e-3f);
}

TEST(MathTest, MoveTowardsNeverOvershoots) {
    struct Case {
        Vector3 from, to;
        float step;
        Vector3 expected;
    };
    // The fourth case covers a distance of 5, so a step of 2.5 ends halfway, at (0, 1.5, 2). Equal
    // points give no direction to move in and must stay put.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}}, {{0, 0, 0}, {10, 0, 0}, 30, {10, 0, 0}},
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},  {{0, 0, 0}, {0, 3, 4}, 2.5f, {0, 1.5f, 2}},
        {{0, 0, 0}, {10, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(MoveTowards(c.from, c.to, c.step), c.expected);
    }
}

TEST(MathTest, ClampMagnitudeOnlyShortens) {
    // Length 5 cut to 1 divides each component by 5, keeping the direction.
    ExpectNear(ClampMagnitude({3, 0, 4}, 1), {0.6f, 0, 0.8f});
    ExpectNear(ClampMagnitude({0.3f, 0, 0.4f}, 1), {0.3f, 0, 0.4f});
    ExpectNear(ClampMagnitude({0, 0, 0}, 1), {0, 0, 0});
}

TEST(MathTest, RoundToIntSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        int expected;
    };
    // Unlike std::round, which takes 2.5 to 3 and -0.5 away from zero.
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-0.5f, 0}, Case{-1.5f, -2}, Case{0.49f, 0},
                         Case{0.51f, 1}, Case{-2.6f, -3}, Case{7.0f, 7}}) {
        EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
    }
}

TEST(MathTest, NormalizedOfNothingIsNothing) {
    ExpectNear(Normalized({0, 0, 0}), {0, 0, 0});
    ExpectNear(Normalized({0, 5, 0}), Up);
    // The factor is clamped to 1; unclamped it would give 15.
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Clamp01(-1.0f), 0.0f);
}

}  // namespace
}  // namespace engine::math
