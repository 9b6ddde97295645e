#pragma once

// Closes the view in while the player's ship fights: every member of the camera group gets a
// small radius at a battle's start, and the usual one back when the ship's last battle ends.

#include "game/Battle/BattleSystem.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::World {

class BattleCamera : public Core::AbstractShipSystem,
                     public Battle::IBattleStartReciver,
                     public Battle::IBattleEndReciver {
public:
    static constexpr float BattleRadius = 1.0f;
    static constexpr float CalmRadius = 5.0f;

    // Every member of the group of the ship's CameraSystem: radius 1.
    void BattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    // After the ship's last battle: radius 5 for every member.
    void BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;

private:
    static void SetRadius(Battle::BattleSystem& self, float radius);
};

}  // namespace Kesto::World
