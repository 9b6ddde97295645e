#pragma once

// Exact tests between collider shapes placed in the world. Trigger contacts, ray casts and overlap
// queries all decide here, so that a contact, a hit and a query agree on what "touching" means.
// Plain glm: the physics library finds the candidates, these tests give the answer.

#include <cstdint>

#include <glm/mat3x3.hpp>

#include "engine/math/Math.h"

namespace engine::detail {

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// A collider's shape in world space.
struct WorldShape {
    // The world-space bounding box first: most tests end there.
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    ShapeKind kind = ShapeKind::Box;
    // A box whose faces are parallel to the world axes; `half` is then given along the world axes.
    // Ships never turn, so nearly every box of the game takes this fast path.
    bool aligned = false;
    Vector3 centre{0.0f};
    Vector3 half{0.0f};    // box: half extents along its axes
    float radius = 0.0f;   // sphere and capsule
    glm::mat3 axes{1.0f};  // box: its own axes (unit columns) in world space
    Vector3 a{0.0f};       // capsule: the two end points of its core segment
    Vector3 b{0.0f};
};

WorldShape MakeBox(const Vector3& centre, const Quaternion& rotation, const Vector3& halfExtents);
WorldShape MakeSphere(const Vector3& centre, float radius);
// `axis` is a unit vector; the core segment runs `halfSegment` to either side of the centre.
WorldShape MakeCapsule(const Vector3& centre, const Vector3& axis, float halfSegment, float radius);

// Strict overlap of the two bounding boxes.
inline bool BoundsOverlap(const WorldShape& s, const WorldShape& t) {
    return s.min.x < t.max.x && t.min.x < s.max.x && s.min.y < t.max.y && t.min.y < s.max.y &&
           s.min.z < t.max.z && t.min.z < s.max.z;
}

// Strict overlap: shapes that only touch do not overlap (a trigger contact needs real overlap).
bool Overlaps(const WorldShape& s, const WorldShape& t);

// Whether the shape meets the ball; touching counts.
bool TouchesSphere(const WorldShape& s, const Vector3& centre, float radius);

struct RayHit {
    float distance = 0.0f;
    Vector3 normal{0.0f};
};

// Where a ray from `origin` along the unit `direction` first enters the shape, within
// `maxDistance`. A ray that starts inside the shape does not hit it.
bool Raycast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
             RayHit& hit);

}  // namespace engine::detail
