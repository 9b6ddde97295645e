#pragma once

// What a building on a raft can hear from the ship it serves. A building is a component on the
// raft tile's own object; the ship's specialization system finds these interfaces on a raft that
// joins and calls them from then on.

namespace Kesto::Core {
class Raft;
}
namespace Kesto::Battle {
class BattleSystem;
}
namespace Kesto::Units {
class Unit;
}

namespace Kesto::TileSpecialization {

// Told when the building's raft joined a ship; `raft` is the ship's raft it joined, not its own.
class IConnectSpecialization {
public:
    virtual ~IConnectSpecialization() = default;
    virtual void OnRaftConnect(Core::Raft& raft) = 0;
};

// Told of the battles of the ship the building joined. `enemy` at the end is null when the
// enemy's ship no longer exists.
class IBattleSpecialization {
public:
    virtual ~IBattleSpecialization() = default;
    virtual void OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) = 0;
    virtual void OnBattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) = 0;
};

// Told of every unit that joins the ship the building joined. No building uses it yet; the ship
// passes the units on for the kinds that will.
class IUnitConnectSpecialization {
public:
    virtual ~IUnitConnectSpecialization() = default;
    virtual void OnUnitConnect(Units::Unit& unit) = 0;
};

}  // namespace Kesto::TileSpecialization
