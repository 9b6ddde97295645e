// The camera group in the dump through the sandbox battle: the joined raft fades in, the enemy
// joins for the battle with radius 3 while everything else closes in to 1, and after the enemy
// sank the group is the player's again, at radius 5.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/e2e/Battle.h"
#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

const nlohmann::json* FindMember(const nlohmann::json& dump, const std::string& name) {
    for (const auto& m : dump["camera"]["members"]) {
        if (m["target"] == name) {
            return &m;
        }
    }
    return nullptr;
}

TEST(CameraDumpTest, TheGroupFollowsTheGrowingIslandAndItsBattle) {
    TempDir dir;
    const auto result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed 7");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), static_cast<std::size_t>(e2e::BattleDumps));

    // Before the enemy: the scene's own member and the raft that joined, fading in.
    const auto& first = dumps.front();
    ASSERT_TRUE(first["camera"].is_object());
    ASSERT_EQ(first["camera"]["members"].size(), 2u);
    ASSERT_NE(FindMember(first, "Raft"), nullptr);
    EXPECT_LT((*FindMember(first, "Raft"))["weight"].get<double>(), 1.0);
    EXPECT_EQ((*FindMember(first, "Raft"))["radius"], 5.0);
    EXPECT_EQ(first["camera"]["position"].size(), 3u);

    int inBattle = 0;
    int after = 0;
    double enemyWeight = -1.0;
    for (const auto& dump : dumps) {
        const int battles = dump["player"]["battles"];
        const nlohmann::json* enemy = FindMember(dump, "Enemy");
        if (battles == 1) {
            ++inBattle;
            ASSERT_NE(enemy, nullptr) << "frame " << dump["frame"];
            EXPECT_EQ((*enemy)["radius"], 3.0);
            const double w = (*enemy)["weight"];
            EXPECT_TRUE(w >= enemyWeight) << "fades in, never back";
            if (w < 1.0 && enemyWeight >= 0.0) {
                // A tenth of a second between dumps: five physics steps of 0.04.
                EXPECT_NEAR(w - enemyWeight, 0.2, 1e-3) << "frame " << dump["frame"];
            }
            enemyWeight = w;
            for (const auto& m : dump["camera"]["members"]) {
                if (m["target"] != "Enemy") {
                    EXPECT_EQ(m["radius"], 1.0) << m["target"];
                }
            }
        } else if (inBattle > 0) {
            ++after;
            EXPECT_EQ(enemy, nullptr) << "the enemy left with its battle's end";
            for (const auto& m : dump["camera"]["members"]) {
                EXPECT_EQ(m["radius"], 5.0) << m["target"];
            }
        }
    }
    EXPECT_GT(inBattle, 20);
    EXPECT_GT(after, 20);
    EXPECT_GE(enemyWeight, 1.0);
}

}  // namespace
