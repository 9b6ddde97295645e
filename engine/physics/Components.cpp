// The physics components and the static query gateway. Components register with their engine's
// world while they are active and enabled; the world does the rest at its next sync.

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/Geometry.h"

namespace engine {

// --- Bounds ---

bool Bounds::Contains(const Vector3& point) const {
    // Both ends count as inside: with centre 0 and extents 1, a point at x = 1 is contained and
    // one at x = 1.01 is not.
    const Vector3 lo = min();
    const Vector3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    // On each axis the boxes meet when neither starts after the other ends. Touching faces count:
    // the spans 0 to 1 and 1 to 2 pass, since 0 <= 2 and 1 <= 1.
    const Vector3 a = min();
    const Vector3 b = max();
    const Vector3 c = other.min();
    const Vector3 d = other.max();
    return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y && a.z <= d.z && c.z <= b.z;
}

// The corners must be in order on each axis. From 2 and 6 come centre 4 and extents 2; swapped
// corners give negative extents, and such a box contains no point.
Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    return {0.5f * (min + max), 0.5f * (max - min)};
}

// --- Rigidbody ---

Rigidbody::~Rigidbody() {
    // The world holds a raw pointer to the body, so it must let go before the memory does. After a
    // normal disable `_world` is already null and nothing happens here.
    if (_world != nullptr) {
        _world->RemoveBody(*this);
    }
}

void Rigidbody::OnEnable() {
    // AddBody does not look for an earlier registration: without this test a second enable would
    // take a second slot for the same body.
    if (_world == nullptr) {
        engine().physics().AddBody(*this);
    }
}

void Rigidbody::OnDisable() {
    if (_world != nullptr) {
        // Removal copies the world's current velocities back into the members, so a body that is
        // enabled again goes on with the motion it had.
        _world->RemoveBody(*this);
    }
}

void Rigidbody::OnDestroy() {
    OnDisable();
}

void Rigidbody::SetMass(float mass) {
    // The value is stored as given, but the world simulates a mass of zero or less as 1. Outside
    // the world no notice is needed, because AddBody reads the field on joining.
    _mass = mass;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

void Rigidbody::SetDrag(float drag) {
    // A negative drag would make the step's factor 1 / (1 + drag * dt) exceed one and speed the
    // body up. The world reads this field at each step, so it needs no notice.
    _drag = std::max(0.0f, drag);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // The field must change before the call: BodyChanged compares it with the world's own flag to
    // see that the body switches kind, and then carries the velocities over.
    _isKinematic = kinematic;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

Vector3 Rigidbody::velocity() const {
    // While the body is registered the world's value is the live one, and the member still holds
    // what it was before joining.
    return _world != nullptr ? _world->BodyVelocity(*this) : _velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    // The mark is set outside the world too, and the next step to handle the body clears it. With
    // drag 1 and a step of 0.02, a velocity of 5 moves the body at 5 first, then at 5 / 1.02,
    // about 4.9.
    _velocitySet = true;
    if (_world != nullptr) {
        _world->SetBodyVelocity(*this, velocity);
    } else {
        _velocity = velocity;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return _world != nullptr ? _world->BodyAngularVelocity(*this) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    // No mark is set here as in SetVelocity, because drag scales only the linear velocity.
    if (_world != nullptr) {
        _world->SetBodyAngularVelocity(*this, velocity);
    } else {
        _angularVelocity = velocity;
    }
}

// After every step the world writes the body's pose to its transform, so the transform is the
// body's pose between steps; a write is picked up by the next sync like any other move.
Vector3 Rigidbody::position() const {
    return transform().position();
}
void Rigidbody::SetPosition(const Vector3& position) {
    transform().SetPosition(position);
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::SetRotation(const Quaternion& rotation) {
    transform().SetRotation(rotation);
}

// --- colliders ---

Collider::~Collider() {
    if (_world != nullptr) {
        _world->RemoveCollider(*this);
    }
}

void Collider::OnEnable() {
    if (_world == nullptr) {
        engine().physics().AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (_world != nullptr) {
        // The slot is given up, and enabling again draws a new serial number, which moves this
        // collider behind those already enabled in query order.
        _world->RemoveCollider(*this);
    }
}

void Collider::OnDestroy() {
    OnDisable();
}

void Collider::ShapeChanged() {
    // The world only marks the collider dirty and rebuilds its shape at the next sync, so several
    // setters in a row cost one rebuild. Unregistered colliders have their shape built from the
    // fields when they join.
    if (_world != nullptr) {
        _world->ColliderChanged(*this);
    }
}

void Collider::SetIsTrigger(bool trigger) {
    // A real change moves the collider between solid and trigger handling, which takes a detach
    // and a new attach; an equal value is spared that.
    if (trigger != _isTrigger) {
        _isTrigger = trigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, and the nearest active body wins. A disabled
    // body is passed over, so one further up can own the collider.
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (auto* body = t->gameObject().GetComponent<Rigidbody>();
            body != nullptr && body->isActiveAndEnabled()) {
            return body;
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    // Everything is worked out from the transform and fields, not from the world's stored shape,
    // so the answer also holds for a disabled collider or before a sync. The absolute value keeps
    // mirrored scales from giving negative sizes.
    const Vector3 s = glm::abs(t.lossyScale());
    const Vector3 centre = t.TransformPoint(_center);
    const Quaternion rot = t.rotation();
    detail::WorldShape shape;
    switch (_shape) {
        case ColliderShape::Box:
            shape = detail::MakeBox(centre, rot, 0.5f * glm::abs(_size) * s);
            break;
        case ColliderShape::Sphere:
            // A ball stays a ball under uneven scale by taking the largest factor: radius 0.5 at
            // scale (1, 2, 3) becomes 1.5.
            shape = detail::MakeSphere(centre, std::abs(_radius) * std::max({s.x, s.y, s.z}));
            break;
        case ColliderShape::Capsule: {
            // Templates write `_direction` directly, past the clamp in SetDirection, so the index
            // is limited again before use.
            const int axis = std::clamp(_direction, 0, 2);
            const float radius = std::abs(_radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            Vector3 dir{0.0f};
            dir[axis] = 1.0f;
            // The segment between the cap centres is half the height less one cap: height 2 and
            // radius 0.5 at scale 1 leave 0.5. A height shorter than both caps gives 0, which is a
            // ball.
            shape = detail::MakeCapsule(centre, rot * dir,
                                        std::max(0.0f, 0.5f * std::abs(_height) * s[axis] - radius), radius);
            break;
        }
    }
    return Bounds::FromMinMax(shape.min, shape.max);
}

void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// --- Physics: the current engine's world ---

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           LayerMask layerMask, bool hitTriggers) {
    return Engine::Current().physics().Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                              bool includeTriggers) {
    return Engine::Current().physics().OverlapSphere(center, radius, layerMask, includeTriggers);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                           LayerMask layerMask, bool includeTriggers) {
    // A return value equal to the buffer's size may mean that more colliders touched the ball than
    // fitted; those enabled first are kept.
    return Engine::Current().physics().OverlapSphere(center, radius, results, layerMask, includeTriggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    Engine::Current().physics().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return Engine::Current().physics().GetIgnoreLayerCollision(layerA, layerB);
}

void Physics::SyncTransforms() {
    Engine::Current().physics().SyncTransforms();
}

}  // namespace engine
