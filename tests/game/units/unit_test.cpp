/*
 * Tests the rules a unit follows by itself: switching actions, the step run in each frame, health
 * and death, and holding a slot on a raft. Most tests use ProbeUnit, whose actions write their
 * callbacks into a journal, so the exact order of calls can be compared after a switch or a number
 * of frames. The others use real soldiers and let frames run, so that touching a raft alone
 * decides whether they climb aboard.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Units {
namespace {

using engine::Vector3;
using Journal = std::vector<std::string>;

// The smallest concrete unit: its actions write into a journal, so the base loop and switching
// rule can be watched on their own.
class ProbeUnit : public Unit {
public:
    Journal journal;
    int deaths = 0;
    Vector3 moveTarget{0.0f};

    // Builds an action whose callbacks log the given name. Without goOn the Predicator stays unset
    // and leaves no journal entry. With it, the pointer is kept and read on each call, so a test
    // can flip its bool between frames; that bool must outlive the action.
    UnitAction Record(const std::string& name, bool* goOn = nullptr) {
        UnitAction a;
        if (goOn != nullptr) {
            a.Predicator = [this, goOn, name] {
                journal.push_back(name + ".Predicator");
                return *goOn;
            };
        }
        a.Action = [this, name] { journal.push_back(name + ".Action"); };
        a.OnStart = [this, name] { journal.push_back(name + ".OnStart"); };
        a.OnEnd = [this, name] { journal.push_back(name + ".OnEnd"); };
        return a;
    }

    Vector3 LocalPosition() const override { return UnitTransform().localPosition(); }
    UnitAction IdleAction() override { return idle; }
    void InitActions() override {}
    // Only stores the target, so a test can read where a slot sent the unit.
    void SetMoveTarget(Vector3 target) override { moveTarget = target; }
    void SetAttackTarget(Unit& target) override {}
    void SetUnitMaterial(engine::Material*) override {}

    UnitAction idle;

protected:
    // Counts the call and then runs the base version, so tests can check the number of deaths
    // apart from the OnDie event.
    void Die() override {
        ++deaths;
        Unit::Die();
    }
};

class UnitTest : public testing::UnitsFixture {
protected:
    ProbeUnit& NewProbe() {
        auto& unit = engine.scene().CreateGameObject("Probe").AddComponent<ProbeUnit>();
        // The idle action is only made available here, not installed. The first switch in a test
        // therefore logs an OnStart with no OnEnd before it.
        unit.idle = unit.Record("idle");
        return unit;
    }
};

TEST_F(UnitTest, SwitchingToTheCurrentRecordDoesNothing) {
    ProbeUnit& unit = NewProbe();
    const UnitAction attack = unit.Record("attack");
    unit.SetCurrentAction(attack);
    unit.SetCurrentAction(attack);
    const UnitAction copy = attack;
    unit.SetCurrentAction(copy);  // a copy is the same action
    EXPECT_EQ(unit.journal, (Journal{"attack.OnStart"}));

    // The same code built twice is another action.
    unit.SetCurrentAction(unit.Record("attack"));
    // The old action ends before the new one starts.
    EXPECT_EQ(unit.journal, (Journal{"attack.OnStart", "attack.OnEnd", "attack.OnStart"}));

    // Empty records are all alike: installing one over another runs nothing.
    unit.SetCurrentAction({});
    // Drops the attack.OnEnd logged when the first empty record replaced the attack, so that only
    // the second switch is judged.
    unit.journal.clear();
    unit.SetCurrentAction({});
    EXPECT_TRUE(unit.journal.empty());
    EXPECT_EQ(UnitAction{}, UnitAction{});
}

TEST_F(UnitTest, TheLoopRunsOneStepAFrameOnlyWhileEnabled) {
    ProbeUnit& unit = NewProbe();
    bool goOn = true;
    unit.SetCurrentAction(unit.Record("move", &goOn));
    // Drops the move.OnStart that the switch itself wrote, leaving only what the frames add.
    unit.journal.clear();

    Frames(2);  // not enabled: not even the predicate is asked
    EXPECT_TRUE(unit.journal.empty());

    unit.Enable = true;
    Frames(1);
    EXPECT_EQ(unit.journal, (Journal{"move.Predicator", "move.Action"}));

    // A failing predicate brings the idle action in; no step runs in that frame, the idle step
    // runs from the next one.
    unit.journal.clear();
    // The action reads this variable through its pointer, so the next frame's predicate fails
    // without another switch.
    goOn = false;
    Frames(1);
    EXPECT_EQ(unit.journal, (Journal{"move.Predicator", "move.OnEnd", "idle.OnStart"}));
    unit.journal.clear();
    Frames(1);
    EXPECT_EQ(unit.journal, (Journal{"idle.Action"}));
}

// Init replaces whatever action was installed with the idle one and enables the unit. Disable
// undoes only the first part of this state: IsInit turns false, while Enable and the current
// action stay as they were.
TEST_F(UnitTest, InitMakesTheUnitActAndDisableOnlyForgetsTheShip) {
    ProbeUnit& unit = NewProbe();
    unit.SetCurrentAction(unit.Record("old"));
    unit.Init();
    EXPECT_TRUE(unit.IsInit());
    EXPECT_TRUE(unit.Enable);
    EXPECT_EQ(unit.CurrentAction(), unit.idle);
    unit.Disable();
    EXPECT_FALSE(unit.IsInit());
    EXPECT_TRUE(unit.Enable);
    EXPECT_EQ(unit.CurrentAction(), unit.idle);
}

TEST_F(UnitTest, HealthAtOrBelowZeroKills) {
    struct Case {
        float value;
        int deaths;
    };
    // The limit is zero itself: 0.001 leaves the unit alive, while 0 and -3 each kill it once.
    for (const Case c : {Case{5.0f, 0}, Case{0.001f, 0}, Case{0.0f, 1}, Case{-3.0f, 1}}) {
        ProbeUnit& unit = NewProbe();
        int raised = 0;
        unit.OnDie.Add([&](Unit& dead) {
            EXPECT_EQ(&dead, &unit);
            ++raised;
        });
        unit.SetHealty(c.value);
        // The value is kept as given, so -3 reads back as -3 and is not raised to 0.
        EXPECT_EQ(unit.Healty(), c.value);
        EXPECT_EQ(unit.deaths, c.deaths) << c.value;
        EXPECT_EQ(raised, c.deaths) << c.value;
    }
}

TEST_F(UnitTest, ASlotIsHeldByOneUnitAndFreedOnMoveAndDeath) {
    Core::Raft& raft = SpawnRaft(0, 0);
    ProbeUnit& unit = NewProbe();
    Core::Container& a = raft.Containers[0];
    Core::Container& b = raft.Containers[1];

    // Placing does three things at once: the unit gets the slot, the slot gets the unit, and the
    // unit is sent to a point 0.3 away from it.
    EXPECT_TRUE(a.TryPlaceTo(unit, raft.Position()));
    EXPECT_EQ(unit.CurrentContainer(), &a);
    EXPECT_EQ(a.Placable.get(), &unit);
    EXPECT_NEAR(engine::math::Distance(unit.moveTarget, a.Offeset + raft.Position()), 0.3f, 1e-4f)
        << "sent next to the slot";

    // Taking b must release a without a separate call, or a would stay occupied by a unit that has
    // left.
    unit.SetCurrentContainer(&b);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(b.Placable.get(), &unit);

    unit.SetCurrentContainer(nullptr);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());

    unit.SetCurrentContainer(&b);
    // Death gives up the slot as well, so the place can be used again.
    unit.SetHealty(0.0f);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(unit.CurrentContainer(), nullptr);
}

TEST_F(UnitTest, ASlotGoesWithItsRaft) {
    Core::Raft& raft = SpawnRaft(0, 0);
    ProbeUnit& unit = NewProbe();
    // The slot is part of the raft and vanishes with it. The unit must then report no slot instead
    // of keeping a pointer to freed memory.
    unit.SetCurrentContainer(&raft.Containers[2]);
    engine::Destroy(raft.gameObject());
    Frames(1);
    EXPECT_EQ(unit.CurrentContainer(), nullptr);
    unit.SetHealty(0.0f);  // dies without touching the vanished slot
    EXPECT_EQ(unit.deaths, 1);
}

TEST_F(UnitTest, MoveToAimsNearThePlaceNeverAtIt) {
    Infantry& soldier = SpawnSoldier(0, 0);
    const Vector3 place{1.5f, 0.0f, -2.0f};
    // Repeated to show that the distance of 0.3 holds on each call and not just on the first.
    for (int i = 0; i < 50; ++i) {
        soldier.MoveTo(place);
        EXPECT_NEAR(engine::math::Distance(soldier.moveTarget(), place), 0.3f, 1e-4f);
    }
}

TEST_F(UnitTest, TouchingARaftOfAShipClimbsAboard) {
    Core::Ship& ship = BareShip(2);
    Frames(1);
    Infantry& soldier = SpawnSoldier(2.0f, 0.0f);  // over the second raft
    // Nothing here asks for a connection. The contact found while these frames run has to bring
    // the soldier aboard.
    Frames(3);
    ASSERT_TRUE(soldier.IsInit());
    EXPECT_EQ(RaftIndexOf(ship, soldier), 1);
    EXPECT_FALSE(soldier.collider()->enabled());
    EXPECT_EQ(soldier.transform().parent(), &ship.transform());
    EXPECT_TRUE(AnimatorOf(soldier).IsTriggerSet("Onboat"));
}

// Two near misses: a real raft that belongs to no ship, and an object that has the tag and a
// trigger but no Raft component. Neither the tag nor the raft is enough by itself.
TEST_F(UnitTest, OnlyRaftsOfAShipAreClimbed) {
    Core::Raft& loose = SpawnRaft(10.0f, 0.0f);
    Infantry& onLoose = SpawnSoldier(10.0f, 0.0f);
    auto& crate = engine.scene().CreateGameObject("Crate");  // tagged like a raft, but no tile
    crate.transform().SetPosition({-10.0f, 0.0f, 0.0f});
    crate.SetTag("Raft");
    crate.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    Infantry& onCrate = SpawnSoldier(-10.0f, 0.0f);
    Frames(3);
    EXPECT_FALSE(onLoose.IsInit());
    EXPECT_FALSE(onCrate.IsInit());
    EXPECT_FALSE(loose.IsInit());
}

TEST_F(UnitTest, AShipWithoutRosterCannotBeClimbed) {
    auto& object = engine.scene().CreateGameObject("Hull");
    auto& ship = object.AddComponent<Core::Ship>();
    // The raft is a child of the hull and listed in its Rafts, so the roster is the one thing this
    // ship lacks.
    ship.Rafts.emplace_back(&engine.content().InstantiateAs<Core::Raft>(
        engine.content().GetPrefab("prefabs/rafts/raft"), &object.transform()));
    Frames(1);
    // Capture starts after the ship's first frame, so the error found below comes from the
    // soldier's attempt to climb and not from the ship being set up.
    engine::LogCapture log;
    Infantry& soldier = SpawnSoldier(0.0f, 0.0f);
    Frames(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No such system in ship"));
    EXPECT_FALSE(soldier.IsInit());
}

}  // namespace
}  // namespace Kesto::Units
