#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

double Speed(const nlohmann::json& ship) {
    const auto& v = ship["velocity"];
    return std::hypot(v[0].get<double>(), v[2].get<double>());
}

// The player's ship grows to two rafts and six soldiers (health 60, damage 12); an enemy with its
// three soldiers (health 30, damage 6) and three rafts is spawned 6 units ahead, and the player
// steers into it. Dumps every 0.1 s while they meet, then at longer steps.
std::string Scenario() {
    std::string script = "frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n";
    for (int i = 0; i < 6; ++i) {
        script += "spawn prefabs/units/soldier 0 0\n";
    }
    script +=
        "frames 3\n"
        "spawn prefabs/ships/enemy 0 6\nframes 1\n"
        "spawn prefabs/rafts/raft 2.1 6\nspawn prefabs/rafts/raft -2.1 6\nframes 3\n"
        "dump\n"
        "stick 0 1\n";
    for (int i = 0; i < 40; ++i) {
        script += "frames 6\ndump\n";
    }
    script += "stick 0 0\n";
    for (int i = 0; i < 30; ++i) {
        script += "wait 1\ndump\n";
    }
    return script;
}

TEST(BattleTest, TwoShipsMeetFightAndTheWeakerSinks) {
    TempDir dir;
    const auto result = Sim(Scenario(), dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 71u);

    const auto& before = dumps.front();
    ASSERT_EQ(before["ships"].size(), 1u);
    EXPECT_EQ(before["player"]["units"], 6);
    EXPECT_EQ(before["player"]["health"], 60.0);
    EXPECT_EQ(before["player"]["damage"], 12.0);
    EXPECT_EQ(before["player"]["healthMod"], 1.0);
    EXPECT_EQ(before["player"]["damageMod"], 1.0);
    EXPECT_EQ(before["player"]["battles"], 0);
    EXPECT_EQ(before["ships"][0]["units"], 3);
    EXPECT_EQ(before["ships"][0]["health"], 30.0);
    EXPECT_EQ(before["ships"][0]["rafts"], 3);
    EXPECT_EQ(before["ships"][0]["alive"], true);

    // The meeting: both lists gain each other, every ship's steering stops, the two bounce apart.
    std::size_t met = 0;
    for (std::size_t i = 1; i < dumps.size() && met == 0; ++i) {
        met = dumps[i]["player"]["battles"] == 1 ? i : 0;
    }
    ASSERT_GT(met, 0u) << "the ships never met";
    const double metAt = dumps[met]["time"].get<double>();
    {
        const auto& player = dumps[met]["player"];
        const auto& enemy = dumps[met]["ships"][0];
        EXPECT_EQ(enemy["battles"], 1);
        EXPECT_EQ(dumps[met]["globalLock"], true);
        EXPECT_EQ(player["moveEnabled"], false);
        EXPECT_EQ(enemy["moveEnabled"], false);
        // Moving apart, at most at the bounce speed of 3.
        double separating = 0.0;
        for (int axis : {0, 2}) {
            separating += (player["velocity"][axis].get<double>() - enemy["velocity"][axis].get<double>()) *
                          (player["position"][axis].get<double>() - enemy["position"][axis].get<double>());
        }
        EXPECT_GT(separating, 0.0);
        EXPECT_GT(Speed(player), 1.0);
        EXPECT_LE(Speed(player), 3.0 + 1e-3);
    }

    bool exploded = false;
    std::size_t over = 0;
    for (std::size_t i = met; i < dumps.size(); ++i) {
        const auto& d = dumps[i];
        const double since = d["time"].get<double>() - metAt;
        const auto& player = d["player"];
        const auto& enemy = d["ships"][0];
        if (since < 1.2) {
            EXPECT_EQ(player["health"], 60.0) << "no drain before the orders, " << since << " s in";
            EXPECT_EQ(enemy["health"], 30.0);
        }
        if (since > 1.5 && enemy["alive"] == true) {
            EXPECT_LT(player["health"].get<double>(), 60.0);
            EXPECT_LT(enemy["health"].get<double>(), 30.0);
        }
        if (since > 4.0 && enemy["alive"] == true) {
            EXPECT_LT(Speed(player), 0.05) << "bounced, then came to rest";
            EXPECT_LT(Speed(enemy), 0.05);
        }
        exploded = exploded || d["explosionsActive"].get<int>() > 0;
        if (over == 0 && enemy["alive"] == false) {
            over = i;
        }
    }
    EXPECT_TRUE(exploded);
    ASSERT_GT(over, 0u) << "the enemy never lost";

    // The weaker side lost its soldiers one by one, was disabled and sank, releasing rafts; the
    // stronger side survived with fewer soldiers and can steer again.
    const auto& last = dumps.back();
    const auto& player = last["player"];
    const auto& enemy = last["ships"][0];
    EXPECT_EQ(enemy["units"], 0);
    EXPECT_EQ(enemy["enabled"], false);
    EXPECT_EQ(enemy["battles"], 0);
    EXPECT_EQ(enemy["sinking"], true);
    EXPECT_LE(enemy["position"][1].get<double>(), -2.69);
    EXPECT_GT(last["looseRafts"].get<int>(), 0);
    EXPECT_EQ(player["alive"], true);
    EXPECT_EQ(player["enabled"], true);
    EXPECT_EQ(player["battles"], 0);
    EXPECT_GT(player["units"].get<int>(), 0);
    EXPECT_LT(player["units"].get<int>(), 6);
    EXPECT_EQ(player["moveEnabled"], true);
    EXPECT_EQ(last["globalLock"], false);
    int enemyUnits = 3;
    for (std::size_t i = met; i < over; ++i) {
        const int now = dumps[i]["ships"][0]["units"].get<int>();
        EXPECT_GE(now, enemyUnits - 1) << "at most one death at a time";
        enemyUnits = now;
    }
    EXPECT_LT(enemyUnits, 3) << "soldiers fell before the end";
}

}  // namespace
