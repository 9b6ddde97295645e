#include "game/Units/UnitSystem.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"

namespace Kesto::Units {

void UnitSystem::Init(Core::SystemConsumer& ship) {
    _ship = dynamic_cast<Core::Ship*>(&ship);
    _enable = true;
    if (ship.HasSystem<IUnitConnectHandler>()) {
        _connectHandler = &ship.GetSystem<IUnitConnectHandler>();
    }
    AbstractShipSystem::Init(ship);
}

bool UnitSystem::ConnectPredicator(Unit&, Core::Raft*& raft, bool& connectedToDifferent,
                                   bool useSoundNotConnect) {
    if (raft != nullptr && raft->HasPlace()) {
        if (_connectHandler != nullptr) {
            _connectHandler->OnConnect();
        }
        connectedToDifferent = false;
        return true;
    }
    if (Core::Raft* found = _ship != nullptr ? _ship->HasPlace(1) : nullptr) {
        raft = found;
        if (_connectHandler != nullptr) {
            _connectHandler->OnConnect();
        }
        connectedToDifferent = true;
        return true;
    }
    if (useSoundNotConnect && _connectHandler != nullptr) {
        _connectHandler->OnNotConnect();
    }
    connectedToDifferent = false;
    return false;
}

void UnitSystem::AddUnit(Unit& unit, Core::Raft& raft) {
    if (!_enable) {
        return;
    }
    unit.SetCollider(false);
    unit.Init();
    Units.emplace_back(&unit);
    unit.transform().SetParent(&_systemConsumer->transform(), true);
    // One death listener per unit, held by the roster it joined last: a unit that comes back
    // aboard is not counted twice when it dies, and a unit that moved on to another ship no
    // longer reports to this one (which may be gone by then).
    if (unit._rosterShip.get() != _systemConsumer || !unit._rosterToken) {
        if (unit._rosterToken) {
            unit.OnDie.Remove(unit._rosterToken);
        }
        const engine::Ref<Core::SystemConsumer> owner(_systemConsumer);
        unit._rosterToken = unit.OnDie.Add([this, owner](Unit& dead) {
            if (owner) {
                OnUnitDead(dead);
            }
        });
        unit._rosterShip = owner;
    }
    unit.SetCurrentAction(unit.IdleAction());
    raft.PlaceOnRaft(unit);
    TellUnitListeners(unit, raft);
}

void UnitSystem::TellUnitListeners(Unit& unit, Core::Raft& raft) {
    // Every ship carries at least one listener (its stats); one without fails the join here.
    for (IUnitSystem* system : _systemConsumer->GetSystems<IUnitSystem>()) {
        system->UnitConnect(unit, raft);
    }
}

void UnitSystem::OnUnitDead(Unit& unit) {
    DeadUnits.emplace_back(&unit);
    const auto it = std::find_if(Units.begin(), Units.end(), [&](const auto& u) { return u.get() == &unit; });
    if (it != Units.end()) {
        Units.erase(it);
    }
}

}  // namespace Kesto::Units
