#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/Utility/ShipDisplayer.h"
#include "tests/game/battle/BattleFixture.h"
#include "tests/support/Engine.h"
#include "tests/support/Errors.h"

namespace Kesto::Battle::testing {
namespace {

using engine::Vector3;

class BattleSystemTest : public BattleFixture {
protected:
    // The player's ship at the origin, one enemy 10 units ahead along +z, both crewed and started.
    void SetUp() override {
        player = MakeFighter("Player", 2, true);
        enemy = MakeFighter("Enemy", 2, false, 0.0f, 10.0f);
        Crew(player, 3);
        Crew(enemy, 3);
        Frames(1);
    }

    Fighter player;
    Fighter enemy;
};

TEST_F(BattleSystemTest, ContactOpensTheBattleOnBothShipsAndBouncesThemApart) {
    Touch(player, enemy);

    ASSERT_EQ(player.battle->BattleList.size(), 1u);
    ASSERT_EQ(enemy.battle->BattleList.size(), 1u);
    EXPECT_EQ(player.battle->BattleList.front().get(), enemy.battle);
    EXPECT_EQ(enemy.battle->BattleList.front().get(), player.battle);
    EXPECT_EQ(player.aggressor->BattleList.size(), 1u);
    // The player's receivers first; the enemy's side is opened from inside the player's, once.
    EXPECT_EQ(journal, (std::vector<std::string>{"Player start", "Enemy start"}));

    // The enemy lies along +z: the player is pushed to -z, the enemy to +z, at 3 units a second.
    const Vector3 playerVelocity = player.body().velocity();
    const Vector3 enemyVelocity = enemy.body().velocity();
    EXPECT_NEAR(playerVelocity.z, -3.0f, 1e-4f);
    EXPECT_NEAR(enemyVelocity.z, 3.0f, 1e-4f);
    EXPECT_NEAR(playerVelocity.x, 0.0f, 1e-4f);
    EXPECT_FALSE(player.movement().Enable);
    EXPECT_FALSE(enemy.movement().Enable);
    EXPECT_TRUE(Core::MovementSystem::GlobalLock);
}

TEST_F(BattleSystemTest, OrdersFollowOnBothSides1Point3SecondsLater) {
    Touch(player, enemy);
    auto targets = [](const Fighter& f) {
        int n = 0;
        for (const auto& unit : f.roster().Units) {
            n += unit->CurrentTarget ? 1 : 0;
        }
        return n;
    };
    Seconds(1.2f);
    EXPECT_EQ(targets(player), 0);
    EXPECT_EQ(targets(enemy), 0);
    EXPECT_FALSE(player.commander->draining());
    Seconds(0.2f);
    EXPECT_EQ(targets(player), 3);
    EXPECT_EQ(targets(enemy), 3);
    EXPECT_TRUE(player.commander->draining());
    EXPECT_TRUE(enemy.commander->draining());
}

TEST_F(BattleSystemTest, ASecondContactWithTheSameLiveEnemyDoesNothing) {
    Touch(player, enemy);
    player.body().SetVelocity({0.0f, 0.0f, 0.0f});
    Touch(player, enemy);
    EXPECT_EQ(player.battle->BattleList.size(), 1u);
    EXPECT_EQ(enemy.battle->BattleList.size(), 1u);
    EXPECT_EQ(player.aggressor->BattleList.size(), 1u);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(player.body().velocity(), Vector3(0.0f)) << "no second bounce";
}

TEST_F(BattleSystemTest, AnEnemyWithoutUnitsOrWithoutHealthIsNotFought) {
    Fighter empty = MakeFighter("Empty", 1, false, 10.0f, 0.0f);
    Fighter drained = MakeFighter("Drained", 1, false, -10.0f, 0.0f);
    Crew(drained, 1);
    drained.stats->HealtyRawData = 0.0f;
    Frames(1);

    Touch(player, empty);
    Touch(player, drained);
    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_TRUE(player.aggressor->BattleList.empty());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(player.movement().Enable);
}

TEST_F(BattleSystemTest, TwoShipsWithoutTheAggressorNeverFight) {
    Fighter other = MakeFighter("Other", 1, false, 10.0f, 10.0f);
    Crew(other, 2);
    Frames(1);
    Core::Raft& theirs = *enemy.ship->Rafts.front();
    theirs.OnRaftCollide(theirs, *other.ship->Rafts.front());
    EXPECT_TRUE(enemy.battle->BattleList.empty());
    EXPECT_TRUE(other.battle->BattleList.empty());
    EXPECT_TRUE(journal.empty());
}

TEST_F(BattleSystemTest, EndingTwiceRunsTheReceiversOnce) {
    Touch(player, enemy);
    player.battle->EndBattle(*enemy.battle);
    player.battle->EndBattle(*enemy.battle);
    enemy.battle->EndBattle(*player.battle);
    EXPECT_EQ(journal, (std::vector<std::string>{"Player start", "Enemy start", "Player end", "Enemy end"}));
    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_TRUE(enemy.battle->BattleList.empty());
    EXPECT_EQ(player.probe->listLeftAtEnd, std::vector<std::size_t>{0});
    // Both sides lived: nobody is disabled, and the lock is off again.
    EXPECT_TRUE(player.ship->isEnable);
    EXPECT_TRUE(enemy.ship->isEnable);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
    EXPECT_TRUE(player.movement().Enable);
}

TEST_F(BattleSystemTest, TheCheckEndsTheBattleOnceTheEnemyDiedAndDisablesOnlyTheEnemy) {
    Touch(player, enemy);
    player.aggressor->SystemUpdateAction();
    EXPECT_EQ(player.battle->BattleList.size(), 1u) << "both sides alive: the battle goes on";

    engine::LogCapture log;
    KillCrew(enemy);
    player.aggressor->SystemUpdateAction();

    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_TRUE(enemy.battle->BattleList.empty());
    EXPECT_TRUE(player.aggressor->BattleList.empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"Player start", "Enemy start", "Player end", "Enemy end"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "End battle"));
    EXPECT_FALSE(enemy.ship->isEnable);
    EXPECT_TRUE(player.ship->isEnable);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
    // The survivor's units stand down.
    for (const auto& unit : player.roster().Units) {
        EXPECT_FALSE(unit->CurrentTarget);
    }
    EXPECT_FALSE(player.commander->draining());
}

TEST_F(BattleSystemTest, TheCheckLooksAtOneBattlePerStepInRotation) {
    Fighter second = MakeFighter("Second", 2, false, 0.0f, -10.0f);
    Crew(second, 2);
    Frames(1);
    Touch(player, enemy);
    Touch(player, second);
    ASSERT_EQ(player.aggressor->BattleList.size(), 2u);

    KillCrew(enemy);                         // the first entry
    player.aggressor->SystemUpdateAction();  // looks at entry 1, the live one
    EXPECT_EQ(player.battle->BattleList.size(), 2u);
    EXPECT_TRUE(enemy.ship->isEnable);
    player.aggressor->SystemUpdateAction();  // entry 0, the dead one
    ASSERT_EQ(player.battle->BattleList.size(), 1u);
    EXPECT_EQ(player.battle->BattleList.front().get(), second.battle);
    EXPECT_FALSE(enemy.ship->isEnable);
    // The fallen enemy's last battle ended, which lifts the shared lock; the player still fights
    // and stays held by its own switch.
    EXPECT_FALSE(player.movement().Enable);
}

TEST_F(BattleSystemTest, TheAggressorDyingWhileFightingTwoEndsBothBattles) {
    Fighter second = MakeFighter("Second", 2, false, 0.0f, -10.0f);
    Crew(second, 2);
    Frames(1);
    Touch(player, enemy);
    Touch(player, second);
    journal.clear();

    engine::LogCapture log;
    KillCrew(player);
    player.aggressor->SystemUpdateAction();

    EXPECT_FALSE(player.ship->isEnable);
    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_TRUE(enemy.battle->BattleList.empty());
    EXPECT_TRUE(second.battle->BattleList.empty());
    EXPECT_TRUE(enemy.ship->isEnable);
    EXPECT_TRUE(second.ship->isEnable);
    // The examined battle (entry 1, the second enemy) ends through the check, the other one in the
    // disable step.
    EXPECT_EQ(journal, (std::vector<std::string>{"Player end", "Second end", "Player end", "Enemy end"}));
    int byDeath = 0;
    for (const auto& entry : log.entries()) {
        byDeath += entry.message == "End battle bc death" ? 1 : 0;
    }
    EXPECT_EQ(byDeath, 1);
    // The aggressor's own list keeps the entry its disable step ended; the check is off.
    EXPECT_EQ(player.aggressor->BattleList.size(), 1u);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
}

TEST_F(BattleSystemTest, AnEnemyWhoseShipWasDestroyedIsDroppedWithoutTouchingIt) {
    Touch(player, enemy);
    int clearChecks = 0;
    const auto token = Utility::ShipDisplayer::OnClearCheckEvent.Add([&] { ++clearChecks; });
    engine::Destroy(enemy.ship->gameObject());
    Frames(1);

    player.aggressor->SystemUpdateAction();
    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_TRUE(player.aggressor->BattleList.empty());
    EXPECT_EQ(player.probe->endsWithoutEnemy, 1);
    EXPECT_EQ(clearChecks, 1);
    EXPECT_TRUE(player.ship->isEnable);
    Seconds(2.0f);  // the delayed orders of the start find no live enemy
    for (const auto& unit : player.roster().Units) {
        EXPECT_FALSE(unit->CurrentTarget);
    }
    Utility::ShipDisplayer::OnClearCheckEvent.Remove(token);
}

TEST_F(BattleSystemTest, StartingAndEndingNeedReceiversOnTheShip) {
    auto& object = engine.scene().CreateGameObject("Bare");
    object.transform().SetPosition({20.0f, 0.0f, 20.0f});
    auto& tile = engine.content().InstantiateAs<Core::Raft>(engine.content().GetPrefab("prefabs/rafts/raft"),
                                                            &object.transform());
    auto& bare = object.AddComponent<Core::Ship>();
    bare.Rafts.emplace_back(&tile);
    bare.AddSystem<Pathfinding::GridRaft>();
    bare.AddSystem<Units::UnitSystem>();
    bare.AddSystem<CountStats>();
    bare.AddSystem<LegacyCommander>();
    auto& battle = bare.AddSystem<BattleSystem>();
    Fighter f;
    f.ship = &bare;
    Crew(f, 1);

    // The enemy has receivers but the bare ship has none.
    EXPECT_THAT([&] { enemy.battle->StartBattle(battle); },
                support::ThrowsExactly("Now such systems in ship"));
}

TEST(BattleSystemInitTest, NeedsTheRosterTheCommanderAndTheStatsFirst) {
    engine::Engine engine(support::ContentConfig());
    auto& ship = engine.scene().CreateGameObject("Ship").AddComponent<Core::Ship>();
    ship.AddSystem<Units::UnitSystem>();
    ship.AddSystem<CountStats>();
    // No commander yet.
    EXPECT_THAT([&] { ship.AddSystem<BattleSystem>(); }, support::ThrowsExactly("No such system in ship"));
}

// Losing health in a fight makes the crew flinch: a "Hit" for two soldiers at a time, in turn
// through the roster, a few times a second, and nothing before the drain begins. A turret aboard
// stands firm.
TEST_F(BattleSystemTest, SoldiersOfAShipLosingHealthFlinchInTurn) {
    Units::StaticUnit& turret = SpawnTurret(0.0f, 0.0f);
    ASSERT_TRUE(turret.TryConnectTo(player.roster(), *player.ship->Rafts.front()));
    auto hits = [](const Fighter& f) {
        std::vector<int> n;
        for (const auto& unit : f.roster().Units) {
            if (unit->FlinchesWhenHit()) {
                n.push_back(AnimatorOf(*unit).TriggerCount("Hit"));
            }
        }
        return n;
    };
    Touch(player, enemy);
    Seconds(1.2f);
    EXPECT_EQ(hits(player), (std::vector<int>{0, 0, 0})) << "no loss yet, no flinch";
    Seconds(1.0f);
    EXPECT_EQ(AnimatorOf(turret).TriggerCount("Hit"), 0);
    for (const Fighter* f : {&player, &enemy}) {
        const std::vector<int> n = hits(*f);
        ASSERT_EQ(n.size(), 3u) << f->probe->label;
        int total = 0;
        for (std::size_t i = 0; i < n.size(); ++i) {
            EXPECT_GE(n[i], 1) << f->probe->label << " soldier " << i << " flinched";
            total += n[i];
        }
        // About 0.9 s of drain at one flinch of two soldiers every 0.3 s.
        EXPECT_GE(total, 4) << f->probe->label;
        EXPECT_LE(total, 2 * (static_cast<int>(1.0 / CountStats::FlinchPeriod) + 1)) << f->probe->label;
        const auto [lo, hi] = std::minmax_element(n.begin(), n.end());
        EXPECT_LE(*hi - *lo, 1) << f->probe->label << ": in turn, nobody flinches twice before the rest";
    }
}

}  // namespace
}  // namespace Kesto::Battle::testing
