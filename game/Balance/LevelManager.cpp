/*
 * Drives a level from the start screen through its stages, and keeps game state, revive and
 * adverts in step with it. StartGame lays stage 0; a ship's death then reaches WinState or
 * LoseState, which raise the stage events and open the score menu, and from there OnNextStage or
 * RevivePlayer carries on. The generator holds the current stage and level numbers, and the flow
 * asks it for them instead of counting itself. Movement is governed by the global lock in
 * MovementSystem, which each transition sets as it needs. The revive deal exists only after
 * StartGame, so a revive cannot be asked for earlier.
 */
#include "game/Balance/LevelManager.h"

#include <vector>

#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/persistence/Prefs.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Battle/CountStats.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/UI/InGameUI.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/Utility/SinkSystem.h"
#include "game/World/DeathSystems.h"

namespace Kesto::Balance {

namespace {

engine::Engine& Current() {
    return engine::Engine::Current();
}

// The revive the flow sells by itself when no end-of-stage screen brought its own deal: a rewarded
// advert whose reward grants it.
class AdvertReviveDeal : public IReviveDeal {
public:
    // Nothing in this class raises the event: CallDealRevivePlayer does so when the advert's
    // reward arrives.
    engine::Event<int>& ExtraUnitAction() override { return _action; }
    void Init() override {}

private:
    engine::Event<int> _action;
};

}  // namespace

void LevelManager::Fields(engine::Fields<LevelManager>& f) {
    f.Field("menu", &LevelManager::_menu);
    f.Field("startScreen", &LevelManager::_startScreen);
    f.Field("inputCanvas", &LevelManager::_inputCanvas);
    f.Field("generator", &LevelManager::_generator);
    f.Field("player", &LevelManager::_player);
    f.Field("OnStageEnd", &LevelManager::_onStageEndCalls);
    f.Field("OnStageStart", &LevelManager::_onStageStartCalls);
    f.Field("OnStageWin", &LevelManager::_onStageWinCalls);
    f.Field("ShowTowerBuyMenuEvent", &LevelManager::_showTowerBuyMenuCalls);
}

// Null until a manager has run Awake, and again once it or the player's ship is gone.
Core::Ship* LevelManager::Player() {
    LevelManager* instance = Instance();
    return instance != nullptr ? instance->_player.get() : nullptr;
}

int LevelManager::LockedColor() {
    return Current().prefs().GetInt("ActiveSkin", 0);
}

// Looked up on each call, so callers must expect null when the scene has no menu object or the
// object lacks the component.
IScoreMenu* LevelManager::menu() const {
    engine::GameObject* object = _menu.get();
    return object != nullptr ? object->GetComponent<IScoreMenu>() : nullptr;
}

void LevelManager::Awake() {
    _instance = this;
}

void LevelManager::OnDestroy() {
    // Clears the slot only if it still points here. If another manager's Awake has already taken
    // it, that one stays registered.
    if (_instance.get() == this) {
        _instance = nullptr;
    }
}

void LevelManager::Start() {
    Core::MovementSystem::GlobalLock = true;  // no ship moves on the start screen
    engine::Engine& engine = Current();
    engine.time().targetFrameRate = TargetFrameRate;
    // Time scale is not reset by a scene load, so it is put back to normal here.
    engine.time().timeScale = 1.0f;

    // The scene's wiring: the boss's sinking wins the stage, the player's loses it. Both handlers
    // go through the static operations, so they do nothing once the level flow is gone.
    if (Generator* generator = _generator.get()) {
        if (BossGenerator* boss = generator->bossGenerator()) {
            // Listens on the boss generator, not on a boss, since none exists yet; GenerateBoss
            // links each new boss to this event. The player's ship is already in the scene, so its
            // own death event is used.
            boss->OnBossDeath.Add([] { CallWinState(); });
        }
    }
    if (Core::Ship* player = _player.get()) {
        if (auto* death = player->GetComponentInChildren<World::DeathEventSystem>(true)) {
            death->OnDeathEvent.Add([] { CallLoseState(); });
        }
    }
}

// Stage ids start at 0, which is also the answer when there is no generator.
int LevelManager::CurrentStageId() const {
    return _generator ? _generator->CurrentStageId : 0;
}

int LevelManager::CurrentLevelId() const {
    return _generator ? _generator->CurrentLevelId : 0;
}

// Reads the generator's current stage, so callers start the stage first. With no stage, nothing is
// raised.
void LevelManager::RaiseAreaSize() {
    const StageSetting* stage = _generator ? _generator->CurrentStage() : nullptr;
    if (stage != nullptr) {
        OnGameAreaSizeChanged.Raise(stage->GameArea);
    }
}

void LevelManager::Raise(const engine::Event<>& event, const std::vector<engine::ui::PersistentCall>& calls,
                         const char* name) {
    // The owner text and the action table are needed by wired calls alone and are skipped when
    // there are none.
    if (!calls.empty()) {
        const std::string owner = gameObject().name() + " (LevelManager." + name + ")";
        const engine::ui::ActionTable& actions = engine::ui::Actions(Current().content());
        for (const engine::ui::PersistentCall& call : calls) {
            actions.Invoke(call, std::monostate{}, owner);
        }
    }
    event.Raise();
}

void LevelManager::SetInput(bool active) {
    if (engine::GameObject* input = _inputCanvas.get()) {
        input->SetActive(active);
    }
}

void LevelManager::StartGame() {
    Core::MovementSystem::GlobalLock = false;
    _isPlayerGetRevive = false;
    // A missing entry counts as level 0. OnNextStage writes this value when the last stage is won.
    _level = Current().prefs().GetInt("Level", 0);

    Ads::AnalyticsEvents::CountLevelStart();
    Ads::AnalyticsEvents::LevelStart();

    if (Generator* generator = _generator.get()) {
        generator->StartStage(_level, 0);
    }
    RaiseAreaSize();
    // Comes after the generator has laid the stage, so listeners find it in place.
    Raise(OnStageStart, _onStageStartCalls, "OnStageStart");

    // Replaces any deal of an earlier start. Until this line has run, CallDealRevivePlayer throws.
    _revivePlayerDeal = MakeReviveDeal ? MakeReviveDeal() : std::make_unique<AdvertReviveDeal>();
    engine::Ref<LevelManager> self(this);
    // Added before Init, so a grant made during Init would already be heard. The number the event
    // carries is ignored.
    _revivePlayerDeal->ExtraUnitAction().Add([self](int) {
        if (LevelManager* manager = self.get()) {
            manager->RevivePlayer();
        }
    });
    _revivePlayerDeal->Init();
}

void LevelManager::StopGeneratorRoutines() {
    if (Generator* generator = _generator.get()) {
        generator->StopAllRoutines();  // the boss countdown among them
    }
}

void LevelManager::ShowMenu(bool win) {
    IScoreMenu* score = menu();
    // The flow keeps its own copy of the result, which OnNextStage uses when no score menu can be
    // asked.
    _win = win;
    _lose = !win;
    if (score != nullptr) {
        if (win) {
            // Ids count from 0 and the screen from 1: id 2 is shown as stage 3.
            score->SetStage(CurrentStageId() + 1);
            score->SetLose(false);
            score->SetWin(true);
        } else {
            score->SetWin(false);
            score->SetLose(true);
        }
    }
    if (engine::GameObject* object = _menu.get()) {
        object->SetActive(true);
    }
    if (score != nullptr && _player) {
        // Needs both the menu component and a living player ship; otherwise the statistics are
        // left as they were.
        score->SetStats(*_player);
    }
    SetInput(false);
}

// Also forgets the result, so OnNextStage has to read it before StartStage gets here.
void LevelManager::HideMenu() {
    if (engine::GameObject* object = _menu.get()) {
        object->SetActive(false);
    }
    _win = false;
    _lose = false;
    if (IScoreMenu* score = menu()) {
        score->SetLose(false);
        score->SetWin(false);
    }
}

void LevelManager::CallWinState() {
    if (LevelManager* instance = Instance()) {
        instance->WinState();
    }
}

void LevelManager::CallLoseState() {
    if (LevelManager* instance = Instance()) {
        instance->LoseState();
    }
}

void LevelManager::RaiseStageEnd() {
    Raise(OnStageEnd, _onStageEndCalls, "OnStageEnd");
}

void LevelManager::WinState() {
    RaiseStageEnd();
    Raise(OnStageWin, _onStageWinCalls, "OnStageWin");
    Core::MovementSystem::GlobalLock = true;
    // Halts the boss countdown, so that no boss is called while the menu is open.
    StopGeneratorRoutines();
    ShowMenu(true);
}

void LevelManager::LoseState() {
    RaiseStageEnd();
    StopGeneratorRoutines();  // the movement lock stays as it was
    ShowMenu(false);
    // The first loss offers the revive. RevivePlayer sets the flag, so a second loss in the same
    // stage does not; OnNextStage and StartGame clear it.
    _reviveInteractable = !_isPlayerGetRevive;  // one revive per stage
    if (IScoreMenu* score = menu()) {
        score->SetReviveInteractable(_reviveInteractable);
    }
}

void LevelManager::OnNextStage() {
    _isPlayerGetRevive = false;
    const IScoreMenu* score = menu();
    // The menu's flag has precedence over the flow's own copy.
    const bool lost = score != nullptr ? score->Lose() : _lose;
    if (!lost) {
        if (_generator) {
            _generator->SendStageFinishEvent(true);
        }
        // Stage ids run from 0 to LastStage: winning id 3 starts stage 4, winning id 4 completes
        // the level.
        if (CurrentStageId() == LastStage) {
            if (UI::InGameUI* ui = UI::InGameUI::Instance()) {
                ui->UpdateMoney();
            }
            Ads::AnalyticsEvents::LevelFinish(CurrentStageId(), true);
            engine::Engine& engine = Current();
            // Saved before the tower offer or the reload, so the finished level counts even if the
            // game is closed at that point. A stored 2 becomes 3, and a missing entry becomes 1.
            engine.prefs().SetInt("Level", engine.prefs().GetInt("Level", 0) + 1);
            engine.prefs().Save();
            engine.time().timeScale = 1.0f;
            // With an offer due, the scene stays loaded and the reload waits for a separate call
            // to WinLevelState.
            if (_isReadyOpenTower) {
                Raise(ShowTowerBuyMenuEvent, _showTowerBuyMenuCalls, "ShowTowerBuyMenuEvent");
                return;
            }
            WinLevelState();
            return;
        }
        StartStage();
        Ads::AnalyticsEvents::Flush();
        return;
    }
    if (_generator) {
        // Sent while the lost stage is still the current one, ahead of the reload.
        _generator->SendStageFinishEvent(false);
    }
    LoseLevelState();
}

void LevelManager::StartStage() {
    Core::MovementSystem::GlobalLock = false;
    // Healing applies to a won stage only; after a revive the ship is restored by ReviveSystem
    // instead.
    if (_player && _player->HasSystem<Battle::CountStats>()) {
        _player->GetSystem<Battle::CountStats>().Heal();
    }
    if (Generator* generator = _generator.get()) {
        // The next id is worked out from the generator's present one, so a second call would skip
        // a stage.
        generator->StartStage(CurrentLevelId(), CurrentStageId() + 1);
    }
    RaiseAreaSize();
    SetInput(true);
    // The menu closes once the new stage is laid, and OnStageStart follows last, when input and
    // sea are ready.
    HideMenu();
    Utility::ShipDisplayer::OnClearCheckEvent.Raise();
    Raise(OnStageStart, _onStageStartCalls, "OnStageStart");
}

void LevelManager::WinLevelState() {
    Current().LoadScene(GameSceneIndex);
}

void LevelManager::LoseLevelState() {
    // The load happens at the end of the frame, so the report below still goes out.
    Current().LoadScene(GameSceneIndex);
    Ads::AnalyticsEvents::LevelFinish(CurrentStageId(), false);
    Ads::AnalyticsEvents::Flush();
}

void LevelManager::Restart() {
    // Loads whichever scene is active, where the win and loss paths go to GameSceneIndex.
    Current().LoadScene(Current().activeSceneIndex());
}

void LevelManager::CallDealRevivePlayer() {
    if (!_revivePlayerDeal) {
        throw engine::Error(ReviveNotInit);
    }
    // A score menu handles the purchase itself, and the advert code below is not reached.
    if (IScoreMenu* score = menu()) {
        score->BuyRevive(*_revivePlayerDeal);
        return;
    }
    // No end-of-stage screen with an upgrade panel: the revive is bought by advert right here.
    engine::Ref<LevelManager> self(this);
    // The reward comes later, so both the manager and its deal are checked again at that time.
    // Raising the deal's event leads to RevivePlayer through the listener added in StartGame.
    Ads::AdvertManager::OnReward.Add([self](const engine::AdReward&) {
        if (LevelManager* manager = self.get(); manager != nullptr && manager->_revivePlayerDeal) {
            manager->_revivePlayerDeal->ExtraUnitAction().Raise(0);
        }
    });
    Ads::AdvertManager::ShowRewardAd(RevivePlacement);
}

void LevelManager::RevivePlayer() {
    HideMenu();
    SetInput(true);
    Core::MovementSystem::GlobalLock = false;
    _isPlayerGetRevive = true;
    Current().time().timeScale = 1.0f;
    if (Generator* generator = _generator.get()) {
        // Passes the same stage id, so a player who lost in stage 2 gets stage 2 laid out again.
        // OnStageStart is not raised on this path.
        generator->StartStage(CurrentLevelId(), CurrentStageId());
    }
    if (_player && _player->HasSystem<ReviveSystem>()) {
        // The ship is brought back after the sea has been laid again.
        _player->GetSystem<ReviveSystem>().Revive();
    }
}

// --- GSViewer ---

void GSViewer::Start() {
    // Depends on the manager's Awake having run. Without a manager the viewer still reports
    // MainMenu but follows no stage events.
    if (LevelManager* manager = LevelManager::Instance()) {
        _manager = manager;
        engine::Ref<GSViewer> self(this);
        _startToken = manager->OnStageStart.Add([self] {
            if (GSViewer* viewer = self.get()) {
                viewer->SetState(Core::GameState::InGame);
            }
        });
        _endToken = manager->OnStageEnd.Add([self] {
            if (GSViewer* viewer = self.get()) {
                viewer->SetState(Core::GameState::StagePassed);
            }
        });
    }
    SetState(Core::GameState::MainMenu);
}

void GSViewer::OnDestroy() {
    // The tokens belong to this manager's events; if it is already gone, there is nothing to
    // remove them from.
    if (LevelManager* manager = _manager.get()) {
        manager->OnStageStart.Remove(_startToken);
        manager->OnStageEnd.Remove(_endToken);
    }
}

void GSViewer::SetState(Core::GameState state) {
    // Stored first, then passed to the buildings, and announced last, so a listener of
    // OnGameStateChanged finds the buildings already switched.
    ActiveState = state;
    // Every building follows the state; the lookup runs only when the state changes.
    for (TileSpecialization::SpecBehaviour* building :
         Current().scene().FindObjectsOfType<TileSpecialization::SpecBehaviour>(true)) {
        building->HandleGameStateChange(state);
    }
    OnGameStateChanged.Raise(state);
}

// --- ReviveSystem ---

void ReviveSystem::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    // If the consumer is not a Ship the cast gives null, and Revive and EnableShip then leave it
    // alone.
    _ship = dynamic_cast<Core::Ship*>(&ship);
}

void ReviveSystem::Revive() {
    engine::Log::Info("Call Revive");
    if (Core::Ship* ship = _ship.get()) {
        // Rafts are taken back before the ship is raised, so it comes up with them.
        ship->TakeBackRafts();
        ship->GetSystem<Utility::SinkSystem>().UndrowShip();
    }
}

void ReviveSystem::EnableShip() {
    Core::Ship* ship = _ship.get();
    if (ship == nullptr) {
        return;
    }
    auto& units = ship->GetSystem<Units::UnitSystem>();
    // One new soldier is tried for each dead one; with no dead units the loop does not run.
    const std::size_t n = units.DeadUnits.size();
    LevelManager* manager = LevelManager::Instance();
    Generator* generator = manager != nullptr ? manager->generator() : nullptr;
    const StageSetting* stage = generator != nullptr ? generator->CurrentStage() : nullptr;
    // Only rafts that still exist are candidates, so the random index below cannot land on an
    // empty reference.
    std::vector<Core::Raft*> rafts;
    for (const auto& raft : ship->Rafts) {
        if (raft) {
            rafts.push_back(raft.get());
        }
    }
    engine::Engine& engine = Current();
    for (std::size_t i = 0; i < n; ++i) {
        engine::Log::Info("123123123123123123123123123----{}", n);
        // Without a stage to draw templates from, or a raft to stand on, no replacement is made,
        // yet the list of the dead is still cleared at the end.
        if (stage == nullptr || rafts.empty()) {
            continue;
        }
        const engine::PrefabRef prefab = stage->Drowers.GetRandom();
        if (!prefab) {
            continue;
        }
        auto& unit = engine.content().InstantiateAs<Units::Unit>(prefab, ship->WorldPosition(),
                                                                 engine::math::Identity);
        // Drawn anew for each soldier, so several may land on the same raft.
        Core::Raft* raft =
            rafts[static_cast<std::size_t>(engine.random().Range(0, static_cast<int>(rafts.size())))];
        unit.TryConnectTo(units, *raft, false);
    }
    // Keeps the next EnableShip from replacing the same losses twice.
    units.DeadUnits.clear();
}

// --- BalanceAdsHelper ---

void BalanceAdsHelper::StartUnitBonus(Generator& generator) {
    // Offline nothing happens at all: neither the advert nor the level starts.
    if (!Ads::AdvertManager::isConnect()) {
        return;
    }
    Ads::AnalyticsEvents::VideoAdsAvailable("rewarded", Placement,
                                            Ads::AdvertManager::AdStatus(Ads::AdvertManager::RewardedAdID()));
    // The generator may be gone by the time the reward arrives, so the handler keeps a checked
    // reference.
    engine::Ref<Generator> target(&generator);
    Ads::AdvertManager::OnReward.Assign([target](const engine::AdReward&) {
        engine::Log::Info("Reward");
        if (LevelManager* manager = LevelManager::Instance()) {
            // Has to precede SpawnHelp: StartGame lays stage 0, and the help is then added to that
            // sea.
            manager->StartGame();
        }
        if (Generator* g = target.get()) {
            g->SpawnHelp();
        }
    });
    Ads::AdvertManager::ShowRewardAd(Placement);
}

}  // namespace Kesto::Balance
