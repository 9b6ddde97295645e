// Ray casts and sphere overlaps: Bullet's broadphase finds the objects near the query, the exact
// tests of Geometry.h decide, over each compound's children where an object is a body.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine::detail {

namespace {

// Hands each object whose broadphase box the ray meets to `visit`. The visitor is held by
// reference, so it must outlive the callback, and the constructor has to fill the base's ray
// fields, which Bullet's tree walk reads.
template <class F>
struct RayCallback final : btBroadphaseRayCallback {
    RayCallback(const Vector3& direction, float length, F& f) : visit(f) {
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero.
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f ? 1u : 0u;
        }
        // The limit is in units of `direction`, so it is a world distance only because the caller
        // passes a unit vector.
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    F& visit;
};

template <class F>
struct BoxCallback final : btBroadphaseAabbCallback {
    explicit BoxCallback(F& f) : visit(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    F& visit;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorldImpl::Raycast(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance, LayerMask mask, bool hitTriggers) {
    // Colliders enabled, moved or resized since the last step are brought into the broadphase
    // first; otherwise the ray would meet the old state.
    Sync();
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(length > 1e-12f) || !(maxDistance > 0.0f)) {
        return std::nullopt;
    }
    const Vector3 dir = direction / length;
    // An endless ray ends just beyond everything in the world.
    btVector3 worldMin;
    btVector3 worldMax;
    _broadphase->getBroadphaseAabb(worldMin, worldMax);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of `corner` pick the side on each axis: 5 is binary 101, giving max
        // x, min y and max z.
        const Vector3 p{(corner & 1) != 0 ? worldMax.x() : worldMin.x(),
                        (corner & 2) != 0 ? worldMax.y() : worldMin.y(),
                        (corner & 4) != 0 ? worldMax.z() : worldMin.z()};
        reach = std::max(reach, glm::length(p - origin));
    }
    // The default distance is infinite, and multiplying it by a zero component of `dir` would make
    // the ray's end NaN. The farthest corner plus one is a finite end that still passes all the
    // boxes.
    const float distance = std::min(maxDistance, reach + 1.0f);

    float best = distance;
    std::uint32_t bestSlot = kNoSlot;
    Vector3 bestNormal{0.0f};
    const auto consider = [&](std::uint32_t slot) {
        ColliderEntry& e = _colliders[slot];
        if ((e.trigger && !hitTriggers) || !mask.Contains(LayerOf(e))) {
            return;
        }
        RayHit hit;
        // `best` is also the limit of the exact test, so each hit shortens the ray for the
        // colliders still to come.
        if (!detail::Raycast(WorldShapeOf(e), origin, dir, best, hit)) {
            return;
        }
        // Equal distances go to the collider enabled first, so that the answer never depends on
        // the order Bullet hands objects over in.
        if (hit.distance < best || bestSlot == kNoSlot || e.serial < _colliders[bestSlot].serial) {
            best = hit.distance;
            bestSlot = slot;
            bestNormal = hit.normal;
        }
    };
    const auto visit = [&](const btCollisionObject* object) {
        // The second user index means a collider slot on a static object but a body slot on a
        // body's objects, so the kind must be checked before it is used.
        if (object->getUserIndex() == kStatic) {
            consider(static_cast<std::uint32_t>(object->getUserIndex2()));
            return;
        }
        const btCompoundShape* compound = CompoundOf(object);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            // Each child shape carries its collider's slot as its user index, set when the shape
            // was built.
            consider(static_cast<std::uint32_t>(compound->getChildShape(i)->getUserIndex()));
        }
    };
    RayCallback<decltype(visit)> callback(dir, distance, visit);
    _broadphase->rayTest(ToBt(origin), ToBt(origin + dir * distance), callback);
    if (bestSlot == kNoSlot) {
        return std::nullopt;
    }
    RaycastHit result;
    result.distance = best;
    // `dir` has length one, so the distance is in world units however long the caller's direction
    // was.
    result.point = origin + dir * best;
    result.normal = bestNormal;
    result.collider = _colliders[bestSlot].collider;
    return result;
}

void PhysicsWorldImpl::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                     bool includeTriggers) {
    Sync();
    // The slots found stay in this shared list for PhysicsWorld to turn into colliders, and the
    // next overlap query overwrites them. It is cleared before the radius check so that a refused
    // query leaves no old results.
    _queryScratch.clear();
    // A radius of zero is allowed and tests a single point; negative and NaN radii find nothing.
    if (!(radius >= 0.0f)) {
        return;
    }
    const auto consider = [&](std::uint32_t slot) {
        ColliderEntry& e = _colliders[slot];
        if ((e.trigger && !includeTriggers) || !mask.Contains(LayerOf(e))) {
            return;
        }
        if (TouchesSphere(WorldShapeOf(e), center, radius)) {
            _queryScratch.push_back(slot);
        }
    };
    // The cube around the ball only gathers candidates. With radius 1 its corners lie about 1.73
    // from the centre, so TouchesSphere still has to decide.
    const Vector3 min = center - Vector3(radius);
    const Vector3 max = center + Vector3(radius);
    const auto visit = [&](const btCollisionObject* object) {
        if (object->getUserIndex() == kStatic) {
            consider(static_cast<std::uint32_t>(object->getUserIndex2()));
            return;
        }
        // For a body, only children near the cube are considered, not the whole compound.
        ForEachChildIn(object, min, max, consider);
    };
    BoxCallback<decltype(visit)> callback(visit);
    _broadphase->aabbTest(ToBt(min), ToBt(max), callback);
    // The tree's order is arbitrary. Sorting by serial gives the order of enabling, which also
    // settles which colliders a buffer that is too small receives.
    std::sort(_queryScratch.begin(), _queryScratch.end(), [this](std::uint32_t a, std::uint32_t b) {
        return _colliders[a].serial < _colliders[b].serial;
    });
}

}  // namespace engine::detail
