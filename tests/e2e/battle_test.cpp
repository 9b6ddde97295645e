#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/Battle.h"
#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

double Speed(const json& ship) {
    const auto& v = ship["velocity"];
    return std::hypot(v[0].get<double>(), v[2].get<double>());
}

// Two ships meet, fight and the weaker sinks: the battle of e2e::BattleScript on the sandbox scene,
// run once for the whole suite and read through its dumps.
class BattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir dir;
        static const e2e::Result result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed 1");
        _result = &result;
        _dumps = result.Dumps();
        for (std::size_t i = 1; i < _dumps.size(); ++i) {
            if (_met == 0 && Player(_dumps[i])["battles"] == 1) {
                _met = i;
            }
            if (_over == 0 && !_dumps[i]["ships"].empty() && Enemy(_dumps[i])["alive"] == false) {
                _over = i;
            }
        }
    }
    void SetUp() override {
        ASSERT_EQ(_result->status, 0) << _result->err;
        ASSERT_EQ(_dumps.size(), static_cast<std::size_t>(e2e::BattleDumps));
        ASSERT_GT(_met, 0u) << "the ships never met";
        ASSERT_GT(_over, _met) << "the enemy never lost";
    }
    static const json& Enemy(const json& dump) { return dump["ships"][0]; }
    static const json& Player(const json& dump) { return dump["player"]; }
    static double Since(const json& dump, std::size_t from) {
        return dump["time"].get<double>() - _dumps[from]["time"].get<double>();
    }

    static inline const e2e::Result* _result = nullptr;
    static inline std::vector<json> _dumps;
    static inline std::size_t _met = 0;   // the first dump of the battle
    static inline std::size_t _over = 0;  // the first dump with the enemy beaten
};

TEST_F(BattleTest, BothSidesStartWhole) {
    const json& before = _dumps.front();
    ASSERT_TRUE(before["ships"].empty());
    EXPECT_EQ(Player(before)["units"], 8);
    EXPECT_EQ(Player(before)["deadUnits"], 0);
    EXPECT_EQ(Player(before)["rafts"], 2);
    EXPECT_EQ(Player(before)["health"], 80.0);
    EXPECT_EQ(Player(before)["damage"], 16.0);
    EXPECT_EQ(Player(before)["healthMod"], 1.0);
    EXPECT_EQ(Player(before)["damageMod"], 1.0);
    EXPECT_EQ(Player(before)["battles"], 0);
    EXPECT_EQ(Player(before)["sinking"], false);
    EXPECT_EQ(before["explosionsActive"], 0);

    ASSERT_EQ(_dumps[1]["ships"].size(), 1u);
    const json& enemy = Enemy(_dumps[1]);
    EXPECT_EQ(enemy["rafts"], 6) << "the enemy took the rafts spawned against it";
    EXPECT_EQ(enemy["units"], 3);
    EXPECT_EQ(enemy["health"], 30.0);
    EXPECT_EQ(enemy["alive"], true);
}

// The meeting: both lists gain each other, every ship's steering stops, the two bounce apart and
// the bounce dies away.
TEST_F(BattleTest, BothShipsBounceApartAndStop) {
    const json& player = Player(_dumps[_met]);
    const json& enemy = Enemy(_dumps[_met]);
    EXPECT_EQ(enemy["battles"], 1);
    EXPECT_EQ(_dumps[_met]["globalLock"], true);
    EXPECT_EQ(player["moveEnabled"], false);
    EXPECT_EQ(enemy["moveEnabled"], false);
    // Pushed apart along one line, in opposite directions, at most at the bounce speed of 3.
    const json& pv = player["velocity"];
    const json& ev = enemy["velocity"];
    EXPECT_NEAR(pv[0].get<double>(), -ev[0].get<double>(), 1e-3);
    EXPECT_NEAR(pv[2].get<double>(), -ev[2].get<double>(), 1e-3);
    EXPECT_LT(pv[2].get<double>(), 0.0) << "the player is pushed back, away from the enemy ahead";
    double separating = 0.0;
    for (int axis : {0, 2}) {
        separating += (pv[axis].get<double>() - ev[axis].get<double>()) *
                      (player["position"][axis].get<double>() - enemy["position"][axis].get<double>());
    }
    EXPECT_GT(separating, 0.0);
    EXPECT_GT(Speed(player), 1.0);
    EXPECT_LE(Speed(player), 3.0 + 1e-3);

    bool stopped = false;
    for (std::size_t i = _met; i < _over; ++i) {
        stopped = stopped || Speed(Player(_dumps[i])) < 0.01;
        if (Since(_dumps[i], _met) > 4.0) {
            EXPECT_LT(Speed(Player(_dumps[i])), 0.05) << "bounced, then came to rest";
            EXPECT_LT(Speed(Enemy(_dumps[i])), 0.05);
        }
    }
    EXPECT_TRUE(stopped) << "the bounce dies away before the battle ends";
}

TEST_F(BattleTest, HealthDrainsOnBothSidesOnlyAfterTheOrders) {
    for (std::size_t i = _met; i < _over; ++i) {
        const double since = Since(_dumps[i], _met);
        const json& player = Player(_dumps[i]);
        const json& enemy = Enemy(_dumps[i]);
        if (since < 1.2) {
            EXPECT_EQ(player["health"], 80.0) << "no drain before the orders, " << since << " s in";
            EXPECT_EQ(enemy["health"], 30.0);
        }
        if (since > 1.5) {
            EXPECT_LT(player["health"].get<double>(), 80.0) << since << " s in";
            EXPECT_LT(enemy["health"].get<double>(), 30.0);
        }
    }
}

// Soldiers fall one at a time, and each one that falls is counted as dead by its ship until the
// battle is over: the winner then forgets its fallen, the loser keeps them.
TEST_F(BattleTest, FallenSoldiersAreCountedUntilTheBattleEnds) {
    int enemyUnits = 3;
    int playerDeaths = 0;
    for (std::size_t i = _met; i < _over; ++i) {
        const json& player = Player(_dumps[i]);
        const json& enemy = Enemy(_dumps[i]);
        EXPECT_EQ(player["units"].get<int>() + player["deadUnits"].get<int>(), 8)
            << "at " << _dumps[i]["time"];
        EXPECT_EQ(enemy["units"].get<int>() + enemy["deadUnits"].get<int>(), 3) << "at " << _dumps[i]["time"];
        const int now = enemy["units"].get<int>();
        EXPECT_GE(now, enemyUnits - 1) << "at most one death at a time";
        enemyUnits = now;
        playerDeaths = player["deadUnits"].get<int>();
    }
    EXPECT_LT(enemyUnits, 3) << "soldiers fell before the end";
    EXPECT_GT(playerDeaths, 0) << "the winner lost soldiers too";

    const json& last = _dumps.back();
    EXPECT_EQ(Enemy(last)["deadUnits"], 3);
    EXPECT_EQ(Player(last)["deadUnits"], 0) << "a winner forgets its fallen";
    EXPECT_EQ(Player(last)["units"].get<int>(), 8 - playerDeaths);
}

TEST_F(BattleTest, TheWeakerSideDiesBreaksApartAndSinks) {
    const json& dead = Enemy(_dumps[_over]);
    EXPECT_EQ(dead["enabled"], false);
    EXPECT_EQ(dead["units"], 0);
    EXPECT_EQ(dead["health"], 0.0);
    EXPECT_EQ(dead["battles"], 0);
    EXPECT_EQ(dead["sinking"], true);
    EXPECT_LT(dead["position"][1].get<double>(), 0.0);

    const json& last = _dumps.back();
    const json& enemy = Enemy(last);
    EXPECT_EQ(enemy["units"], 0);
    EXPECT_EQ(enemy["enabled"], false);
    EXPECT_EQ(enemy["battles"], 0);
    EXPECT_EQ(enemy["sinking"], true);
    EXPECT_NEAR(enemy["position"][1].get<double>(), -2.7, 0.02) << "on the bottom";
    EXPECT_LE(enemy["position"][1].get<double>(), -2.69);
    // Its six rafts: some drift off as loose rafts (this seed releases at least one), the rest
    // go down with it.
    EXPECT_GE(last["looseRafts"].get<int>(), 1);
    EXPECT_LE(last["looseRafts"].get<int>(), 6);
    EXPECT_EQ(enemy["rafts"], 6) << "released rafts stay listed";

    bool exploded = false;
    for (const json& d : _dumps) {
        exploded = exploded || d["explosionsActive"].get<int>() > 0;
    }
    EXPECT_TRUE(exploded) << "explosions show during the battle and the sinking";
}

// What the player sees of the enemy's end (the dump's `sea`): a wreck goes down at once with
// bubbles rising, the rafts it lets go glide off, and a few seconds later the sea is calm again.
TEST_F(BattleTest, TheBeatenIslandIsSeenSinkingWhileItsLooseRaftsGlideOff) {
    ASSERT_GT(_over, 0u);
    const json& end = _dumps[_over];
    EXPECT_EQ(end["sea"]["wrecks"], 1);
    EXPECT_GT(end["sea"]["splashes"].get<int>(), 0) << "it hits the water";
    EXPECT_EQ(end["sea"]["drifting"].get<int>() > 0, end["looseRafts"].get<int>() > 0)
        << "every released raft is seen gliding off";
    EXPECT_LE(end["sea"]["drifting"].get<int>(), end["looseRafts"].get<int>());
    bool bubbled = false;
    for (std::size_t i = _over; i < std::min(_dumps.size(), _over + 20); ++i) {
        bubbled = bubbled || _dumps[i]["sea"]["bubbles"].get<int>() > 0;
    }
    EXPECT_TRUE(bubbled);
    for (std::size_t i = 0; i < _over; ++i) {
        ASSERT_EQ(_dumps[i]["sea"]["wrecks"], 0) << "dump " << i << ": nothing sinks before the end";
    }
    ASSERT_GT(_dumps.size(), _over + 50);
    const json& later = _dumps[_over + 50];  // five seconds on
    EXPECT_EQ(later["sea"]["wrecks"], 0);
    EXPECT_EQ(later["sea"]["drifting"], 0);
    EXPECT_EQ(later["sea"]["bubbles"], 0);
}

TEST_F(BattleTest, TheStrongerSideSurvivesAndMovesAgain) {
    const json& last = _dumps.back();
    const json& player = Player(last);
    EXPECT_EQ(player["alive"], true);
    EXPECT_EQ(player["enabled"], true);
    EXPECT_EQ(player["battles"], 0);
    EXPECT_EQ(player["sinking"], false);
    EXPECT_EQ(player["moveEnabled"], true);
    EXPECT_EQ(last["globalLock"], false);
    EXPECT_GT(player["units"].get<int>(), 0);
    EXPECT_LT(player["units"].get<int>(), 8);
    EXPECT_LT(player["health"].get<double>(), 80.0);
}

// A beaten ship lets each of its rafts drift off with even odds. Per seed the share is anything
// from none to all six; over a dozen seeds (72 rafts) it stays well inside what even odds give
// (36 on average, 4.2 either way), which a changed share would leave.
TEST(BattleReleaseTest, ABeatenShipReleasesAboutHalfItsRafts) {
    int released = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        const auto result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed " + std::to_string(seed));
        ASSERT_EQ(result.status, 0) << result.err;
        const auto dumps = result.Dumps();
        ASSERT_FALSE(dumps.empty());
        const json& last = dumps.back();
        ASSERT_EQ(last["ships"].size(), 1u);
        ASSERT_EQ(last["ships"][0]["alive"], false) << "the enemy lost";
        ASSERT_EQ(last["ships"][0]["rafts"], 6);
        const int loose = last["looseRafts"].get<int>();
        EXPECT_GE(loose, 0);
        EXPECT_LE(loose, 6);
        released += loose;
    }
    EXPECT_GE(released, 24);
    EXPECT_LE(released, 48);
}

}  // namespace
