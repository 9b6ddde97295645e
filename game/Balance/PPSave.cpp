/*
 * Holds which buildings each side owns in three forms that must agree: a map by identifier for
 * lookups, a list of pointers for ready answers, and integer keys in the engine's preferences that
 * outlive the run. The constructor fills the maps from the keys and then derives the lists;
 * afterwards a lock or unlock changes map, key and list together. Delayed unlocks live only as
 * keys, counted down once per passed stage and then handed to the ordinary unlock. Changed values
 * are flushed by a separate save, which batch operations hold back until their end.
 */
#include "game/Balance/PPSave.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Platform.h"

namespace Kesto::Balance {

namespace {

// Looked up on each call instead of being held, so the store never keeps a reference to the
// preferences of an engine that has since been replaced.
engine::Prefs& Store() {
    return engine::Engine::Current().prefs();
}

// All passes this test and the enemies' one, so a change made through two independent ifs reaches
// both sides.
bool ForPlayer(Personality personality) {
    return personality == Personality::Player || personality == Personality::All;
}

bool ForEnemies(Personality personality) {
    return personality == Personality::Enemies || personality == Personality::All;
}

// Compares addresses, not identifiers, so the pointer must be the store's own. Erasing one match
// is enough because a list holds a building at most once, and the rest keep their order. A
// building that is absent changes nothing.
void RemoveFrom(std::vector<const UnlockableBuilding*>& list, const UnlockableBuilding* building) {
    const auto it = std::find(list.begin(), list.end(), building);
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace

// --- the run's store ---

PPSave& PPSave::Instance(const std::vector<engine::AssetRef<UnlockableBuilding>>& unlockOrder) {
    if (!_instance) {
        // Built aside and kept only once whole: an order that fails leaves no half-made store.
        std::unique_ptr<PPSave> made(new PPSave(unlockOrder));
        _instance = std::move(made);
        // The console command reaches the store through the static, so a forgotten store never
        // leaves it pointing at freed memory.
        engine::Engine::Current().platform().console().RegisterCommand(
            ShowSaveCommand, "Show cashed save", [] {
                if (_instance) {
                    _instance->ShowCashedInConsole();
                }
            });
    }
    return *_instance;
}

void PPSave::Forget() {
    // The store goes even when no engine is current; only the console command needs one.
    _instance.reset();
    if (engine::Engine::HasCurrent()) {
        engine::Engine::Current().platform().console().UnregisterCommand(ShowSaveCommand);
    }
}

void PPSave::SetDebugMode(bool state) {
    // Without a store the switch has nothing to act on, and a store made later takes its setting
    // from the debug key.
    if (_instance) {
        _instance->_onChangeDebug = state;
    }
    engine::Log::Info("{}", state ? "Save debug enabled" : "Save debug disabled");
}

PPSave::PPSave(const std::vector<engine::AssetRef<UnlockableBuilding>>& unlockOrder) {
    engine::Prefs& store = Store();
    _onChangeDebug = store.GetInt(DebugKey, 0) > 0;
    const int level = store.GetInt(LevelKey, 0);
    _allUBuildings.reserve(unlockOrder.size());
    for (std::size_t i = 0; i < unlockOrder.size(); ++i) {
        std::shared_ptr<UnlockableBuilding> building = unlockOrder[i].shared();
        if (!building) {
            throw engine::Error(fmt::format("Entry {} of the building unlock order names no building", i));
        }
        const std::int32_t id = building->UnicUnlockableIdentificator();
        // The player map is filled in this same loop, so it doubles as the set of identifiers
        // already seen.
        if (_playerUBuildings.count(id) != 0) {
            throw engine::Error(fmt::format(
                "Two buildings of the unlock order share the identifier {} ('{}')", id, building->name));
        }
        const bool player = store.GetInt(PlayerKey(id), 0) > 0;
        const bool enemies = store.GetInt(EnemiesKey(id), 0) > 0;
        // Both maps get an entry for every building, owned or not. Later lookups rely on that: a
        // missing entry means the building is foreign to the order. Example: with level 2, four
        // buildings and only the fourth owned by the player, the enemies get the first, second and
        // fourth.
        _playerUBuildings[id] = player;
        // After `level` completed levels the enemies have the first `level` types of the order;
        // what the player has, they keep for good.
        _enemiesUBuildings[id] = static_cast<int>(i) + 1 <= level || enemies || player;
        // Only ownership taken over from the player is written back. What the level grants is
        // worked out again at each creation and gets no key here.
        if (player) {
            store.SetInt(EnemiesKey(id), 1);
        }
        _allUBuildings.push_back(std::move(building));
    }
    // Must follow the loop, since the lists are read out of the finished maps.
    CalculateCashedList(Personality::Player);
    CalculateCashedList(Personality::Enemies);
}

// --- keys ---

std::string PPSave::PlayerKey(std::int32_t id) {
    // The four prefixes are the saved format. Changing one makes existing values read as absent,
    // which counts as locked or as no delay.
    return fmt::format("pub_{}", id);
}

std::string PPSave::EnemiesKey(std::int32_t id) {
    return fmt::format("eub_{}", id);
}

std::string PPSave::PlayerDelayKey(std::int32_t id) {
    return fmt::format("dpub_{}", id);
}

std::string PPSave::EnemiesDelayKey(std::int32_t id) {
    return fmt::format("deub_{}", id);
}

// --- unlocks and locks ---

void PPSave::UnlockBuilding(Personality personality, const UnlockableBuilding& building,
                            bool saveManuallyAfterOperation) {
    const std::int32_t id = building.UnicUnlockableIdentificator();
    if (ForPlayer(personality)) {
        // A reference into the map, so setting it below updates the store. A building outside the
        // order throws here, before any key is written.
        bool& has = Entry(_playerUBuildings, building);
        // A building already owned is skipped, which keeps it from entering the list twice or
        // losing its place there.
        if (!has) {
            has = true;
            Store().SetInt(PlayerKey(id), 1);
            // The caller may pass another object with the same identifier. The list takes the
            // store's own pointer, which stays valid as long as the store does.
            _cashedPUB.push_back(GetBuildingById(id));
        }
    }
    if (ForEnemies(personality)) {
        bool& has = Entry(_enemiesUBuildings, building);
        if (!has) {
            has = true;
            Store().SetInt(EnemiesKey(id), 1);
            _cashedEUB.push_back(GetBuildingById(id));
        }
    }
    LogChange("unlock", personality, building);
    if (saveManuallyAfterOperation) {
        Save();
    }
}

void PPSave::UnlockBuildings(Personality personality,
                             const std::vector<const UnlockableBuilding*>& buildings) {
    // The pointers must not be null. Each unlock holds back its save, so the whole batch is
    // flushed once.
    for (const UnlockableBuilding* building : buildings) {
        UnlockBuilding(personality, *building, false);
    }
    Save();
}

// The identifier is not checked here. It must belong to the order, because both functions that
// consume delays walk only the order's buildings.
void PPSave::UnlockBuildingWithDelay(Personality personality, std::int32_t buildingId, std::int32_t delay) {
    if (ForPlayer(personality)) {
        Store().SetInt(PlayerDelayKey(buildingId), delay);
    }
    if (ForEnemies(personality)) {
        Store().SetInt(EnemiesDelayKey(buildingId), delay);
    }
}

void PPSave::OnStagePassed() {
    engine::Prefs& store = Store();
    bool changed = false;
    // Every building of the order is visited, also after unlocks earlier in the pass.
    for (const auto& building : _allUBuildings) {
        const std::int32_t id = building->UnicUnlockableIdentificator();
        const std::pair<std::string, Personality> sides[] = {{PlayerDelayKey(id), Personality::Player},
                                                             {EnemiesDelayKey(id), Personality::Enemies}};
        for (const auto& [key, side] : sides) {
            // Absence means no delay. Without this test the default of 0 would count as run out
            // and unlock everything.
            if (!store.HasKey(key)) {
                continue;
            }
            // A delay of 3 is stored as 2, then 1, and unlocks on the third pass. A delay of 1, 0
            // or less unlocks on the next one.
            const int left = store.GetInt(key, 0) - 1;
            if (left <= 0) {
                store.DeleteKey(key);
                UnlockBuilding(side, *building, false);
            } else {
                store.SetInt(key, left);
            }
            // A mere countdown counts as a change too, so the remaining wait is saved.
            changed = true;
        }
    }
    if (changed) {
        Save();
    }
}

void PPSave::UnlockAllDelayedBuildings(Personality personality) {
    engine::Prefs& store = Store();
    bool unlocked = false;
    for (const auto& building : _allUBuildings) {
        const std::int32_t id = building->UnicUnlockableIdentificator();
        bool pending = false;
        // Two separate tests, so that with All both delay keys are removed and neither fires again
        // on a later stage.
        if (ForPlayer(personality) && store.HasKey(PlayerDelayKey(id))) {
            store.DeleteKey(PlayerDelayKey(id));
            pending = true;
        }
        if (ForEnemies(personality) && store.HasKey(EnemiesDelayKey(id))) {
            store.DeleteKey(EnemiesDelayKey(id));
            pending = true;
        }
        // With All, either side's pending delay gives the building to both.
        if (pending) {
            UnlockBuilding(personality, *building, false);
            unlocked = true;
        }
    }
    if (unlocked) {
        Save();
    }
}

void PPSave::LockBuilding(Personality personality, const UnlockableBuilding& building, bool clearPPValues,
                          bool saveManuallyAfterOperation) {
    const std::int32_t id = building.UnicUnlockableIdentificator();
    // The store's own pointer, needed because the list is searched by address.
    const UnlockableBuilding* own = GetBuildingById(id);
    const auto lock = [&](std::map<std::int32_t, bool>& map, const std::string& key,
                          std::vector<const UnlockableBuilding*>& cashed) {
        // Throws for a building outside the order before its key is touched. Delay keys are left
        // alone, so a pending delay can still unlock the building later.
        Entry(map, building) = false;
        // Either way the building reads as locked, as an absent key defaults to 0; the flag only
        // decides whether the key remains.
        if (clearPPValues) {
            Store().DeleteKey(key);
        } else {
            Store().SetInt(key, 0);
        }
        RemoveFrom(cashed, own);
    };
    if (ForPlayer(personality)) {
        lock(_playerUBuildings, PlayerKey(id), _cashedPUB);
    }
    if (ForEnemies(personality)) {
        lock(_enemiesUBuildings, EnemiesKey(id), _cashedEUB);
    }
    LogChange("lock", personality, building);
    if (saveManuallyAfterOperation) {
        Save();
    }
}

void PPSave::LockBuildings(Personality personality, const std::vector<const UnlockableBuilding*>& buildings,
                           bool clearPPValues) {
    for (const UnlockableBuilding* building : buildings) {
        LockBuilding(personality, *building, clearPPValues, false);
    }
    Save();
}

// --- queries ---

int PPSave::GetLockedCount(Personality personality) const {
    if (personality == Personality::All) {
        throw engine::Error(
            "Can't return count of locked buildings for Personality.All, choose another category.");
    }
    // Holds because the list contains each owned building exactly once.
    return GetAllUBCount() - static_cast<int>(GetUnlocked(personality).size());
}

int PPSave::GetUnlockedCount(Personality personality) const {
    if (personality == Personality::All) {
        throw engine::Error(
            "Can't return count of unlocked buildings for Personality.All, choose another category.");
    }
    return static_cast<int>(GetUnlocked(personality).size());
}

bool PPSave::IsUnlocked(Personality personality, const UnlockableBuilding& building) const {
    if (personality == Personality::All) {
        throw engine::Error("Can't return statement for Personality.All, choose another category.");
    }
    return Entry(personality == Personality::Player ? _playerUBuildings : _enemiesUBuildings, building);
}

const std::vector<const UnlockableBuilding*>& PPSave::GetUnlocked(Personality personality) const {
    if (personality == Personality::All) {
        throw engine::Error(
            "Can't return unlocked buildings list for Personality.All, choose another category.");
    }
    return personality == Personality::Player ? _cashedPUB : _cashedEUB;
}

int PPSave::AbsUnlockedCountDifference() const {
    int difference = 0;
    for (const auto& [id, enemies] : _enemiesUBuildings) {
        // Counts one way only: if the enemies have A, B and D and the player A and C, the result
        // is 2, and C plays no part. The lookup cannot miss, as both maps carry the same
        // identifiers.
        if (enemies && !_playerUBuildings.at(id)) {
            ++difference;
        }
    }
    return difference;
}

const UnlockableBuilding* PPSave::NextToUnlock() const {
    // Read afresh on every call, unlike the enemies' starting set, so a level gained during the
    // run counts at once. Level 2 gives the third building.
    const int level = Store().GetInt(LevelKey, 0);
    if (level < 0 || level >= GetAllUBCount()) {
        return nullptr;
    }
    return _allUBuildings[static_cast<std::size_t>(level)].get();
}

// --- the whole store ---

void PPSave::Clear() {
    std::vector<const UnlockableBuilding*> all;
    all.reserve(_allUBuildings.size());
    for (const auto& building : _allUBuildings) {
        all.push_back(building.get());
    }
    // Has to come before the locking: it uses up the delay keys by unlocking their buildings,
    // which the next step locks again. In the reverse order those buildings would end up unlocked.
    // The level key stays, so a store created later again grants the enemies their first
    // buildings.
    UnlockAllDelayedBuildings(Personality::All);
    LockBuildings(Personality::All, all, true);
    _cashedPUB.clear();
    _cashedEUB.clear();
}

void PPSave::ShowCashedInConsole() const {
    const auto show = [](const char* side, const std::vector<const UnlockableBuilding*>& list) {
        std::string text = fmt::format("{} unlock list[{}]: \n", side, list.size());
        for (const UnlockableBuilding* building : list) {
            text += building->name + "\n";
        }
        engine::Log::Info("{}", text);
    };
    show("Player", _cashedPUB);
    show("Enemies", _cashedEUB);
}

// --- inside ---

const UnlockableBuilding* PPSave::GetBuildingById(std::int32_t id) const {
    // Identifiers are unique within the order, so the first match is the only one.
    for (const auto& building : _allUBuildings) {
        if (building->UnicUnlockableIdentificator() == id) {
            return building.get();
        }
    }
    return nullptr;
}

void PPSave::Save() {
    Store().Save("unlock");
}

void PPSave::CalculateCashedList(Personality personality) {
    if (personality == Personality::All) {
        throw engine::Error(
            "Can't cash unlocked buildings list for Personality.All, choose another category.");
    }
    const bool player = personality == Personality::Player;
    const auto& map = player ? _playerUBuildings : _enemiesUBuildings;
    auto& list = player ? _cashedPUB : _cashedEUB;
    // Rebuilds the list in the order of the unlock order, losing the sequence in which buildings
    // were gained; later changes therefore edit the lists in place.
    list.clear();
    for (const auto& building : _allUBuildings) {
        if (map.at(building->UnicUnlockableIdentificator())) {
            list.push_back(building.get());
        }
    }
}

bool& PPSave::Entry(std::map<std::int32_t, bool>& map, const UnlockableBuilding& building) const {
    // Uses find instead of the index operator, which would quietly add an entry for a foreign
    // building and break the match between maps and order.
    const auto it = map.find(building.UnicUnlockableIdentificator());
    if (it == map.end()) {
        throw engine::Error(fmt::format("'{}' is not in the building unlock order", building.name));
    }
    return it->second;
}

bool PPSave::Entry(const std::map<std::int32_t, bool>& map, const UnlockableBuilding& building) const {
    const auto it = map.find(building.UnicUnlockableIdentificator());
    if (it == map.end()) {
        throw engine::Error(fmt::format("'{}' is not in the building unlock order", building.name));
    }
    return it->second;
}

void PPSave::LogChange(const char* what, Personality personality, const UnlockableBuilding& building) const {
    if (_onChangeDebug) {
        engine::Log::Info("{} {} {}", engine::EnumName(personality), what, building.name);
    }
}

}  // namespace Kesto::Balance
