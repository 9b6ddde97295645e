/*
 * Checks the exact shape maths on bare shapes, with no engine or scene behind it. One table puts
 * pairs of boxes, balls and capsules just short of touching, at touch or just past it, and asks
 * for the overlap in both argument orders. A second test sends rays at one shape of each kind from
 * inside, from beyond and from in front. Because the gaps are often a hundredth of a unit or less,
 * a small loss of accuracy turns a result over.
 */
#include <gtest/gtest.h>

#include "engine/physics/detail/Geometry.h"

namespace engine::detail {
namespace {

// The scalar part comes first in this constructor, so this is no rotation.
const Quaternion kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

Quaternion AboutY(float degrees) {
    // angleAxis takes radians, hence the conversion.
    return glm::angleAxis(degrees * math::Deg2Rad, math::Up);
}

// One pair and its expected answer; the text names the case when an expectation fails.
struct OverlapCase {
    const char* what;
    WorldShape a;
    WorldShape b;
    bool overlaps;
};

// The exact tests decide every trigger contact; the cases sit just either side of touching.
TEST(GeometryTest, OverlapIsStrictAndExactForEveryShapePair) {
    // Boxes are given by half extents: 0.5 makes a box one unit wide, so two of them with centres
    // 1 apart share a face.
    const Vector3 unit{0.5f};
    // Capsules take the half length of their core segment, then the radius: the upright one with 1
    // and 0.5 has its segment end at y = 1, which is 0.9 from the ball at 1.9 and under the
    // radii's sum of 1. The slanted capsule's axis runs 0.707 from the box corner at (0.5, 0.5),
    // so radius 0.7 misses and 0.72 meets. The quarter-turned box reaches z = 1.0 with its long
    // side; unturned it would end at 0.2 and miss the small box.
    const OverlapCase cases[] = {
        {"boxes sharing a face", MakeBox({0, 0, 0}, kIdentity, unit), MakeBox({1, 0, 0}, kIdentity, unit),
         false},
        {"boxes just overlapping", MakeBox({0, 0, 0}, kIdentity, unit),
         MakeBox({0.99f, 0, 0}, kIdentity, unit), true},
        {"quarter turn stays aligned", MakeBox({0, 0, 0}, AboutY(90.0f), {1.0f, 0.5f, 0.2f}),
         MakeBox({0, 0, 0.9f}, kIdentity, {0.1f, 0.1f, 0.1f}), true},
        // A box turned 45 degrees reaches 0.707 along x with its edge.
        {"turned box, edge inside", MakeBox({0, 0, 0}, AboutY(45.0f), unit),
         MakeBox({1.2f, 0, 0}, kIdentity, unit), true},
        {"turned box, edge outside", MakeBox({0, 0, 0}, AboutY(45.0f), unit),
         MakeBox({1.21f, 0, 0}, kIdentity, unit), false},
        // Every face axis overlaps here; only an edge-against-edge axis separates the boxes.
        {"separated along an edge pair",
         MakeBox({0, 0, 0}, glm::normalize(Quaternion(-0.668605f, -0.645651f, 0.001751f, -0.368916f)), unit),
         MakeBox({1.106404f, 0.537690f, 0.083294f},
                 glm::normalize(Quaternion(-0.000217f, -0.892092f, -0.426726f, -0.148583f)),
                 {0.5f, 0.3f, 0.8f}),
         false},
        {"the same pair pushed together",
         MakeBox({0, 0, 0}, glm::normalize(Quaternion(-0.668605f, -0.645651f, 0.001751f, -0.368916f)), unit),
         MakeBox(0.97f * Vector3(1.106404f, 0.537690f, 0.083294f),
                 glm::normalize(Quaternion(-0.000217f, -0.892092f, -0.426726f, -0.148583f)),
                 {0.5f, 0.3f, 0.8f}),
         true},
        // The corner of a unit box is 0.424 from (0.8, 0.8): inside a ball of 0.5, while a ball at
        // (0.9, 0.9) only overlaps the box's bounds.
        {"ball over a corner", MakeBox({0, 0, 0}, kIdentity, unit), MakeSphere({0.8f, 0.8f, 0}, 0.5f), true},
        {"ball beside a corner", MakeBox({0, 0, 0}, kIdentity, unit), MakeSphere({0.9f, 0.9f, 0}, 0.5f),
         false},
        {"balls touching", MakeSphere({0, 0, 0}, 1.0f), MakeSphere({0, 0, 1.5f}, 0.5f), false},
        {"balls overlapping", MakeSphere({0, 0, 0}, 1.0f), MakeSphere({0, 0, 1.49f}, 0.5f), true},
        {"capsule above a box", MakeBox({0, 0, 0}, kIdentity, unit),
         MakeCapsule({0, 1, 0}, math::Right, 2.0f, 0.4f), false},
        {"capsule grazing a box", MakeBox({0, 0, 0}, kIdentity, unit),
         MakeCapsule({0, 1, 0}, math::Right, 2.0f, 0.6f), true},
        {"capsule through a box", MakeBox({0, 0, 0}, AboutY(30.0f), unit),
         MakeCapsule({0, 0, 0}, math::Forward, 3.0f, 0.1f), true},
        {"capsule passing a corner", MakeBox({0, 0, 0}, kIdentity, unit),
         MakeCapsule({1, 1, 0}, glm::normalize(Vector3(1, -1, 0)), 2.0f, 0.7f), false},
        {"capsule at a corner", MakeBox({0, 0, 0}, kIdentity, unit),
         MakeCapsule({1, 1, 0}, glm::normalize(Vector3(1, -1, 0)), 2.0f, 0.72f), true},
        {"crossed capsules apart", MakeCapsule({0, 0, 0}, math::Right, 1.0f, 0.3f),
         MakeCapsule({0, 0.7f, 0}, math::Forward, 1.0f, 0.3f), false},
        {"crossed capsules", MakeCapsule({0, 0, 0}, math::Right, 1.0f, 0.3f),
         MakeCapsule({0, 0.5f, 0}, math::Forward, 1.0f, 0.3f), true},
        {"capsule end and ball", MakeCapsule({0, 0, 0}, math::Up, 1.0f, 0.5f), MakeSphere({0, 1.9f, 0}, 0.5f),
         true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlaps);
        // Mixed pairs stand in the table in one order only, so the swapped call covers the other.
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlaps);
    }
}

TEST(GeometryTest, RaysStartingInsideOrLeavingDoNotHit) {
    const WorldShape box = MakeBox({0, 0, 0}, AboutY(20.0f), Vector3(1.0f));
    const WorldShape ball = MakeSphere({0, 0, 0}, 1.0f);
    const WorldShape pill = MakeCapsule({0, 0, 0}, math::Up, 1.0f, 0.5f);
    RayHit hit;
    // The hit is shared by all shapes and calls, so its fields are read only after a call that
    // returned true.
    for (const WorldShape* s : {&box, &ball, &pill}) {
        EXPECT_FALSE(Raycast(*s, {0.1f, 0.2f, 0.0f}, math::Right, 100.0f, hit));  // from inside
        EXPECT_FALSE(Raycast(*s, {5.0f, 0.0f, 0.0f}, math::Right, 100.0f, hit));  // pointing away
        EXPECT_TRUE(Raycast(*s, {-5.0f, 0.0f, 0.0f}, math::Right, 100.0f, hit));
        // From x = -5 the ball is met at 4, the pill at 4.5 and the turned box at about 3.94, so
        // one bound serves all three.
        EXPECT_GT(hit.distance, 3.5f);
        EXPECT_LT(glm::dot(hit.normal, math::Right), 0.0f);  // faces the ray
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace engine::detail
