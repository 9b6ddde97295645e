#pragma once

// The level flow: from the start screen through five stages to the next level.
//
//     {"type": "LevelManager", "menu": "Canvas/ScoreMenu", "startScreen": "Canvas/StartScreen",
//      "inputCanvas": "Canvas/Joystick", "generator": "Generator", "player": "Player",
//      "OnStageEnd": [...], "OnStageStart": [...],
//      "OnStageWin": [{"target": "Unlocks", "method": "UnlockableEntities.OnStagePassed"}],
//      "ShowTowerBuyMenuEvent": [{"target": "Canvas/TowerOffer", "method": "GameObject.SetActive",
//                                 "bool": true}]}
//
// The lists are the scene's listeners of the events of the same names: each raise runs the wired
// calls first, then the listeners added in code. OnStageWin is raised when a stage is won, after
// OnStageEnd and before the score menu opens: the unlock controller counts the passed stage there,
// so a building due at the fifth is known before the player continues.
//
// One scene load is one attempt at a level. The start screen holds every ship still; StartGame
// plays stage 0, the boss's death wins a stage and the player's death loses it; continuing after
// a win plays the next stage, after the fifth the level is counted and the game scene reloads,
// and after a loss the scene reloads and the level starts again from its first stage. A lost
// stage may be played again once for an advert (the revive).
//
// Besides it: GSViewer turns the flow into the game state the buildings follow, ReviveSystem
// brings the player's ship back from the bottom, BalanceAdsHelper is the start screen's
// reinforcement advert.

#include <functional>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Actions.h"
#include "game/Core/GameState.h"
#include "game/Core/ShipSystem.h"

namespace engine {
class GameObject;
}
namespace Kesto::Core {
class Ship;
}

namespace Kesto::Balance {

class Generator;

// The revive the end-of-stage screen sells, by advert only. Its ExtraUnitAction is raised when
// the deal is granted; the level flow listens to it with its revive.
class IReviveDeal {
public:
    virtual ~IReviveDeal() = default;
    virtual engine::Event<int>& ExtraUnitAction() = 0;
    virtual void Init() = 0;
};

// What the level flow asks of the end-of-stage screen; the screen's component on the `menu`
// object implements it. The flow sets the flags and the stage before it activates the object,
// fills the statistics right after, and reads Lose when the player continues.
class IScoreMenu {
public:
    virtual ~IScoreMenu() = default;
    virtual bool Win() const = 0;
    virtual bool Lose() const = 0;
    virtual void SetWin(bool value) = 0;
    virtual void SetLose(bool value) = 0;
    // The number of the stage just played, 1 to 5.
    virtual void SetStage(int stage) = 0;
    virtual void SetStats(Core::Ship& player) = 0;
    // Whether the revive control can be pressed.
    virtual void SetReviveInteractable(bool value) = 0;
    // The upgrade panel buys the revive deal (always through a rewarded advert).
    virtual void BuyRevive(IReviveDeal& deal) = 0;
    // A rewarded-advert bonus was taken since the screen last opened (an advert-paid building).
    virtual void MarkBonusGranted() {}
};

class LevelManager : public engine::Behaviour {
public:
    static constexpr int GameSceneIndex = 1;
    static constexpr int LastStage = 4;
    static constexpr int TargetFrameRate = 60;
    static constexpr const char* ReviveNotInit = "Revive not init in menu, start game to revive";
    static constexpr const char* RevivePlacement = "revive_player_by_ad";

    static LevelManager* Instance() { return _instance.get(); }
    // The side of the running stage's sea, written by the generator.
    static inline float Size = 0.0f;
    // Raised with the sea side whenever a stage starts from the flow; lives for the whole run.
    static inline engine::Event<int> OnGameAreaSizeChanged;
    static Core::Ship* Player();
    // The selected skin ("ActiveSkin", 0 when absent).
    static int LockedColor();

    // Makes the revive deal at StartGame. The end-of-stage screen installs its own; without one
    // the flow sells the revive itself, by a rewarded advert at RevivePlacement.
    static inline std::function<std::unique_ptr<IReviveDeal>()> MakeReviveDeal;

    engine::Event<> OnStageEnd;
    engine::Event<> OnStageStart;
    engine::Event<> OnStageWin;
    // Raised instead of finishing the level while a building offer is due.
    engine::Event<> ShowTowerBuyMenuEvent;

    void StartGame();
    static void CallWinState();
    static void CallLoseState();
    void OnNextStage();
    void WinLevelState();
    void Restart();
    void CallDealRevivePlayer();
    void RevivePlayer();
    void ReadyToOpenTower() { _isReadyOpenTower = true; }
    // OnStageEnd with its wired calls, as a stage's end raises it.
    void RaiseStageEnd();

    int level() const { return _level; }
    bool isPlayerGetRevive() const { return _isPlayerGetRevive; }
    bool isReadyOpenTower() const { return _isReadyOpenTower; }
    IReviveDeal* RevivePlayerDeal() const { return _revivePlayerDeal.get(); }
    IScoreMenu* menu() const;
    Generator* generator() const { return _generator.get(); }
    // Whether the revive control was last made pressable (also without a score menu).
    bool reviveInteractable() const { return _reviveInteractable; }

    void Awake() override;
    void Start() override;

    static void Fields(engine::Fields<LevelManager>& f);

protected:
    void OnDestroy() override;

private:
    void WinState();
    void LoseState();
    void StartStage();
    void LoseLevelState();
    void StopGeneratorRoutines();
    void ShowMenu(bool win);
    void HideMenu();
    void SetInput(bool active);
    int CurrentStageId() const;
    int CurrentLevelId() const;
    void RaiseAreaSize();
    void Raise(const engine::Event<>& event, const std::vector<engine::ui::PersistentCall>& calls,
               const char* name);

    static inline engine::Ref<LevelManager> _instance;

    engine::Ref<engine::GameObject> _menu;
    engine::Ref<engine::GameObject> _startScreen;
    engine::Ref<engine::GameObject> _inputCanvas;
    engine::Ref<Generator> _generator;
    engine::Ref<Core::Ship> _player;
    std::vector<engine::ui::PersistentCall> _onStageEndCalls;
    std::vector<engine::ui::PersistentCall> _onStageStartCalls;
    std::vector<engine::ui::PersistentCall> _onStageWinCalls;
    std::vector<engine::ui::PersistentCall> _showTowerBuyMenuCalls;

    bool _isPlayerGetRevive = false;
    bool _isReadyOpenTower = false;
    bool _reviveInteractable = false;
    // The flags of the end-of-stage screen when the scene has none.
    bool _win = false;
    bool _lose = false;
    int _level = 0;
    std::unique_ptr<IReviveDeal> _revivePlayerDeal;
};

// Turns the level flow into a game state: MainMenu on the start screen, InGame once a stage
// starts, StagePassed once it ends (a revive leaves it there). Every change goes to the
// buildings of the scene and to OnGameStateChanged.
class GSViewer : public engine::Behaviour {
public:
    Core::GameState ActiveState = Core::GameState::MainMenu;
    engine::Event<Core::GameState> OnGameStateChanged;

    void SetState(Core::GameState state);
    void Start() override;

protected:
    void OnDestroy() override;

private:
    engine::Ref<LevelManager> _manager;
    engine::EventToken _startToken{};
    engine::EventToken _endToken{};
};

// Brings the player's ship back from the bottom, and with it as many soldiers as it lost. The
// ship's template lists it after the unit system, whose own EnableShip must run first.
class ReviveSystem : public Core::AbstractShipSystem, public Core::IEnableSystem {
public:
    void Init(Core::SystemConsumer& ship) override;
    virtual void EnableShip() override;
    void Revive();

private:
    engine::Ref<Core::Ship> _ship;
};

// The reinforcement offered on the start screen: an advert whose reward starts the level with
// two rafts and two soldiers floating beside the player.
class BalanceAdsHelper {
public:
    static constexpr const char* Placement = "reinforcement_on_start";
    static void StartUnitBonus(Generator& generator);
};

}  // namespace Kesto::Balance
