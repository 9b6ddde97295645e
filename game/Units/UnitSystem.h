#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Core {
class Raft;
class Ship;
}  // namespace Kesto::Core

namespace Kesto::Units {

class Unit;

// Told after a unit joined the ship (the stats, the buildings, the skins...).
class IUnitSystem : public virtual Core::IShipSystem {
public:
    virtual void UnitConnect(Unit& unit, Core::Raft& raft) = 0;
};

// Plays the feedback of a joining attempt.
class IUnitConnectHandler : public virtual Core::IShipSystem {
public:
    virtual void OnConnect() = 0;
    virtual void OnNotConnect() = 0;
};

// A ship's roster: decides whether a unit may join and on which raft, puts it in a free slot,
// keeps the living and the dead, and tells the other systems of every new unit.
class UnitSystem : public Core::AbstractShipSystem, public Core::IDisableSystem, public Core::IEnableSystem {
public:
    // The living units aboard, in order of joining.
    std::vector<engine::Ref<Unit>> Units;
    // Units of this ship that died, in order of death (the dead-unit handling and the revive
    // work on it).
    std::vector<engine::Ref<Unit>> DeadUnits;

    // Keeps the connect handler present at this moment; one added later is never used.
    void Init(Core::SystemConsumer& ship) override;
    void DisableShip() override { _enable = false; }
    void EnableShip() override { _enable = true; }

    // May `unit` join through `raft`? A full raft is swapped for the first raft of the ship with
    // room (`connectedToDifferent` then true). The handler hears OnConnect on success and, when
    // asked, OnNotConnect when no raft has room.
    bool ConnectPredicator(Unit& unit, Core::Raft*& raft, bool& connectedToDifferent,
                           bool useSoundNotConnect = true);
    // Takes the unit aboard on `raft` (which must have room). Ignored while the ship is disabled.
    void AddUnit(Unit& unit, Core::Raft& raft);
    void OnUnitDead(Unit& unit);

    bool enabled() const { return _enable; }
    Core::Ship* ship() const { return _ship; }

private:
    void TellUnitListeners(Unit& unit, Core::Raft& raft);

    IUnitConnectHandler* _connectHandler = nullptr;
    Core::Ship* _ship = nullptr;  // the owner, which outlives its systems
    bool _enable = false;
};

}  // namespace Kesto::Units
