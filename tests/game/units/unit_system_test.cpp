/*
 * Checks how a ship's roster takes soldiers in, gives them slots on rafts, tells its listeners and
 * records deaths. Soldiers arrive through TryConnectTo, which may settle on another raft and gives
 * feedback, through AddUnit, which puts a unit straight on a given raft, or through
 * StartUnitsToShip, which takes a ship's children aboard once frames run. A death aboard takes the
 * unit out of Units and lists it in DeadUnits, so the tests compare both lists around
 * SetHealty(0). The last tests check that a ship keeps a single roster and that its statistics
 * follow the living.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "game/Units/ShipStats.h"
#include "game/Units/StartUnitsToShip.h"
#include "game/Units/UnitSystemToShip.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Units {
namespace {

using engine::Vector3;

class UnitSystemTest : public testing::UnitsFixture {};

TEST_F(UnitSystemTest, TheRosterChoosesTheRaftAndGivesFeedback) {
    struct Case {
        const char* name;
        int fullRafts;  // filled from the first one on
        int touched;
        bool useSound;
        bool accepted;
        int chosen;  // index of the raft handed back
        bool different;
        int connects;
        int refusals;
    };
    // Each row is a ship of three rafts. In the second row rafts 0 and 1 are full and raft 1 is
    // touched, so raft 2 comes back with the flag set. With all three full, the touched raft 2
    // comes back unchanged, the flag is false and the soldier is refused.
    const Case cases[] = {
        {"room where it touched", 0, 1, true, true, 1, false, 1, 0},
        {"first raft with room instead", 2, 1, true, true, 2, true, 1, 0},
        {"every raft full", 3, 2, true, false, 2, false, 0, 1},
        {"every raft full, no feedback asked", 3, 2, false, false, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        testing::FeedbackProbe* feedback = nullptr;
        // The pointer difference is the row's index, which works only because c is a reference
        // into the array. It gives the ships offsets 0, 10, 20 and 30, so they stand apart in the
        // one scene.
        Core::Ship& ship = BareShip(3, &feedback, 10.0f * static_cast<float>(&c - cases));
        for (int r = 0; r < c.fullRafts; ++r) {
            Fill(*ship.Rafts[static_cast<std::size_t>(r)]);
        }
        Infantry& soldier = SpawnSoldier(-30.0f, 0.0f);
        // Goes in as the touched raft and comes out as the chosen one, since the call may replace
        // the pointer.
        Core::Raft* raft = ship.Rafts[static_cast<std::size_t>(c.touched)].get();
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails the check.
        bool different = !c.different;
        EXPECT_EQ(Roster(ship).ConnectPredicator(soldier, raft, different, c.useSound), c.accepted) << c.name;
        EXPECT_EQ(raft, ship.Rafts[static_cast<std::size_t>(c.chosen)].get()) << c.name;
        EXPECT_EQ(different, c.different) << c.name;
        EXPECT_EQ(feedback->connects, c.connects) << c.name;
        EXPECT_EQ(feedback->refusals, c.refusals) << c.name;
    }
}

// The probe that BareShip hands back through its second argument does hear the roster. This one
// joins a ship whose roster already exists, so a refusal on the full raft must leave both its
// counters at zero.
TEST_F(UnitSystemTest, AFeedbackSystemAddedAfterTheRosterIsNeverHeard) {
    Core::Ship& ship = BareShip(1);
    auto& late = ship.AddSystem<testing::FeedbackProbe>();
    Aboard(ship);
    Fill(*ship.Rafts.front());
    EXPECT_FALSE(SpawnSoldier(-30, 0).TryConnectTo(Roster(ship), *ship.Rafts.front()));
    EXPECT_EQ(late.connects + late.refusals, 0);
}

TEST_F(UnitSystemTest, AUnitTouchingAFullRaftIsCarriedToARaftWithRoom) {
    Core::Ship& ship = BareShip(2);
    Fill(*ship.Rafts[0]);
    Infantry& soldier = SpawnSoldier(0.3f, 0.2f);
    ASSERT_TRUE(soldier.TryConnectTo(Roster(ship), *ship.Rafts[0]));
    EXPECT_EQ(RaftIndexOf(ship, soldier), 1);
    // Put on the other tile first, then sent to a slot of it.
    const Vector3 there = ship.Rafts[1]->WorldPosition();
    EXPECT_EQ(soldier.WorldPosition(), Vector3(there.x, 0.5f, there.z));
    // The slot's offset is relative to its raft, so the raft's Position is added before comparing.
    // The target lies up to 0.3 from the slot, and 1e-4 allows for float rounding.
    EXPECT_LT(engine::math::Distance(soldier.moveTarget(),
                                     soldier.CurrentContainer()->Offeset + ship.Rafts[1]->Position()),
              0.3f + 1e-4f);
}

TEST_F(UnitSystemTest, AddingAUnitPutsItAboardAndTellsEveryUnitListenerInOrder) {
    Core::Ship& ship = BareShip(1);
    std::vector<std::string> order;
    auto& first = ship.AddSystem<testing::JoinProbe>();
    // Both probes write their labels into the same vector, which makes the order of calls across
    // two listeners comparable.
    first.order = &order;
    first.label = "first";
    // A second listener of another kind (AddSystem<T> would hand back the first one).
    struct OtherProbe : testing::JoinProbe {};
    auto& second = ship.AddSystem<OtherProbe>();
    second.order = &order;
    second.label = "second";

    Infantry& soldier = SpawnSoldier(5.0f, 5.0f);
    const Vector3 world = soldier.WorldPosition();
    Core::Raft& raft = *ship.Rafts.front();
    // Goes straight to the roster, past the choice of raft, so unlike a soldier carried to another
    // raft this one must keep the world position noted above.
    Roster(ship).AddUnit(soldier, raft);

    EXPECT_TRUE(soldier.IsInit());
    EXPECT_TRUE(soldier.Enable);
    EXPECT_FALSE(soldier.collider()->enabled());
    EXPECT_EQ(soldier.CurrentAction(), soldier.IdleAction());
    EXPECT_EQ(soldier.transform().parent(), &ship.transform());
    EXPECT_EQ(soldier.WorldPosition(), world) << "re-parented where it stood";
    ASSERT_EQ(Roster(ship).Units.size(), 1u);
    EXPECT_EQ(Roster(ship).Units[0].get(), &soldier);
    ASSERT_NE(soldier.CurrentContainer(), nullptr);
    // The link runs both ways: the unit knows its slot and the slot knows its unit.
    EXPECT_EQ(soldier.CurrentContainer()->Placable.get(), &soldier);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // Comparing the whole list also proves that the listener was told once, with the right raft.
    EXPECT_EQ(first.joins, (std::vector<std::pair<Unit*, Core::Raft*>>{{&soldier, &raft}}));
}

// Acceptance and boarding are separate steps. With the ship disabled the connection still returns
// true and plays its feedback, but the soldier stays inactive, unparented and touchable, and no
// slot is used up.
TEST_F(UnitSystemTest, ADisabledShipAcceptsButTakesNobody) {
    testing::FeedbackProbe* feedback = nullptr;
    Core::Ship& ship = BareShip(1, &feedback);
    Frames(1);
    ship.Disable();
    Infantry& soldier = SpawnSoldier(-30.0f, 0.0f);
    EXPECT_TRUE(soldier.TryConnectTo(Roster(ship), *ship.Rafts.front()));
    EXPECT_EQ(feedback->connects, 1);
    EXPECT_FALSE(soldier.IsInit());
    EXPECT_FALSE(soldier.Enable);
    EXPECT_TRUE(Roster(ship).Units.empty());
    EXPECT_EQ(soldier.transform().parent(), nullptr);
    EXPECT_TRUE(soldier.collider()->enabled());
    EXPECT_TRUE(ship.Rafts.front()->HasEnoughPlace(4));

    ship.Enable();
    // The same soldier tries the same raft again, which shows that the earlier attempt left
    // nothing behind to block a real join.
    EXPECT_TRUE(soldier.TryConnectTo(Roster(ship), *ship.Rafts.front()));
    EXPECT_TRUE(soldier.IsInit());
    EXPECT_EQ(Roster(ship).Units.size(), 1u);
}

TEST_F(UnitSystemTest, TheDeadLeaveTheRosterOnceForEachDeath) {
    Core::Ship& ship = BareShip(1);
    Infantry& mate = Aboard(ship);
    Infantry& soldier = ThrownOverboard(ship);
    // A reference to the live list, so its size can be read again after each death.
    auto& dead = Roster(ship).DeadUnits;
    // Other entries may come before the thrown soldier's, so later checks count from this number
    // instead of from a fixed one.
    const std::size_t before = dead.size();  // the vanished ones and the thrown one
    ASSERT_GE(before, 1u);
    EXPECT_EQ(dead.back().get(), &soldier);
    EXPECT_EQ(Roster(ship).Units.size(), 1u);
    EXPECT_EQ(Roster(ship).Units[0].get(), &mate);

    soldier.SetHealty(0.0f);  // dead again, still off the ship: listed again
    ASSERT_EQ(dead.size(), before + 1);
    EXPECT_EQ(dead.back().get(), &soldier);

    // Back aboard and killed once more: one more entry, not one per time it ever joined.
    ASSERT_TRUE(soldier.TryConnectTo(Roster(ship), *ship.Rafts.front()));
    EXPECT_EQ(Roster(ship).Units.size(), 2u);
    // By now the soldier has joined twice. If each join left its own death handler behind, this
    // death would add two entries and the size would be before + 3.
    soldier.SetHealty(0.0f);
    EXPECT_EQ(dead.size(), before + 2);
    EXPECT_EQ(Roster(ship).Units.size(), 1u);
}

TEST_F(UnitSystemTest, AUnitThatChangedShipsReportsOnlyToItsNewShip) {
    Core::Ship& first = BareShip(1);
    Core::Ship& second = BareShip(1, nullptr, 10.0f);
    Infantry& soldier = ThrownOverboard(first);
    // Taken after the soldier was thrown off, so that its first death is already counted and only
    // a further report could change the number.
    const std::size_t deadOnFirst = Roster(first).DeadUnits.size();
    ASSERT_TRUE(soldier.TryConnectTo(Roster(second), *second.Rafts.front()));
    soldier.SetHealty(0.0f);
    EXPECT_EQ(Roster(first).DeadUnits.size(), deadOnFirst);
    ASSERT_EQ(Roster(second).DeadUnits.size(), 1u);
    EXPECT_EQ(Roster(second).DeadUnits[0].get(), &soldier);
    EXPECT_TRUE(Roster(second).Units.empty());
}

TEST_F(UnitSystemTest, AUnitOutlivingItsShipDiesQuietly) {
    Core::Ship& ship = BareShip(1);
    Infantry& soldier = ThrownOverboard(ship);  // off the ship, so not destroyed with it
    engine::Destroy(ship.gameObject());
    // Lets the destruction take effect, so the soldier dies after its former ship is gone.
    Frames(1);
    ASSERT_TRUE(static_cast<bool>(engine::Ref<Infantry>(soldier)));
    int raised = 0;
    // Proves that the death is still announced to whoever listens, even with the roster gone.
    soldier.OnDie.Add([&](Unit&) { ++raised; });
    soldier.SetHealty(0.0f);  // nobody is left to hear it on the ship's side
    EXPECT_EQ(raised, 1);
}

TEST_F(UnitSystemTest, AnEnemyTemplatePutsItsSoldiersAboardWhenItStarts) {
    Core::Ship& enemy = SpawnShip("prefabs/ships/enemy", 0.0f, 0.0f);
    // Collected before the first frame, so the roster is later compared with what the template
    // brought along. At least two are needed for the slot check to mean anything, and more than
    // four would not be taken aboard.
    const auto soldiers = enemy.GetComponentsInChildren<Infantry>();
    ASSERT_GE(soldiers.size(), 2u);
    ASSERT_LE(soldiers.size(), 4u);
    Frames(1);
    EXPECT_EQ(Roster(enemy).Units.size(), soldiers.size());
    std::vector<const Core::Container*> slots;
    for (Infantry* soldier : soldiers) {
        EXPECT_TRUE(soldier->IsInit());
        EXPECT_EQ(soldier->transform().parent(), &enemy.transform());
        ASSERT_NE(soldier->CurrentContainer(), nullptr);
        // Looks for the slot among those of the soldiers before it, so two soldiers sharing one
        // would give a count of 1.
        EXPECT_EQ(std::count(slots.begin(), slots.end(), soldier->CurrentContainer()), 0) << "one slot each";
        slots.push_back(soldier->CurrentContainer());
    }
}

class StartUnitsTest : public testing::UnitsFixture {
protected:
    // A ship with `rafts` tiles and `units` soldiers among its children, standing off the rafts
    // so that only the start puts them aboard.
    std::vector<Infantry*> Crew(Core::Ship& ship, int units) {
        std::vector<Infantry*> crew;
        for (int i = 0; i < units; ++i) {
            Infantry& soldier = SpawnSoldier(0.0f, -20.0f - 2.0f * static_cast<float>(i));
            soldier.transform().SetParent(&ship.transform(), true);
            crew.push_back(&soldier);
        }
        // Added last, when the soldiers are already children of the ship. Nobody joins until the
        // test runs a frame.
        ship.gameObject().AddComponent<StartUnitsToShip>();
        return crew;
    }
};

TEST_F(StartUnitsTest, UpToFourUnitsJoinAndThoseWithoutRoomAreDestroyed) {
    Core::Ship& ship = BareShip(1);
    Core::Raft& raft = *ship.Rafts.front();
    raft.Containers.resize(3);  // three slots, one of them taken by a soldier of no ship
    // Takes the slot without going through a roster, so this soldier fills a place but is not
    // counted in Units. Three slots less this one leave room for two of the crew of four.
    SpawnSoldier(50.0f, 50.0f).SetCurrentContainer(&raft.Containers[0]);
    const auto crew = Crew(ship, 4);
    // Two of the crew get destroyed, which would leave plain pointers dangling. A Ref turns false
    // instead and can be tested.
    const std::vector<engine::Ref<Infantry>> refs(crew.begin(), crew.end());
    Frames(1);
    EXPECT_EQ(Roster(ship).Units.size(), 2u);
    EXPECT_TRUE(refs[0] && refs[0]->IsInit());
    EXPECT_TRUE(refs[1] && refs[1]->IsInit());
    EXPECT_FALSE(refs[2]);
    EXPECT_FALSE(refs[3]);
}

TEST_F(StartUnitsTest, MoreThanFourUnitsAreLeftAsTheyAre) {
    // An empty raft has room for at least four, so two rafts could hold all five soldiers. It is
    // their number that keeps them off, not a lack of room.
    Core::Ship& ship = BareShip(2);
    const auto crew = Crew(ship, 5);
    const std::vector<engine::Ref<Infantry>> refs(crew.begin(), crew.end());
    Frames(2);
    EXPECT_TRUE(Roster(ship).Units.empty());
    for (const auto& soldier : refs) {
        ASSERT_TRUE(soldier);
        EXPECT_FALSE(soldier->IsInit());
    }
}

// The first ship has a roster but no rafts, the second a raft but no roster, and each logs its own
// error. The second has no soldiers either: the missing roster is reported all the same.
TEST_F(StartUnitsTest, AShipNeedsRaftsAndARosterForItsUnits) {
    engine::LogCapture log;
    Core::Ship& empty = BareShip(0);
    Crew(empty, 2);
    auto& object = engine.scene().CreateGameObject("NoRoster");
    auto& noRoster = object.AddComponent<Core::Ship>();
    noRoster.Rafts.emplace_back(SpawnRaft(40.0f, 40.0f));
    object.AddComponent<StartUnitsToShip>();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Try to add unit to empty ship"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No such system in ship"));
}

TEST_F(UnitSystemTest, OneRosterHoweverManyAskForIt) {
    auto& object = engine.scene().CreateGameObject("Ship");
    auto& ship = object.AddComponent<Core::Ship>();
    object.AddComponent<UnitSystemToShip>();
    object.AddComponent<UnitSystemToShip>();
    // No frame has run yet, so the roster must exist as soon as the component is added, and the
    // second component must settle for the one already there.
    EXPECT_EQ(ship.GetSystems<UnitSystem>().size(), 1u);

    for (const char* prefab : {"prefabs/ships/player", "prefabs/ships/enemy"}) {
        Core::Ship& fromTemplate = SpawnShip(prefab, 30.0f, 0.0f);
        EXPECT_EQ(fromTemplate.GetSystems<UnitSystem>().size(), 1u) << prefab;
    }
}

TEST_F(UnitSystemTest, ShipStatsCountRaftsAndTheLiving) {
    Core::Ship& ship = BareShip(6);
    auto& stats = ship.AddSystem<ShipStats>();
    for (int i = 0; i < 5; ++i) {
        Aboard(ship);
    }
    // One of five soldiers dies and leaves the roster, so four are counted. The expected influence
    // of 10 equals the 6 rafts plus these 4 living.
    Roster(ship).Units.back()->SetHealty(0.0f);
    int size = 0;
    int units = 0;
    int influence = 0;
    stats.GetShipStats(size, units, influence);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(units, 4);
    EXPECT_EQ(influence, 10);
    EXPECT_TRUE(SpawnShip().HasSystem<ShipStats>()) << "the player's ship carries them";
}

}  // namespace
}  // namespace Kesto::Units
