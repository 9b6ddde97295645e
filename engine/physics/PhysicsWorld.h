#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine {

class Engine;

// The physics world behind the engine's Rigidbody and collider components (one per engine, at
// `engine.physics()`). The frame loop calls Step once per fixed step and DispatchContacts right
// after it. How contacts, transform sync and layers work is described in docs/physics.md.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Syncs transforms moved by game code, advances the world by `dt` seconds, writes the bodies'
    // results back to their transforms and collects the trigger contacts that began.
    void Step(float dt);
    // Sends OnTriggerEnter for every contact that began in the last Step, in a fixed order (by
    // the order in which the colliders were enabled).
    void DispatchContacts();
    // Brings the world up to date with transforms moved by game code.
    void SyncTransforms();

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = Physics::Infinity,
                                      LayerMask layerMask = LayerMask::All(), bool hitTriggers = true);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                         LayerMask layerMask = LayerMask::All(), bool includeTriggers = true);
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                      LayerMask layerMask = LayerMask::All(), bool includeTriggers = true);

    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Acceleration applied to dynamic bodies; none by default (ships float).
    void SetGravity(const Vector3& gravity);
    Vector3 gravity() const;

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    // Contacts collected by the last Step and not yet dispatched.
    std::size_t pendingContactCount() const;

private:
    friend class Collider;
    friend class Rigidbody;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    Vector3 BodyVelocity(const Rigidbody& body) const;
    void SetBodyVelocity(Rigidbody& body, const Vector3& velocity);
    Vector3 BodyAngularVelocity(const Rigidbody& body) const;
    void SetBodyAngularVelocity(Rigidbody& body, const Vector3& velocity);

    Engine& _engine;
    std::unique_ptr<detail::PhysicsWorldImpl> _impl;
};

}  // namespace engine
