/*
 * Supplies a turret's side of the action loop in Unit. SetAttackTarget switches to the attack
 * record, whose predicate and step Unit::Update then runs each frame. Once the predicate fails,
 * the unit falls back to the empty idle action, and leaving the attack clears the target.
 */
#include "game/Units/StaticUnit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Units/ShotTracer.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Units {

namespace {

// The barrel's mouth in the frame of the turning head.
constexpr engine::Vector3 BarrelMouth{0.0f, 0.19f, 0.92f};

}  // namespace

void StaticUnit::Start() {
    healty = FixedHealty;
    Damage = FixedDamage;
    // The radius starts at 0, and InReach compares squared distances against it, so without this
    // no target would be in reach.
    SetRadious(AttackRadious);
    InitActions();
    SetCurrentAction(IdleAction());
}

engine::Vector3 StaticUnit::LocalPosition() const {
    return UnitTransform().localPosition();
}

void StaticUnit::InitActions() {
    MoveAction = {};
    AttackAction = {
        [this] { return AttackPredicate(); },
        [this] {
            // With Damage 5 and a physics step of 0.02 s, one frame takes 5 x 0.02 x 0.3 = 0.03
            // health. The step can kill the target and run its OnDie listeners, hence the fresh
            // look at CurrentTarget before the shot.
            AttackStep(_rotationObject.get());
            if (CurrentTarget) {
                const engine::Transform& gun = _rotationObject ? *_rotationObject : UnitTransform();
                ShotTracer::Shooting(_shots, *this, gun, BarrelMouth, *CurrentTarget);
            }
        },
        [this] {
            if (!_enableAttackBool.empty()) {
                SetAnimatorBool(_enableAttackBool, true);
            }
            Unit* target = CurrentTarget.get();
            if (target != nullptr) {
                _bulletParticleHandler.ResetLifetimeAccordingToNewTarget(WorldPosition(),
                                                                         target->WorldPosition());
            }
            OnAtackStarts.Raise(target);
        },
        [this] {
            // Raised before the reset, so listeners still receive the target that was attacked.
            OnAttackEnds.Raise(CurrentTarget.get());
            CurrentTarget.reset();
            if (!_enableAttackBool.empty()) {
                SetAnimatorBool(_enableAttackBool, false);
            }
        },
    };
}

void StaticUnit::SetAttackTarget(Unit& target) {
    // Set before the switch because OnStart reads it. If the attack is already running, the
    // records compare equal and only the target changes, without OnEnd or OnStart.
    CurrentTarget = &target;
    SetCurrentAction(AttackAction);
}

void StaticUnit::SetUnitMaterial(engine::Material* material) {
    // Null (a scene without a skin table) changes nothing.
    if (material == nullptr) {
        return;
    }
    _unitMaterial = material;
    PaintSkinnedRenderers(material);
}

void StaticUnit::ConnectTo(UnitSystem& system, Core::Raft& raft) {
    if (!_onBoatTrigger.empty()) {
        SetAnimatorTrigger(_onBoatTrigger);
    }
    system.AddUnit(*this, raft);
}

void StaticUnit::Die() {
    if (!_onDieTrigger.empty()) {
        SetAnimatorTrigger(_onDieTrigger);
    }
    // The slot is freed at once by Unit::Die, while the body stays visible for 2 seconds. It is
    // deactivated, not destroyed, so the roster's DeadUnits can still refer to it.
    Invoke(
        "Deactivate", [this] { gameObject().SetActive(false); }, DeactivateDelay);
    Unit::Die();
}

void StaticUnit::Fields(engine::Fields<StaticUnit>& f) {
    f.Base<Unit>();
    f.Field("_rotationObject", &StaticUnit::_rotationObject);
    f.Field("_bulletParticleHandler", &StaticUnit::_bulletParticleHandler);
    f.Field("_onBoatTrigger", &StaticUnit::_onBoatTrigger);
    f.Field("_onDieTrigger", &StaticUnit::_onDieTrigger);
    f.Field("_enableAttackBool", &StaticUnit::_enableAttackBool);
}

}  // namespace Kesto::Units
