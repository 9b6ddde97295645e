#include "game/World/CameraSystem.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraRig.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"

namespace Kesto::World {

void CameraSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
    _group = ship.scene().FindObjectOfType<engine::CameraTargetGroup>(true);
}

engine::CameraTargetGroup* CameraSystem::GetGroup() {
    // A ship built before the group's object in its scene file finds no group at Init; the first
    // join or battle looks once more, when the scene is complete. Never per physics step.
    if (!_group && !_searched) {
        _searched = true;
        _group = _ship->scene().FindObjectOfType<engine::CameraTargetGroup>(true);
    }
    return _group.get();
}

void CameraSystem::ConnectRaftAction(Core::Raft&, Core::Raft& otherRaft) {
    if (engine::CameraTargetGroup* group = GetGroup()) {
        group->AddMember(otherRaft.transform(), 0.0f, RaftRadius);
    }
}

void CameraSystem::SystemUpdateAction() {
    engine::CameraTargetGroup* group = _group.get();
    if (group == nullptr) {
        return;
    }
    const float step = FadeInRate * _ship->time().fixedDeltaTime;
    for (engine::CameraTarget& member : group->targets) {
        if (member.weight < 1.0f) {
            member.weight += step;  // the last step may pass 1 a little
        }
    }
}

void CameraSystem::BattleStart(Battle::BattleSystem&, Battle::BattleSystem& enemy) {
    engine::CameraTargetGroup* group = GetGroup();
    if (group != nullptr && enemy.BattleShip) {
        group->AddMember(enemy.BattleShip->transform(), 0.0f, EnemyRadius);
    }
}

void CameraSystem::BattleEnd(Battle::BattleSystem&, Battle::BattleSystem* enemy) {
    engine::CameraTargetGroup* group = GetGroup();
    if (group != nullptr && enemy != nullptr && enemy->BattleShip) {
        group->RemoveMember(enemy->BattleShip->transform());
    }
}

}  // namespace Kesto::World
