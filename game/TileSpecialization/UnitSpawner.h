#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Battle/SystemRef.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/Utility/Bag.h"

namespace Kesto::Battle {
class IUpgradable;
}
namespace Kesto::Units {
class Unit;
class UnitSystem;
}  // namespace Kesto::Units

namespace Kesto::TileSpecialization {

// A barracks: every `_respawnTime` seconds of game time outside battles it puts a soldier drawn
// from its bag aboard the ship, on the first raft with a free slot, and keeps at most
// `_maxUnitsCount` of its own alive; one that dies frees a place for the next. A battle restarts
// the wait, and a ship without health spawns no more.
//
//     {"type": "UnitSpawnerSpec", "_unitsToSpawn": {"list": [{"Weight": 1, "Item":
//     "prefabs/units/soldier"}]}}
class UnitSpawnerSpec : public SpecBehaviour {
public:
    void Awake() override;

    void OnRaftConnect(Core::Raft& raft) override;
    void OnRaftDisconnect() override;
    void OnBattleStart(Battle::BattleSystem& self, Battle::BattleSystem& enemy) override;
    void OnBattleEnd(Battle::BattleSystem& self, Battle::BattleSystem* enemy) override;
    std::string_view Kind() const override { return "barracks"; }

    // One spawn, when there is room for it (the routine calls it after each wait).
    void TryRespawn();

    const std::vector<engine::Ref<Units::Unit>>& unitsISpawn() const { return _unitsISpawn; }
    bool spawning() const { return static_cast<bool>(_spawnRoutine); }

    static void Fields(engine::Fields<UnitSpawnerSpec>& f);
    // Content check: the base's, and the bag holds unit templates with weights of 0 or more.
    void Check(engine::CheckContext& check) const;

private:
    engine::Routine Respawn();
    void StartSpawning();
    void StopSpawning();
    void Forget(const Units::Unit& unit);

    Utility::Bag<Units::Unit> _unitsToSpawn;
    int _maxUnitsCount = 2;
    float _respawnTime = 10.0f;  // seconds of game time
    double _waitTimer = 0.0;     // the wait, fixed on creation from _respawnTime

    Battle::SystemRef<Units::UnitSystem> _unitSystem;
    Battle::SystemRef<Battle::IUpgradable> _shipUpgradable;
    engine::RoutineHandle _spawnRoutine;
    // The last survey of the ship's rafts.
    int _wholeUnitContainersCount = 0;
    int _emptyUnitContainersCount = 0;
    engine::Ref<Core::Raft> _firstRaftWithEmptyContainer;
    std::vector<engine::Ref<Units::Unit>> _unitsISpawn;
};

}  // namespace Kesto::TileSpecialization
