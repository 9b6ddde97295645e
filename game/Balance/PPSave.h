#pragma once

// The building unlock store: which building types the player and the enemies have. One store per
// program run, shared through PPSave::Instance; it keeps both sets in memory in unlock order and
// mirrors every change into the key-value store ({0} is the building's identifier in decimal):
//
//     "pub_{0}" / "eub_{0}"    1: the player / the enemies have the building; 0 or absent: not
//     "dpub_{0}" / "deub_{0}"  passed stages still to wait before a delayed unlock of that side
//     "ue_d"                   above 0: log every lock and unlock from the store's creation on
//     "Level"                  completed levels (read once, at creation: the enemies start with
//                              the first "Level" buildings of the order)
//
// Queries name one side; asking them for Personality::All is an error.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "game/Balance/Personality.h"
#include "game/Balance/UnlockableBuilding.h"

namespace Kesto::Balance {

class PPSave {
public:
    // The run's store, made from `unlockOrder` on the first call (later calls ignore it). Fails
    // when two buildings of the order share an identifier or an entry is empty.
    static PPSave& Instance(const std::vector<engine::AssetRef<UnlockableBuilding>>& unlockOrder);
    static PPSave& Instance(const BuildingUnlockOrder& unlockOrder) {
        return Instance(unlockOrder.Buildings);
    }
    // The run's store, or null while none was made (the harness dump looks without making one).
    static PPSave* Existing() { return _instance.get(); }
    // Forgets the run's store, so that the next Instance call makes a new one (tests, which play
    // several runs in one process). Also takes its console command away.
    static void Forget();

    // Switches the store's logging of locks and unlocks (not stored).
    static void SetDebugMode(bool state);

    void UnlockBuilding(Personality personality, const UnlockableBuilding& building,
                        bool saveManuallyAfterOperation = true);
    void UnlockBuildings(Personality personality, const std::vector<const UnlockableBuilding*>& buildings);
    // Stores `delay` passed stages to wait (for All: for both sides), replacing a pending one;
    // nothing is unlocked or flushed yet.
    void UnlockBuildingWithDelay(Personality personality, std::int32_t buildingId, std::int32_t delay);
    // One passed stage: every pending delay of the order counts down, and what reaches 0 unlocks.
    void OnStagePassed();
    void UnlockAllDelayedBuildings(Personality personality);
    void LockBuilding(Personality personality, const UnlockableBuilding& building, bool clearPPValues = true,
                      bool saveManuallyAfterOperation = true);
    void LockBuildings(Personality personality, const std::vector<const UnlockableBuilding*>& buildings,
                       bool clearPPValues = true);

    int GetLockedCount(Personality personality) const;
    int GetUnlockedCount(Personality personality) const;
    int GetAllUBCount() const { return static_cast<int>(_allUBuildings.size()); }
    bool IsUnlocked(Personality personality, const UnlockableBuilding& building) const;
    // The side's buildings in the order they were unlocked (at creation: unlock order). The live
    // list: read it, never keep it past a change of the store.
    const std::vector<const UnlockableBuilding*>& GetUnlocked(Personality personality) const;
    // How many building types the enemies have and the player has not.
    int AbsUnlockedCountDifference() const;
    // The building at index "Level" of the order; null once "Level" reaches its end.
    const UnlockableBuilding* NextToUnlock() const;
    const std::vector<std::shared_ptr<UnlockableBuilding>>& UnlockOrder() const { return _allUBuildings; }

    // Nothing unlocked for either side, no pending delay, and no key of the order's buildings left.
    void Clear();
    // Logs both sides' lists.
    void ShowCashedInConsole() const;

    static std::string PlayerKey(std::int32_t id);        // "pub_{0}"
    static std::string EnemiesKey(std::int32_t id);       // "eub_{0}"
    static std::string PlayerDelayKey(std::int32_t id);   // "dpub_{0}"
    static std::string EnemiesDelayKey(std::int32_t id);  // "deub_{0}"
    static inline const std::string DebugKey = "ue_d";
    static inline const std::string LevelKey = "Level";
    static inline const std::string ShowSaveCommand = "call.showsave";

private:
    explicit PPSave(const std::vector<engine::AssetRef<UnlockableBuilding>>& unlockOrder);

    const UnlockableBuilding* GetBuildingById(std::int32_t id) const;
    static void Save();
    void CalculateCashedList(Personality personality);
    // The side's entry for a building of the order (an error for any other building).
    bool& Entry(std::map<std::int32_t, bool>& map, const UnlockableBuilding& building) const;
    bool Entry(const std::map<std::int32_t, bool>& map, const UnlockableBuilding& building) const;
    void LogChange(const char* what, Personality personality, const UnlockableBuilding& building) const;

    static inline std::unique_ptr<PPSave> _instance;

    std::vector<std::shared_ptr<UnlockableBuilding>> _allUBuildings;
    std::map<std::int32_t, bool> _playerUBuildings;
    std::map<std::int32_t, bool> _enemiesUBuildings;
    std::vector<const UnlockableBuilding*> _cashedPUB;
    std::vector<const UnlockableBuilding*> _cashedEUB;
    bool _onChangeDebug = false;
};

}  // namespace Kesto::Balance
