#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/Core/Facing.h"
#include "game/Core/Raft.h"
#include "game/Units/UnitAction.h"

namespace engine {
class Animator;
class Collider;
class Transform;
struct Material;
}  // namespace engine

namespace Kesto::Core {
class SystemConsumer;
}

namespace Kesto::Units {

class ShotTracer;
class UnitSystem;

// A soldier or a turret. It stands in a raft's slot while it belongs to a ship, runs one action at
// a time (idle, move, attack) each frame, and floats in the sea otherwise, joining the first ship
// whose raft it touches. Infantry and StaticUnit fill in the positions, the actions and death.
class Unit : public engine::Behaviour, public Core::IObjectInitable, public Core::IPlacable {
public:
    // Attack range of every unit: anything in the sea is in reach.
    static constexpr float AttackRadious = 10000.0f;
    // Share of Damage taken from the target per second of physics time while attacking.
    static constexpr float DamageStepFactor = 0.3f;

    float HealtyScore = 0.0f;  // nominal health; the ship's health is summed from it
    float DamageScore = 0.0f;  // nominal damage; the ship's damage is summed from it
    float Damage = 0.0f;       // what the unit's own attack takes, scaled per step
    float Speed = 0.0f;        // run speed, units per second
    bool Enable = false;       // the unit acts only while true
    engine::Ref<Unit> CurrentTarget;
    UnitAction AttackAction;
    UnitAction MoveAction;
    // Raised by Die with the dying unit.
    engine::Event<Unit&> OnDie;

    bool IsInit() const override { return _isInit; }
    // Joins a ship: idle, acting, initialised.
    void Init() override;
    // Marks the unit as no longer belonging to a ship; nothing else.
    void Disable() override;
    // Called by a slot when the unit is placed: runs to a point 0.3 from `place` in a random
    // direction, so that soldiers of one raft do not stand on exact grid points.
    void MoveTo(engine::Vector3 place) override;
    Core::Container* CurrentContainer() const override;
    void SetCurrentContainer(Core::Container* container) override;

    // Where the unit stands: the world position of the object it moves (see UnitTransform).
    engine::Vector3 WorldPosition() const { return UnitTransform().position(); }
    virtual engine::Vector3 LocalPosition() const = 0;
    virtual UnitAction IdleAction() = 0;
    virtual void InitActions() = 0;
    virtual void SetMoveTarget(engine::Vector3 target) = 0;
    virtual void SetAttackTarget(Unit& target) = 0;
    virtual void SetUnitMaterial(engine::Material* material) = 0;

    float Healty() const { return healty; }
    // Stores the health; at 0 or below the unit dies.
    void SetHealty(float value);
    float Radious() const { return _radious; }

    const UnitAction& CurrentAction() const { return _currentAction; }
    // Switches actions: ends the current one and starts the new one, unless they are the same.
    void SetCurrentAction(const UnitAction& action);

    // Asks the ship's roster for a place on `raft` (or another raft of the ship with room) and
    // joins. False when the ship has no free slot.
    bool TryConnectTo(UnitSystem& system, Core::Raft& raft, bool useSoundNotConnect = true);
    void SetCollider(bool state);

    engine::Animator* animator() const;
    engine::Collider* collider() const;
    // Whether the unit's body staggers when its ship is hit (soldiers do; a bolted-down gun not).
    virtual bool FlinchesWhenHit() const { return false; }

    void Awake() override;
    // The action loop.
    void Update() override;
    // A loose unit touching a raft of a ship climbs aboard.
    void OnTriggerEnter(engine::Collider& other) override;

    static void Fields(engine::Fields<Unit>& f);

protected:
    // The base part, which every kind's Die ends with: frees the slot and raises OnDie.
    virtual void Die();
    virtual void ConnectTo(UnitSystem& system, Core::Raft& raft);

    void SetIsInit(bool value) { _isInit = value; }
    void SetRadious(float value) { _radious = value; }
    // The object the unit moves and turns (the template's _transform, else its own).
    engine::Transform& UnitTransform() const {
        if (engine::Transform* t = _transform.get()) {
            return *t;
        }
        return transform();
    }

    // The attack both kinds share: may it go on, and one frame of it. `turning` faces the target
    // (the whole soldier, or only a turret's head; none turns nothing).
    bool AttackPredicate() const {
        // Inline: an idle soldier asks this every frame, and mostly it has no target.
        if (healty <= 0.0f || !CurrentTarget) {
            return false;
        }
        return InReach(*CurrentTarget.get());
    }
    void AttackStep(engine::Transform* turning);

    // The colour of a unit: sub-mesh 0 (the uniform, the turret's paint) of every renderer on the
    // unit's object and its active descendants; the fixed details keep theirs.
    void PaintSkinnedRenderers(engine::Material* material) const;

    void SetAnimatorTrigger(const std::string& name) const;
    void ResetAnimatorTrigger(const std::string& name) const;
    void SetAnimatorBool(const std::string& name, bool value) const;

    float healty = 0.0f;  // current health
    engine::Ref<engine::Transform> _transform;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<ShotTracer> _shots;  // the visible shots, once the unit has fired

private:
    friend class UnitSystem;

    // The rest of AttackPredicate: the living target is within the unit's radius.
    bool InReach(const Unit& target) const;

    UnitAction _currentAction;
    // While Update runs the current record's callbacks, the record they belong to: should one of
    // them switch actions, the record is moved here instead of being destroyed under it.
    bool _updating = false;
    bool _retiredHeld = false;
    UnitAction _retired;
    Core::Facing _aim;  // what the attack turns towards the target
    Core::Container* currentContainer = nullptr;
    // The raft whose slot currentContainer is: a slot lives inside its raft, so it is only
    // touched while that raft exists.
    engine::Ref<Core::Raft> _containerRaft;
    bool _isInit = false;
    float _radious = 0.0f;

    // The roster that hears this unit's death: one at a time, the ship it last joined.
    engine::Ref<Core::SystemConsumer> _rosterShip;
    engine::EventToken _rosterToken;
};

}  // namespace Kesto::Units
