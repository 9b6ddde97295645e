#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/Battle/IBattleStats.h"
#include "game/Battle/SystemRef.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Core {
class Ship;
}
namespace Kesto::Units {
class UnitSystem;
}

namespace Kesto::Battle {

class BattleSystem;
// An entry of a battle list: the enemy's battle system, null once the enemy's ship is destroyed.
using BattleRef = SystemRef<BattleSystem>;
using BattleSystemList = std::vector<BattleRef>;

// Marks the ship that drives battles (the player's): it opens them on contact and closes them
// when a side died. A ship without it is pulled into and out of every battle an aggressor opens.
class IAgressorLogic : public virtual Core::IShipSystem {};

// Told, in order of addition, when this ship's battle with `enemy` began.
class IBattleStartReciver : public virtual Core::IShipSystem {
public:
    virtual void BattleStart(BattleSystem& self, BattleSystem& enemy) = 0;
};

// Told, in order of addition, when this ship's battle with `enemy` ended; `enemy` is null when the
// enemy's ship no longer exists. `self.BattleList` no longer holds the enemy, so an empty list
// means the ship's last battle just ended.
class IBattleEndReciver : public virtual Core::IShipSystem {
public:
    virtual void BattleEnd(BattleSystem& self, BattleSystem* enemy) = 0;
};

// Turns battles into unit behaviour. `battleList` is the battle system's own list (the same
// object, so a commander that keeps it sees later changes).
class ICommander : public virtual Core::IShipSystem {
public:
    virtual void Operate(BattleSystem& self, BattleSystemList& battleList) = 0;
    virtual void PreOperate(BattleSystem& self, BattleSystemList& battleList) = 0;
};

// A ship's battle state: the enemies it is fighting, in order of engagement. Only the aggressor
// logics open and close battles; the two sides' StartBattle/EndBattle call each other.
class BattleSystem : public Core::AbstractShipSystem {
public:
    // Seconds between a battle's start and the commander's attack orders.
    static constexpr float c_timeToMove = 1.3f;

    // Meant as a registry of every battle system; nothing fills it (the distance-driven aggressor
    // that would read it is not part of the game).
    static inline std::vector<BattleSystem*> ShipsBattleSystem;

    engine::Ref<Core::Ship> BattleShip;
    Units::UnitSystem* BattleUnits = nullptr;
    BattleSystemList BattleList;
    ICommander* Commander = nullptr;
    IBattleStats* Stats = nullptr;

    BattleSystem() { BattleList.reserve(3); }

    // Needs the ship's UnitSystem, ICommander and IBattleStats already added.
    void Init(Core::SystemConsumer& ship) override;

    engine::Vector3 WorldPosition() const;
    // The stats say alive and the ship object still exists.
    bool IsAlive() const;

    // Opens this side of a battle (and the enemy's side, unless the enemy is an aggressor itself).
    // Nothing happens when either side is dead.
    void StartBattle(BattleSystem& enemy);
    // Closes this side of a battle (and the enemy's side, unless the enemy is an aggressor); a
    // ship found dead afterwards is disabled. An enemy not in the list makes it a no-op, so
    // repeated and crossed calls are harmless. `enemy` may name a ship that no longer exists:
    // the entry still leaves the list and the receivers run, told of no enemy.
    void EndBattle(const BattleRef& enemy);
    void EndBattle(BattleSystem& enemy) { EndBattle(enemy.Handle()); }

    // A handle on this system for other ships' lists; null before Init.
    BattleRef Handle();
    bool Contains(const BattleSystem& enemy) const;

private:
    engine::Routine DelayedOrders();
};

}  // namespace Kesto::Battle
