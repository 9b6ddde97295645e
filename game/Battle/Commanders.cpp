/*
 * Turns a ship's battles into unit movement, targets and lost health, in two alternative
 * commanders. LegacyCommander is driven by PreOperate and Operate: Operate stores the battle list
 * and rebuilds the enemy stats that SystemUpdateAction then drains health from. StandartCommander
 * is driven by BattleStart and BattleEnd and handles one unit per update once its opening routine
 * has enabled it. Both spread units over enemies by roster index, move them through PushUnitToDir
 * and loop over copies of the roster, because a push or a death can change the list being read.
 */
#include "game/Battle/Commanders.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Infantry.h"
#include "game/Units/Pathfinding/GridRaft.h"
#include "game/Units/Unit.h"

namespace Kesto::Battle {

namespace {

// Halfway between the two ships: at x = 0 and x = 10 it is x = 5. Callers subtract a unit's world
// position to get a direction for PushUnitToDir.
engine::Vector3 MeetingPoint(const BattleSystem& self, const BattleSystem& enemy) {
    return (self.WorldPosition() + enemy.WorldPosition()) * 0.5f;
}

// Busy attacking: a live target within reach. Such a unit is left where it is.
bool Attacking(const Units::Unit& unit) {
    // An action with no predicate set counts as not running; the first test keeps the empty
    // predicate from being called.
    return unit.AttackAction.Predicator && unit.AttackAction.Predicator();
}

bool WantsToMove(const Units::Unit& unit) {
    return unit.MoveAction.Predicator && unit.MoveAction.Predicator();
}

// The enemy that roster index `i` fights: units are spread over the enemies in turn.
BattleSystem* EnemyFor(const BattleSystemList& battleList, std::size_t i) {
    // The list must not be empty, or the modulo divides by zero. With two enemies, indices 0, 1,
    // 2, 3 give enemies 0, 1, 0, 1. The entry itself may be null, so callers test the result.
    return battleList[i % battleList.size()].get();
}

// A uniformly drawn unit of the enemy's roster; null when it has none.
Units::Unit* RandomUnitOf(const BattleSystem& enemy, engine::Random& random) {
    const auto& units = enemy.BattleUnits->Units;
    if (units.empty()) {
        return nullptr;
    }
    // Relies on Range leaving out its upper bound: three units must give 0, 1 or 2.
    return units[static_cast<std::size_t>(random.Range(0, static_cast<int>(units.size())))].get();
}

bool HasUnits(const BattleSystem& enemy) {
    return enemy.BattleUnits != nullptr && !enemy.BattleUnits->Units.empty();
}

// A copy of a list, in the room kept for it; a copy made while that room is being read (a loop
// inside a loop) gets a vector of its own.
template <class T>
class KeptCopy {
public:
    // Whether the room is free is decided once, here; a null _room then means that _own holds the
    // items for this object's whole life.
    KeptCopy(CopyRoom<T>& room, const std::vector<T>& source) : _room(room.inUse ? nullptr : &room) {
        std::vector<T>& items = _room != nullptr ? _room->items : _own;
        items.assign(source.begin(), source.end());
        if (_room != nullptr) {
            _room->inUse = true;
        }
    }
    // Only the copy that took the room frees it, so an inner copy with its own vector cannot
    // release the room under the outer loop. Clearing drops the references but keeps the capacity
    // for the next copy.
    ~KeptCopy() {
        if (_room != nullptr) {
            _room->items.clear();
            _room->inUse = false;
        }
    }
    // A second object holding the same _room would mark it free while the first is still being
    // read.
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;

    const std::vector<T>& items() const { return _room != nullptr ? _room->items : _own; }

private:
    CopyRoom<T>* _room;
    std::vector<T> _own;
};

// A copy of the roster: pushes and deaths during a loop must not disturb it.
KeptCopy<engine::Ref<Units::Unit>> Snapshot(CopyRoom<engine::Ref<Units::Unit>>& room,
                                            const Units::UnitSystem& roster) {
    // The braces build the result directly in the caller's variable, which a type without copy or
    // move needs.
    return {room, roster.Units};
}

// One step of the idle shuffle: the next soldier in rotation without a target, standing still,
// goes to a neighbouring raft in a random direction.
void ShuffleOne(Units::UnitSystem& roster, Pathfinding::GridRaft& grid, std::int32_t& checkID,
                engine::Random& random) {
    if (roster.Units.empty()) {
        return;
    }
    // The modulo also brings the counter back into range after the roster has shrunk: at 7 with
    // four units left, the next index is 0.
    checkID = (checkID + 1) % static_cast<std::int32_t>(roster.Units.size());
    Units::Unit* unit = roster.Units[static_cast<std::size_t>(checkID)].get();
    // A unit that does not qualify still uses up the turn; the next one is looked at on the next
    // call.
    if (unit == nullptr || unit->CurrentTarget || dynamic_cast<Units::Infantry*>(unit) == nullptr ||
        WantsToMove(*unit)) {
        return;
    }
    BattleToUnit::PushUnitToDir(*unit, grid, random.onUnitSphere());
}

}  // namespace

void BattleToUnit::PushUnitToDir(Units::Unit& unit, Pathfinding::GridRaft& grid, engine::Vector3 dir) {
    // Flattened before normalizing, so the full push distance is horizontal: (3, 12, 4) becomes
    // (0.6, 0, 0.8) and moves the point by (1.8, 0, 2.4). The length of the given direction does
    // not matter.
    dir.y = 0.0f;
    dir = engine::math::Normalized(dir);
    const engine::Vector3 point = unit.LocalPosition() + PushDistance * dir;
    Core::Raft* raft = grid.NodeFromLocal(point);
    // With no raft there, or a full one, the unit stays where it is.
    if (raft != nullptr && raft->HasPlace()) {
        raft->PlaceOnRaft(unit);
    }
}

// --- LegacyCommander ---

void LegacyCommander::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &ship;
    _enemesStats.reserve(3);
    _unitSystem = &ship.GetSystem<Units::UnitSystem>();
    _grid = &ship.GetSystem<Pathfinding::GridRaft>();
    _selfStats = &ship.GetSystem<IBattleStats>();
    // Started last, because the routine works through the unit system and grid pointers set above.
    ship.StartRoutine(IdleShuffle());
}

void LegacyCommander::PreOperate(BattleSystem& self, BattleSystemList& battleList) {
    if (battleList.empty()) {
        return;
    }
    const auto copy = Snapshot(_unitsCopy, *_unitSystem);
    const auto& units = copy.items();
    for (std::size_t i = 0; i < units.size(); ++i) {
        BattleSystem* enemy = EnemyFor(battleList, i);
        // Ends the pass for the units that follow as well, where HandOutTargets only skips the one
        // unit.
        if (enemy == nullptr || !enemy->IsAlive()) {
            break;
        }
        Units::Unit* unit = units[i].get();
        if (unit == nullptr || Attacking(*unit)) {
            continue;
        }
        BattleToUnit::PushUnitToDir(*unit, *_grid, MeetingPoint(self, *enemy) - unit->WorldPosition());
    }
}

void LegacyCommander::Operate(BattleSystem&, BattleSystemList& battleList) {
    _player = _ship->HasSystem<IAgressorLogic>();
    _battleList = &battleList;
    _enable = !battleList.empty();
    _units = &_unitSystem->Units;

    // Saved once per drain: a second Operate within the same drain would otherwise overwrite the
    // saved list with the one rebuilt below.
    if (_draining && !_drainSaved) {
        _drainBefore = _enemesStats;
        _drainSaved = true;
    }
    _enemesStats.clear();
    // Null entries are left out, so indices here need not match those of battleList.
    for (const BattleRef& enemy : battleList) {
        if (enemy) {
            _enemesStats.emplace_back(enemy->Stats, enemy->BattleShip.get());
        }
    }

    if (battleList.empty()) {
        // The last battle ended: the units stand down. Leaving the attack runs its end; the idle
        // action then takes them back to their slots.
        const auto copy = Snapshot(_unitsCopy, *_unitSystem);
        for (const auto& unit : copy.items()) {
            if (unit) {
                unit->CurrentTarget.reset();
                unit->SetCurrentAction(Units::UnitAction{});
                unit->SetCurrentAction(unit->IdleAction());
            }
        }
        return;
    }
    HandOutTargets();
}

void LegacyCommander::HandOutTargets() {
    const BattleSystemList& battleList = *_battleList;
    if (battleList.empty()) {
        return;
    }
    engine::Random& random = _ship->engine().random();
    const KeptCopy copy(_unitsCopy, *_units);
    const auto& units = copy.items();
    for (std::size_t i = 0; i < units.size(); ++i) {
        Units::Unit* unit = units[i].get();
        if (unit == nullptr || Attacking(*unit)) {
            continue;
        }
        // The index counts busy units too: with three enemies, unit 4 gets enemy 1 whether or not
        // the units before it were skipped.
        BattleSystem* enemy = EnemyFor(battleList, i);
        if (enemy == nullptr || !enemy->IsAlive()) {
            continue;
        }
        if (Units::Unit* target = RandomUnitOf(*enemy, random)) {
            unit->SetAttackTarget(*target);
        }
    }
}

void LegacyCommander::SystemUpdateAction() {
    if (!_enable) {
        return;
    }
    const float step = _ship->time().fixedDeltaTime;
    if (_draining) {
        // A drain set off by a death in another: on a copy, as the list may change under it.
        const KeptCopy copy(_statsCopy, _enemesStats);
        for (const StatsRef& enemy : copy.items()) {
            Drain(enemy, step);
        }
        return;
    }
    // Set before the loop, so that an Operate reached from a death knows it must save the list.
    _draining = true;
    _drainSaved = false;
    // The list is chosen anew on every pass. If draining for the first of three enemies rebuilds
    // _enemesStats, the second and third are read from _drainBefore, so each enemy present at the
    // start still counts once.
    for (std::size_t i = 0; i < (_drainSaved ? _drainBefore : _enemesStats).size(); ++i) {
        Drain((_drainSaved ? _drainBefore : _enemesStats)[i], step);
    }
    _draining = false;
    if (_drainSaved) {
        _drainBefore.clear();
        _drainSaved = false;
    }
}

void LegacyCommander::Drain(const StatsRef& enemy, float step) {
    // Read before the health changes: a death may take `enemy`'s list entry away.
    IBattleStats* stats = enemy.get();
    if (stats == nullptr) {
        return;
    }
    const float enemyDamage = stats->Damage();
    const float ownDamage = _selfStats->Damage();
    // Enemy damage 50 at a step of 0.02 s costs 50 * 0.02 * 0.2 = 0.2 health. Each enemy is
    // drained separately, so the losses from several add up.
    _damage = enemyDamage * step * DrainPerSecond;
    // With own damage 100 against 50, the 0.2 above doubles to 0.4, the same as 100 * 0.02 * 0.2.
    // A ship that is not the aggressor, or is no stronger, keeps the enemy's rate.
    if (_player && ownDamage > enemyDamage) {
        // The aggressor loses at the rate of the stronger side. Against an enemy without any
        // damage the ratio is undefined; the loss is the one every positive enemy damage gives.
        _damage =
            enemyDamage > 0.0f ? _damage * (ownDamage / enemyDamage) : ownDamage * step * DrainPerSecond;
    }
    _selfStats->SetHealty(_selfStats->Healty() - _damage);
}

void LegacyCommander::UnitConnect(Units::Unit& unit, Core::Raft&) {
    // The handler captures nothing, so it does not depend on this commander still existing when
    // the unit dies.
    unit.OnDie.Add([](Units::Unit& dead) { dead.SetCurrentContainer(nullptr); });
}

engine::Routine LegacyCommander::IdleShuffle() {
    engine::Random& random = _ship->engine().random();
    while (true) {
        // Until the first Operate this points at the empty _noBattles, so the routine can run
        // before any battle. During one, units that are not attacking get a new target every
        // period.
        if (!_battleList->empty()) {
            HandOutTargets();
        }
        ShuffleOne(*_unitSystem, *_grid, _checkID, random);
        co_await engine::WaitForSeconds(ShufflePeriod);
    }
}

// --- StandartCommander ---

void StandartCommander::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &ship;
    _unitSystem = &ship.GetSystem<Units::UnitSystem>();
    _selfBS = &ship.GetSystem<BattleSystem>();
    _grid = &ship.GetSystem<Pathfinding::GridRaft>();
    ship.StartRoutine(IdleShuffle());
}

void StandartCommander::BattleStart(BattleSystem& self, BattleSystem& enemy) {
    // Handles are passed by value because the routine outlives this call; references could dangle
    // once it waits.
    _ship->StartRoutine(Advance(self.Handle(), enemy.Handle()));
}

void StandartCommander::BattleEnd(BattleSystem& self, BattleSystem*) {
    // While another battle is still listed, the per-step hand-out stays on.
    if (self.BattleList.empty()) {
        _enable = false;
    }
}

engine::Routine StandartCommander::Advance(BattleRef self, BattleRef enemy) {
    if (self && enemy) {
        // The copy ends with this block and gives the room back before the wait, so it is not held
        // for the whole delay.
        const auto copy = Snapshot(_unitsCopy, *self->BattleUnits);
        for (const auto& unit : copy.items()) {
            if (unit && !Attacking(*unit)) {
                BattleToUnit::PushUnitToDir(*unit, *_grid,
                                            MeetingPoint(*self, *enemy) - unit->WorldPosition());
            }
        }
    }
    co_await engine::WaitForSeconds(AdvanceDelay);
    // The battle may have ended during the wait; UpdateBattlePlan and SystemUpdateAction both test
    // the list themselves and do nothing when it is empty.
    _enable = true;
    UpdateBattlePlan();
}

void StandartCommander::UpdateBattlePlan() {
    const BattleSystemList& battleList = _selfBS->BattleList;
    if (battleList.empty()) {
        return;
    }
    engine::Random& random = _ship->engine().random();
    const auto copy = Snapshot(_unitsCopy, *_selfBS->BattleUnits);
    const auto& units = copy.items();
    // Attacking units are not spared here, unlike in HandOutTargets: each unit reached may get a
    // new target.
    for (std::size_t i = 0; i < units.size(); ++i) {
        BattleSystem* enemy = EnemyFor(battleList, i);
        if (enemy == nullptr || !HasUnits(*enemy)) {
            break;
        }
        Units::Unit* unit = units[i].get();
        if (unit == nullptr) {
            continue;
        }
        if (Units::Unit* target = RandomUnitOf(*enemy, random)) {
            unit->SetAttackTarget(*target);
        }
        if (dynamic_cast<Units::Infantry*>(unit) != nullptr) {
            const engine::Vector3 way = MeetingPoint(*_selfBS, *enemy) - unit->WorldPosition();
            // Compared squared, which saves a root: 5 units away gives 25 and is pushed, 3 away
            // gives 9 and stays.
            if (engine::math::SqrMagnitude(way) > CloseEnough) {
                BattleToUnit::PushUnitToDir(*unit, *_grid, way);
            }
        }
    }
}

void StandartCommander::SystemUpdateAction() {
    const BattleSystemList& battleList = _selfBS->BattleList;
    const auto& roster = _unitSystem->Units;
    if (!_enable || battleList.empty() || roster.empty()) {
        return;
    }
    // One unit per call, so a roster of 50 takes about 50 calls to go round.
    _checkID = (_checkID + 1) % static_cast<std::int32_t>(roster.size());
    Units::Unit* unit = roster[static_cast<std::size_t>(_checkID)].get();
    if (unit == nullptr || unit->CurrentTarget) {
        return;
    }
    BattleSystem* enemy = EnemyFor(battleList, static_cast<std::size_t>(_checkID));
    if (enemy == nullptr || !HasUnits(*enemy)) {
        return;
    }
    Units::Unit* target = RandomUnitOf(*enemy, _ship->engine().random());
    if (target == nullptr) {
        return;
    }
    // Squared to match the squared distance: a radius of 4 gives 16, so a target 5 away (25) is
    // out of reach. Only the one drawn target is tested; the unit's next turn draws again.
    const float reach = unit->Radious() * unit->Radious();
    if (engine::math::SqrMagnitude(target->WorldPosition() - unit->WorldPosition()) < reach) {
        unit->SetAttackTarget(*target);
    } else if (!Attacking(*unit)) {
        // The push goes towards the meeting point, not towards the drawn target.
        BattleToUnit::PushUnitToDir(*unit, *_grid, MeetingPoint(*_selfBS, *enemy) - unit->WorldPosition());
    }
}

engine::Routine StandartCommander::IdleShuffle() {
    engine::Random& random = _ship->engine().random();
    while (true) {
        // Runs in battle too, whatever _enable says. Each call moves the shared counter, so the
        // per-step hand-out passes over that unit for this round.
        ShuffleOne(*_unitSystem, *_grid, _checkID, random);
        co_await engine::WaitForSeconds(1.0f);
    }
}

}  // namespace Kesto::Battle
