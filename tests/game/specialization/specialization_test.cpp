#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/specialization/BuildingFixture.h"
#include "tests/game/utility/TempContent.h"
#include "tests/support/Errors.h"

namespace Kesto::TileSpecialization::testing {
namespace {

using engine::Material;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SpecializationTest : public BuildingFixture {};

// A building's life as its raft goes from ship to ship: whom it serves, how often it was told of
// joins and defeats, which colour its tent shows, and whose battles reach it, after each step.
TEST_F(SpecializationTest, ABuildingServesEachShipThatCollectsItUntilThatShipIsDefeated) {
    Core::Ship& a = CollectingShip(2);
    Core::Ship& b = CollectingShip(5, 30.0f);
    Core::Raft& raft = BuildingRaft(2.1f, 0.0f);
    ProbeSpec& building = Building(raft);
    const std::vector<std::string> hears = {"probe start"};
    const std::vector<std::string> deaf;

    struct Step {
        const char* what;
        std::function<void()> act;
        Core::Ship* serves;
        int connects;
        int disconnects;
        Material* colour;
        std::vector<std::string> battlesOfA;
        std::vector<std::string> battlesOfB;
    };
    const Step steps[] = {
        {"floats loose", [] {}, nullptr, 0, 0, Named("Detail"), deaf, deaf},
        {"joins A", [&] { Join(a, raft); }, &a, 1, 0, RaftSkin(2), hears, deaf},
        {"A changes its skin", [&] { Skins::ApplySkin(a, 6); }, &a, 1, 0, RaftSkin(6), hears, deaf},
        {"A is defeated and the raft drifts off",
         [&] {
             a.Disable();
             Release(raft);
         },
         nullptr, 1, 1, Named("RaftSkinDefault"), deaf, deaf},
        {"defeated A repaints", [&] { Skins::ApplySkin(a, 3); }, nullptr, 1, 1, Named("RaftSkinDefault"),
         deaf, deaf},
        {"B collects it", [&] { Join(b, raft); }, &b, 2, 1, RaftSkin(5), deaf, hears},
        {"A comes back", [&] { a.Enable(); }, &b, 2, 1, RaftSkin(5), deaf, hears},
        {"B is defeated and the raft drifts off",
         [&] {
             b.Disable();
             Release(raft);
         },
         nullptr, 2, 2, Named("RaftSkinDefault"), deaf, deaf},
        {"A collects it again", [&] { Join(a, raft); }, &a, 3, 2, RaftSkin(3), hears, deaf},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(building.ship(), step.serves);
        EXPECT_EQ(building.connects, step.connects);
        EXPECT_EQ(building.disconnects, step.disconnects);
        EXPECT_EQ(Colour(raft), step.colour);
        EXPECT_EQ(HeardBattle(a), step.battlesOfA);
        EXPECT_EQ(HeardBattle(b), step.battlesOfB);
        EXPECT_THAT(building.mutes, IsEmpty());
    }
}

// Each event goes out once, after the change it reports: a connect's listeners see the ship
// served and its colour taken, and the raft the building's raft joined; a disconnect's see no
// ship; a mute's see the flag already written.
TEST_F(SpecializationTest, EachEventIsRaisedOnceAfterTheChangeItReports) {
    Core::Ship& ship = CollectingShip(4);
    Core::Raft& raft = BuildingRaft(2.1f, 0.0f);
    ProbeSpec& building = Building(raft);
    std::vector<std::string> seen;
    building.OnConnect.Add([&](Core::Raft& joined) {
        EXPECT_EQ(&joined, ship.Rafts.front().get());
        EXPECT_EQ(building.ship(), &ship);
        EXPECT_EQ(Colour(raft), RaftSkin(4));
        seen.emplace_back("connect");
    });
    building.OnDisconnect.Add([&] {
        EXPECT_EQ(building.ship(), nullptr);
        seen.emplace_back("disconnect");
    });
    building.OnFunctionalMutedStateChange.Add([&](bool value) {
        EXPECT_EQ(building.FunctionalMuted(), value);
        seen.push_back(value ? "muted" : "unmuted");
    });

    Join(ship, raft);
    EXPECT_THAT(seen, ElementsAre("connect"));
    // Writing the value the flag already has is still a change to report.
    building.SetFunctionalMuted(true);
    building.SetFunctionalMuted(true);
    building.SetFunctionalMuted(false);
    ship.Disable();
    EXPECT_THAT(seen, ElementsAre("connect", "muted", "muted", "unmuted", "disconnect"));
}

// The game state mutes a building outside play without telling the kinds that react to muting.
TEST_F(SpecializationTest, TheGameStateMutesTheBuildingOutsidePlayWithoutAnEvent) {
    ProbeSpec& building = Building(BuildingRaft(2.1f, 0.0f));
    const struct {
        Core::GameState state;
        bool muted;
    } cases[] = {
        {Core::GameState::Paused, true},      {Core::GameState::InGame, false},
        {Core::GameState::MainMenu, true},    {Core::GameState::MainMenu, true},
        {Core::GameState::StagePassed, true}, {Core::GameState::InGame, false},
    };
    for (const auto& c : cases) {
        building.HandleGameStateChange(c.state);
        EXPECT_EQ(building.FunctionalMuted(), c.muted) << static_cast<int>(c.state);
    }
    EXPECT_THAT(building.mutes, IsEmpty());
}

// Every building of a joining raft is listed and told, in component order, and hears the ship's
// battles and new units in that order; a building on a raft the ship started with never joined
// and hears nothing, and one destroyed is forgotten.
TEST_F(SpecializationTest, AllBuildingsOfAJoiningRaftAreToldInComponentOrder) {
    Core::Ship& ship = CollectingShip(1);
    auto& aboard = ship.Rafts.front()->gameObject().AddComponent<ProbeSpec>();
    aboard.label = "aboard";
    aboard.log = &log;
    Core::Raft& raft = BuildingRaft(2.1f, 0.0f, {"first", "second"});

    Join(ship, raft);
    EXPECT_THAT(log, ElementsAre("first connect", "second connect"));
    EXPECT_THAT(HeardBattle(ship), ElementsAre("first start", "second start"));

    log.clear();
    Battle::BattleSystem self;
    ship.GetSystem<SpecializationSystem>().BattleEnd(self, nullptr);  // the enemy's ship is gone
    Aboard(ship);
    EXPECT_THAT(log, ElementsAre("first end", "second end", "first unit", "second unit"));
    EXPECT_EQ(aboard.ship(), nullptr);
    EXPECT_EQ(aboard.connects, 0);

    // A building destroyed while listed is passed over, and the ship's defeat no longer reaches it.
    auto buildings = raft.GetComponents<ProbeSpec>();
    engine.scene().Destroy(*buildings.front());
    Frames(1);
    EXPECT_THAT(HeardBattle(ship), ElementsAre("second start"));
    ship.Disable();
    EXPECT_EQ(buildings.back()->disconnects, 1);
}

// A building whose ship has no specialization system stays idle; one whose ship has no skins
// fails to connect, and one asked to connect to a raft outside any ship refuses.
TEST_F(SpecializationTest, ABuildingNeedsItsShipsSpecializationAndSkinSystems) {
    Core::Ship& plain = CollectingShip(0, 0.0f, false);
    Core::Raft& idle = BuildingRaft(2.1f, 0.0f);
    Join(plain, idle);
    EXPECT_EQ(plain.Rafts.size(), 2u);
    EXPECT_EQ(Building(idle).ship(), nullptr);
    EXPECT_EQ(Colour(idle), Named("Detail"));

    Core::Ship& unskinned = CollectingShip(0, 30.0f, true, false);
    ProbeSpec& building = Building(BuildingRaft(2.1f, 30.0f));
    EXPECT_THAT([&] { building.OnRaftConnect(*unskinned.Rafts.front()); },
                support::ThrowsExactly("No such system in ship"));
    EXPECT_EQ(building.connects, 0);

    Core::Raft& loose = SpawnRaft(60.0f, 0.0f);
    EXPECT_THAT([&] { building.OnRaftConnect(loose); }, support::ThrowsExactly("Raft Raft is on no ship"));
}

// The ship templates carry the system: a building raft that touches the player's island joins
// it and comes alive in the player's colours.
TEST_F(SpecializationTest, TheShipTemplatesCollectBuildings) {
    SetActiveSkin(3);
    Core::Ship& player = SpawnShip();
    Frames(1);
    Core::Raft& raft = BuildingRaft(2.1f, 0.0f);
    for (int i = 0; i < 10 && player.Rafts.size() < 2; ++i) {
        Frames(1);
    }
    ASSERT_EQ(player.Rafts.size(), 2u);
    EXPECT_EQ(Building(raft).ship(), &player);
    EXPECT_EQ(Colour(raft), RaftSkin(3));
    for (const char* enemy : {"prefabs/ships/enemy", "prefabs/ships/boss"}) {
        EXPECT_TRUE(SpawnShip(enemy, 0.0f, 40.0f).HasSystem<SpecializationSystem>()) << enemy;
    }
}

// Validation rejects a material pointer to a slot its renderer does not have, before any ship
// collects the building; a pointer without a renderer is allowed.
TEST(SpecializationContentTest, ValidationRejectsAPointerToAMissingMaterialSlot) {
    Kesto::testing::TempContent dir(true);
    dir.Write("prefabs/rafts/probe.json", R"({"components": [{"type": "ProbeSpec", "_materialPointers": [
        {"Renderer": "Tent", "MaterialToRedraw": 1}, {"Renderer": "Tent", "MaterialToRedraw": 2},
        {"MaterialToRedraw": 5}, {"Renderer": "Tent", "MaterialToRedraw": -1}]}],
        "children": [{"name": "Tent", "components": [{"type": "MeshRenderer", "materials": ["Wood", "Detail"]}]}]})");
    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    engine.content().RegisterComponent<ProbeSpec>("ProbeSpec");
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string at = "content/prefabs/rafts/probe.json: /components/0/_materialPointers/";
    EXPECT_THAT(errors,
                ElementsAre(at + "1/MaterialToRedraw: slot 2 is not on the renderer of Tent, which has 2",
                            at + "3/MaterialToRedraw: slot -1 is not on the renderer of Tent, which has 2"));
}

}  // namespace
}  // namespace Kesto::TileSpecialization::testing
