#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

// The sandbox's player ship grown to two rafts and eight soldiers; an enemy of six rafts and its
// three soldiers spawned just ahead of it, which the player steers into. The enemy is the weaker
// side: it loses every unit, breaks apart and sinks while the player survives.
std::string BattleScript() {
    std::string s = "frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n";
    for (int i = 0; i < 8; ++i) {
        s += "spawn prefabs/units/soldier 0 0\n";
    }
    s += "frames 3\ndump\n";
    s += "spawn prefabs/ships/enemy 1 2.6\n";
    for (const char* at : {"1 4.65", "3.05 4.65", "-1.05 4.65", "3.05 2.6", "-1.05 2.6"}) {
        s += std::string("spawn prefabs/rafts/raft ") + at + "\n";
    }
    // Steer into it, then let go so that the winner does not sail off over the debris.
    s += "stick 0 1\nwait 0.4\nstick 0 0\n";
    for (int i = 0; i < 50; ++i) {
        s += "wait 0.5\ndump\n";
    }
    return s;
}

class SandboxBattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TempDir dir;
        static const e2e::Result result = Sim(BattleScript(), dir, "--scene sandbox --seed 1");
        _result = &result;
        _dumps = result.Dumps();
    }
    static const json& Enemy(const json& dump) { return dump["ships"][0]; }
    static const json& Player(const json& dump) { return dump["player"]; }
    // The first dump after the start for which `pred` holds, or null.
    template <class Pred>
    static const json* First(Pred pred) {
        for (std::size_t i = 1; i < _dumps.size(); ++i) {
            if (pred(_dumps[i])) {
                return &_dumps[i];
            }
        }
        return nullptr;
    }

    static inline const e2e::Result* _result = nullptr;
    static inline std::vector<json> _dumps;
};

TEST_F(SandboxBattleTest, TheRunCompletes) {
    ASSERT_EQ(_result->status, 0) << _result->err;
    ASSERT_EQ(_dumps.size(), 51u);
    const json& before = _dumps.front();
    EXPECT_EQ(Player(before)["units"], 8);
    EXPECT_EQ(Player(before)["rafts"], 2);
    EXPECT_EQ(Player(before)["sinking"], false);
    EXPECT_EQ(before["explosionsActive"], 0);
    ASSERT_EQ(_dumps[1]["ships"].size(), 1u);
    EXPECT_EQ(Enemy(_dumps[1])["rafts"], 6) << "the enemy took the rafts spawned against it";
}

TEST_F(SandboxBattleTest, BothShipsBounceApartAndStop) {
    const json* start = First([](const json& d) { return Player(d)["battles"] == 1; });
    ASSERT_NE(start, nullptr) << "the ships met";
    EXPECT_EQ(Enemy(*start)["battles"], 1);
    EXPECT_EQ((*start)["globalLock"], true);
    EXPECT_EQ(Player(*start)["moveEnabled"], false);
    EXPECT_EQ(Enemy(*start)["moveEnabled"], false);
    // Pushed apart along one line, in opposite directions.
    const json& pv = Player(*start)["velocity"];
    const json& ev = Enemy(*start)["velocity"];
    EXPECT_GT(std::abs(pv[0].get<double>()) + std::abs(pv[2].get<double>()), 0.1);
    EXPECT_NEAR(pv[0].get<double>(), -ev[0].get<double>(), 1e-3);
    EXPECT_NEAR(pv[2].get<double>(), -ev[2].get<double>(), 1e-3);
    EXPECT_LT(pv[2].get<double>(), 0.0) << "the player is pushed back, away from the enemy ahead";

    const json* stopped = First([](const json& d) {
        const json& v = Player(d)["velocity"];
        return Player(d)["battles"] == 1 &&
               std::abs(v[0].get<double>()) + std::abs(v[2].get<double>()) < 0.01;
    });
    ASSERT_NE(stopped, nullptr) << "the bounce dies away";
}

TEST_F(SandboxBattleTest, HealthDrainsOnBothSidesOnlyAfterTheOrders) {
    std::size_t start = 0;
    while (start < _dumps.size() && Player(_dumps[start])["battles"] != 1) {
        ++start;
    }
    ASSERT_LT(start + 6, _dumps.size());
    // Within the first second of the battle (dumps are half a second apart) nothing has drained.
    EXPECT_EQ(Player(_dumps[start])["health"], 80.0);
    EXPECT_EQ(Enemy(_dumps[start])["health"], 30.0);
    EXPECT_EQ(Player(_dumps[start + 1])["health"], 80.0);
    // Two seconds on, both sides have lost health.
    EXPECT_LT(Player(_dumps[start + 4])["health"].get<double>(), 80.0);
    EXPECT_LT(Enemy(_dumps[start + 4])["health"].get<double>(), 30.0);
}

TEST_F(SandboxBattleTest, TheWeakerSideDiesBreaksApartAndSinks) {
    const json* dead = First([](const json& d) { return Enemy(d)["enabled"] == false; });
    ASSERT_NE(dead, nullptr) << "the enemy lost";
    EXPECT_EQ(Enemy(*dead)["alive"], false);
    EXPECT_EQ(Enemy(*dead)["units"], 0);
    EXPECT_EQ(Enemy(*dead)["health"], 0.0);
    EXPECT_EQ(Enemy(*dead)["battles"], 0);
    EXPECT_EQ(Enemy(*dead)["sinking"], true);
    EXPECT_LT(Enemy(*dead)["position"][1].get<double>(), 0.0);

    const json& last = _dumps.back();
    EXPECT_NEAR(Enemy(last)["position"][1].get<double>(), -2.7, 0.02) << "on the bottom";
    EXPECT_EQ(Enemy(last)["sinking"], true);
    // Its six rafts: some drift off as loose rafts (this seed releases at least one), the rest
    // go down with it.
    EXPECT_GE(last["looseRafts"].get<int>(), 1);
    EXPECT_LE(last["looseRafts"].get<int>(), 6);
    EXPECT_EQ(Enemy(last)["rafts"], 6) << "released rafts stay listed";

    const json* boom = First([](const json& d) { return d["explosionsActive"].get<int>() > 0; });
    EXPECT_NE(boom, nullptr) << "explosions show during the battle and the sinking";
}

TEST_F(SandboxBattleTest, TheStrongerSideSurvivesAndMovesAgain) {
    const json& last = _dumps.back();
    EXPECT_EQ(Player(last)["alive"], true);
    EXPECT_EQ(Player(last)["enabled"], true);
    EXPECT_EQ(Player(last)["battles"], 0);
    EXPECT_EQ(Player(last)["sinking"], false);
    EXPECT_EQ(Player(last)["moveEnabled"], true);
    EXPECT_EQ(last["globalLock"], false);
    EXPECT_GT(Player(last)["units"].get<int>(), 0);
    EXPECT_LT(Player(last)["health"].get<double>(), 80.0);
    EXPECT_EQ(Player(last)["deadUnits"], 0) << "a winner forgets its fallen";
}

}  // namespace
