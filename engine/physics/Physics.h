#pragma once

// The physics module's one public header: physics bodies, colliders, trigger contacts and the
// world queries. Everything here works on the engine's own types; the physics library behind it
// never shows.
//
//     auto& ship = scene.CreateGameObject("Ship");
//     auto& body = ship.AddComponent<Rigidbody>();
//     body.SetConstraints(RigidbodyConstraints::FreezeRotation);
//     auto& tile = scene.CreateGameObject("Tile", &ship.transform());
//     tile.AddComponent<BoxCollider>().SetSize({2.0f, 0.5f, 2.0f});      // solid, moves with the ship
//     auto& side = scene.CreateGameObject("Side", &tile.transform());
//     side.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
//     auto& trigger = side.AddComponent<BoxCollider>();
//     trigger.SetSize({0.3f, 0.5f, 1.6f});
//     trigger.SetIsTrigger(true);   // behaviours on "Side" now hear OnTriggerEnter
//
//     if (auto hit = Physics::Raycast(origin, direction)) { hit->point; hit->normal; hit->collider; }
//     for (Collider* c : Physics::OverlapSphere(centre, 2.0f, engine.layers().GetMask({"Unit"}))) {}

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Collider;
namespace detail {
class PhysicsWorldImpl;
}

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);
};

// What a body may not do. Frozen rotation keeps the body upright whatever pushes it; frozen all
// keeps it where it is (its transform can still be moved by game code).
enum class RigidbodyConstraints : std::uint8_t { None, FreezeRotation, FreezeAll };

template <>
struct EnumNames<RigidbodyConstraints> {
    static constexpr std::array<std::pair<RigidbodyConstraints, std::string_view>, 3> values{{
        {RigidbodyConstraints::None, "None"},
        {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
        {RigidbodyConstraints::FreezeAll, "FreezeAll"},
    }};
};

// A physics body. Colliders on its object and on the objects below it (down to the next body)
// move with it. A dynamic body is moved by its velocity and pushed by solid colliders; a kinematic
// body follows its velocity and its transform and is never pushed. The sea has no gravity unless
// the world is given one.
class Rigidbody final : public Behaviour {
public:
    ~Rigidbody() override;

    float mass() const { return _mass; }
    void SetMass(float mass);
    // Linear drag per second: each step the velocity shrinks by the factor 1 / (1 + drag * dt).
    // It damps only the motion the body was left with: a step right after game code set the
    // velocity keeps that velocity as it was set (a steered ship moves at exactly its speed,
    // while a pushed one slows down from the next step on).
    float drag() const { return _drag; }
    void SetDrag(float drag);
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Units per second. Writing wakes the body; it keeps the velocity until something changes it,
    // and the next step moves it at this velocity before any drag.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);

    // The body's pose is its object's world pose: writing it moves the transform, and the
    // colliders follow before the next step or query.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Content fields: "mass", "drag", "isKinematic", "constraints".
    static void Fields(engine::Fields<Rigidbody>& f);

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsWorldImpl;

    float _mass = 1.0f;
    float _drag = 0.0f;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    // The velocity while the body is outside the world (before it is enabled, after it is disabled).
    Vector3 _velocity{0.0f};
    Vector3 _angularVelocity{0.0f};
    bool _velocitySet = false;       // by game code since the last step: no drag in the next one
    PhysicsWorld* _world = nullptr;  // set while registered
    std::uint32_t _slot = UINT32_MAX;
};

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

// The base of the colliders. A collider under a body moves with that body; one without a body is
// static but follows its transform when game code moves it. A trigger never pushes anything; it
// reports the contacts that begin with other colliders as OnTriggerEnter to every behaviour on its
// object and on the other collider's object.
class Collider : public Behaviour {
public:
    ~Collider() override;

    ColliderShape shape() const { return _shape; }
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // The shape's centre in the object's local space.
    const Vector3& center() const { return _center; }
    void SetCenter(const Vector3& center);

    // The world-space box around the collider as its transform stands now.
    Bounds bounds() const;
    // The body the collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Content fields of every collider: "isTrigger", "center".
    static void Fields(engine::Fields<Collider>& f);

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) {}
    void ShapeChanged();

    // Shape dimensions, named by the subclasses.
    Vector3 _size{1.0f};   // box
    float _radius = 0.5f;  // sphere, capsule
    float _height = 2.0f;  // capsule, end to end
    int _direction = 1;    // capsule axis: 0 = x, 1 = y, 2 = z

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsWorldImpl;

    ColliderShape _shape;
    bool _isTrigger = false;
    Vector3 _center{0.0f};
    PhysicsWorld* _world = nullptr;  // set while registered
    std::uint32_t _slot = UINT32_MAX;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    const Vector3& size() const { return _size; }  // edge lengths, local space
    void SetSize(const Vector3& size);
    static void Fields(engine::Fields<BoxCollider>& f);  // + "size"
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return _radius; }
    void SetRadius(float radius);
    static void Fields(engine::Fields<SphereCollider>& f);  // + "radius"
};

// A capsule along one local axis: `height` from end to end, caps included.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    int direction() const { return _direction; }
    void SetDirection(int axis);
    static void Fields(engine::Fields<CapsuleCollider>& f);  // + "radius", "height", "direction"
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};  // the surface normal at the point, facing the ray's origin
    float distance = 0.0f;
    Ref<Collider> collider;
};

// The world queries of the current engine. They see transforms moved since the last physics step.
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The first collider the ray enters within `maxDistance`, or none. A ray that starts inside a
    // collider does not hit that collider. Triggers are hit unless `hitTriggers` is false.
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Infinity,
                                             LayerMask layerMask = LayerMask::All(), bool hitTriggers = true);
    // The colliders that touch the ball, in the order they were enabled.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                LayerMask layerMask = LayerMask::All(),
                                                bool includeTriggers = true);
    // The same into a caller's buffer: fills at most `results.size()` and returns how many.
    static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                             LayerMask layerMask = LayerMask::All(), bool includeTriggers = true);

    // Colliders on these two layers never touch (no contacts, no pushing).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Brings the world up to date with transforms moved by game code. Steps and queries do this
    // themselves.
    static void SyncTransforms();
};

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"
