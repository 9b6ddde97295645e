#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "game/Units/BulletParticleHandler.h"
#include "game/Units/Unit.h"

namespace Kesto::Units {

// A turret fixed in its slot: it never moves, only turns its head and shoots when told to, and it
// is removed a moment after it dies. Its health and damage are fixed, whatever its scores say.
class StaticUnit : public Unit {
public:
    static constexpr float FixedHealty = 5.0f;
    static constexpr float FixedDamage = 5.0f;
    static constexpr float DeactivateDelay = 2.0f;  // seconds from death to removal

    // The target, when an attack starts and ends (null once the target is gone).
    engine::Event<Unit*> OnAtackStarts;
    engine::Event<Unit*> OnAttackEnds;

    engine::Vector3 LocalPosition() const override;
    // A turret does nothing until a commander names a target.
    UnitAction IdleAction() override { return {}; }
    void InitActions() override;
    void SetMoveTarget(engine::Vector3) override {}
    void SetAttackTarget(Unit& target) override;
    void SetUnitMaterial(engine::Material* material) override;

    engine::Material* unitMaterial() const { return _unitMaterial; }
    const BulletParticleHandler& bulletParticleHandler() const { return _bulletParticleHandler; }

    // Health and damage are set on the first active frame, not on creation: a turret that joined
    // a ship with battle stats before it started keeps the damage those stats give it.
    void Start() override;

    static void Fields(engine::Fields<StaticUnit>& f);

protected:
    void ConnectTo(UnitSystem& system, Core::Raft& raft) override;
    void Die() override;

private:
    engine::Ref<engine::Transform> _rotationObject;
    BulletParticleHandler _bulletParticleHandler;
    // Animation names; an empty name leaves that animation call out.
    std::string _onBoatTrigger = "Onboat";
    std::string _onDieTrigger = "Death";
    std::string _enableAttackBool = "Shoot";
    engine::Material* _unitMaterial = nullptr;
};

}  // namespace Kesto::Units
