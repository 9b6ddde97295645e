#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Animator.h"
#include "game/Battle/BattleSystem.h"
#include "game/Core/MovementSystem.h"
#include "game/TileSpecialization/AircraftController.h"
#include "game/TileSpecialization/Magnet.h"
#include "game/TileSpecialization/StaticUnitPost.h"
#include "game/TileSpecialization/Tower.h"
#include "game/TileSpecialization/UnitSpawner.h"
#include "game/TileSpecialization/Vent.h"
#include "game/Upgrades/IUpgradable.h"
#include "tests/game/specialization/BuildingFixture.h"
#include "tests/game/utility/TempContent.h"

namespace Kesto::TileSpecialization::testing {
namespace {

using engine::Vector3;

// The real ship and building raft templates: a building raft joins a ship at its first raft.
class BuildingsTest : public BuildingFixture {
protected:
    Core::Ship& Island(float z = 0.0f, float x = 0.0f) {
        Core::Ship& ship = SpawnShip("prefabs/ships/player", x, z);
        Frames(1);
        return ship;
    }
    // The building raft `kind` joined to `ship`.
    template <class Kind = SpecBehaviour>
    Kind& Joined(Core::Ship& ship, const std::string& kind) {
        const Vector3 at = ship.WorldPosition();
        auto& raft = *Spawn("prefabs/rafts/" + kind, at.x + 2.1f, at.z).GetComponent<Core::Raft>();
        Join(ship, raft);
        return *raft.GetComponent<Kind>();
    }
    // The building's raft after its ship's defeat, drifting loose whether the defeat let it go
    // or sank it.
    static Core::Raft& Salvaged(const SpecBehaviour& building) {
        Core::Raft& raft = *building.GetComponent<Core::Raft>();
        raft.gameObject().SetActive(true);
        Release(raft);
        return raft;
    }
    static Core::Raft& RaftOf(const SpecBehaviour& building) { return *building.GetComponent<Core::Raft>(); }
    static Core::MovementSystem& Movement(const Core::Ship& ship) {
        return ship.GetSystem<Core::MovementSystem>();
    }
    static Battle::IUpgradable& Stats(const Core::Ship& ship) {
        return ship.GetSystem<Battle::IUpgradable>();
    }
    static Battle::BattleSystem& Battles(const Core::Ship& ship) {
        return ship.GetSystem<Battle::BattleSystem>();
    }
    static int Living(const Core::Ship& ship) { return static_cast<int>(Roster(ship).Units.size()); }
};

// Each fan adds 1 to the base speed of 5 and takes it back when its ship is defeated. Muting one
// through the setter takes its bonus away until it is unmuted; the game state mutes it without
// touching the speed.
TEST_F(BuildingsTest, EveryFanAddsOneToTheSpeedWhileItServesTheShip) {
    Core::Ship& ship = Island();
    ASSERT_EQ(Movement(ship).Speed, 5.0f);
    auto& first = Joined<VentSpec>(ship, "fan");
    EXPECT_EQ(Movement(ship).Speed, 6.0f);
    auto& second = Joined<VentSpec>(ship, "fan");
    EXPECT_EQ(Movement(ship).Speed, 7.0f);

    first.HandleGameStateChange(Core::GameState::Paused);
    EXPECT_EQ(Movement(ship).Speed, 7.0f) << "the game state leaves the speed alone";
    first.HandleGameStateChange(Core::GameState::InGame);
    second.SetFunctionalMuted(true);
    EXPECT_EQ(Movement(ship).Speed, 6.0f);
    second.SetFunctionalMuted(false);
    EXPECT_EQ(Movement(ship).Speed, 7.0f);

    ship.Disable();
    EXPECT_EQ(Movement(ship).Speed, 5.0f) << "each fan took its 1 back";
    EXPECT_EQ(first.ship(), nullptr);
    EXPECT_EQ(second.ship(), nullptr);
}

// The rotor looks along the ship's way each physics step, unless the fan is muted or the ship
// hardly moves; a loose fan's rotor stays as it is.
TEST_F(BuildingsTest, TheFanPointsItsRotorAlongTheWayTheShipGoes) {
    Core::Ship& ship = Island();
    auto& loose = *Spawn("prefabs/rafts/fan", 20.0f, 20.0f).GetComponent<VentSpec>();
    auto& fan = Joined<VentSpec>(ship, "fan");
    engine::Transform& rotor = *fan.transform().Find("Fan/Rotor");
    engine::Transform& looseRotor = *loose.transform().Find("Fan/Rotor");
    const struct {
        const char* what;
        Core::GameState state;
        Vector3 direction;
        Vector3 facing;
        std::function<void()> meanwhile;  // what else happens before the frames
    } steps[] = {
        {"going right", Core::GameState::InGame, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, nullptr},
        {"going back", Core::GameState::InGame, {0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, -1.0f}, nullptr},
        {"hardly moving", Core::GameState::InGame, {0.09f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, nullptr},
        {"muted", Core::GameState::Paused, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, nullptr},
        {"unmuted", Core::GameState::InGame, {-1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, nullptr},
        // The same way as before: the rotor follows whatever else turned.
        {"the fan's body turns",
         Core::GameState::InGame,
         {-1.0f, 0.0f, 0.0f},
         {-1.0f, 0.0f, 0.0f},
         [&] {
             rotor.parent()->SetLocalRotation(engine::math::Euler({0.0f, 40.0f, 0.0f}));
         }},
        {"the rotor is knocked",
         Core::GameState::InGame,
         {-1.0f, 0.0f, 0.0f},
         {-1.0f, 0.0f, 0.0f},
         [&] {
             rotor.SetLocalRotation(engine::math::Euler({0.0f, 90.0f, 0.0f}));
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fan.HandleGameStateChange(step.state);
        Movement(ship).Direction = step.direction;
        if (step.meanwhile) {
            step.meanwhile();
        }
        Frames(2);
        const Vector3 forward = rotor.forward();
        EXPECT_NEAR(forward.x, step.facing.x, 1e-4f);
        EXPECT_NEAR(forward.z, step.facing.z, 1e-4f);
        EXPECT_NEAR(looseRotor.forward().z, 1.0f, 1e-4f);
    }
}

// The medicine tent and the weapon store each add a tenth to their modifier at every join; a
// defeat does not take it back, and the next ship that collects the raft gains it too.
TEST_F(BuildingsTest, TentAndStoreAddATenthToEachShipThatCollectsThem) {
    const struct {
        const char* kind;
        float (Battle::IUpgradable::*mod)() const;
        float (Battle::IUpgradable::*other)() const;
    } kinds[] = {
        {"medicine", &Battle::IUpgradable::HealtyMod, &Battle::IUpgradable::DamageMod},
        {"weaponary", &Battle::IUpgradable::DamageMod, &Battle::IUpgradable::HealtyMod},
    };
    float x = 0.0f;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        Core::Ship& first = Island(0.0f, x);
        Core::Ship& second = Island(30.0f, x);
        x += 100.0f;
        SpecBehaviour& building = Joined(first, k.kind);
        EXPECT_FLOAT_EQ((Stats(first).*k.mod)(), 1.1f);
        EXPECT_FLOAT_EQ((Stats(first).*k.other)(), 1.0f);
        Joined(first, k.kind);
        EXPECT_FLOAT_EQ((Stats(first).*k.mod)(), 1.2f);

        first.Disable();
        Salvaged(building);
        EXPECT_FLOAT_EQ((Stats(first).*k.mod)(), 1.2f) << "kept by the defeated ship";
        Join(second, RaftOf(building));
        EXPECT_FLOAT_EQ((Stats(second).*k.mod)(), 1.1f);
        EXPECT_FLOAT_EQ((Stats(second).*k.other)(), 1.0f);
    }
}

// A barracks puts a soldier aboard after every wait of 10 s, on the first raft with room, and
// keeps at most two of its own alive: one that dies is replaced after the next wait.
TEST_F(BuildingsTest, ABarracksKeepsTwoSoldiersOfItsOwnAndReplacesOneThatDies) {
    Core::Ship& ship = Island();
    Aboard(ship);  // a ship without health spawns nothing
    auto& barracks = Joined<UnitSpawnerSpec>(ship, "barracks");
    const struct {
        double seconds;
        int own;
        int living;
    } waits[] = {{9.9, 0, 1}, {0.2, 1, 2}, {10.0, 2, 3}, {10.0, 2, 3}, {10.0, 2, 3}};
    for (const auto& w : waits) {
        Seconds(w.seconds);
        EXPECT_EQ(barracks.unitsISpawn().size(), static_cast<std::size_t>(w.own)) << barracks.time().time;
        EXPECT_EQ(Living(ship), w.living) << barracks.time().time;
    }
    for (const auto& soldier : barracks.unitsISpawn()) {
        EXPECT_TRUE(soldier->IsInit());
    }

    barracks.unitsISpawn().front()->SetHealty(0.0f);
    EXPECT_EQ(barracks.unitsISpawn().size(), 1u) << "a dead soldier frees its place at once";
    Seconds(9.0);
    EXPECT_EQ(barracks.unitsISpawn().size(), 1u) << "but the wait goes on";
    Seconds(1.1);
    EXPECT_EQ(barracks.unitsISpawn().size(), 2u);
    EXPECT_EQ(Living(ship), 3);
}

// With every slot of the ship taken the barracks spawns nothing and tries again after the next
// wait; a battle stops it and its end starts the full wait again; a ship without health ends it.
TEST_F(BuildingsTest, ABarracksSpawnsOnlyWithRoomOutsideBattlesOnAShipWithHealth) {
    Core::Ship& ship = Island();
    Aboard(ship);
    auto& barracks = Joined<UnitSpawnerSpec>(ship, "barracks");
    for (const auto& raft : ship.Rafts) {
        Fill(*raft);
    }
    Seconds(10.1);
    EXPECT_TRUE(barracks.unitsISpawn().empty());
    EXPECT_TRUE(barracks.spawning()) << "it tries again";
    // A slot on each raft: the first raft in the ship's list is served first.
    for (const auto& raft : ship.Rafts) {
        raft->Containers.back().Placable->SetCurrentContainer(nullptr);
    }
    barracks.TryRespawn();
    ASSERT_EQ(barracks.unitsISpawn().size(), 1u);
    EXPECT_EQ(RaftIndexOf(ship, *barracks.unitsISpawn().front()), 0);
    Seconds(10.0);
    ASSERT_EQ(barracks.unitsISpawn().size(), 2u);

    barracks.unitsISpawn().front()->SetHealty(0.0f);
    Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", 0.0f, 30.0f);
    Frames(1);
    Seconds(5.0);
    barracks.OnBattleStart(Battles(ship), Battles(enemy));
    EXPECT_FALSE(barracks.spawning());
    Seconds(10.0);
    EXPECT_EQ(barracks.unitsISpawn().size(), 1u) << "no spawn during a battle";
    barracks.OnBattleEnd(Battles(ship), &Battles(enemy));
    Seconds(9.8);
    EXPECT_EQ(barracks.unitsISpawn().size(), 1u) << "the full wait runs again after the battle";
    Seconds(0.3);
    EXPECT_EQ(barracks.unitsISpawn().size(), 2u);

    Core::Ship& empty = Island(-30.0f);
    auto& idle = Joined<UnitSpawnerSpec>(empty, "barracks");
    EXPECT_TRUE(idle.spawning());
    Seconds(10.1);
    EXPECT_TRUE(idle.unitsISpawn().empty());
    EXPECT_FALSE(idle.spawning()) << "a ship without health ends the routine";
}

// The magnet drags loose soldiers within its radius towards its pull point; they come aboard as
// they reach the ship. One out of reach stays where it floats, and a battle holds the pull.
TEST_F(BuildingsTest, AMagnetPullsLooseSoldiersWithinItsRadiusAboard) {
    Core::Ship& ship = Island();
    auto& magnet = Joined<MagnetSpec>(ship, "magnet");
    const Vector3 centre = magnet.transform().position();
    EXPECT_FLOAT_EQ(magnet.transform().Find("Circle")->localScale().x, 9.5f) << "the circle shows the zone";
    Units::Infantry& near = SpawnSoldier(centre.x, centre.z + 6.0f);
    Units::Infantry& far = SpawnSoldier(centre.x, centre.z - 10.5f);
    Frames(1);
    Seconds(0.6);  // found by the next look
    ASSERT_THAT(magnet.unitsInZone(), ::testing::SizeIs(1));

    Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", 0.0f, 40.0f);
    Frames(1);
    const Vector3 before = near.transform().position();
    magnet.OnBattleStart(Battles(ship), Battles(enemy));
    Seconds(1.0);
    EXPECT_EQ(near.transform().position(), before) << "no pull during a battle";
    EXPECT_FALSE(magnet.searching());
    magnet.OnBattleEnd(Battles(ship), &Battles(enemy));
    EXPECT_TRUE(magnet.searching());
    EXPECT_FALSE(magnet.FunctionalMuted());

    Seconds(3.0);
    EXPECT_LT(near.transform().position().z, before.z - 2.5f) << "dragged at 1 unit a second";
    Seconds(4.0);
    EXPECT_TRUE(near.IsInit()) << "came aboard";
    EXPECT_FALSE(far.IsInit());
    EXPECT_NEAR(far.transform().position().z, centre.z - 10.5f, 1e-4f);
}

// A ship with no free slot keeps the pulled soldier at the pull point and asks again at every
// look, each time with the refusal's feedback.
TEST_F(BuildingsTest, AMagnetOnAFullShipRetriesEveryHalfSecond) {
    Units::testing::FeedbackProbe* feedback = nullptr;
    auto& object = engine.scene().CreateGameObject("Ship");
    auto& ship = object.AddComponent<Core::Ship>();
    feedback = &ship.AddSystem<Units::testing::FeedbackProbe>();
    ship.AddSystem<Core::ConnectSystem>();
    ship.AddSystem<Units::UnitSystem>();
    ship.AddSystem<Units::testing::QuietListener>();
    AddRafts(ship, 1);
    ship.AddSystem<SpecializationSystem>();
    ship.AddSystem<Skins::SkinSystem>();
    ship.AddSystem<Skins::PlayerSkin>();
    ship.isEnable = true;
    Frames(1);
    auto& magnet = Joined<MagnetSpec>(ship, "magnet");
    for (const auto& raft : ship.Rafts) {
        Fill(*raft);
    }
    const Vector3 point = magnet.transform().Find("PullPoint")->position();
    Units::Infantry& soldier = SpawnSoldier(point.x + 0.05f, point.z);
    Seconds(0.8);  // found at 0.5, asked at 0.5 or 1.0 whichever sees it arrived
    const int refusals = feedback->refusals;
    EXPECT_GT(refusals, 0);
    for (int look = 1; look <= 3; ++look) {
        Seconds(0.5);
        EXPECT_EQ(feedback->refusals, refusals + look);
        EXPECT_FALSE(soldier.IsInit());
        EXPECT_LT(engine::math::Distance(soldier.transform().position(), point), 0.1f) << "held at the point";
    }
    EXPECT_EQ(feedback->connects, 0);
}

// A magnet let go by its defeated ship works for the next ship that collects it.
TEST_F(BuildingsTest, AMagnetWorksForTheSecondShipAfterTheFirstWasDefeated) {
    Core::Ship& first = Island();
    Core::Ship& second = Island(30.0f);
    auto& magnet = Joined<MagnetSpec>(first, "magnet");
    first.Disable();
    EXPECT_FALSE(magnet.searching());
    EXPECT_TRUE(magnet.unitsInZone().empty());
    Join(second, Salvaged(magnet));
    EXPECT_EQ(magnet.ship(), &second);
    const Vector3 centre = magnet.transform().position();
    Units::Infantry& soldier = SpawnSoldier(centre.x + 4.0f, centre.z);
    Seconds(6.0);
    ASSERT_TRUE(soldier.IsInit());
    EXPECT_EQ(Living(second), 1);
    EXPECT_EQ(Living(first), 0);
}

// The tower shows its turret only during a battle, aimed once at the enemy's ship at the start;
// a tower without a turret ignores battles.
TEST_F(BuildingsTest, TheTowersTurretShowsAndAimsOnlyDuringABattle) {
    Core::Ship& ship = Island();
    auto& tower = Joined<TowerSpec>(ship, "tower");
    ASSERT_NE(tower.turret(), nullptr);
    EXPECT_FALSE(tower.turret()->gameObject().activeSelf()) << "hidden outside battles";
    const struct {
        Vector3 enemyAt;
        Vector3 facing;
    } cases[] = {{{0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 1.0f}}, {{-30.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", c.enemyAt.x, c.enemyAt.z);
        Frames(1);
        tower.OnBattleStart(Battles(ship), Battles(enemy));
        EXPECT_TRUE(tower.turret()->gameObject().activeSelf());
        const Vector3 forward = tower.turret()->forward();
        // Along the line between the two ships, which drift a little while they are built.
        EXPECT_NEAR(forward.x, c.facing.x, 1e-2f);
        EXPECT_NEAR(forward.z, c.facing.z, 1e-2f);
        EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
        tower.OnBattleEnd(Battles(ship), nullptr);
        EXPECT_FALSE(tower.turret()->gameObject().activeSelf());
        engine.scene().Destroy(enemy.gameObject());
    }

    Core::Raft& bare = SpawnRaft(2.1f, 6.0f);
    auto& plain = bare.gameObject().AddComponent<TowerSpec>();
    Battle::BattleSystem self;
    Battle::BattleSystem other;
    plain.OnBattleStart(self, other);  // would read the ships' positions if it had a turret
    plain.OnBattleEnd(self, nullptr);
    EXPECT_EQ(plain.turret(), nullptr);
}

// The turret post's unit joins the first ship on the post's raft; a later ship gets a bare post
// that it does not even repaint.
TEST_F(BuildingsTest, TheTurretPostsUnitJoinsTheFirstShipOnly) {
    Core::Ship& first = Island();
    Core::Ship& second = Island(30.0f);
    auto& post = Joined<SpecWithStaticUnit>(first, "turret");
    ASSERT_NE(post.staticInf(), nullptr);
    EXPECT_TRUE(post.staticInf()->IsInit());
    EXPECT_EQ(Living(first), 1);
    EXPECT_EQ(RaftIndexOf(first, *post.staticInf()), 1) << "on the post's own raft";

    first.Disable();
    Join(second, Salvaged(post));
    EXPECT_EQ(post.ship(), nullptr);
    EXPECT_EQ(Living(second), 0);
}

// The aircraft waits its period, flies to a random point of its square and waits again; while
// fighting it never moves, faces the enemy and shows its bullets.
TEST_F(BuildingsTest, AnAircraftWandersUnlessItFights) {
    auto& home = engine.scene().CreateGameObject("Home");
    auto& plane = engine.scene().CreateGameObject("Plane", &home.transform());
    plane.AddComponent<engine::Animator>();
    auto& target = engine.scene().CreateGameObject("Target", &home.transform());
    auto& bullets = engine.scene().CreateGameObject("Bullets", &plane.transform());
    auto& aircraft = home.AddComponent<AircraftController>();
    aircraft.Aircraft = &plane.transform();
    aircraft.Target = &target.transform();
    aircraft.anim = plane.GetComponent<engine::Animator>();
    aircraft.Bullets = &bullets;
    aircraft.time = 3.0f;
    aircraft.Range = 5.0f;
    aircraft.speed = 5.0f;

    aircraft.SetFight(true);
    aircraft.Enemy = {10.0f, 0.0f, 0.0f};
    Seconds(3.0);
    EXPECT_EQ(plane.transform().localPosition(), Vector3(0.0f)) << "a fighting aircraft never moves";
    EXPECT_TRUE(bullets.activeSelf());
    EXPECT_NEAR(plane.transform().forward().x, 1.0f, 1e-4f);

    aircraft.SetFight(false);
    Frames(1);
    EXPECT_FALSE(bullets.activeSelf());
    Seconds(2.9);
    EXPECT_EQ(plane.transform().localPosition(), Vector3(0.0f)) << "still waiting";
    Seconds(0.2);
    EXPECT_TRUE(aircraft.run);
    EXPECT_TRUE(aircraft.anim->GetBool(AircraftController::RunFlag));
    const Vector3 goal = target.transform().localPosition();
    EXPECT_LE(std::abs(goal.x), 5.0f);
    EXPECT_LE(std::abs(goal.z), 5.0f);
    EXPECT_EQ(goal.y, 0.0f);
    Seconds(1.6);  // at most 7.1 units away, and the next departure is over a second later
    EXPECT_EQ(plane.transform().localPosition(), goal);
    EXPECT_FALSE(aircraft.run);
    EXPECT_FALSE(aircraft.anim->GetBool(AircraftController::RunFlag));
}

// Validation holds a barracks' bag to unit templates with weights of 0 or more, as the stage
// recipes' bags are held, and the real building rafts pass.
TEST(BuildingsContentTest, ValidationRejectsABarracksBagOfTheWrongKindOrWeight) {
    Kesto::testing::TempContent dir(true);
    dir.Write("prefabs/rafts/bad_barracks.json", R"({"prefab": "prefabs/rafts/raft", "components": [
        {"type": "UnitSpawnerSpec", "_unitsToSpawn": {"list": [{"Weight": 1, "Item": "prefabs/units/soldier"},
        {"Weight": -2, "Item": "prefabs/units/turret"}, {"Weight": 1, "Item": "prefabs/rafts/fan"}]}}]})");
    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string at = "content/prefabs/rafts/bad_barracks.json: /components/0/_unitsToSpawn/list/";
    EXPECT_THAT(errors, ::testing::ElementsAre(at + "1/Weight: a weight is 0 or more, not -2",
                                               at + "2/Item: 'prefabs/rafts/fan' is not a unit template"));
}

}  // namespace
}  // namespace Kesto::TileSpecialization::testing
