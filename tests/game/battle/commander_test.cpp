/*
 * Exercises the commanders mostly without real contact: a test builds ships with MakeFighter,
 * boards soldiers with Crew, writes BattleList by hand and then calls the commander itself.
 * PreOperate shifts units towards the enemy, Operate hands out targets and starts the drain, and
 * each direct SystemUpdateAction call takes one drain step from the commander's own ship. Operate
 * with an empty list is the way back: targets are dropped and the drain stops. Slot changes are
 * checked by comparing containers before and after, or through the raft index.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/game/battle/BattleFixture.h"

namespace Kesto::Battle::testing {
namespace {

using engine::Vector3;

// Compares addresses, so it tells which ship a target belongs to and not just that one is set. An
// unset target arrives as null and matches no live roster entry.
bool InRoster(const Fighter& f, const Units::Unit* unit) {
    for (const auto& u : f.roster().Units) {
        if (u.get() == unit) {
            return true;
        }
    }
    return false;
}

class CommanderTest : public BattleFixture {
protected:
    // A snapshot in crew order: entry i of two snapshots belongs to the same soldier, so a
    // difference there means that soldier changed its slot. The pointers are compared, not
    // followed.
    std::vector<const Core::Container*> Containers(const std::vector<Units::Infantry*>& crew) {
        std::vector<const Core::Container*> out;
        for (auto* soldier : crew) {
            out.push_back(soldier->CurrentContainer());
        }
        return out;
    }
};

TEST_F(CommanderTest, TargetsAreHandedOutOverTheEnemiesByRosterIndex) {
    Fighter player = MakeFighter("Player", 2, true);
    Fighter first = MakeFighter("First", 1, false, 0.0f, 10.0f);
    Fighter second = MakeFighter("Second", 1, false, 0.0f, -10.0f);
    const auto crew = Crew(player, 5);
    Crew(first, 2);
    Crew(second, 2);
    // The order of this list decides the targets: unit i gets enemy i modulo 2, so units 0, 2 and
    // 4 aim at First and units 1 and 3 at Second. Five units against two enemies make the index
    // wrap round.
    player.battle->BattleList = {first.battle->Handle(), second.battle->Handle()};

    player.commander->Operate(*player.battle, player.battle->BattleList);
    for (std::size_t i = 0; i < crew.size(); ++i) {
        const Fighter& expected = i % 2 == 0 ? first : second;
        EXPECT_TRUE(InRoster(expected, crew[i]->CurrentTarget.get())) << "unit " << i;
    }
}

TEST_F(CommanderTest, PreOperationStopsAtADeadEnemy) {
    Fighter player = MakeFighter("Player", 3, true);
    Fighter dead = MakeFighter("Dead", 1, false, 20.0f, 0.0f);
    Fighter live = MakeFighter("Live", 1, false, 20.0f, 0.0f);
    const auto crew = Crew(player, 4);  // all on the first raft
    Crew(dead, 1);
    Crew(live, 1);
    // Kills the soldiers but leaves the ship and its battle system standing, so the handle put in
    // the list below still leads to an existing enemy.
    KillCrew(dead);
    const auto before = Containers(crew);

    player.battle->BattleList = {dead.battle->Handle(), live.battle->Handle()};
    player.commander->PreOperate(*player.battle, player.battle->BattleList);
    EXPECT_EQ(Containers(crew), before) << "not even the units meant for the live enemy move";

    // The counter-check: with the dead entry gone, the same crew does move. Both enemies stand at
    // x = 20, so the dead entry at the head of the list is what held everyone back above.
    player.battle->BattleList = {live.battle->Handle()};
    player.commander->PreOperate(*player.battle, player.battle->BattleList);
    int pushed = 0;
    for (auto* soldier : crew) {
        pushed += RaftIndexOf(*player.ship, *soldier) > 0 ? 1 : 0;
    }
    EXPECT_GT(pushed, 0) << "towards the meeting point at x = 10";
}

TEST_F(CommanderTest, AStaticUnitIsPushedToASlotButStaysWhereItIs) {
    Fighter player = MakeFighter("Player", 3, true);
    Fighter enemy = MakeFighter("Enemy", 1, false, 20.0f, 0.0f);
    Crew(enemy, 1);
    Units::StaticUnit& turret = SpawnTurret(0.0f, 0.0f);
    ASSERT_TRUE(turret.TryConnectTo(player.roster(), *player.ship->Rafts.front()));
    const Vector3 where = turret.WorldPosition();

    player.battle->BattleList = {enemy.battle->Handle()};
    player.commander->PreOperate(*player.battle, player.battle->BattleList);
    // The raft index follows the slot the turret is connected to, not where it stands, which is
    // why it can change while the world position below does not.
    EXPECT_GT(RaftIndexOf(*player.ship, turret), 0);
    // Half a second of frames, so that a turret wrongly sent running to its new slot would have
    // left its place by now.
    Frames(30);
    EXPECT_EQ(turret.WorldPosition(), where);
}

// Expected losses follow from a rate of 0.2 per point of damage. The enemy loses 0.2 x the
// aggressor's damage, and the aggressor 0.2 x the larger of the two. With 10 against 30 the enemy
// loses 2 a second and the aggressor 6; with 30 against 10 both lose 6.
struct DrainCase {
    float aggressorDamage;
    float enemyDamage;
    float aggressorLossPerSecond;
    float enemyLossPerSecond;
};

class DrainTest : public BattleFixture, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(DrainTest, HealthDrainsFromTheEnemysDamageAndTheAggressorAtTheStrongerRate) {
    const DrainCase c = GetParam();
    Fighter player = MakeFighter("Player", 1, true);
    Fighter enemy = MakeFighter("Enemy", 1, false, 0.0f, 10.0f);
    Crew(player, 1, 100.0f);  // so much health that nobody dies in a second
    Crew(enemy, 1, 100.0f);
    // Set after boarding, so that the figures of the case replace the damage the crew brought
    // along.
    player.stats->DamageRawData = c.aggressorDamage;
    enemy.stats->DamageRawData = c.enemyDamage;
    // Each commander drains its own ship, so both need a list naming the other and both need their
    // own Operate call.
    player.battle->BattleList = {enemy.battle->Handle()};
    enemy.battle->BattleList = {player.battle->Handle()};
    player.commander->Operate(*player.battle, player.battle->BattleList);
    enemy.commander->Operate(*enemy.battle, enemy.battle->BattleList);

    // The added half rounds to the nearest whole step. With a step of 0.02 s a quotient just under
    // 50 would otherwise be cut to 49, and at 6 a second the missing step is 0.12 health, far
    // outside the tolerance.
    const int stepsPerSecond = static_cast<int>(1.0f / engine.time().fixedDeltaTime + 0.5f);
    for (int i = 0; i < stepsPerSecond; ++i) {
        player.commander->SystemUpdateAction();
        enemy.commander->SystemUpdateAction();
    }
    EXPECT_NEAR(100.0f - player.stats->Healty(), c.aggressorLossPerSecond, 1e-3f);
    EXPECT_NEAR(100.0f - enemy.stats->Healty(), c.enemyLossPerSecond, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, DrainTest,
                         ::testing::Values(DrainCase{30.0f, 10.0f, 6.0f, 6.0f},  // the aggressor stronger
                                           DrainCase{10.0f, 30.0f, 6.0f, 2.0f},  // the enemy stronger
                                           DrainCase{10.0f, 10.0f, 2.0f, 2.0f},
                                           // An enemy without damage: the rate every positive
                                           // enemy damage gives, 0.2 x the aggressor's own.
                                           DrainCase{30.0f, 0.0f, 6.0f, 6.0f},
                                           DrainCase{0.0f, 0.0f, 0.0f, 0.0f}));

// A death in the drain may end the battles under it (the commander's list is made again): the
// drain of that step still goes over every enemy it began with.
TEST_F(CommanderTest, ABattleEndingInTheDrainLeavesTheRestOfThatStepsDrain) {
    // Not an aggressor, so each enemy's own damage sets the loss it causes.
    Fighter player = MakeFighter("Player", 1, false);
    Fighter first = MakeFighter("First", 1, false, 0.0f, 10.0f);
    Fighter second = MakeFighter("Second", 1, false, 0.0f, -10.0f);
    // Each loss kills a soldier, and a death ends every battle of the ship.
    const auto crew = Crew(player, 2, 1e-6f, 0.0f);
    Crew(first, 1, 100.0f, 10.0f);
    Crew(second, 1, 100.0f, 20.0f);
    player.battle->BattleList = {first.battle->Handle(), second.battle->Handle()};
    player.commander->Operate(*player.battle, player.battle->BattleList);
    // Captured by reference in the handlers below, so it has to outlive the drain step. The ship's
    // own BattleList keeps both enemies; it is this empty list, given to Operate, that ends the
    // commander's battles.
    BattleSystemList none;
    int ended = 0;
    for (Units::Infantry* soldier : crew) {
        soldier->OnDie.Add([&](Units::Unit&) {
            ++ended;
            player.commander->Operate(*player.battle, none);
        });
    }
    const float step = engine.time().fixedDeltaTime;
    const float before = player.stats->Healty();
    player.commander->SystemUpdateAction();
    // One loss for each enemy, one death for each loss. A drain that broke off after the first
    // enemy would give one death here.
    EXPECT_EQ(ended, 2);
    const float firstLoss = 10.0f * step * LegacyCommander::DrainPerSecond;
    const float secondLoss = 20.0f * step * LegacyCommander::DrainPerSecond;
    // With a step of 0.02 s and a rate of 0.2 the losses are 0.04 and 0.08, 0.12 together. The
    // crew began with about 0.000002 health, so the ship's figure is expected to run below zero
    // and not stop there.
    EXPECT_NEAR(before - player.stats->Healty(), firstLoss + secondLoss, 1e-6f);
    // The next step drains nothing: the battles are over.
    const float after = player.stats->Healty();
    player.commander->SystemUpdateAction();
    EXPECT_EQ(player.stats->Healty(), after);
}

TEST_F(CommanderTest, TheLastBattleEndStandsTheUnitsDownAndStopsTheDrain) {
    Fighter player = MakeFighter("Player", 2, true);
    Fighter enemy = MakeFighter("Enemy", 1, false, 0.0f, 10.0f);
    const auto crew = Crew(player, 3);
    Crew(enemy, 2);
    player.battle->BattleList = {enemy.battle->Handle()};
    player.commander->Operate(*player.battle, player.battle->BattleList);
    // Makes sure the soldiers really were fighting, since the checks after the stand-down would
    // also pass on a crew that never got orders.
    ASSERT_TRUE(crew[0]->CurrentTarget);
    ASSERT_EQ(crew[0]->CurrentAction(), crew[0]->AttackAction);

    player.battle->BattleList.clear();
    player.commander->Operate(*player.battle, player.battle->BattleList);
    EXPECT_FALSE(player.commander->draining());
    for (auto* soldier : crew) {
        EXPECT_FALSE(soldier->CurrentTarget);
        EXPECT_EQ(soldier->CurrentAction(), soldier->IdleAction()) << "back to idle, free to run to its slot";
        EXPECT_FALSE(AnimatorOf(*soldier).GetBool("Shoot"));
    }
    const float health = player.stats->Healty();
    player.commander->SystemUpdateAction();
    EXPECT_EQ(player.stats->Healty(), health);
}

// No battle is opened here; the enemy soldier merely serves as a target for the second half.
TEST_F(CommanderTest, TheIdleShuffleMovesAtMostOneSoldierASecondAndNeverOneWithATarget) {
    Fighter player = MakeFighter("Player", 4, true);
    Fighter enemy = MakeFighter("Enemy", 1, false, 0.0f, 30.0f);
    const auto crew = Crew(player, 4);
    const auto foes = Crew(enemy, 1);
    Frames(1);

    int moves = 0;
    auto before = Containers(crew);
    for (int second = 0; second < 12; ++second) {
        Seconds(1.0f);
        const auto now = Containers(crew);
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Slots are compared once a second, so a soldier that left and came back in between
            // would not be counted.
            changed += now[i] != before[i] ? 1 : 0;
        }
        EXPECT_LE(changed, 1) << "second " << second;
        moves += changed;
        before = now;
    }
    // Keeps the upper limit above from passing on a crew that never moves.
    EXPECT_GT(moves, 0) << "idle soldiers do shuffle";

    for (auto* soldier : crew) {
        // Targets are set directly, without Operate, so having a target is by itself what must
        // stop the shuffle.
        soldier->SetAttackTarget(*foes[0]);
    }
    before = Containers(crew);
    Seconds(4.0f);
    EXPECT_EQ(Containers(crew), before);
}

TEST_F(CommanderTest, PushesGoOneStepAlongTheDirectionAndStopAtTheEdgeOrAFullRaft) {
    struct Case {
        Vector3 from;
        Vector3 dir;
        int raft;
        const char* what;
    };
    // Tile 0 lies at x = 0 and tile 1 at x = 2. A push from 0 along +x aims at x = 3, which falls
    // to tile 1; along -x it aims at -3, where tile 0 is nearest. From tile 1 a push along +z aims
    // at (2, 3), beside the row, so the soldier stays.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 1, "3 units along +x lands on the next raft"},
        {{0, 0, 0}, {5, 7, 0}, 1, "height is ignored, length too"},
        {{0, 0, 0}, {-1, 0, 0}, 0, "beyond the edge: the nearest edge cell"},
        {{2, 0, 0}, {0, 0, 1}, 1, "off the side of the row: the same cell"},
        {{0, 0, 0}, {0, 1, 0}, 0, "no horizontal part: no step"},
    };
    for (const Case& c : cases) {
        Fighter f = MakeFighter("Ship", 2, false, 0.0f, 40.0f);
        auto& soldier = *Crew(f, 1).front();
        Stand(soldier, c.from);
        BattleToUnit::PushUnitToDir(soldier, f.ship->GetSystem<Pathfinding::GridRaft>(), c.dir);
        EXPECT_EQ(RaftIndexOf(*f.ship, soldier), c.raft) << c.what;
        // A push that cannot go anywhere must still leave the soldier with a slot.
        EXPECT_NE(soldier.CurrentContainer(), nullptr);
        engine::Destroy(f.ship->gameObject());
        Frames(1);
    }

    Fighter f = MakeFighter("Full", 2, false);
    auto& soldier = *Crew(f, 1).front();
    Fill(*f.ship->Rafts[1]);
    const Core::Container* before = soldier.CurrentContainer();
    BattleToUnit::PushUnitToDir(soldier, f.ship->GetSystem<Pathfinding::GridRaft>(), {1, 0, 0});
    // Comparing the container is stricter than comparing the raft index: it also rules out a
    // change of slot within the first raft.
    EXPECT_EQ(soldier.CurrentContainer(), before) << "a full raft takes nobody";
}

// The soldier stands at 0 and the enemy at twice the distance, so the meeting point lies halfway:
// 3 units away for an enemy at x = 6, 5 units for one at x = 10. The first leaves him in place,
// the second moves him on, and both give him a target.
TEST_F(CommanderTest, TheBattlePlanPushesOnlySoldiersFarFromTheMeetingPoint) {
    for (const float meeting : {3.0f, 5.0f}) {
        Fighter player = MakeFighter("Player", 3, true);
        auto& standart = player.ship->AddSystem<StandartCommander>();
        Fighter enemy = MakeFighter("Enemy", 1, false, 2.0f * meeting, 0.0f);
        Crew(enemy, 1);
        auto& soldier = *Crew(player, 1).front();
        Stand(soldier, {0, 0, 0});
        player.battle->BattleList = {enemy.battle->Handle()};

        standart.UpdateBattlePlan();
        EXPECT_TRUE(soldier.CurrentTarget);
        EXPECT_EQ(RaftIndexOf(*player.ship, soldier) > 0, meeting > 4.0f)
            << "meeting point " << meeting << " away";
        player.battle->BattleList.clear();
        engine::Destroy(player.ship->gameObject());
        engine::Destroy(enemy.ship->gameObject());
        Frames(1);
    }
}

TEST_F(CommanderTest, TheStandardCommanderAdvancesThenFightsUntilTheLastBattleEnds) {
    Fighter player = MakeFighter("Player", 2, true);
    auto& standart = player.ship->AddSystem<StandartCommander>();
    Fighter enemy = MakeFighter("Enemy", 1, false, 0.0f, 10.0f);
    const auto crew = Crew(player, 2);
    Crew(enemy, 2);
    player.battle->BattleList = {enemy.battle->Handle()};

    // Called directly on this commander, so the LegacyCommander also aboard hears no battle start
    // and the targets checked below are not its delayed orders.
    standart.BattleStart(*player.battle, *enemy.battle);
    EXPECT_FALSE(standart.active());
    // Just over a second, 63 frames: the plan is still inactive right after the start and has to
    // be active by now.
    Seconds(1.05f);
    EXPECT_TRUE(standart.active());
    for (auto* soldier : crew) {
        EXPECT_TRUE(InRoster(enemy, soldier->CurrentTarget.get()));
    }
    // Emptied before BattleEnd, the order in which EndBattle does it too: receivers of the last
    // battle's end find the list already empty.
    player.battle->BattleList.clear();
    standart.BattleEnd(*player.battle, enemy.battle);
    EXPECT_FALSE(standart.active());
}

}  // namespace
}  // namespace Kesto::Battle::testing
