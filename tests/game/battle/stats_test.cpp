/*
 * Tests how a ship's health and damage follow its crew. Joining units add their scores to the raw
 * fields, while the getters and setters work on those values times a modifier. A write that lowers
 * health adds the raw difference to a running loss, and once that exceeds the score of the
 * designated unit, that unit dies and the loss returns to zero. Raising health leaves the loss as
 * it was.
 */
#include <gtest/gtest.h>

#include "game/Utility/ShipDisplayer.h"
#include "tests/game/battle/BattleFixture.h"

namespace Kesto::Battle::testing {
namespace {

class CountStatsTest : public BattleFixture {
protected:
    void SetUp() override {
        ship = MakeFighter("Ship", 2, false);
        stats = ship.stats;
    }

    // Three soldiers of health score 10 and damage scores 2, 3, 4.
    std::vector<Units::Infantry*> ThreeSoldiers() {
        std::vector<Units::Infantry*> crew;
        // The soldiers join one at a time because each has its own damage score, and the order
        // makes crew[0] the first to join.
        for (float damage : {2.0f, 3.0f, 4.0f}) {
            crew.push_back(Crew(ship, 1, 10.0f, damage).front());
        }
        return crew;
    }

    Fighter ship;
    CountStats* stats = nullptr;
};

TEST_F(CountStatsTest, JoiningUnitsAddTheirScoresAndLoseTheirOwnDamage) {
    EXPECT_EQ(stats->HealtyMod(), 1.0f);
    EXPECT_EQ(stats->DamageMod(), 1.0f);
    const auto crew = ThreeSoldiers();
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 30.0f);
    EXPECT_FLOAT_EQ(stats->DamageRawData, 9.0f);
    // The designated unit is the next to die, here the first that joined and not the latest.
    EXPECT_EQ(stats->lastUnit(), crew[0]);
    for (const auto* soldier : crew) {
        EXPECT_EQ(soldier->Damage, 0.0f) << "the ship's damage is the commander's to apply";
    }
    stats->SetHealtyMod(1.5f);
    EXPECT_FLOAT_EQ(stats->Healty(), 45.0f);
    stats->SetDamageMod(2.0f);
    EXPECT_FLOAT_EQ(stats->Damage(), 18.0f);
}

TEST_F(CountStatsTest, LossUpToTheDesignatedScoreKillsNobodyAndAnyFurtherLossKillsIt) {
    const auto crew = ThreeSoldiers();
    stats->SetHealtyMod(1.5f);
    stats->SetHealty(30.0f);  // 45 -> 30 scaled is 10 raw
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 20.0f);
    EXPECT_FLOAT_EQ(stats->healtyDelta(), 10.0f);
    EXPECT_EQ(ship.roster().Units.size(), 3u) << "10 does not exceed the score 10";

    // 0.01 scaled is about 0.007 raw, just enough to take the loss past 10.
    stats->SetHealty(stats->Healty() - 0.01f);
    EXPECT_EQ(ship.roster().Units.size(), 2u);
    // A dead unit can still be read because the roster keeps it in DeadUnits.
    EXPECT_LE(crew[0]->Healty(), 0.0f);
    EXPECT_FLOAT_EQ(stats->DamageRawData, 7.0f) << "its damage score 2 leaves with it";
    EXPECT_EQ(stats->healtyDelta(), 0.0f);
    ASSERT_NE(stats->lastUnit(), nullptr);
    EXPECT_NE(stats->lastUnit(), crew[0]);
    // Either survivor may be designated next; the test does not fix which.
    EXPECT_TRUE(stats->lastUnit() == crew[1] || stats->lastUnit() == crew[2]);
}

TEST_F(CountStatsTest, OneBigLossKillsOneUnitAndDropsTheRest) {
    ThreeSoldiers();
    // The loss of 25 passes the score of 10 once, and the raw health falls by the loss alone, 30 -
    // 25 = 5, with nothing more taken off for the death.
    stats->SetHealty(stats->Healty() - 25.0f);
    EXPECT_EQ(ship.roster().Units.size(), 2u);
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 5.0f);
    EXPECT_EQ(stats->healtyDelta(), 0.0f) << "the surplus 15 is not carried over";
    // Had the surplus 15 been kept, this would make 16 and kill a second unit.
    stats->SetHealty(stats->Healty() - 1.0f);
    EXPECT_EQ(ship.roster().Units.size(), 2u);
}

TEST_F(CountStatsTest, HealingNeverKillsAndLeavesTheLossAlone) {
    ThreeSoldiers();
    stats->SetHealty(25.0f);
    // The setter does not cap health at the crew's total of 30. The loss of 5 from the step before
    // stays pending.
    stats->SetHealty(100.0f);
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 100.0f);
    EXPECT_FLOAT_EQ(stats->healtyDelta(), 5.0f);
    EXPECT_EQ(ship.roster().Units.size(), 3u);
    stats->Heal();
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 30.0f) << "back to the crew's full score";
}

TEST_F(CountStatsTest, DamageWritesGoThroughTheModifier) {
    stats->DamageRawData = 12.0f;
    stats->SetDamageMod(1.5f);
    ASSERT_FLOAT_EQ(stats->Damage(), 18.0f);
    // The setter divides by the modifier: 27 / 1.5 = 18 raw.
    stats->SetDamage(27.0f);
    EXPECT_FLOAT_EQ(stats->DamageRawData, 18.0f);
    EXPECT_FLOAT_EQ(stats->Damage(), 27.0f);
}

TEST_F(CountStatsTest, ALossWithoutAnyUnitIsAPlainChange) {
    // The raw field is written directly, so there is health to lose although nobody has joined.
    stats->HealtyRawData = 20.0f;
    stats->SetHealty(5.0f);
    EXPECT_FLOAT_EQ(stats->HealtyRawData, 5.0f);
    EXPECT_EQ(stats->healtyDelta(), 0.0f);
    Crew(ship, 1);
    stats->SetHealty(stats->Healty() - 1.0f);
    EXPECT_EQ(ship.roster().Units.size(), 1u) << "an earlier loss without units is not held against it";
}

TEST_F(CountStatsTest, AliveNeedsHealthAndAUnit) {
    struct Case {
        int units;
        float healty;
        bool alive;
    };
    // Health of exactly 0 counts as dead, while 0.5 with one unit is enough to live.
    for (const Case& c :
         {Case{0, 10.0f, false}, Case{2, 0.0f, false}, Case{2, -1.0f, false}, Case{1, 0.5f, true}}) {
        Fighter f = MakeFighter("Case", 1, false);
        Crew(f, c.units);
        // Written after the crew has joined, since joining adds to this field and would change the
        // value under test.
        f.stats->HealtyRawData = c.healty;
        EXPECT_EQ(f.stats->IsAlive(), c.alive) << c.units << " units, health " << c.healty;
        EXPECT_EQ(f.battle->IsAlive(), c.alive);
    }
}

TEST_F(CountStatsTest, DisablingTheShipKillsTheWholeCrewAndZeroesTheStats) {
    const auto crew = Crew(ship, 4);
    // A loss of 4 kills nobody but stays pending, so the later check for a zero loss has something
    // to clear.
    stats->SetHealty(stats->Healty() - 4.0f);
    stats->DisableShip();
    EXPECT_TRUE(ship.roster().Units.empty());
    EXPECT_EQ(ship.roster().DeadUnits.size(), 4u);
    EXPECT_EQ(ship.roster().DeadUnits.front().get(), crew.back()) << "last to first";
    EXPECT_EQ(stats->HealtyRawData, 0.0f);
    EXPECT_EQ(stats->DamageRawData, 0.0f);
    EXPECT_EQ(stats->healtyDelta(), 0.0f);
    EXPECT_FALSE(stats->IsAlive());
}

TEST_F(CountStatsTest, AfterADefeatTheNextUnitToJoinIsTheOneToDie) {
    Crew(ship, 2);
    stats->DisableShip();
    ASSERT_EQ(ship.roster().DeadUnits.size(), 2u);
    const auto fresh = Crew(ship, 2);
    EXPECT_EQ(stats->lastUnit(), fresh[0]) << "a fallen unit cannot die again";
    // A loss of 11 is enough to kill one fresh unit. DisableShip had zeroed the damage, so the 2
    // left belongs to the other one.
    stats->SetHealty(stats->Healty() - 11.0f);
    EXPECT_EQ(ship.roster().Units.size(), 1u);
    EXPECT_EQ(ship.roster().DeadUnits.size(), 3u);
    EXPECT_FLOAT_EQ(stats->DamageRawData, 2.0f);
}

TEST_F(CountStatsTest, TheLabelShowsTheScaledValuesEachStep) {
    auto& holder = engine.scene().CreateGameObject("Holder");
    holder.SetTag("HolderStats");
    auto& label = engine.scene().CreateGameObject("Label");
    label.transform().SetParent(&ship.ship->transform(), false);
    auto& displayer = label.AddComponent<Utility::ShipDisplayer>();
    Crew(ship, 2, 10.0f, 3.0f);
    stats->SetHealtyMod(1.5f);
    Frames(3);
    // The displayer was added to a child object, yet the ship itself must list it as a system once
    // frames have run.
    ASSERT_TRUE(ship.ship->HasSystem<Utility::ShipDisplayer>());
    // Two units of score 10 at modifier 1.5 give 30; damage has no modifier set, so it stays 2 * 3
    // = 6.
    EXPECT_FLOAT_EQ(displayer.HealtyData, 30.0f);
    EXPECT_FLOAT_EQ(displayer.DamageData, 6.0f);
    // 20 scaled is about 13.3 raw, a loss of 6.7 that stays below the score of 10, so the crew and
    // its damage do not change.
    stats->SetHealty(20.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(displayer.HealtyData, 20.0f);
}

}  // namespace
}  // namespace Kesto::Battle::testing
