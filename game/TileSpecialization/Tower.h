#pragma once

#include "engine/core/Object.h"
#include "game/TileSpecialization/BuildingBehaviour.h"

namespace engine {
class Transform;
}

namespace Kesto::TileSpecialization {

// A tall tower whose turret shows only during its ship's battles: at the start it appears and
// looks towards the enemy's ship (once; it does not follow it afterwards), at the end it hides.
// A tower without a turret ignores battles.
//
//     {"type": "TowerSpec", "_turret": "Turret"}
class TowerSpec : public SpecBehaviour {
public:
    void OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void OnBattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    std::string_view Kind() const override { return "tower"; }

    engine::Transform* turret() const { return _turret.get(); }

    static void Fields(engine::Fields<TowerSpec>& f);

private:
    engine::Ref<engine::Transform> _turret;  // may be absent
    // The aim's turn limit from the tower's up vector, read as degrees turned into radians: the
    // default allows any turn, so the turret looks straight at the enemy.
    float angle = 90.0f;
};

}  // namespace Kesto::TileSpecialization
