// The unlock controller of the game scene (passed stages towards the next building, the two ways a
// building unlocks, the badge) and the delivery of the player's building rafts beside the island.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/StandIns.h"
#include "engine/ui/Graphics.h"
#include "game/Ads/AdvertManager.h"
#include "game/Balance/UnlockableEntities.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Game.h"
#include "tests/support/Engine.h"
#include "tests/support/Errors.h"

namespace Kesto::Balance {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kUnit = "2a2f796790addcf8";

// The game's content with the advert stand-in started, and a scene object made in code holding the
// controller, the adder (at `adderAt`) and a badge, over an order of building rafts made in code.
class UnlockableEntitiesTest : public ::testing::Test {
protected:
    // The advert state is reset before the engine exists, so nothing carries over from an earlier
    // test, and the SDK starts once the content is registered. The second stepped at the end
    // matters because tests ask for an advert without waiting for one to load.
    UnlockableEntitiesTest() {
        Ads::AdvertManager::ResetState();
        engine::EngineConfig config = support::ContentConfig();
        config.platform.adsMode = "fill";
        config.platform.adShowSeconds = 0.0f;  // on screen until the test closes it
        config.platform.config.adSdkKey = "key";
        config.platform.config.rewardedAdUnitId = kUnit;
        _engine = std::make_unique<engine::Engine>(std::move(config));
        RegisterGame(engine().content());
        Core::MovementSystem::AreaSize = 40.0f;
        Core::MovementSystem::GlobalLock = false;
        Ads::AdvertManager::StartSdk();
        support::Seconds(engine(), 1.0);  // the first advert loads
    }
    ~UnlockableEntitiesTest() override {
        // Statics are dealt with while the engine is still alive. The engine then goes before
        // _order and _buildings, which are destroyed after this body, so the scene does not
        // outlive the fixture's hold on them.
        Core::MovementSystem::GlobalLock = true;
        PPSave::Forget();
        Ads::AdvertManager::ResetState();
        _engine.reset();
    }

    engine::Engine& engine() { return *_engine; }
    engine::StandInAds& ads() { return engine().platform().standIn()->ads(); }

    // An order of the given rafts ("medicine", ...), each needing `stages` passed stages.
    void Order(const std::vector<std::string>& rafts, int stages = 1) {
        // Each call starts a new order but only appends to _buildings, so earlier buildings stay
        // alive until the fixture ends. The name is also the last part of the raft prefab's path
        // and must match one.
        _order = std::make_shared<BuildingUnlockOrder>();
        for (const std::string& raft : rafts) {
            auto building = std::make_shared<UnlockableBuilding>();
            building->name = raft;
            building->RaftPrefab = engine().content().GetPrefab("prefabs/rafts/" + raft);
            building->stagesToUnlock = stages;
            _buildings.push_back(building);
            _order->Buildings.emplace_back(building);
        }
    }
    void GameOrder() { _order = engine().content().GetAsset<BuildingUnlockOrder>("balance/unlocks/order"); }
    const UnlockableBuilding& B(int i) const { return *_order->Buildings[static_cast<std::size_t>(i)]; }

    // The scene's controller and adder, created as the scene creates them, then started.
    UnlockableEntities& Build(engine::Vector3 adderAt = {10.0f, 0.0f, 20.0f}) {
        engine::GameObject& badgeObject = engine().scene().CreateGameObject("Badge");
        badgeText = &badgeObject.AddComponent<engine::ui::Text>();
        engine::GameObject& object = engine().scene().CreateGameObject("Unlocks");
        // Inactive while the components are added and their fields filled, so they come up with
        // the order, badge and empty raft in place. The frame stepped below starts them; the first
        // owned raft is already laid when Build returns.
        object.SetActive(false);
        object.transform().SetPosition(adderAt);
        auto& controller = object.AddComponent<UnlockableEntities>();
        controller._unlockOrder = engine::AssetRef<BuildingUnlockOrder>(_order);
        controller._lockedBuildingsCounterGO = engine::Ref<engine::GameObject>(badgeObject);
        controller._lockedBuildingsCounterText = engine::Ref<engine::ui::Text>(*badgeText);
        auto& adder = object.AddComponent<UnlockedBuildingsAdder>();
        adder._emptyRaft = engine().content().GetPrefab("prefabs/rafts/raft");
        object.SetActive(true);
        badge = &badgeObject;
        controllerPtr = &controller;
        support::Frames(engine(), 1);
        return controller;
    }

    // Every raft on the sea but the ones that were there before, as "Name@(x,z)" relative to the
    // adder, in the order they were made.
    std::vector<std::string> Delivered(engine::Vector3 adderAt = {10.0f, 0.0f, 20.0f}) {
        std::vector<std::string> rafts;
        for (const Core::Raft* raft : engine().scene().FindObjectsOfType<Core::Raft>()) {
            // Cells are 2.15 units apart and height is ignored. With the adder at (10,0,20), a
            // raft at x 10, z 17.85 is off by -2.15 in z and reads as (0,-1). adderAt must be the
            // position given to Build, or the cells come out shifted.
            const engine::Vector3 p = raft->transform().position() - adderAt;
            rafts.push_back(raft->gameObject().name() + "@(" + std::to_string(std::lround(p.x / 2.15f)) +
                            "," + std::to_string(std::lround(p.z / 2.15f)) + ")");
        }
        return rafts;
    }

    // Every announcement of the controller, in order: "ready:medicine", "notReady:fan", "nothing",
    // "watched".
    void Listen(UnlockableEntities& controller) {
        // All four handlers append to one list, which keeps the order across the events. Anything
        // announced during Build is missed, since Listen needs the finished controller.
        controller.OnBuildingReadyToUnlock.Add(
            [this](const UnlockableBuilding& b) { heard.push_back("ready:" + b.name); });
        controller.OnBuildingIsNotReadyToUnlock.Add(
            [this](const UnlockableBuilding& b) { heard.push_back("notReady:" + b.name); });
        controller.OnNothingToUnlock.Add([this] { heard.push_back("nothing"); });
        controller.OnAdsSuccessfullyWatched.Add([this] { heard.push_back("watched"); });
    }

    bool Has(Personality side, const UnlockableBuilding& b) {
        // The result of Existing() is dereferenced unchecked, so a save object must exist; the
        // tests ask only after Build.
        return PPSave::Existing()->IsUnlocked(side, b);
    }

    std::vector<std::string> heard;
    engine::GameObject* badge = nullptr;
    engine::ui::Text* badgeText = nullptr;
    UnlockableEntities* controllerPtr = nullptr;

private:
    std::unique_ptr<engine::Engine> _engine;
    std::shared_ptr<BuildingUnlockOrder> _order;
    std::vector<std::shared_ptr<UnlockableBuilding>> _buildings;
};

TEST_F(UnlockableEntitiesTest, ABuildingIsAnnouncedReadyAfterItsPassedStagesAndAgainAfterAsMany) {
    struct Case {
        const char* what;
        int stages;
        int level;
        int passes;
        std::vector<std::string> heard;
        int countAfter;
    };
    // The saved Level picks the building: 0 is medicine, 1 is weaponary, 2 is past the end. A
    // ready announcement starts the count again, so five passes at two stages each leave 5 - 2 * 2
    // = 1. With nothing to offer the count just grows, and two passes leave 2.
    const Case cases[] = {
        {"two stages needed",
         2,
         0,
         5,
         {"notReady:medicine", "ready:medicine", "notReady:medicine", "ready:medicine", "notReady:medicine"},
         1},
        {"one stage needed, second level", 1, 1, 2, {"ready:weaponary", "ready:weaponary"}, 0},
        {"the order used up", 1, 2, 2, {"nothing", "nothing"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        Order({"medicine", "weaponary"}, c.stages);
        engine().prefs().SetInt("Level", c.level);
        UnlockableEntities& controller = Build();
        Listen(controller);
        for (int i = 0; i < c.passes; ++i) {
            controller.OnStagePassed();
        }
        EXPECT_THAT(heard, ElementsAreArray(c.heard));
        EXPECT_EQ(controller.passedStagesCount(), c.countAfter);
        // Stays true once a building was announced ready: the first case ends on notReady and
        // still expects true. Level 2 has nothing to announce.
        EXPECT_EQ(controller.readyAnnounced(), c.level < 2);
        // The old controller has to be gone before the next case builds its own, hence the frame
        // after Destroy; the save is forgotten for the same reason.
        engine().scene().Destroy(controller.gameObject());
        support::Frames(engine(), 1);
        PPSave::Forget();
    }
}

// The game's own order and its stagesToUnlock: a new player is offered the first building type as
// the fifth stage of the first level is passed, never earlier.
TEST_F(UnlockableEntitiesTest, ANewPlayerIsOfferedTheFirstBuildingAtTheEndOfTheFirstLevel) {
    GameOrder();
    UnlockableEntities& controller = Build();
    Listen(controller);
    for (int stage = 1; stage <= 5; ++stage) {
        controller.OnStagePassed();
        EXPECT_EQ(controller.readyAnnounced(), stage == 5) << "after stage " << stage;
    }
    EXPECT_EQ(heard.back(), "ready:" + B(0).name);
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(UnlockableEntitiesTest,
       TheOffersAdvertGivesThePlayerTheBuildingAndItsRaftAndTheEnemiesItThreeStagesLater) {
    Order({"medicine", "weaponary", "barracks"});
    UnlockableEntities& controller = Build();
    Listen(controller);
    UnlockableEntities::UnlockBuildingByAds(B(1));
    // Arranged before the advert is watched, whether or not it is.
    EXPECT_EQ(engine().prefs().GetInt(PPSave::EnemiesDelayKey(B(1).UnicUnlockableIdentificator()), 0), 3);
    EXPECT_FALSE(Has(Personality::Player, B(1)));
    support::Frames(engine(), 1);  // the advert opens
    ads().Close();
    support::Frames(engine(), 1);
    EXPECT_TRUE(Has(Personality::Player, B(1)));
    EXPECT_FALSE(Has(Personality::Enemies, B(1)));
    // Checked before any stage passes, since each OnStagePassed adds an announcement of its own.
    EXPECT_THAT(heard, ElementsAre("watched"));
    support::Seconds(engine(), 1.0);
    EXPECT_THAT(Delivered(), ElementsAre("Weaponary@(0,-1)"));

    // The delay of 3 is counted in passed stages. Asking before each pass shows that the enemies
    // still lack the building after two.
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_FALSE(Has(Personality::Enemies, B(1))) << "before stage " << stage;
        controller.OnStagePassed();
    }
    EXPECT_TRUE(Has(Personality::Enemies, B(1)));
}

TEST_F(UnlockableEntitiesTest, AnAdvertThatFailsGivesThePlayerNothingAndKeepsTheEnemiesDelay) {
    Order({"medicine", "weaponary"});
    Build();
    UnlockableEntities::UnlockBuildingByAds(B(0));
    // Fails before a frame has run, where the other advert tests let the advert open and close it.
    // The second stepped next is long enough for a delivery elsewhere, so an empty result means no
    // raft was sent.
    ads().Fail();
    support::Seconds(engine(), 1.0);
    EXPECT_FALSE(Has(Personality::Player, B(0)));
    EXPECT_EQ(engine().prefs().GetInt(PPSave::EnemiesDelayKey(B(0).UnicUnlockableIdentificator()), 0), 3);
    EXPECT_THAT(Delivered(), ElementsAre());
}

// A card's unlock: its own callback instead of the announcement, and no delayed gift to the enemies.
TEST_F(UnlockableEntitiesTest, ACardsAdvertRunsItsCallbackAndGivesTheEnemiesNothing) {
    Order({"medicine", "weaponary"});
    UnlockableEntities& controller = Build();
    Listen(controller);
    int animations = 0;
    UnlockableEntities::UnlockBuildingByAds(
        B(0), [&] { ++animations; }, false);
    support::Frames(engine(), 1);  // the advert opens
    ads().Close();
    support::Seconds(engine(), 1.0);
    EXPECT_EQ(animations, 1);
    EXPECT_THAT(heard, ElementsAre());
    EXPECT_TRUE(Has(Personality::Player, B(0)));
    // HasKey instead of a value of 0: with the last argument false, the delay is not written at
    // all.
    EXPECT_FALSE(engine().prefs().HasKey(PPSave::EnemiesDelayKey(B(0).UnicUnlockableIdentificator())));
    EXPECT_THAT(Delivered(), ElementsAre("Medicine@(0,-1)"));
}

TEST_F(UnlockableEntitiesTest, ASkippedOfferGoesToTheEnemiesAtOnceAndTheBadgeCountsWhatThePlayerLacks) {
    Order({"medicine", "weaponary", "barracks"});
    UnlockableEntities& controller = Build();
    EXPECT_FALSE(badge->activeSelf()) << "nothing the enemies have that the player lacks";
    // Buildings 0 and 2 go to the enemies and building 1 to nobody, so the badge shows 2: what
    // neither side owns is not counted. The test calls CheckoutLockedBuildingsCount for a recount
    // before it looks.
    UnlockableEntities::UnlockBuildingImmediately(B(0), Personality::Enemies);
    UnlockableEntities::UnlockBuildingImmediately(B(2), Personality::Enemies);
    EXPECT_TRUE(Has(Personality::Enemies, B(0)));
    EXPECT_FALSE(Has(Personality::Player, B(0)));
    controller.CheckoutLockedBuildingsCount();
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(badgeText->text(), "2");
    UnlockableEntities::UnlockBuildingImmediately(B(0), Personality::Player);
    UnlockableEntities::UnlockBuildingImmediately(B(2), Personality::Player);
    controller.CheckoutLockedBuildingsCount();
    EXPECT_FALSE(badge->activeSelf());
}

// The player owns the first four buildings of six when the scene starts: building 0, building 1, an
// empty raft, building 2 and building 3, half a second apart, on the first ring's cells 0 to 4. A
// raft unlocked during play comes next: after an empty raft, since every third raft is one.
TEST_F(UnlockableEntitiesTest, OwnedRaftsAreLaidOutAtStartAndAnUnlockedOneIsDeliveredAfterThem) {
    Order({"medicine", "weaponary", "barracks", "fan", "magnet", "turret"});
    // The ownership keys must be in the prefs before Build, because the adder lays out the owned
    // rafts as it starts.
    for (int i = 0; i < 4; ++i) {
        engine().prefs().SetInt(PPSave::PlayerKey(B(i).UnicUnlockableIdentificator()), 1);
    }
    Build();
    EXPECT_THAT(Delivered(), ElementsAre("Medicine@(0,-1)"));
    support::Seconds(engine(), 0.5);
    EXPECT_THAT(Delivered(), ElementsAre("Medicine@(0,-1)", "Weaponary@(-1,-1)"));
    support::Seconds(engine(), 2.0);
    const std::vector<std::string> atStart = {"Medicine@(0,-1)", "Weaponary@(-1,-1)", "Raft@(-1,0)",
                                              "Barracks@(-1,1)", "Fan@(0,1)"};
    EXPECT_THAT(Delivered(), ElementsAreArray(atStart));
    // Empty rafts count in allRafts but not in buildingRafts: four buildings and one empty raft
    // here, and 4 + 1 + 2 = 7 rafts at the end.
    EXPECT_EQ(UnlockedBuildingsAdder::Live()->buildingRafts(), 4);

    // Five rafts are out, so the sixth is due to be empty and Magnet comes seventh. The time
    // stepped covers both.
    UnlockedBuildingsAdder::AddRaft(B(4).RaftPrefab);
    support::Seconds(engine(), 1.5);
    std::vector<std::string> after = atStart;
    after.push_back("Raft@(1,1)");
    after.push_back("Magnet@(1,0)");
    EXPECT_THAT(Delivered(), ElementsAreArray(after));
    EXPECT_EQ(UnlockedBuildingsAdder::Live()->allRafts(), 7);
}

TEST_F(UnlockableEntitiesTest, TheDeliveryCellsWalkTheFirstRingThenTheSecondOneOverAndOver) {
    Order({"medicine"});
    Build({0.0f, 0.0f, 0.0f});
    UnlockedBuildingsAdder& adder = *UnlockedBuildingsAdder::Live();
    // Each 1.1 seconds leave room for an empty raft and the building raft half a second behind it.
    // With the empty ones on top, more than 26 rafts are made; the first 26 are compared.
    for (int i = 0; i < 26; ++i) {
        UnlockedBuildingsAdder::AddRaft(B(0).RaftPrefab);
        support::Seconds(engine(), 1.1);
    }
    ASSERT_GE(adder.allRafts(), 26);
    const std::vector<std::string> rafts = Delivered({0.0f, 0.0f, 0.0f});
    // Eight cells around the adder, then the sixteen around those. Raft 24 is the first to repeat:
    // it returns to the start of the second ring, (0,-2), not to (0,-1). Only the end of the text
    // is matched because the raft names differ, and the bracket keeps (1,0) from matching (-1,0).
    const std::vector<std::string> cells = {
        "(0,-1)",  "(-1,-1)", "(-1,0)",  "(-1,1)", "(0,1)",  "(1,1)",  "(1,0)",  "(1,-1)", "(0,-2)",
        "(-1,-2)", "(-2,-2)", "(-2,-1)", "(-2,0)", "(-2,1)", "(-2,2)", "(-1,2)", "(0,2)",  "(1,2)",
        "(2,2)",   "(2,1)",   "(2,0)",   "(2,-1)", "(2,-2)", "(1,-2)", "(0,-2)", "(-1,-2)"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_THAT(rafts[i], ::testing::EndsWith(cells[i])) << "raft " << i;
    }
}

TEST_F(UnlockableEntitiesTest, TheCardsListTheBasicBuildingsFirstThenTheOrderWithItsLevels) {
    Order({"medicine", "weaponary", "barracks"});
    engine().prefs().SetInt(PPSave::PlayerKey(B(1).UnicUnlockableIdentificator()), 1);
    UnlockableEntities& controller = Build();
    auto basic = std::make_shared<UnlockableBuilding>();
    basic->name = "basic";
    // Adding it after the start is enough, as CardEntries picks it up when called. It is owned at
    // level 0 with no key written for it, while buildings in the order get their index plus one:
    // barracks at index 2 shows 3.
    controller._basicBuildings.emplace_back(basic);
    std::vector<std::string> cards;
    for (const auto& card : controller.CardEntries()) {
        cards.push_back(card.building->name + ":" + (card.isAlreadyUnlocked ? "owned" : "locked") + ":" +
                        std::to_string(card.unlockLevel));
    }
    EXPECT_THAT(cards,
                ElementsAre("basic:owned:0", "medicine:locked:1", "weaponary:owned:2", "barracks:locked:3"));
}

TEST_F(UnlockableEntitiesTest, WithoutAControllerInTheSceneTheUnlocksFailSayingSo) {
    EXPECT_THAT([] { UnlockableEntities::Instance(); },
                support::ThrowsExactly("No Unlockable entities instance in scene!"));
}

}  // namespace
}  // namespace Kesto::Balance
