#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/Battle/BattleSystem.h"
#include "game/Units/UnitSystem.h"

namespace Kesto::Pathfinding {
class GridRaft;
}

namespace Kesto::Battle {

using StatsRef = SystemRef<IBattleStats>;

// Room for the copies a commander reads its lists through (a push or a death during a loop must
// not disturb the loop): kept from one copy to the next, so that a battle copies without
// allocating. See KeptCopy in Commanders.cpp.
template <class T>
struct CopyRoom {
    std::vector<T> items;
    bool inUse = false;
};

// The one way units change rafts in battle: onto the raft 3 units away in a horizontal direction,
// if it has a free slot.
class BattleToUnit {
public:
    static constexpr float PushDistance = 3.0f;

    // `dir` comes from world positions and is applied in the ship's frame unchanged; y is dropped.
    // A point beyond the ship's edge lands on the nearest edge cell of the grid.
    static void PushUnitToDir(Units::Unit& unit, Pathfinding::GridRaft& grid, engine::Vector3 dir);
};

// The ship's commander: pushes the units towards the meeting point when a battle starts, hands
// out targets 1.3 s later and at every battle end, drains the ship's health every physics step from
// the enemies' damage while it fights, and keeps idle soldiers shuffling about.
class LegacyCommander : public Core::AbstractShipSystem,
                        public ICommander,
                        public Core::IUpdateableSystem,
                        public Units::IUnitSystem {
public:
    // Share of the enemy's damage lost as health per second.
    static constexpr float DrainPerSecond = 0.2f;
    static constexpr float ShufflePeriod = 1.0f;  // seconds

    // Needs the ship's UnitSystem, GridRaft and IBattleStats already added; starts the shuffle.
    void Init(Core::SystemConsumer& ship) override;
    void Operate(BattleSystem& self, BattleSystemList& battleList) override;
    void PreOperate(BattleSystem& self, BattleSystemList& battleList) override;
    // The health drain.
    void SystemUpdateAction() override;
    // A dying unit gives up its slot.
    void UnitConnect(Units::Unit& unit, Core::Raft& raft) override;

    bool draining() const { return _enable; }

private:
    // Gives every unit that is not busy attacking a random unit of its enemy (units are spread
    // over the enemies by roster index).
    void HandOutTargets();
    engine::Routine IdleShuffle();
    // One enemy's share of the drain.
    void Drain(const StatsRef& enemy, float step);

    Core::SystemConsumer* _ship = nullptr;
    Units::UnitSystem* _unitSystem = nullptr;
    Pathfinding::GridRaft* _grid = nullptr;
    IBattleStats* _selfStats = nullptr;
    std::vector<StatsRef> _enemesStats;
    CopyRoom<StatsRef> _statsCopy;
    // While a drain goes straight over _enemesStats, a death in it may change the list (through
    // Operate): the list as it was is then saved here first, and the drain goes on over that.
    bool _draining = false;
    bool _drainSaved = false;
    std::vector<StatsRef> _drainBefore;
    CopyRoom<engine::Ref<Units::Unit>> _unitsCopy;
    bool _enable = false;
    bool _player = false;  // the ship carries the aggressor marker
    float _damage = 0.0f;
    std::int32_t _checkID = 0;
    // The battle system's list and the roster, as of the last Operate; the same objects, so they
    // follow later changes.
    BattleSystemList _noBattles;
    BattleSystemList* _battleList = &_noBattles;
    std::vector<engine::Ref<Units::Unit>> _noUnits;
    std::vector<engine::Ref<Units::Unit>>* _units = &_noUnits;
};

// A commander that works unit by unit: pushes the units forward when a battle starts, hands out
// targets a second later, then each physics step gives one idle unit a target within its reach or
// moves it closer. Soldiers shuffle about when idle, as under the legacy commander.
class StandartCommander : public Core::AbstractShipSystem,
                          public IBattleStartReciver,
                          public IBattleEndReciver,
                          public Core::IUpdateableSystem {
public:
    static constexpr float AdvanceDelay = 1.0f;  // seconds from the push to the first targets
    // The battle plan leaves soldiers within 4 units of the meeting point where they are.
    static constexpr float CloseEnough = 16.0f;  // squared

    // Needs the ship's UnitSystem, BattleSystem and GridRaft already added; starts the shuffle.
    void Init(Core::SystemConsumer& ship) override;
    void BattleStart(BattleSystem& self, BattleSystem& enemy) override;
    void BattleEnd(BattleSystem& self, BattleSystem* enemy) override;
    void SystemUpdateAction() override;
    void UpdateBattlePlan();

    bool active() const { return _enable; }

private:
    engine::Routine Advance(BattleRef self, BattleRef enemy);
    engine::Routine IdleShuffle();

    Core::SystemConsumer* _ship = nullptr;
    Units::UnitSystem* _unitSystem = nullptr;
    BattleSystem* _selfBS = nullptr;
    Pathfinding::GridRaft* _grid = nullptr;
    bool _enable = false;
    std::int32_t _checkID = 0;  // shared by the per-step hand-out and the idle shuffle
    CopyRoom<engine::Ref<Units::Unit>> _unitsCopy;
};

}  // namespace Kesto::Battle
