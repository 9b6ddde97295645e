#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// Six enemies spread over the sandbox, far enough apart that none meets another.
std::string SpawnEnemies() {
    std::string s = "frames 1\n";
    for (int i = 0; i < 6; ++i) {
        s += "spawn prefabs/ships/enemy " + std::to_string(-15 + 6 * i) + " 15\n";
    }
    return s + "frames 2\ndump\n";
}

std::vector<int> EnemySkins(const nlohmann::json& dump) {
    std::vector<int> skins;
    for (const auto& ship : dump["ships"]) {
        skins.push_back(ship["skin"].get<int>());
    }
    return skins;
}

// The dump shows every ship's skin: the player's stored choice (the first skin when none is
// stored), never that one for an enemy, whatever the seed; a seeded run deals the same colours
// again.
TEST(SandboxSkinsTest, TheDumpShowsEachShipsSkinAndEnemiesNeverWearThePlayers) {
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<int> first;
        for (int run = 0; run < 2; ++run) {
            TempDir dir;
            const auto result = Sim(SpawnEnemies(), dir, "--scene sandbox --seed " + std::to_string(seed));
            ASSERT_EQ(result.status, 0) << result.err;
            const auto dumps = result.Dumps();
            ASSERT_EQ(dumps.size(), 1u);
            EXPECT_EQ(dumps[0]["player"]["skin"], 0);
            const std::vector<int> skins = EnemySkins(dumps[0]);
            ASSERT_EQ(skins.size(), 6u);
            for (const int skin : skins) {
                EXPECT_GE(skin, 1);
                EXPECT_LE(skin, 7);
            }
            if (run == 0) {
                first = skins;
            } else {
                EXPECT_EQ(skins, first) << "the same seed deals the same colours";
            }
        }
    }
}

}  // namespace
