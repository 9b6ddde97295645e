/*
 * Runs the real game from its boot scene and checks how a level moves through its stages: start,
 * win, loss, revive, advert, building offer and reload. The fixture builds a fresh engine per test
 * and leaves it on the start screen; StartGame then generates the first stage. A stage is ended
 * with the static CallWinState or CallLoseState, and OnNextStage or a revive carries the flow on.
 * Results are read back from the game state, the generator, the stored prefs and the recorded
 * analytics. A scene reload shows only after some frames have run, so tests step frames before
 * looking for it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "game/Ads/AdvertManager.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/LevelManager.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Ship.h"
#include "game/Game.h"
#include "game/TileSpecialization/BuildingBehaviour.h"
#include "game/UI/Accessibility.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "tests/support/Engine.h"

namespace Kesto::Balance {
namespace {

using Core::GameState;

// The real game from the boot scene, as `sim` runs it: the boot component loads the game scene,
// whose level flow waits on the start screen. The start screen's start control is stood in for
// by StartGame; the flow's console commands are run as the developer console runs them.
class LevelFlowTest : public ::testing::Test {
protected:
    // The order matters: the advert manager's state is static and could carry over from an earlier
    // test, so it is reset before an engine exists, and the game is registered and the scene
    // builder set before the first scene is loaded. The frames at the end let the boot scene hand
    // over to the game scene.
    void SetUp() override {
        Ads::AdvertManager::ResetState();
        engine::EngineConfig config = support::ContentConfig();
        config.platform.adShowSeconds = 1.0f;  // an advert plays a second, then closes by itself
        config.platform.config.adSdkKey = "key";
        config.platform.config.rewardedAdUnitId = "2a2f796790addcf8";
        _engine = std::make_unique<engine::Engine>(std::move(config));
        RegisterGame(_engine->content());
        // Scenes are loaded by index, and this turns the index into a content path and builds that
        // scene. LoadScene below depends on it.
        _engine->SetSceneBuilder(
            [](engine::Engine& e, int index) { e.content().BuildScene(e.content().ScenePath(index)); });
        _engine->LoadScene(0);
        Frames(3);
    }
    // The engine goes first and the static advert state after it, so whatever the engine's
    // teardown leaves there is cleared as well.
    void TearDown() override {
        _engine.reset();
        Ads::AdvertManager::ResetState();
    }

    engine::Engine& engine() { return *_engine; }
    void Frames(int n) { support::Frames(engine(), n); }
    void Seconds(double s) { support::Seconds(engine(), s); }
    // Looked up at each call and not kept, because a finished level builds the game scene again.
    // Do not hold the returned reference, or the generator's, across a reload.
    LevelManager& manager() {
        LevelManager* m = LevelManager::Instance();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    Generator& generator() { return *manager().generator(); }
    GameState state() { return engine().scene().FindObjectOfType<GSViewer>()->ActiveState; }
    bool Console(const std::string& line) { return engine().platform().console().Run(line).ok; }
    // A key that was never written reads as 0, so a check for 0 also holds when nothing was
    // stored.
    int Stored(const std::string& key) { return engine().prefs().GetInt(key, 0); }

    const std::vector<nlohmann::ordered_json>& Records() {
        return engine().platform().standIn()->analytics().records();
    }
    // The analytics SDK's events of one name, in order.
    std::vector<nlohmann::ordered_json> Events(const std::string& name) {
        std::vector<nlohmann::ordered_json> found;
        for (const auto& record : Records()) {
            // Records of the "engine" channel are left out, so a count such as one level_start
            // means one SDK event. A record without a name reads as an empty string and matches no
            // event asked for.
            if (record.value("name", "") == name && record.value("channel", "") != "engine") {
                found.push_back(record);
            }
        }
        return found;
    }
    int Flushes() {
        int n = 0;
        for (const auto& record : Records()) {
            // A flush is known by the presence of its key, whatever value it holds. Callers
            // compare the count before and after a step.
            n += record.contains("flush") ? 1 : 0;
        }
        return n;
    }

    // Plays on from stage 0 to `stage` by winning each stage before it.
    void WinUpTo(int stage) {
        // Each pass wins the running stage and lets OnNextStage raise the index by one: from 0 to
        // 2 takes two wins. It ends with `stage` in play and not yet won, and does nothing if that
        // stage is already reached. Ask for LastStage at most, since winning that one ends the
        // level.
        while (generator().CurrentStageId < stage) {
            LevelManager::CallWinState();
            manager().OnNextStage();
            Frames(1);
        }
    }

    std::unique_ptr<engine::Engine> _engine;
};

TEST_F(LevelFlowTest, TheBootSceneLoadsTheGameSceneOnTheStartScreen) {
    // SetUp loads scene 0 itself, so being here shows that the boot scene moved on by its own
    // doing.
    EXPECT_EQ(engine().activeSceneIndex(), LevelManager::GameSceneIndex);
    EXPECT_EQ(state(), GameState::MainMenu);
    EXPECT_TRUE(Core::MovementSystem::GlobalLock);
    EXPECT_EQ(engine().time().targetFrameRate, 60);
    EXPECT_EQ(generator().CurrentStage(), nullptr) << "no stage is generated on the start screen";
    EXPECT_EQ(LevelManager::Player(), engine().scene().FindWithTag("Player")->GetComponent<Core::Ship>());
}

TEST_F(LevelFlowTest, StartGameFreesTheShipsCountsTheLevelAndPlaysItsFirstStage) {
    // Both prefs must be set before StartGame, which takes the level from "Level" and raises the
    // start count from 7 to 8.
    engine().prefs().SetInt("Level", 3);
    engine().prefs().SetInt("LevelStartCountAllTime", 7);
    int sizes = 0;
    // No sea has this size, so the check below cannot pass unless the event came with a real one.
    int lastSize = -1;
    const auto token = LevelManager::OnGameAreaSizeChanged.Add([&](int size) {
        ++sizes;
        lastSize = size;
    });
    manager().StartGame();
    // The listener holds references to this test's locals while the event is static, so it has to
    // be removed before they go out of scope.
    LevelManager::OnGameAreaSizeChanged.Remove(token);

    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
    EXPECT_EQ(state(), GameState::InGame);
    EXPECT_EQ(manager().level(), 3);
    EXPECT_EQ(generator().CurrentStageId, 0);
    EXPECT_EQ(Stored("LevelStartCountAllTime"), 8);
    ASSERT_EQ(Events("level_start").size(), 1u);
    EXPECT_EQ(sizes, 1);
    EXPECT_EQ(lastSize, generator().CurrentStage()->GameArea);
    EXPECT_EQ(LevelManager::Size, static_cast<float>(lastSize));
    EXPECT_NE(manager().RevivePlayerDeal(), nullptr);
    EXPECT_FALSE(manager().isPlayerGetRevive());
}

// The state table: each operation's state, lock and game state.
TEST_F(LevelFlowTest, WinLocksMovementAndStopsTheBossCountdownLoseLeavesTheLock) {
    manager().StartGame();
    Seconds(1.0);
    // The countdown must be seen running first, or its absence after the win would prove nothing.
    ASSERT_TRUE(generator().BossTimeLeft().has_value());

    LevelManager::CallWinState();
    EXPECT_EQ(state(), GameState::StagePassed);
    EXPECT_TRUE(Core::MovementSystem::GlobalLock);
    EXPECT_FALSE(generator().BossTimeLeft().has_value()) << "the countdown stops with the stage";
    Seconds(2.0);
    EXPECT_EQ(generator().bossGenerator()->boss(), nullptr);

    // Only the growth matters here: OnNextStage has to flush the analytics at least once, however
    // many flushes came before.
    const int flushes = Flushes();
    manager().OnNextStage();
    EXPECT_EQ(generator().CurrentStageId, 1) << "stage k + 1 starts at once";
    EXPECT_EQ(state(), GameState::InGame);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
    EXPECT_GT(Flushes(), flushes);
    const auto finishes = Events("stage_finish");
    // One event for one stage: the win and the step to the next stage must not both report it.
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0]["params"]["result"], "win");

    LevelManager::CallLoseState();
    EXPECT_EQ(state(), GameState::StagePassed);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock) << "a loss leaves the movement lock as it was";
    EXPECT_TRUE(manager().reviveInteractable());
}

TEST_F(LevelFlowTest, OneRevivePerStageAndTheNextStageGivesItBack) {
    manager().StartGame();
    LevelManager::CallLoseState();
    ASSERT_TRUE(manager().reviveInteractable());

    // The revive generates the stage again and so reports another start; the count before it is
    // the baseline.
    const int starts = static_cast<int>(Events("stage_start").size());
    manager().RevivePlayer();
    EXPECT_TRUE(manager().isPlayerGetRevive());
    EXPECT_EQ(generator().CurrentStageId, 0) << "the same stage is generated anew";
    EXPECT_EQ(static_cast<int>(Events("stage_start").size()), starts + 1);
    EXPECT_EQ(state(), GameState::StagePassed) << "a revive does not refresh the game state";
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
    EXPECT_EQ(engine().time().timeScale, 1.0f);

    LevelManager::CallLoseState();
    EXPECT_FALSE(manager().reviveInteractable()) << "the second loss of a stage offers no revive";

    // Winning the stage after all and losing the next offers the revive again.
    LevelManager::CallWinState();
    manager().OnNextStage();
    LevelManager::CallLoseState();
    EXPECT_TRUE(manager().reviveInteractable());
}

TEST_F(LevelFlowTest, ALostLevelReportsItsProgressAndStartsAgainFromTheFirstStage) {
    // The passes share one engine, so events pile up and the last one is examined. Progress is the
    // index of the lost stage times 25: losing at index 2 gives 50, and losing at index 4, the
    // last stage, gives 100.
    for (int stage = 0; stage <= LevelManager::LastStage; ++stage) {
        SCOPED_TRACE(stage);
        manager().StartGame();
        WinUpTo(stage);
        LevelManager::CallLoseState();
        // After a loss the same call that would lead to the next stage finishes the level instead
        // and has the scene reloaded.
        manager().OnNextStage();
        const auto finishes = Events("stage_finish");
        ASSERT_FALSE(finishes.empty());
        EXPECT_EQ(finishes.back()["params"]["result"], "lose");
        const auto levels = Events("level_finish");
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.back()["params"]["result"], "lose");
        EXPECT_EQ(levels.back()["params"]["progress"], stage * 25);
        Frames(2);  // the game scene reloads
        EXPECT_EQ(state(), GameState::MainMenu);
        EXPECT_EQ(generator().CurrentStage(), nullptr);
        EXPECT_EQ(Stored("Level"), 0) << "a lost level is played again";
    }
}

// A player past the whole unlock order is offered no building: the won level reloads at once.
TEST_F(LevelFlowTest, WinningTheFifthStageCountsTheLevelAndReloads) {
    // Taken from the live unlock order, so the test still starts past its end when buildings are
    // added to it.
    const int orderLength = static_cast<int>(UnlockableEntities::Live()->unlockOrder().size());
    engine().prefs().SetInt("Level", orderLength);
    manager().StartGame();
    WinUpTo(LevelManager::LastStage);
    LevelManager::CallWinState();
    EXPECT_FALSE(manager().isReadyOpenTower());
    manager().OnNextStage();
    // The new level is stored within OnNextStage, before any frame runs, so the reload already
    // finds it.
    EXPECT_EQ(Stored("Level"), orderLength + 1);
    const auto levels = Events("level_finish");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["params"]["result"], "win");
    EXPECT_EQ(levels[0]["params"]["progress"], 100);
    Frames(2);
    EXPECT_EQ(generator().CurrentStage(), nullptr) << "the game scene was built again";
    EXPECT_EQ(state(), GameState::MainMenu);

    manager().StartGame();
    EXPECT_EQ(manager().level(), orderLength + 1) << "the next level is played";
}

TEST_F(LevelFlowTest, WithABuildingOfferDueTheWonLevelWaitsForTheOffer) {
    manager().StartGame();
    // Sets by hand the readiness that makes the end of the level raise the offer instead of
    // reloading.
    manager().ReadyToOpenTower();
    int offers = 0;
    manager().ShowTowerBuyMenuEvent.Add([&] { ++offers; });
    WinUpTo(LevelManager::LastStage);
    LevelManager::CallWinState();
    manager().OnNextStage();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(Stored("Level"), 1) << "the level is counted before the offer";
    EXPECT_EQ(Events("level_finish").size(), 1u);
    // One frame more than the other tests give a reload, so a reload wrongly asked for would have
    // shown by now.
    Frames(3);
    EXPECT_NE(generator().CurrentStage(), nullptr) << "no reload until the offer is done";
    EXPECT_EQ(state(), GameState::StagePassed);

    // Stands for the end of the offer: this call brings on the reload that OnNextStage held back.
    manager().WinLevelState();
    Frames(2);
    EXPECT_EQ(generator().CurrentStage(), nullptr);
    EXPECT_EQ(state(), GameState::MainMenu);
}

TEST_F(LevelFlowTest, ABuildingAnnouncedReadyIsOfferedAtTheLevelsEnd) {
    UnlockableEntities* unlocks = UnlockableEntities::Live();
    ASSERT_NE(unlocks, nullptr);
    EXPECT_FALSE(manager().isReadyOpenTower());
    // The bound keeps the loop from running forever if the announcement never comes; the assertion
    // after it then fails.
    for (int i = 0; i < 50 && !unlocks->readyAnnounced(); ++i) {
        unlocks->OnStagePassed();
    }
    ASSERT_TRUE(unlocks->readyAnnounced());
    EXPECT_TRUE(manager().isReadyOpenTower()) << "the scene wires the announcement to the level flow";
}

TEST_F(LevelFlowTest, TheRevivesAdvertRevivesWhenItCloses) {
    // No deal exists until StartGame makes one, so the call throws. EXPECT_THROW checks the type
    // alone, so the inner handler checks the message and throws the error on for the outer check.
    EXPECT_THROW(
        {
            try {
                manager().CallDealRevivePlayer();
            } catch (const engine::Error& e) {
                EXPECT_STREQ(e.what(), "Revive not init in menu, start game to revive");
                throw;
            }
        },
        engine::Error);

    Seconds(1.0);  // the first advert loads
    manager().StartGame();
    LevelManager::CallLoseState();
    manager().CallDealRevivePlayer();
    EXPECT_FALSE(manager().isPlayerGetRevive()) << "nothing before the advert closes";
    // The advert is set in SetUp to play for one second; two leave time for it to close and for
    // the revive to follow.
    Seconds(2.0);
    EXPECT_TRUE(manager().isPlayerGetRevive());
    EXPECT_EQ(Ads::AdvertManager::CurrentAdPlacement, LevelManager::RevivePlacement);
}

TEST_F(LevelFlowTest, BuildingsFollowTheGameState) {
    // Puts a raft with a building into the scene, so there is one to watch whatever the stage
    // generates.
    auto& raft = engine().content().Instantiate(engine().content().GetPrefab("prefabs/rafts/magnet"),
                                                engine::Vector3(30, 0, 30), engine::math::Identity);
    (void)raft;
    Frames(1);
    std::vector<TileSpecialization::SpecBehaviour*> buildings =
        engine().scene().FindObjectsOfType<TileSpecialization::SpecBehaviour>(true);
    // Both checks below hold trivially for an empty list, so it must not be empty.
    ASSERT_FALSE(buildings.empty());
    // This check and the next read `buildings` by reference, so they follow the list whenever it
    // is fetched again.
    const auto muted = [&] {
        for (auto* building : buildings) {
            if (!building->FunctionalMuted()) {
                return false;
            }
        }
        return true;
    };
    const auto unmuted = [&] {
        for (auto* building : buildings) {
            if (building->FunctionalMuted()) {
                return false;
            }
        }
        return true;
    };
    std::vector<GameState> heard;
    engine().scene().FindObjectOfType<GSViewer>()->OnGameStateChanged.Add(
        [&](GameState s) { heard.push_back(s); });

    manager().StartGame();
    // The stage's own loose rafts may carry buildings too: every building in the scene follows.
    buildings = engine().scene().FindObjectsOfType<TileSpecialization::SpecBehaviour>(true);
    EXPECT_TRUE(unmuted());
    LevelManager::CallWinState();
    EXPECT_TRUE(muted());
    manager().OnNextStage();
    // The next stage brings its own rafts, so the list from the stage before may no longer match
    // the scene.
    buildings = engine().scene().FindObjectsOfType<TileSpecialization::SpecBehaviour>(true);
    EXPECT_TRUE(unmuted());
    EXPECT_EQ(heard, (std::vector<GameState>{GameState::InGame, GameState::StagePassed, GameState::InGame}));
}

TEST_F(LevelFlowTest, TheRevivedShipGetsBackAsManySoldiersAsItLost) {
    manager().StartGame();
    Core::Ship& player = *LevelManager::Player();
    auto& roster = player.GetSystem<Units::UnitSystem>();
    const std::size_t aboard = roster.Units.size();
    // Two soldiers of the stage's floating kind died aboard.
    for (int i = 0; i < 2; ++i) {
        auto& dead =
            engine().content().InstantiateAs<Units::Unit>(generator().CurrentStage()->Drowers.GetRandom(),
                                                          engine::Vector3(40, 0, 40), engine::math::Identity);
        // The units are entered among the dead by hand, so the list of living ones keeps its
        // length until the ship is enabled.
        roster.DeadUnits.emplace_back(&dead);
    }
    // Called directly, without the manager's revive, to check the refill alone: two dead entries
    // are used up and two soldiers join those aboard.
    player.GetSystem<ReviveSystem>().EnableShip();
    EXPECT_TRUE(roster.DeadUnits.empty());
    EXPECT_EQ(roster.Units.size(), aboard + 2);
}

// The player's island sinks: the loss comes by itself after the death delay, and the revive
// raises the island with as many soldiers as it lost.
TEST_F(LevelFlowTest, ASunkPlayerLosesTheStageAndTheReviveBringsItBackManned) {
    manager().StartGame();
    Core::Ship& player = *LevelManager::Player();
    auto& roster = player.GetSystem<Units::UnitSystem>();
    // Gives the island a known crew of four, so that losing and regaining it can be counted.
    generator().HelpOnEndStage(4);
    const std::size_t aboard = roster.Units.size();
    ASSERT_EQ(aboard, 4u);
    // Nothing here calls CallLoseState: the loss must follow from the sinking itself, within the
    // three seconds given below.
    player.Disable();
    Seconds(3.0);
    EXPECT_EQ(state(), GameState::StagePassed) << "the player's death ends the stage";
    EXPECT_TRUE(manager().reviveInteractable());
    EXPECT_FALSE(player.isEnable);

    manager().RevivePlayer();
    // The island takes time to rise, so it is not expected to be enabled right after the revive.
    Seconds(3.0);
    EXPECT_TRUE(player.isEnable) << "the island is back at the surface";
    EXPECT_EQ(roster.Units.size(), aboard);
    EXPECT_TRUE(roster.DeadUnits.empty());
    EXPECT_GT(player.transform().position().y, -0.5f);
}

TEST_F(LevelFlowTest, TheJoystickIsPutAwayWhileAStageIsOver) {
    engine::GameObject* joystick = engine().scene().Find("JoystickCanvas");
    ASSERT_NE(joystick, nullptr);
    manager().StartGame();
    LevelManager::CallWinState();
    EXPECT_FALSE(joystick->activeSelf());
    manager().OnNextStage();
    EXPECT_TRUE(joystick->activeSelf());
    LevelManager::CallLoseState();
    EXPECT_FALSE(joystick->activeSelf());
    // A revive leaves the game state at StagePassed, so the joystick's return cannot hang on a
    // change of that state.
    manager().RevivePlayer();
    EXPECT_TRUE(joystick->activeSelf());
}

// The first level's hint about the labels shows once, at the first stage, and never stays on
// over the score menu.
TEST_F(LevelFlowTest, TheLabelHintShowsOnceAtTheFirstStageAndGoesWhenTheStageEnds) {
    // The hint's object is inactive on the start screen, so the search has to include inactive
    // objects.
    auto* behaviour = engine().scene().FindObjectOfType<UI::LabelHint>(true);
    ASSERT_NE(behaviour, nullptr);
    engine::GameObject* hint = &behaviour->gameObject();
    EXPECT_FALSE(hint->activeSelf()) << "not over the start screen";
    manager().StartGame();
    EXPECT_TRUE(hint->activeSelf());
    LevelManager::CallWinState();
    EXPECT_FALSE(hint->activeSelf()) << "the stage ended before the hint's time was up";
    manager().OnNextStage();
    EXPECT_FALSE(hint->activeSelf()) << "shown once only";
    EXPECT_EQ(Stored(UI::LabelHint::ShownKey), 1);
}

TEST_F(LevelFlowTest, TheRoadOfALevelThroughTheConsole) {
    manager().StartGame();
    ASSERT_TRUE(Console("call.win"));
    EXPECT_EQ(state(), GameState::StagePassed);
    manager().OnNextStage();  // the score menu's continue
    EXPECT_EQ(generator().CurrentStageId, 1);
    ASSERT_TRUE(Console("call.lose"));
    EXPECT_TRUE(manager().reviveInteractable());
    // The command revives straight away, with no advert to wait for, and stays on stage index 1.
    ASSERT_TRUE(Console("revive.player"));
    EXPECT_EQ(generator().CurrentStageId, 1);
    ASSERT_TRUE(Console("call.lose"));
    EXPECT_FALSE(manager().reviveInteractable());
    manager().OnNextStage();
    Frames(2);
    EXPECT_EQ(state(), GameState::MainMenu);
    manager().StartGame();
    EXPECT_EQ(generator().CurrentStageId, 0) << "the level starts again at its first stage";
    EXPECT_EQ(Stored("Level"), 0);

    // Wins the whole level from its first stage: "Level" goes from 0 to 1 without the other stages
    // being played.
    ASSERT_TRUE(Console("call.levelwin"));
    EXPECT_EQ(Stored("Level"), 1);
    Frames(2);
    EXPECT_EQ(state(), GameState::MainMenu);
}

}  // namespace
}  // namespace Kesto::Balance
namespace Kesto::Balance {
namespace {

// A revived island is whole enough to play on: its rafts are at the surface and working, so a loose
// raft it touches joins it (the sinking had hidden its rafts or let them drift off, and an island
// risen with none of them could never meet anyone, so the stage could never end).
TEST_F(LevelFlowTest, TheRevivedIslandCollectsRaftsAgain) {
    manager().StartGame();
    Core::Ship& player = *LevelManager::Player();
    generator().HelpOnEndStage(4);
    Frames(5);
    player.Disable();
    Seconds(3.0);
    manager().RevivePlayer();
    Seconds(3.0);
    ASSERT_TRUE(player.isEnable);
    ASSERT_FALSE(player.Rafts.empty());
    for (const auto& raft : player.Rafts) {
        // The entries are handles that can be empty, so this stops the test before the lines below
        // use one.
        ASSERT_TRUE(raft);
        EXPECT_TRUE(raft->gameObject().activeInHierarchy());
        EXPECT_EQ(raft->GetComponentInParent<Core::Ship>(), &player) << "a drifting raft is the sea's now";
    }
    // Counted after the revive, since the sinking may have changed how many rafts the island has.
    const std::size_t before = player.Rafts.size();
    auto& loose = engine().content().Instantiate(engine().content().GetPrefab("prefabs/rafts/raft"));
    // The loose raft is set down 2.1 beside one of the island's own, close enough to be picked up
    // within the second that follows; exactly one raft must join.
    loose.transform().SetPosition(player.Rafts.front()->WorldPosition() + engine::Vector3{2.1f, 0.0f, 0.0f});
    Seconds(1.0);
    EXPECT_EQ(player.Rafts.size(), before + 1);
}

}  // namespace
}  // namespace Kesto::Balance
