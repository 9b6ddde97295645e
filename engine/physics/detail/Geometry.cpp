/*
 * Builds world-space shapes and decides exactly whether two overlap, whether one meets a ball and
 * where a ray enters one. The builders fill in the bounds along with the shape, and the tests
 * trust both: overlap and ball tests reject on the bounds first, then measure a squared distance
 * from a core (point, segment or box) and compare it with the squared radii. Box tests run in the
 * box's own frame, where the box is centred and its faces lie on the axes. Nothing here keeps
 * state between calls, so a collider that moves or changes size needs its shape built again.
 */
#include "engine/physics/detail/Geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace engine::detail {

namespace {

// Serves two purposes: the slack that keeps near-parallel edges from faking a separation in the
// box test, and how far an axis may stray from a world axis while MakeBox still calls the box
// aligned.
constexpr float kAxisEpsilon = 1e-6f;

// Squared distance from a point to a box given in its own frame (centred, half extents `half`).
float PointBoxDistanceSq(const Vector3& local, const Vector3& half) {
    // Only the part of each coordinate beyond the box counts, so a point inside gives 0. With half
    // extents (1, 1, 1) and the point (3, 0, 2) the excesses are 2, none and 1, which gives 5.
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::abs(local[i]) - half[i];
        if (excess > 0.0f) {
            d += excess * excess;
        }
    }
    return d;
}

// The axes are orthogonal unit columns, so three dot products undo the rotation. An aligned box
// has identity axes and needs only the shift to its centre.
Vector3 ToBoxFrame(const WorldShape& box, const Vector3& p) {
    const Vector3 d = p - box.centre;
    if (box.aligned) {
        return d;
    }
    return {glm::dot(box.axes[0], d), glm::dot(box.axes[1], d), glm::dot(box.axes[2], d)};
}

float PointSegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of no length would divide by zero; t = 0 then measures to its single point.
    float t = len2 > 0.0f ? glm::dot(p - a, ab) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vector3 q = a + ab * t;
    return glm::dot(p - q, p - q);
}

// Closest points of two segments (after the classic derivation for segment pairs).
float SegmentSegmentDistanceSq(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    // Looks for the parameters s on the first segment and t on the second, both kept in 0 to 1, at
    // which the two points are nearest. Segments shorter than about 1e-6 are treated as points,
    // since their squared length is used as a divisor below.
    const Vector3 d1 = q1 - p1;
    const Vector3 d2 = q2 - p2;
    const Vector3 r = p1 - p2;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    constexpr float tiny = 1e-12f;
    if (a <= tiny && e <= tiny) {
        return glm::dot(r, r);
    }
    // The first segment is a point, so s stays 0 and the point is projected onto the second.
    if (a <= tiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= tiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments denom is near zero and a whole range of s may be equally near;
            // s = 0 is taken and the next line finds the t that goes with it.
            s = denom > tiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t falls off an end of the second segment it is pinned there, and s has to be
            // worked out again for that end point; the earlier s belonged to a t that is out of
            // range.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 c1 = p1 + d1 * s;
    const Vector3 c2 = p2 + d2 * t;
    return glm::dot(c1 - c2, c1 - c2);
}

// Whether a segment given in a box's frame passes through the (closed) box.
bool SegmentMeetsBox(const Vector3& p0, const Vector3& p1, const Vector3& half) {
    // t0 to t1 is the stretch of the segment inside the slabs looked at so far; the segment misses
    // the box as soon as that stretch is empty.
    float t0 = 0.0f;
    float t1 = 1.0f;
    const Vector3 d = p1 - p0;
    for (int i = 0; i < 3; ++i) {
        // The segment runs parallel to this pair of faces, so dividing would blow up: it is
        // between them for its whole length or not at all. A segment lying in a face still counts
        // as meeting the box.
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(p0[i]) > half[i]) {
                return false;
            }
            continue;
        }
        float ta = (-half[i] - p0[i]) / d[i];
        float tb = (half[i] - p0[i]) / d[i];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

// Whether the squared distance between a segment and a box, both in the box's frame, is below
// `limitSq`. The distance is the least of the segment's ends' and of the best point a ternary
// search finds along it (the distance from a point moving along a segment to a convex set is
// convex in the segment parameter). An end already within reach settles it, as it does for a
// unit standing on a raft: the search is left for the rare capsule that only passes near a box.
bool SegmentNearBox(const Vector3& p0, const Vector3& p1, const Vector3& half, float limitSq) {
    if (SegmentMeetsBox(p0, p1, half)) {
        // The distance is 0 here, so the strict comparison fails only for a limit of 0: a capsule
        // without radius overlaps nothing.
        return 0.0f < limitSq;
    }
    if (PointBoxDistanceSq(p0, half) < limitSq || PointBoxDistanceSq(p1, half) < limitSq) {
        return true;
    }
    const Vector3 d = p1 - p0;
    float lo = 0.0f;
    float hi = 1.0f;
    // Each round keeps two thirds of the range, so 40 rounds narrow it to about 1e-7 of the
    // segment, close to the precision of a float.
    for (int i = 0; i < 40; ++i) {
        const float m1 = lo + (hi - lo) / 3.0f;
        const float m2 = hi - (hi - lo) / 3.0f;
        if (PointBoxDistanceSq(p0 + d * m1, half) < PointBoxDistanceSq(p0 + d * m2, half)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    return PointBoxDistanceSq(p0 + d * (0.5f * (lo + hi)), half) < limitSq;
}

// Separating-axis test of two boxes; strict, so boxes that share only a face do not overlap.
bool BoxesOverlap(const WorldShape& s, const WorldShape& t) {
    if (s.aligned && t.aligned) {
        return BoundsOverlap(s, t);  // the bounds are the boxes
    }
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Entry (i, j) is the cosine between axis i of s and axis j of t, so the matrix
            // expresses t's axes in the frame of s.
            r[i][j] = glm::dot(s.axes[i], t.axes[j]);
            // When two edges are nearly parallel their cross product almost vanishes, and the edge
            // test below compares two values near zero. The slack keeps rounding from reporting a
            // gap there.
            absR[i][j] = std::abs(r[i][j]) + kAxisEpsilon;
        }
    }
    const Vector3 dw = t.centre - s.centre;
    const float d[3] = {glm::dot(dw, s.axes[0]), glm::dot(dw, s.axes[1]), glm::dot(dw, s.axes[2])};
    const Vector3& a = s.half;
    const Vector3& b = t.half;
    // Tries the face directions of s. A cube of half extent 1 turned 45 degrees about z reaches
    // about 1.414 along x, so an unturned one of the same size is clear of it from a centre
    // distance of about 2.414 along x.
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::abs(d[i]) >= a[i] + rb) {
            return false;
        }
    }
    // The same for the face directions of t, with the centre offset projected onto them through
    // the matrix.
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float proj = d[0] * r[0][j] + d[1] * r[1][j] + d[2] * r[2][j];
        if (std::abs(proj) >= ra + b[j]) {
            return false;
        }
    }
    // Boxes can also be parted along a direction square to an edge of each, which no face
    // direction reveals. The axis is the cross product of s's axis i and t's axis j; it is
    // perpendicular to both, so only the other two extents of each box add to its reach. It is not
    // normalised, which scales both sides of the comparison alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float proj = d[i2] * r[i1][j] - d[i1] * r[i2][j];
            if (std::abs(proj) >= ra + rb) {
                return false;
            }
        }
    }
    // None of the 15 candidate directions separates the boxes, which for two convex boxes proves
    // that they overlap.
    return true;
}

// Squared distance from a point to the shape's core: the box itself, the sphere's centre or the
// capsule's segment. Subtracting the radius gives the distance to the surface.
float CoreDistanceSq(const WorldShape& s, const Vector3& p) {
    switch (s.kind) {
        case ShapeKind::Box:
            return PointBoxDistanceSq(ToBoxFrame(s, p), s.half);
        case ShapeKind::Sphere:
            return glm::dot(p - s.centre, p - s.centre);
        case ShapeKind::Capsule:
            return PointSegmentDistanceSq(p, s.a, s.b);
    }
    return 0.0f;
}

// The reach along a world axis is the sum of what each box axis contributes to it, whatever its
// sign. Half extents (2, 1, 1) turned 45 degrees about z give about (2.12, 2.12, 1).
Vector3 BoundsFromAxes(const glm::mat3& axes, const Vector3& half) {
    return {std::abs(axes[0].x) * half.x + std::abs(axes[1].x) * half.y + std::abs(axes[2].x) * half.z,
            std::abs(axes[0].y) * half.x + std::abs(axes[1].y) * half.y + std::abs(axes[2].y) * half.z,
            std::abs(axes[0].z) * half.x + std::abs(axes[1].z) * half.y + std::abs(axes[2].z) * half.z};
}

// Solves t² + 2bt + c = 0 for the nearer root, which holds only for a unit `d`. With the centre 5
// ahead and radius 1, b is -5, c is 24, the discriminant is 1 and t is 4. An origin inside the
// ball yields 0, so the callers rule that case out first.
bool RaySphere(const Vector3& centre, float radius, const Vector3& o, const Vector3& d, float& t) {
    const Vector3 m = o - centre;
    const float b = glm::dot(m, d);
    const float c = glm::dot(m, m) - radius * radius;
    if (c > 0.0f && b > 0.0f) {
        return false;
    }
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return false;
    }
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

}  // namespace

// Expects a unit rotation. `half` and `axes` must always be read together: what they mean depends
// on whether the box turns out to be aligned.
WorldShape MakeBox(const Vector3& centre, const Quaternion& rotation, const Vector3& halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.centre = centre;
    s.axes = glm::mat3_cast(rotation);
    s.half = halfExtents;
    // A rotation by quarter turns keeps the box aligned with the world: its half extents are then
    // just permuted onto the world axes.
    Vector3 worldHalf{0.0f};
    bool aligned = true;
    for (int i = 0; i < 3 && aligned; ++i) {
        int axis = -1;
        for (int k = 0; k < 3; ++k) {
            // The sign is ignored because a box is symmetric about its centre, so half turns and
            // flipped axes also count as aligned.
            if (std::abs(s.axes[i][k]) > 1.0f - kAxisEpsilon) {
                axis = k;
            }
        }
        if (axis < 0) {
            aligned = false;
        } else {
            // A quarter turn about z sends the box's x axis to world y and its y axis to world x,
            // so half extents (3, 1, 2) become (1, 3, 2).
            worldHalf[axis] = halfExtents[i];
        }
    }
    if (aligned) {
        s.aligned = true;
        // The turn is already contained in the permuted half extents; keeping the old axes as well
        // would apply it twice.
        s.axes = glm::mat3(1.0f);
        s.half = worldHalf;
        s.min = centre - worldHalf;
        s.max = centre + worldHalf;
    } else {
        const Vector3 extent = BoundsFromAxes(s.axes, halfExtents);
        s.min = centre - extent;
        s.max = centre + extent;
    }
    return s;
}

WorldShape MakeSphere(const Vector3& centre, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.centre = centre;
    s.radius = radius;
    s.min = centre - Vector3(radius);
    s.max = centre + Vector3(radius);
    return s;
}

WorldShape MakeCapsule(const Vector3& centre, const Vector3& axis, float halfSegment, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.centre = centre;
    s.radius = radius;
    // The core excludes the round ends, so the capsule measures 2 * (halfSegment + radius) from
    // tip to tip. A halfSegment of 0 gives a ball, which the tests here accept.
    s.a = centre - axis * halfSegment;
    s.b = centre + axis * halfSegment;
    // The axis may point either way, so neither end is the lower one in every coordinate.
    s.min = glm::min(s.a, s.b) - Vector3(radius);
    s.max = glm::max(s.a, s.b) + Vector3(radius);
    return s;
}

bool Overlaps(const WorldShape& s, const WorldShape& t) {
    if (!BoundsOverlap(s, t)) {
        return false;
    }
    // Order the pair so that each combination is handled once: boxes first, then spheres.
    if (static_cast<int>(s.kind) > static_cast<int>(t.kind)) {
        // Relies on the order of the ShapeKind values. The swapped call is already in order, so
        // this recurses at most once.
        return Overlaps(t, s);
    }
    switch (s.kind) {
        case ShapeKind::Box:
            switch (t.kind) {
                case ShapeKind::Box:
                    return BoxesOverlap(s, t);
                case ShapeKind::Sphere:
                    return PointBoxDistanceSq(ToBoxFrame(s, t.centre), s.half) < t.radius * t.radius;
                case ShapeKind::Capsule:
                    // Moving into the box's frame keeps lengths, so the capsule's radius serves as
                    // the limit unchanged.
                    return SegmentNearBox(ToBoxFrame(s, t.a), ToBoxFrame(s, t.b), s.half,
                                          t.radius * t.radius);
            }
            break;
        case ShapeKind::Sphere: {
            const float reach = s.radius + t.radius;
            if (t.kind == ShapeKind::Sphere) {
                return glm::dot(t.centre - s.centre, t.centre - s.centre) < reach * reach;
            }
            return PointSegmentDistanceSq(s.centre, t.a, t.b) < reach * reach;
        }
        // After the ordering above, the other shape can only be a capsule too.
        case ShapeKind::Capsule: {
            const float reach = s.radius + t.radius;
            return SegmentSegmentDistanceSq(s.a, s.b, t.a, t.b) < reach * reach;
        }
    }
    return false;
}

bool TouchesSphere(const WorldShape& s, const Vector3& centre, float radius) {
    // Compares strictly, so a ball that just touches the bounds goes on to the exact test, where
    // touching counts.
    for (int i = 0; i < 3; ++i) {
        if (centre[i] + radius < s.min[i] || centre[i] - radius > s.max[i]) {
            return false;
        }
    }
    // A box's core is the whole box, so only the ball's radius counts. A sphere of radius 1 and a
    // ball of radius 2 whose centres are 3 apart compare 9 with 9 and touch.
    const float reach = radius + (s.kind == ShapeKind::Box ? 0.0f : s.radius);
    return CoreDistanceSq(s, centre) <= reach * reach;
}

bool Raycast(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
             RayHit& hit) {
    // `hit` is written only when the result is true.
    switch (s.kind) {
        case ShapeKind::Box: {
            const Vector3 o = ToBoxFrame(s, origin);
            // A direction is rotated into the box's frame but not shifted, and it keeps its
            // length, so distances found there are also world distances.
            const Vector3 d = s.aligned
                                  ? direction
                                  : Vector3(glm::dot(s.axes[0], direction), glm::dot(s.axes[1], direction),
                                            glm::dot(s.axes[2], direction));
            // The range starts unbounded rather than at 0, so that an entry behind the origin
            // shows up as a negative distance.
            float tEnter = -std::numeric_limits<float>::infinity();
            float tExit = std::numeric_limits<float>::infinity();
            int enterAxis = -1;
            float enterSign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    if (std::abs(o[i]) >= s.half[i]) {
                        return false;  // runs beside the box, or along a face
                    }
                    continue;
                }
                float ta = (-s.half[i] - o[i]) / d[i];
                float tb = (s.half[i] - o[i]) / d[i];
                if (ta > tb) {
                    std::swap(ta, tb);
                }
                // The ray is inside the box only once it has entered the last of the slabs, so the
                // latest entry gives both the distance and the face. On a tie, at an edge, the
                // lower axis wins.
                if (ta > tEnter) {
                    tEnter = ta;
                    enterAxis = i;
                    enterSign = d[i] > 0.0f ? -1.0f : 1.0f;
                }
                tExit = std::min(tExit, tb);
            }
            // An entry behind the origin means the ray starts inside the box (or the box lies
            // behind it): no hit either way.
            if (enterAxis < 0 || tEnter > tExit || tEnter < 0.0f || tEnter > maxDistance) {
                return false;
            }
            Vector3 n{0.0f};
            n[enterAxis] = enterSign;
            hit.distance = tEnter;
            // The normal was found in the box's frame; the axes turn it back into the world.
            hit.normal = s.aligned ? n : s.axes * n;
            return true;
        }
        case ShapeKind::Sphere: {
            if (glm::dot(origin - s.centre, origin - s.centre) < s.radius * s.radius) {
                return false;
            }
            float t = 0.0f;
            if (!RaySphere(s.centre, s.radius, origin, direction, t) || t > maxDistance) {
                return false;
            }
            hit.distance = t;
            hit.normal = math::Normalized(origin + direction * t - s.centre);
            return true;
        }
        case ShapeKind::Capsule: {
            if (PointSegmentDistanceSq(origin, s.a, s.b) < s.radius * s.radius) {
                return false;
            }
            // Starting from the limit makes one comparison enforce both the range and the nearest
            // hit. The capsule is the union of two end balls and a cylinder, so from outside the
            // earliest entry into one of them is the entry into the capsule.
            float best = maxDistance;
            bool found = false;
            float t = 0.0f;
            for (const Vector3* cap : {&s.a, &s.b}) {
                if (RaySphere(*cap, s.radius, origin, direction, t) && t <= best) {
                    best = t;
                    found = true;
                }
            }
            const Vector3 axis = s.b - s.a;
            const float len = glm::length(axis);
            if (len > 0.0f) {
                const Vector3 u = axis / len;
                const Vector3 m = origin - s.a;
                // Removing the part along the axis from ray and origin reduces the cylinder to a
                // circle around the axis, which leaves a quadratic in t.
                const Vector3 dp = direction - u * glm::dot(direction, u);
                const Vector3 mp = m - u * glm::dot(m, u);
                const float qa = glm::dot(dp, dp);
                const float qb = glm::dot(mp, dp);
                const float qc = glm::dot(mp, mp) - s.radius * s.radius;
                const float disc = qb * qb - qa * qc;
                // A ray parallel to the axis has no sideways part to divide by, and from outside
                // it can enter only through an end ball.
                if (qa > 1e-12f && disc >= 0.0f) {
                    const float tc = (-qb - std::sqrt(disc)) / qa;
                    const float along = glm::dot(m + direction * tc, u);
                    // The quadratic describes an endless cylinder; only entries level with the
                    // core segment lie on the capsule's side, and the balls cover the rest.
                    if (tc >= 0.0f && tc <= best && along >= 0.0f && along <= len) {
                        best = tc;
                        found = true;
                    }
                }
            }
            if (!found) {
                return false;
            }
            const Vector3 p = origin + direction * best;
            const Vector3 ab = s.b - s.a;
            const float len2 = glm::dot(ab, ab);
            // The normal points away from the nearest core point, which suits the side and the
            // round ends alike.
            const float k = len2 > 0.0f ? std::clamp(glm::dot(p - s.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            hit.distance = best;
            hit.normal = math::Normalized(p - (s.a + ab * k));
            return true;
        }
    }
    return false;
}

}  // namespace engine::detail
