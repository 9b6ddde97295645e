/*
 * Keeps the list of enemies a ship is fighting and carries each start and end of a battle to the
 * ship's receivers, its commander and the enemy's side. StartBattle lists the enemy before telling
 * anyone, and EndBattle removes it before telling anyone, so listeners see the list as it stands
 * after the change. Init must run first, as both use the systems it looks up.
 */
#include "game/Battle/BattleSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/Core/Ship.h"
#include "game/Units/UnitSystem.h"
#include "game/Utility/ShipDisplayer.h"

namespace Kesto::Battle {

void BattleSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    BattleUnits = &ship.GetSystem<Units::UnitSystem>();
    Commander = &ship.GetSystem<ICommander>();
    Stats = &ship.GetSystem<IBattleStats>();
    BattleShip = dynamic_cast<Core::Ship*>(&ship);
}

engine::Vector3 BattleSystem::WorldPosition() const {
    return BattleShip ? BattleShip->WorldPosition() : engine::Vector3(0.0f);
}

bool BattleSystem::IsAlive() const {
    // Stats is null until Init, so a ship not yet set up counts as dead and StartBattle refuses
    // it.
    return Stats != nullptr && Stats->IsAlive() && static_cast<bool>(BattleShip);
}

BattleRef BattleSystem::Handle() {
    return {this, _systemConsumer};
}

bool BattleSystem::Contains(const BattleSystem& enemy) const {
    return std::any_of(BattleList.begin(), BattleList.end(), [&](const BattleRef& e) { return e == &enemy; });
}

void BattleSystem::StartBattle(BattleSystem& enemy) {
    if (!enemy.IsAlive() || !IsAlive()) {
        return;
    }
    BattleList.push_back(enemy.Handle());
    for (IBattleStartReciver* reciver : BattleShip->GetSystems<IBattleStartReciver>()) {
        reciver->BattleStart(*this, enemy);
    }
    Commander->PreOperate(*this, BattleList);
    // Not cancelled when the battle ends first: the orders then go to whatever the list holds.
    BattleShip->StartRoutine(DelayedOrders());
    // An aggressor's own side is opened by its aggressor logic, so the mirrored call stops here.
    if (enemy.BattleShip && !enemy.BattleShip->HasSystem<IAgressorLogic>()) {
        // The mirrored calls stop only at a side with IAgressorLogic, so one side of the pair has
        // to carry it.
        enemy.StartBattle(*this);
    }
}

void BattleSystem::EndBattle(const BattleRef& enemy) {
    if (!BattleShip) {
        Utility::ShipDisplayer::OnClearCheckEvent.Raise();
        return;
    }
    // Matching by handle rather than by pointer still finds the entry of a destroyed ship, whose
    // pointer reads null.
    const auto entry =
        std::find_if(BattleList.begin(), BattleList.end(), [&](const BattleRef& e) { return e.Same(enemy); });
    if (entry == BattleList.end()) {
        return;
    }
    engine::Log::Info("End battle");
    BattleList.erase(entry);
    BattleSystem* const other = enemy.get();
    for (IBattleEndReciver* reciver : BattleShip->GetSystems<IBattleEndReciver>()) {
        reciver->BattleEnd(*this, other);
    }
    Commander->Operate(*this, BattleList);
    if (other == nullptr) {
        // The enemy's ship is gone; its side cannot be closed, but its label must go.
        Utility::ShipDisplayer::OnClearCheckEvent.Raise();
    } else if (other->BattleShip && !other->BattleShip->HasSystem<IAgressorLogic>()) {
        // This side's entry is already erased, so a call coming back finds none and returns.
        other->EndBattle(Handle());
    }
    // Disabling waits until the receivers, the commander and the enemy's side have handled the
    // end.
    if (!Stats->IsAlive() && BattleShip) {
        BattleShip->Disable();
    }
}

engine::Routine BattleSystem::DelayedOrders() {
    co_await engine::WaitForSeconds(c_timeToMove);
    // Each start queues its own orders: battles opened at 0 s and 0.5 s give calls at about 1.3 s
    // and 1.8 s, each with the list as it is then.
    Commander->Operate(*this, BattleList);
}

}  // namespace Kesto::Battle
