/*
 * Drives building unlocks during a scene and puts the matching rafts on the water. Each passed
 * stage goes through the store and then the local counter, which decides which announcement is
 * made; every announcement runs its wired calls before its code event. An advert-paid unlock
 * writes to the store, refreshes the badge and hands the raft to the adder. Both classes keep a
 * static instance of the live component, and the adder gets its store from the controller. The
 * adder's allCounter decides both the next cell and when an empty raft is due, so layout and
 * delivery share one sequence.
 */
#include "game/Balance/UnlockableEntities.h"

#include <utility>

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/ui/Graphics.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Balance/LevelManager.h"
#include "game/UI/TowerUnlockList.h"

namespace Kesto::Balance {

namespace {

// A function-local static, so that unlockOrder() can return a reference that stays valid when no
// order is assigned.
const std::vector<engine::AssetRef<UnlockableBuilding>>& NoBuildings() {
    static const std::vector<engine::AssetRef<UnlockableBuilding>> none;
    return none;
}

}  // namespace

// --- UnlockableEntities ---

UnlockableEntities& UnlockableEntities::Instance() {
    // Callers may come before the controller's Awake. The scene's controller is then adopted and
    // initialised here, and its Awake later finds _instance set and returns, so Init does not run
    // twice.
    if (_instance == nullptr) {
        auto* found = engine::Engine::Current().scene().FindObjectOfType<UnlockableEntities>();
        if (found == nullptr) {
            throw engine::Error("No Unlockable entities instance in scene!");
        }
        _instance = found;
        found->Init();
    }
    return *_instance;
}

void UnlockableEntities::Awake() {
    if (_instance != nullptr) {
        return;
    }
    _instance = this;
    for (const auto* calls : {&_onBuildingIsNotReadyToUnlockCalls, &_onBuildingReadyToUnlockCalls,
                              &_onNothingToUnlockCalls, &_onAdsSuccessfullyWatchedCalls}) {
        // Wired calls are checked at creation, before any announcement has to run them.
        engine::ui::Actions(engine().content()).Check(*calls, gameObject().name() + " (UnlockableEntities)");
    }
    Init();
}

void UnlockableEntities::OnDestroy() {
    // Another controller may be the live one, so a component clears the pointer only if it points
    // to itself.
    if (_instance == this) {
        _instance = nullptr;
    }
}

// Starts the count afresh for the scene: stages passed before it do not count towards the next
// building here.
void UnlockableEntities::Init() {
    _passedStagesCount = 0;
    _readyAnnounced = false;
    _save = &PPSave::Instance(unlockOrder());
}

const std::vector<engine::AssetRef<UnlockableBuilding>>& UnlockableEntities::unlockOrder() const {
    return _unlockOrder ? _unlockOrder->Buildings : NoBuildings();
}

void UnlockableEntities::Start() {
    // The shop's building list: the basic buildings, then the unlock order. Each card is added
    // first and moves to the end as it is set up, so the list keeps this order.
    const int currentLevel = engine().prefs().GetInt("Level", 0);
    if (UI::TowerUnlockList::Live() != nullptr) {
        for (const CardEntry& entry : CardEntries()) {
            if (UI::TowerCard* card = UI::TowerUnlockList::StaticAddUnlockCard()) {
                card->Setup(*entry.building, entry.isAlreadyUnlocked, entry.unlockLevel, currentLevel);
            }
        }
    }
    // Outside the test above, so the badge is brought up to date even in a scene without the shop
    // list.
    CheckoutLockedBuildingsCount();
    UI::TowerUnlockList::ResetToFirstCard();
}

// Reads the store through _save, so Init must have run first. Empty basic slots are skipped, and
// basic buildings count as owned whatever the store says.
std::vector<UnlockableEntities::CardEntry> UnlockableEntities::CardEntries() const {
    std::vector<CardEntry> cards;
    for (const auto& basic : _basicBuildings) {
        if (basic) {
            cards.push_back({basic.get(), true, 0});
        }
    }
    const auto& order = _save->UnlockOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Levels are one-based: order entry 0 gets unlock level 1, which leaves level 0 to the
        // basic buildings.
        cards.push_back(
            {order[i].get(), _save->IsUnlocked(Personality::Player, *order[i]), static_cast<int>(i) + 1});
    }
    return cards;
}

void UnlockableEntities::CheckoutLockedBuildingsCount() {
    // With no difference the badge is hidden and its text keeps the old number, which is rewritten
    // before it matters again. Both the badge object and its text are optional.
    const int difference = GetSave().AbsUnlockedCountDifference();
    if (difference <= 0) {
        if (_lockedBuildingsCounterGO) {
            _lockedBuildingsCounterGO->SetActive(false);
        }
        return;
    }
    if (_lockedBuildingsCounterGO) {
        _lockedBuildingsCounterGO->SetActive(true);
    }
    if (_lockedBuildingsCounterText) {
        _lockedBuildingsCounterText->SetText(std::to_string(difference));
    }
}

void UnlockableEntities::RunCalls(const std::vector<engine::ui::PersistentCall>& calls, const char* event,
                                  const engine::ui::ActionValue& value) {
    // Leaves before the owner string is built, as an announcement may have no wired calls.
    if (calls.empty()) {
        return;
    }
    const std::string owner = fmt::format("{} (UnlockableEntities.{})", gameObject().name(), event);
    for (const engine::ui::PersistentCall& call : calls) {
        engine::ui::Actions(engine().content()).Invoke(call, value, owner);
    }
}

// Takes one of three branches by the next building in the store. With stagesToUnlock at 2, the
// first pass makes the count 1 and announces "not ready"; the second makes it 2, announces "ready"
// and starts again from 0. Nothing is unlocked for the player here; the announcement only says
// that the building is due.
void UnlockableEntities::OnStagePassed() {
    ++_passedStagesCount;
    PPSave& save = GetSave();
    save.OnStagePassed();
    const UnlockableBuilding* next = save.NextToUnlock();
    if (next == nullptr) {
        RunCalls(_onNothingToUnlockCalls, "OnNothingToUnlock");
        OnNothingToUnlock.Raise();
    } else if (_passedStagesCount < next->RequiredPassedStageCount()) {
        RunCalls(_onBuildingIsNotReadyToUnlockCalls, "OnBuildingIsNotReadyToUnlock", next->name);
        OnBuildingIsNotReadyToUnlock.Raise(*next);
    } else {
        // Both fields change before the calls and the event, so a listener that asks the
        // controller already sees the new count and the announced state.
        _passedStagesCount = 0;
        _readyAnnounced = true;
        RunCalls(_onBuildingReadyToUnlockCalls, "OnBuildingReadyToUnlock", next->name);
        OnBuildingReadyToUnlock.Raise(*next);
    }
}

void UnlockableEntities::UnlockBuildingImmediately(const UnlockableBuilding& building,
                                                   Personality personality) {
    Instance().GetSave().UnlockBuilding(personality, building, true);
}

void UnlockableEntities::UnlockBuildingByAds(const UnlockableBuilding& building,
                                             std::function<void()> callback, bool delayEnemiesUnlock) {
    UnlockableEntities& self = Instance();
    // An advert bonus taken: the end-of-stage screen leaves the won stage's plus marks off.
    if (LevelManager* flow = LevelManager::Instance()) {
        if (IScoreMenu* menu = flow->menu()) {
            menu->MarkBonusGranted();
        }
    }
    if (delayEnemiesUnlock) {
        self.GetSave().UnlockBuildingWithDelay(Personality::Enemies, building.UnicUnlockableIdentificator(),
                                               EnemiesUnlockDelay);
    }
    Ads::AnalyticsEvents::VideoAdsAvailable("rewarded", Ads::Placements::CallBuildingUnlock,
                                            Ads::AdvertManager::AdStatus(Ads::AdvertManager::RewardedAdID()));
    // The store's buildings live for the run, so the reward may hold on to this one.
    const UnlockableBuilding* paid = &building;
    // The handlers are added before ShowRewardAd so that they are in place when the advert
    // answers. The callback is moved into the closure because it must outlive this call.
    Ads::AdvertManager::OnReward.Add([paid, callback = std::move(callback)](const engine::AdReward&) {
        // Looked up again when the reward arrives rather than captured, since the controller that
        // started the advert may have been destroyed by then.
        UnlockableEntities& live = Instance();
        live.GetSave().UnlockBuilding(Personality::Player, *paid, true);
        if (callback) {
            callback();
        } else {
            live.RunCalls(live._onAdsSuccessfullyWatchedCalls, "OnAdsSuccessfullyWatched");
            live.OnAdsSuccessfullyWatched.Raise();
        }
        live.CheckoutLockedBuildingsCount();
        // Comes last because AddRaft throws when the scene has no adder; by then the unlock is
        // recorded and the badge refreshed.
        UnlockedBuildingsAdder::AddRaft(paid->RaftPrefab);
    });
    Ads::AdvertManager::OnClose.Add([] {});
    Ads::AdvertManager::ShowRewardAd(Ads::Placements::CallBuildingUnlock);
}

const std::vector<const UnlockableBuilding*>& UnlockableEntities::GetUnlocked(Personality personality) {
    return GetSave().GetUnlocked(personality);
}

int UnlockableEntities::GetUnlockedCount(Personality personality) {
    return GetSave().GetUnlockedCount(personality);
}

PPSave& UnlockableEntities::GetSave() {
    // Asks for the store on each call with this controller's order instead of trusting the pointer
    // from an earlier call.
    _save = &PPSave::Instance(unlockOrder());
    return *_save;
}

void UnlockableEntities::Clear() {
    GetSave().Clear();
    _passedStagesCount = 0;
}

void UnlockableEntities::Fields(engine::Fields<UnlockableEntities>& f) {
    f.Field("_basicBuildings", &UnlockableEntities::_basicBuildings);
    f.Field("_unlockOrder", &UnlockableEntities::_unlockOrder);
    f.Field("_lockedBuildingsCounterGO", &UnlockableEntities::_lockedBuildingsCounterGO);
    f.Field("_lockedBuildingsCounterText", &UnlockableEntities::_lockedBuildingsCounterText);
    // The asset keys lack the "Calls" suffix: they fill the lists of wired calls, not the code
    // events of similar name.
    f.Field("_onBuildingIsNotReadyToUnlock", &UnlockableEntities::_onBuildingIsNotReadyToUnlockCalls);
    f.Field("_onBuildingReadyToUnlock", &UnlockableEntities::_onBuildingReadyToUnlockCalls);
    f.Field("_onNothingToUnlock", &UnlockableEntities::_onNothingToUnlockCalls);
    f.Field("_onAdsSuccessfullyWatched", &UnlockableEntities::_onAdsSuccessfullyWatchedCalls);
}

// --- UnlockedBuildingsAdder ---

void UnlockedBuildingsAdder::Awake() {
    // Unlike the controller, the newest adder takes over here, which is why OnDestroy must leave
    // the pointer alone when it already belongs to another.
    _instance = this;
}

void UnlockedBuildingsAdder::OnDestroy() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

void UnlockedBuildingsAdder::Start() {
    // Going through Instance() makes this independent of which component woke first; it throws if
    // the scene has no controller.
    _save = &UnlockableEntities::Instance().GetSave();
    Check();
}

void UnlockedBuildingsAdder::Check() {
    HideEffect();
    StartRoutine(LayOut());
}

void UnlockedBuildingsAdder::HideEffect() {
    if (_spawnEffect) {
        _spawnEffect->SetActive(false);
    }
}

void UnlockedBuildingsAdder::Place(const engine::PrefabRef& raft, bool building) {
    // Must be computed before allCounter is raised, because the counter is the index of the next
    // free cell. The first raft, at counter 0, lands at (0, 0, -2.15) from the adder.
    const engine::Vector3 position = CalculateSpawnPos(defaultSpawnOffset);
    engine().content().Instantiate(raft, position, engine::math::Identity);
    // Empty rafts count towards the cells but not towards the buildings.
    if (building) {
        ++uBuildingsCounter;
    }
    ++allCounter;
    if (_spawnEffect) {
        _spawnEffect->transform().SetPosition(position);
        _spawnEffect->SetActive(true);
    }
}

// Walks the unlock order and places a raft for each building the player owns, pausing after each
// one. With A, B, C and D owned the sequence is A, B, empty, C, D. No empty raft trails the last
// building, because one is placed only when another building is waiting; the next delivery puts it
// down instead. Buildings not owned are passed over without a pause.
engine::Routine UnlockedBuildingsAdder::LayOut() {
    const auto& order = _save->UnlockOrder();
    const int n = static_cast<int>(order.size());
    int i = 0;
    while (i < n) {
        // uBuildingsCounter also includes rafts delivered by AddRaft, so the walk stops placing
        // once as many building rafts exist as the order has entries.
        if (uBuildingsCounter < n &&
            _save->IsUnlocked(Personality::Player, *order[static_cast<std::size_t>(i)])) {
            // Every third raft is an empty one; the same building is tried again after it.
            const bool filler = allCounter % 3 == 2;
            Place(filler ? _emptyRaft : order[static_cast<std::size_t>(i)]->RaftPrefab, !filler);
            co_await engine::WaitForSeconds(SpawnEffectSeconds);
            HideEffect();
            // Leaves i as it is, so the building whose turn went to the empty raft is placed on
            // the next pass, when allCounter % 3 is 0.
            if (filler) {
                continue;
            }
        }
        ++i;
    }
}

void UnlockedBuildingsAdder::AddRaft(const engine::PrefabRef& raft) {
    if (_instance == nullptr) {
        throw engine::Error("No unlocked buildings adder in scene to deliver a raft");
    }
    _instance->StartRoutine(_instance->Deliver(raft));
}

// The raft is taken by value because the routine goes on after AddRaft has returned, when a
// reference to the caller's argument might no longer be valid.
engine::Routine UnlockedBuildingsAdder::Deliver(engine::PrefabRef raft) {
    // The same rule as in LayOut: with two rafts out, cell 2 gets the empty raft and the delivered
    // building follows half a second later on cell 3.
    if (allCounter % 3 == 2) {
        Place(_emptyRaft, false);
        co_await engine::WaitForSeconds(SpawnEffectSeconds);
        HideEffect();
    }
    Place(raft, true);
    co_await engine::WaitForSeconds(SpawnEffectSeconds);
    HideEffect();
}

engine::Vector3 UnlockedBuildingsAdder::CalculateSpawnPos(float d) const {
    // Cells as (right, front) steps: the first ring, then the ring of the 5 by 5 square around it.
    static constexpr int First[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
    static constexpr int Second[16][2] = {{0, -2}, {-1, -2}, {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1},
                                          {-2, 2}, {-1, 2},  {0, 2},   {1, 2},   {2, 2},  {2, 1},
                                          {2, 0},  {2, -1},  {2, -2},  {1, -2}};
    // Counters 0 to 7 use the first ring and 8 to 23 the second; 24 gives (24 - 8) % 16 = 0 and
    // reuses the second ring's first cell.
    const int* cell = allCounter < 8 ? First[allCounter] : Second[(allCounter - 8) % 16];
    // The steps run along the world's axes, as the adder's rotation is not applied, and the height
    // stays the adder's. Counter 9 picks (-1, -2), which at a spacing of 2.15 is (-2.15, 0, -4.3).
    return transform().position() +
           engine::Vector3(static_cast<float>(cell[0]) * d, 0.0f, static_cast<float>(cell[1]) * d);
}

void UnlockedBuildingsAdder::Fields(engine::Fields<UnlockedBuildingsAdder>& f) {
    f.Field("_emptyRaft", &UnlockedBuildingsAdder::_emptyRaft);
    f.Field("_spawnEffect", &UnlockedBuildingsAdder::_spawnEffect);
}

}  // namespace Kesto::Balance
