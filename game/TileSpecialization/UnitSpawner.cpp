/*
 * Runs one routine per join that waits, checks the ship's health and then tries to spawn a unit.
 * Joins and battle ends start the routine; disconnects and battle starts stop it. Each try drops
 * stale entries, checks the limit, surveys the rafts for a free slot and only then creates a unit.
 * The unit's death event removes it from the list, which makes room for a later try.
 */
#include "game/TileSpecialization/UnitSpawner.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Upgrades/IUpgradable.h"

namespace Kesto::TileSpecialization {

void UnitSpawnerSpec::Awake() {
    // The wait is made once: later changes of the field do not reach it.
    _waitTimer = _respawnTime;
    // A negative limit would turn into a huge size when cast, so it is raised to 0 first.
    _unitsISpawn.reserve(static_cast<std::size_t>(std::max(_maxUnitsCount, 0)));
}

void UnitSpawnerSpec::OnRaftConnect(Core::Raft& raft) {
    SpecBehaviour::OnRaftConnect(raft);
    // Each reference is paired with the ship that owns the system, since a system is not an object
    // the engine tracks by itself.
    _unitSystem = {&_ship->GetSystem<Units::UnitSystem>(), _ship.get()};
    _shipUpgradable = {&_ship->GetSystem<Battle::IUpgradable>(), _ship.get()};
    StartSpawning();
}

void UnitSpawnerSpec::OnRaftDisconnect() {
    SpecBehaviour::OnRaftDisconnect();
    _unitSystem = nullptr;
    StopSpawning();
}

void UnitSpawnerSpec::OnBattleStart(Battle::BattleSystem& /*self*/, Battle::BattleSystem& /*enemy*/) {
    StopSpawning();
}

void UnitSpawnerSpec::OnBattleEnd(Battle::BattleSystem& /*self*/, Battle::BattleSystem* /*enemy*/) {
    // The full wait runs again after every battle; a barracks whose ship lost has been let go.
    if (_ship) {
        StartSpawning();
    }
}

void UnitSpawnerSpec::StartSpawning() {
    // Stopping first keeps a single routine running and makes the wait begin anew, even when one
    // was already under way.
    StopSpawning();
    _spawnRoutine = StartRoutine(Respawn());
}

void UnitSpawnerSpec::StopSpawning() {
    if (_spawnRoutine) {
        StopRoutine(_spawnRoutine);
        _spawnRoutine = {};
    }
}

engine::Routine UnitSpawnerSpec::Respawn() {
    while (true) {
        co_await engine::WaitForSeconds(_waitTimer);
        // Looked up after every wait, because the ship may have lost its health or gone away in
        // the meantime.
        const Battle::IUpgradable* stats = _shipUpgradable.get();
        if (stats == nullptr || stats->Healty() <= 0.0f) {
            // The routine ends by itself here, so it clears its own handle; otherwise spawning()
            // would still report true.
            _spawnRoutine = {};
            co_return;
        }
        // While muted the waits go on and their turns are lost: unmuting 4 seconds into a 10
        // second wait brings the next try 6 seconds later.
        if (!_functionalMuted) {
            TryRespawn();
        }
    }
}

void UnitSpawnerSpec::TryRespawn() {
    // A spawned unit removed without dying (a cleared stage) holds no place.
    std::erase_if(_unitsISpawn, [](const engine::Ref<Units::Unit>& unit) { return !unit; });
    // Counted after the clean-up above, so gone units do not block a spawn. With a limit of 2, two
    // living units end the try here.
    if (static_cast<int>(_unitsISpawn.size()) >= _maxUnitsCount) {
        return;
    }
    Units::UnitSystem* system = _unitSystem.get();
    Core::Ship* ship = _ship.get();
    if (system == nullptr || ship == nullptr) {
        return;
    }

    // The survey starts from zero at each try, since slots fill and empty between tries.
    _wholeUnitContainersCount = 0;
    _emptyUnitContainersCount = 0;
    _firstRaftWithEmptyContainer.reset();
    for (const engine::Ref<Core::Raft>& entry : ship->Rafts) {
        Core::Raft* raft = entry.get();
        if (raft == nullptr) {
            continue;
        }
        for (const Core::Container& container : raft->Containers) {
            ++_wholeUnitContainersCount;
            if (container.IsEmpty()) {
                ++_emptyUnitContainersCount;
                // Later free slots are counted but do not replace the first raft found, so rafts
                // fill in the order of the ship's list.
                if (!_firstRaftWithEmptyContainer) {
                    _firstRaftWithEmptyContainer = raft;
                }
            }
        }
    }
    if (_emptyUnitContainersCount == 0) {
        return;
    }

    // Drawn after the checks for room, so a try that finds the ship full takes nothing from the
    // bag.
    const engine::PrefabRef prefab = _unitsToSpawn.GetRandom();
    if (!prefab) {
        return;
    }
    auto& clone = engine().content().InstantiateAs<Units::Unit>(prefab, transform().position(),
                                                                engine::math::Identity, transform().parent());
    clone.TryConnectTo(*system, *_firstRaftWithEmptyContainer, true);
    _unitsISpawn.emplace_back(&clone);
    // The unit can outlive this building, so its death handler holds a checked reference instead
    // of a bare this.
    const engine::Ref<UnitSpawnerSpec> self(this);
    clone.OnDie.Add([self](Units::Unit& dead) {
        if (self) {
            self->Forget(dead);
        }
    });
}

void UnitSpawnerSpec::Forget(const Units::Unit& unit) {
    // Matched by address, which works because the dying unit still exists while its event runs.
    std::erase_if(_unitsISpawn, [&](const engine::Ref<Units::Unit>& entry) { return entry.get() == &unit; });
}

void UnitSpawnerSpec::Fields(engine::Fields<UnitSpawnerSpec>& f) {
    f.Base<SpecBehaviour>();
    f.Field("_unitsToSpawn", &UnitSpawnerSpec::_unitsToSpawn);
    f.Field("_maxUnitsCount", &UnitSpawnerSpec::_maxUnitsCount);
    f.Field("_respawnTime", &UnitSpawnerSpec::_respawnTime);
}

void UnitSpawnerSpec::Check(engine::CheckContext& check) const {
    SpecBehaviour::Check(check);
    _unitsToSpawn.Check(check, "/_unitsToSpawn", "unit");
}

}  // namespace Kesto::TileSpecialization
