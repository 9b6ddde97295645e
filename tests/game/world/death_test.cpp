/*
 * Checks how a ship falls apart once it is disabled. Most ships are built in code with just the
 * systems a test needs, given a frame to start and then disabled, after which the tests look at
 * the rafts, the units aboard and the delayed death event. The unit tests call the dead-unit
 * system directly with a hand-filled battle record, so no battle has to run. The last tests spawn
 * the real ship templates and check the boss's event and the place of the death systems in the
 * ship's list.
 */
#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "game/Battle/BattleSystem.h"
#include "game/Battle/IBattleStats.h"
#include "game/Utility/ShipDisplayer.h"
#include "game/Utility/SinkSystem.h"
#include "game/World/DeathSystems.h"
#include "tests/game/world/WorldFixture.h"

namespace Kesto::World::testing {
namespace {

class DeathTest : public WorldFixture {};

// --- breaking apart ---

struct RaftFate {
    Core::Raft* raft;
    // Taken before the ship breaks, since a released raft is moved and its old place cannot be
    // read afterwards.
    engine::Vector3 before;
};

TEST_F(DeathTest, ABrokenShipReleasesAboutHalfItsRaftsOutwardAndHidesTheRest) {
    // Summed over twenty ships of ten rafts, because a single ship's split may lie far from half.
    // The bounds at the end leave 30 on either side of 100.
    int released = 0;
    int hidden = 0;
    bool centreRaftReleased = false;
    for (int s = 0; s < 20; ++s) {
        Core::Ship& ship = FloatingShip(10, 0.0f, 10.0f * static_cast<float>(s));
        ship.AddSystem<DisablingSystem>();
        Frames(1);
        // The point the rafts are pushed away from. The first raft of the row lies on it, the
        // others 2, 4 and so on up to 18 units along x.
        const engine::Vector3 centre = ship.WorldPosition();
        std::vector<RaftFate> fates;
        for (const auto& raft : ship.Rafts) {
            fates.push_back({raft.get(), raft->WorldPosition()});
        }

        ship.Disable();

        ASSERT_EQ(ship.Rafts.size(), 10u) << "every raft stays listed";
        for (const RaftFate& fate : fates) {
            Core::Raft& raft = *fate.raft;
            // The raft's own active flag tells its fate: a released raft stays switched on, a
            // hidden one is switched off.
            if (raft.gameObject().activeSelf()) {
                ++released;
                EXPECT_EQ(raft.transform().parent(), nullptr) << "a top-level object of the sea";
                EXPECT_FALSE(raft.IsInit()) << "loose: the next ship it touches takes it";
                const engine::Vector3 away = fate.before - centre;
                // One unit straight away from the centre: a raft 6 units out is expected at 7. The
                // raft on the centre has a zero difference, which gives no direction to push in.
                const engine::Vector3 expected = engine::math::Magnitude(away) > 0.0f
                                                     ? fate.before + engine::math::Normalized(away)
                                                     : fate.before;
                EXPECT_NEAR(engine::math::Magnitude(raft.WorldPosition() - expected), 0.0f, 1e-4f);
                // One raft per ship sits on the centre, so twenty ships give twenty chances that
                // such a raft is among the released.
                centreRaftReleased = centreRaftReleased || raft.transform().position() == centre;
            } else {
                ++hidden;
                EXPECT_EQ(raft.transform().parent(), &ship.transform()) << "it goes down with the hull";
                EXPECT_NEAR(engine::math::Magnitude(raft.WorldPosition() - fate.before), 0.0f, 1e-5f);
            }
        }
    }
    EXPECT_EQ(released + hidden, 200);
    EXPECT_GT(released, 70) << "about half drift off";
    EXPECT_LT(released, 130);
    EXPECT_TRUE(centreRaftReleased) << "a raft at the ship's own position stays where it was";
}

TEST_F(DeathTest, AReleasedRaftLooksForAShipAgain) {
    Core::Ship& ship = FloatingShip(8);
    ship.AddSystem<DisablingSystem>();
    Frames(1);
    ship.Disable();
    for (const auto& raft : ship.Rafts) {
        if (!raft->gameObject().activeSelf()) {
            continue;
        }
        EXPECT_FALSE(static_cast<bool>(raft->OnRaftCollide)) << "no longer wired to the dead ship";
        for (const auto& side : raft->sides()) {
            EXPECT_TRUE(side->gameObject().activeSelf()) << "every side can be joined again";
            EXPECT_FALSE(side->IsInit());
        }
    }
}

// --- the units of a dead ship ---

struct StatsStub : Core::AbstractShipSystem, Battle::IBattleStats {
    // One flag drives both the health and IsAlive, so a test turns a winner into a loser with one
    // assignment. The setters store nothing.
    bool alive = true;
    float Healty() const override { return alive ? 10.0f : 0.0f; }
    void SetHealty(float) override {}
    float Damage() const override { return 1.0f; }
    void SetDamage(float) override {}
    bool IsAlive() const override { return alive; }
};

class DeadUnitTest : public DeathTest {
protected:
    // A started ship with three soldiers aboard and one more fallen.
    Core::Ship& ShipWithCasualties() {
        Core::Ship& ship = FloatingShip(2);
        _deadUnits = &ship.AddSystem<DeadUnitSystem>();
        Frames(1);
        // Four come aboard and the first is then killed through its health, which moves it from
        // Units to DeadUnits. The resulting 3 and 1 are checked here so that a bad setup shows up
        // as such.
        for (int i = 0; i < 4; ++i) {
            Aboard(ship);
        }
        Roster(ship).Units.front()->SetHealty(0.0f);
        EXPECT_EQ(Roster(ship).Units.size(), 3u);
        EXPECT_EQ(Roster(ship).DeadUnits.size(), 1u);
        // The battle record is filled by hand with the roster and the stats; its BattleList stays
        // empty unless a test adds an opponent.
        _self.BattleUnits = &Roster(ship);
        _self.Stats = &_stats;
        return ship;
    }

    // Belongs to the ship made last: another call of ShipWithCasualties points it, and the roster
    // in _self, at the new ship.
    DeadUnitSystem* _deadUnits = nullptr;
    StatsStub _stats;
    Battle::BattleSystem _self;
};

TEST_F(DeadUnitTest, ADeadShipsUnitsAllLeaveIt) {
    Core::Ship& ship = ShipWithCasualties();
    // Copies, so the loops below walk the units that were aboard before the call, whatever it does
    // to the lists.
    const auto dead = Roster(ship).DeadUnits;
    const auto living = Roster(ship).Units;

    // Called on the system itself, not through the ship, so no other system's death step can
    // account for the result.
    _deadUnits->DisableShip();

    for (const auto& unit : dead) {
        EXPECT_FALSE(unit->IsInit());
    }
    for (const auto& unit : living) {
        EXPECT_FALSE(unit->IsInit());
    }
    EXPECT_EQ(Roster(ship).DeadUnits.size(), 1u) << "the lists themselves are left alone";
    EXPECT_EQ(Roster(ship).Units.size(), 3u);
}

TEST_F(DeadUnitTest, AWinnerForgetsItsFallenAfterItsLastBattle) {
    Core::Ship& ship = ShipWithCasualties();
    // Fetched before the list is emptied, so the fallen soldier can still be asked whether it left
    // the ship.
    Units::Unit* fallen = Roster(ship).DeadUnits.front().get();
    engine::LogCapture log;

    // Both conditions for forgetting hold here: no battle is left in the list and the stats say
    // alive.
    _deadUnits->BattleEnd(_self, nullptr);

    EXPECT_TRUE(Roster(ship).DeadUnits.empty());
    EXPECT_FALSE(fallen->IsInit());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "dead units 0"));
    for (const auto& unit : Roster(ship).Units) {
        EXPECT_TRUE(unit->IsInit()) << "the living stay aboard";
    }
}

TEST_F(DeadUnitTest, TheFallenAreKeptWhileABattleGoesOnOrWhenTheShipLost) {
    struct Case {
        const char* what;
        bool stillFighting;
        bool alive;
    };
    // Each case breaks one of the two conditions: first the ship lives but has a battle left, then
    // its battles are over but it is dead.
    for (const Case& c : {Case{"another battle still on", true, true}, Case{"the ship lost", false, false}}) {
        SCOPED_TRACE(c.what);
        Core::Ship& ship = ShipWithCasualties();
        Core::Ship& other = FloatingShip(1, 30.0f, 0.0f);
        Battle::BattleSystem otherBattle;
        if (c.stillFighting) {
            _self.BattleList.emplace_back(&otherBattle, &other);
        }
        _stats.alive = c.alive;
        engine::LogCapture log;

        _deadUnits->BattleEnd(_self, nullptr);

        EXPECT_EQ(Roster(ship).DeadUnits.size(), 1u);
        EXPECT_TRUE(Roster(ship).DeadUnits.front()->IsInit());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "dead units 1"));
        // The entry points at otherBattle, which ends with this pass, and the second case needs an
        // empty list.
        _self.BattleList.clear();
    }
}

// --- the death event ---

TEST_F(DeathTest, TheDeathEventGoesOutOnceAfterItsDelay) {
    Core::Ship& ship = FloatingShip(1);
    // The event system sits on a child object and enters the ship's list when it starts, so it
    // needs the frame below and lands behind the systems added in code.
    auto& child = engine.scene().CreateGameObject("DeathEvent", &ship.transform());
    auto& death = child.AddComponent<DeathEventSystem>();
    death.SetDelay(2.0f);
    Frames(1);
    ASSERT_TRUE(death.IsInit()) << "it joined its ship when it started";
    ASSERT_EQ(ship.systems().back(), static_cast<Core::IShipSystem*>(&death));
    int raised = 0;
    death.OnDeathEvent.Add([&] { ++raised; });

    ship.Disable();
    // Checked on both sides of the delay of 2: nothing at 1.9 seconds, one event by 2.1, and still
    // one at 5.1.
    Seconds(1.9f);
    EXPECT_EQ(raised, 0);
    Seconds(0.2f);
    EXPECT_EQ(raised, 1);
    Seconds(3.0f);
    EXPECT_EQ(raised, 1);
}

// The stage's win hangs on the boss's death event: switching the sinking boss off (or the whole
// sea, as the level flow does between stages) during the delay must not swallow it.
TEST_F(DeathTest, ABossSwitchedOffDuringItsDeathDelayStillRaisesItsEvent) {
    for (const bool wholeShip : {true, false}) {
        SCOPED_TRACE(wholeShip ? "the boss's object switched off" : "only the event's object switched off");
        Core::Ship& boss = SpawnShip("prefabs/ships/boss", 0.0f, 0.0f);
        Frames(1);
        auto* death = boss.GetComponentInChildren<DeathEventSystem>();
        ASSERT_NE(death, nullptr);
        ASSERT_GT(death->delay(), 0.1f);
        int raised = 0;
        death->OnDeathEvent.Add([&] { ++raised; });

        boss.Disable();
        // Switched off halfway through the delay, while the event is still pending. The second
        // wait ends 0.1 seconds past the full delay.
        Seconds(death->delay() * 0.5f);
        (wholeShip ? boss.gameObject() : death->gameObject()).SetActive(false);
        Seconds(death->delay() * 0.5f + 0.1f);
        // Just the count is checked: the event may go out at the switching off or at its due time.
        EXPECT_EQ(raised, 1);
        Seconds(2.0f);
        EXPECT_EQ(raised, 1) << "once per death";
        engine.scene().Destroy(boss.gameObject());
        Frames(1);
    }
}

// --- the templates ---

// The position of the first system of type T among the ship's disable-capable systems, or -1.
template <class T>
int DeathStep(const Core::Ship& ship) {
    // Counts just the systems that can be disabled. For a list of one that cannot, then
    // DeadUnitSystem, then DisablingSystem, the answers are 0 and 1.
    int step = 0;
    for (Core::IShipSystem* system : ship.systems()) {
        if (dynamic_cast<Core::IDisableSystem*>(system) == nullptr) {
            continue;
        }
        // T may be an interface such as IBattleStats; the cast then finds whichever system
        // implements it.
        if (dynamic_cast<T*>(system) != nullptr) {
            return step;
        }
        ++step;
    }
    return -1;
}

TEST_F(DeathTest, ShipTemplatesDieInOrder) {
    for (const char* prefab : {"prefabs/ships/player", "prefabs/ships/enemy"}) {
        SCOPED_TRACE(prefab);
        Core::Ship& ship = SpawnShip(prefab, 0.0f, 0.0f);
        Frames(1);
        const int deadUnits = DeathStep<DeadUnitSystem>(ship);
        const int disabling = DeathStep<DisablingSystem>(ship);
        const int sink = DeathStep<Utility::SinkSystem>(ship);
        const int label = DeathStep<Utility::ShipDisplayer>(ship);
        const int deathEvent = DeathStep<DeathEventSystem>(ship);
        // Checking the first is enough: a missing system gives -1, which cannot be greater than
        // the step before it, so the chain of comparisons below fails.
        ASSERT_GE(deadUnits, 0);
        EXPECT_LT(deadUnits, disabling) << "the units are let go before the island breaks";
        EXPECT_LT(disabling, sink);
        EXPECT_LT(sink, label);
        EXPECT_LT(label, deathEvent);
        // The stats are compared just on templates that carry them.
        if (ship.HasSystem<Battle::IBattleStats>()) {
            EXPECT_LT(DeathStep<Battle::IBattleStats>(ship), deadUnits) << "the stats kill the units first";
        }
        engine.scene().Destroy(ship.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace Kesto::World::testing
