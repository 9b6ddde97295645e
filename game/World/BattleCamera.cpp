/*
 * Battle events set one radius on all members of the ship's camera group, reached through its
 * CameraSystem; a ship without that system or without a group is left alone.
 */
#include "game/World/BattleCamera.h"

#include "engine/render/CameraRig.h"
#include "game/Core/Ship.h"
#include "game/World/CameraSystem.h"

namespace Kesto::World {

void BattleCamera::BattleStart(Battle::BattleSystem& self, Battle::BattleSystem&) {
    SetRadius(self, BattleRadius);
}

void BattleCamera::BattleEnd(Battle::BattleSystem& self, Battle::BattleSystem*) {
    // With two battles running, the end of the first leaves the list non-empty and the view stays
    // close.
    if (self.BattleList.empty()) {
        SetRadius(self, CalmRadius);
    }
}

void BattleCamera::SetRadius(Battle::BattleSystem& self, float radius) {
    Core::Ship* ship = self.BattleShip.get();
    if (ship == nullptr || !ship->HasSystem<CameraSystem>()) {
        return;
    }
    engine::CameraTargetGroup* group = ship->GetSystem<CameraSystem>().GetGroup();
    if (group == nullptr) {
        return;
    }
    for (engine::CameraTarget& member : group->targets) {
        member.radius = radius;
    }
}

}  // namespace Kesto::World
