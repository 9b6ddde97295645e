#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Routine.h"
#include "game/Units/Unit.h"

namespace Kesto::Units {

// A soldier: runs between the slots of its ship, turns to face and shoots enemy units, and when
// killed either vanishes or is thrown overboard, floating until a ship picks it up again.
class Infantry : public Unit {
public:
    static constexpr float RunSpeed = 3.0f;            // units per second
    static constexpr float TurnRatePerSpeed = 450.0f;  // degrees per second per unit of speed
    static constexpr float StandingHeight = 0.5f;      // above the raft, in the ship's frame
    // The soldier keeps running while the way left is longer than 0.1 (compared squared).
    static constexpr float MoveThreshold = 0.01f;

    UnitAction IdleActionSaved;

    engine::Vector3 LocalPosition() const override;
    UnitAction IdleAction() override { return IdleActionSaved; }
    void InitActions() override;
    void SetMoveTarget(engine::Vector3 target) override;
    void SetAttackTarget(Unit& target) override;
    void SetUnitMaterial(engine::Material* material) override;

    // The point the soldier runs to and the way left, both in its ship's frame.
    engine::Vector3 moveTarget() const { return _moveTarget; }
    engine::Vector3 dirMove() const { return _dirMove; }
    // The material skins gave the soldier last (null: the template's own).
    engine::Material* unitMaterial() const { return _unitMaterial; }

    void Awake() override;
    bool FlinchesWhenHit() const override { return true; }

    static void Fields(engine::Fields<Infantry>& f);

protected:
    void ConnectTo(UnitSystem& system, Core::Raft& raft) override;
    void Die() override;

private:
    bool WantsToMove() const;
    void IdleStep();
    void MoveStep();
    // Thrown out along `direction`: flies in an arc to the first free water and floats there.
    engine::Routine Overboard(engine::Vector3 direction);

    engine::Vector3 _moveTarget{0.0f};
    engine::Vector3 _dirMove{0.0f};
    engine::LayerMask _deadOverlapMask = engine::LayerMask::None();
    engine::Material* _unitMaterial = nullptr;
    // The checks InitActions gave the attack and the move records.
    ActionCallback<bool> _attackCheck;
    ActionCallback<bool> _moveCheck;
};

}  // namespace Kesto::Units
