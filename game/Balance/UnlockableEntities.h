#pragma once

// The game scene's building progression: the unlock controller and the delivery of the rafts the
// player owns.
//
// UnlockableEntities opens the unlock store (PPSave) with the scene's unlock order, counts passed
// stages towards the next building type and announces whether it is due, and performs the two
// ways a building unlocks: at once (the enemies take a skipped offer), or for the player after a
// rewarded advert, with the enemies getting it three passed stages later. Its badge shows how many
// building types the enemies have and the player has not.
//
//     {"type": "UnlockableEntities", "_unlockOrder": "balance/unlocks/order",
//      "_basicBuildings": [], "_lockedBuildingsCounterGO": "Canvas/HUD/Shop/Badge",
//      "_lockedBuildingsCounterText": "Canvas/HUD/Shop/Badge/Count",
//      "_onBuildingReadyToUnlock": [{"target": "LevelManager", "method": "LevelManager.ReadyToOpenTower"}]}
//
// The four announcements are code events and, for the scene's wiring, lists of calls run before
// them; a call wired "dynamic" gets the next building's asset name (the building offer's
// NewTowerMenu.SetBuilding). OnStagePassed is to be called once for every stage the player passes
// (the level flow's OnStageWin). When the scene starts it fills the shop's building list.
//
// UnlockedBuildingsAdder stands beside the player's starting ship. When the scene starts it lays out
// one raft for every building the player owns on the rings of cells around itself, 0.5 s apart,
// with an empty raft after every two; AddRaft delivers a raft unlocked during play the same way.
// The rafts are loose: they join the player's ship only by touching it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/ui/Actions.h"
#include "game/Balance/PPSave.h"
#include "game/Balance/Personality.h"
#include "game/Balance/UnlockableBuilding.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace Kesto::Balance {

class UnlockableEntities : public engine::Behaviour {
public:
    // Passed stages after which the enemies get a building the player took for an advert.
    static constexpr int EnemiesUnlockDelay = 3;

    // The live controller; when none is set, the scene's one (initialised as at creation). Fails
    // with "No Unlockable entities instance in scene!" when the scene has none.
    static UnlockableEntities& Instance();
    // The live controller or null, without searching (the harness dump).
    static UnlockableEntities* Live() { return _instance; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Init();

    static void UnlockBuildingImmediately(const UnlockableBuilding& building, Personality personality);
    // The advert-paid unlock on the live controller: with delayEnemiesUnlock the enemies get the
    // building three passed stages later (arranged before the advert shows, watched or not); the
    // player gets it when the advert pays, then `callback` runs (or OnAdsSuccessfullyWatched is
    // raised), the badge is refreshed and the building's raft is delivered.
    static void UnlockBuildingByAds(const UnlockableBuilding& building, std::function<void()> callback = {},
                                    bool delayEnemiesUnlock = true);

    const std::vector<const UnlockableBuilding*>& GetUnlocked(Personality personality);
    int GetUnlockedCount(Personality personality);
    PPSave& GetSave();

    // One passed stage: delayed unlocks advance, and the next building is announced ready once
    // enough stages were passed since the scene started or since the last announcement.
    void OnStagePassed();
    void Clear();
    void CheckoutLockedBuildingsCount();

    // One building card of the shop list: the basic buildings first (unlock level 0), then the unlock
    // order (building i from level i + 1).
    struct CardEntry {
        const UnlockableBuilding* building = nullptr;
        bool isAlreadyUnlocked = false;
        int unlockLevel = 0;
    };
    std::vector<CardEntry> CardEntries() const;

    const std::vector<engine::AssetRef<UnlockableBuilding>>& unlockOrder() const;
    int passedStagesCount() const { return _passedStagesCount; }
    // A building was announced ready since the scene started: the offer is due at the level's end.
    bool readyAnnounced() const { return _readyAnnounced; }

    engine::Event<const UnlockableBuilding&> OnBuildingIsNotReadyToUnlock;
    engine::Event<const UnlockableBuilding&> OnBuildingReadyToUnlock;
    engine::Event<> OnNothingToUnlock;
    engine::Event<> OnAdsSuccessfullyWatched;

    static void Fields(engine::Fields<UnlockableEntities>& f);

    std::vector<engine::AssetRef<UnlockableBuilding>> _basicBuildings;
    engine::AssetRef<BuildingUnlockOrder> _unlockOrder;
    engine::Ref<engine::GameObject> _lockedBuildingsCounterGO;
    engine::Ref<engine::ui::Text> _lockedBuildingsCounterText;

private:
    // The wired calls of one announcement; those wired "dynamic" get the building's asset name.
    void RunCalls(const std::vector<engine::ui::PersistentCall>& calls, const char* event,
                  const engine::ui::ActionValue& value = std::monostate{});

    static inline UnlockableEntities* _instance = nullptr;

    PPSave* _save = nullptr;
    int _passedStagesCount = 0;
    bool _readyAnnounced = false;
    std::vector<engine::ui::PersistentCall> _onBuildingIsNotReadyToUnlockCalls;
    std::vector<engine::ui::PersistentCall> _onBuildingReadyToUnlockCalls;
    std::vector<engine::ui::PersistentCall> _onNothingToUnlockCalls;
    std::vector<engine::ui::PersistentCall> _onAdsSuccessfullyWatchedCalls;
};

class UnlockedBuildingsAdder : public engine::Behaviour {
public:
    // Spacing of the delivery cells: a raft's width and a little water.
    static constexpr float SpawnOffset = 2.15f;
    static constexpr float SpawnEffectSeconds = 0.5f;

    static UnlockedBuildingsAdder* Live() { return _instance; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Lays out the player's building rafts around the adder.
    void Check();
    // Delivers one raft during play (an empty raft first when one is due).
    static void AddRaft(const engine::PrefabRef& raft);

    // The cell of the next delivery: the eight neighbours of the adder clockwise seen from above,
    // starting behind it, then the sixteen cells of the ring around them, that ring repeating.
    engine::Vector3 CalculateSpawnPos(float d) const;

    int buildingRafts() const { return uBuildingsCounter; }
    int allRafts() const { return allCounter; }

    static void Fields(engine::Fields<UnlockedBuildingsAdder>& f);

    engine::PrefabRef _emptyRaft;
    engine::Ref<engine::GameObject> _spawnEffect;

private:
    engine::Routine LayOut();
    engine::Routine Deliver(engine::PrefabRef raft);
    // Places a clone at the next cell, counts it and shows the effect there (hidden again by the
    // calling routine half a second later).
    void Place(const engine::PrefabRef& raft, bool building);
    void HideEffect();

    static inline UnlockedBuildingsAdder* _instance = nullptr;

    PPSave* _save = nullptr;
    int uBuildingsCounter = 0;
    int allCounter = 0;
    float defaultSpawnOffset = SpawnOffset;
};

}  // namespace Kesto::Balance
