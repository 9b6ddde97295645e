/*
 * Opens a battle when a raft of this ship meets a raft of another, throws the two ships apart, and
 * closes the battle once either side is no longer alive. ConnectRaftAction adds the enemy to
 * BattleList and starts the battle through SelfBattleSystem; each update then checks one entry in
 * rotation. DisableShip stops those checks and ends the listed battles on both sides.
 */
#include "game/Battle/LockableBattleSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"

namespace Kesto::Battle {

void LockableBattleSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = dynamic_cast<Core::Ship*>(&ship);
    SelfBattleSystem = &ship.GetSystem<BattleSystem>();
    _isEnable = true;
}

void LockableBattleSystem::SystemUpdateAction() {
    if (_isEnable) {
        CheckOldBattles();
    }
}

void LockableBattleSystem::CheckOldBattles() {
    if (BattleList.empty()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(BattleList.size());
    // With three battles each is checked every third update, so a finished one can linger for a
    // few updates.
    _checkID = (_checkID + 1) % count;
    const BattleRef& checked = BattleList[static_cast<std::size_t>(_checkID)];
    // An enemy that no longer exists counts as finished. When this ship itself is dead, the
    // entries go one per update.
    if (checked && checked->IsAlive() && SelfBattleSystem->IsAlive()) {
        return;
    }
    const BattleRef enemy = checked;  // a copy: the entry leaves the list below
    const auto entry =
        std::find_if(BattleList.begin(), BattleList.end(), [&](const BattleRef& e) { return e.Same(enemy); });
    if (entry != BattleList.end()) {
        BattleList.erase(entry);
    }
    SelfBattleSystem->EndBattle(enemy);
}

void LockableBattleSystem::ConnectRaftAction(Core::Raft&, Core::Raft& otherRaft) {
    auto* otherShip = otherRaft.GetComponentInParent<Core::Ship>();
    if (otherShip == nullptr || otherShip == _ship) {
        return;
    }
    BattleSystem& enemy = otherShip->GetSystem<BattleSystem>();
    // Further raft contacts during the same battle stop here, so the ships are not thrown apart
    // again.
    if (SelfBattleSystem->Contains(enemy) || !SelfBattleSystem->IsAlive() || !enemy.IsAlive()) {
        return;
    }
    auto& enemyMovement = otherShip->GetSystem<Core::MovementSystem>();
    auto& selfMovement = _ship->GetSystem<Core::MovementSystem>();
    enemyMovement.Enable = false;
    selfMovement.Enable = false;
    // Points from the enemy to this ship: at x = 10 against x = 4 it is (1, 0, 0), so this ship
    // moves towards +x and the enemy towards -x at equal speed.
    const engine::Vector3 away =
        engine::math::Normalized(SelfBattleSystem->WorldPosition() - enemy.WorldPosition());
    enemyMovement.SetVelocity(-BounceSpeed * away);
    selfMovement.SetVelocity(BounceSpeed * away);
    BattleList.push_back(enemy.Handle());
    SelfBattleSystem->StartBattle(enemy);
}

void LockableBattleSystem::DisableShip() {
    _isEnable = false;
    // A copy: the ends below run receivers that may open or close other battles.
    const BattleSystemList battles = BattleList;
    for (const BattleRef& enemy : battles) {
        if (!enemy) {
            continue;
        }
        SelfBattleSystem->EndBattle(enemy);
        // Tested again because ending the battle on this side may have destroyed the enemy.
        if (enemy) {
            enemy->EndBattle(SelfBattleSystem->Handle());
        }
        engine::Log::Info("End battle bc death");
    }
}

}  // namespace Kesto::Battle
