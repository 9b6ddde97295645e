// `stage LEVEL STAGE` on the game scene: a generated sea, its countdown and its boss, as the dump
// shows them; and a seeded stage that generates the same sea every run.

#include <cstdint>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/Run.h"
#include "tests/support/Golden.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using ::testing::HasSubstr;

TEST(StageTest, AStageGeneratesItsSeaAndTheBossComesWhenTheCountdownEnds) {
    TempDir dir;
    const auto result = Sim("dump\nstage 0 0\ndump\nwait 30\ndump\nwait 31\ndump\n", dir, "--scene game");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 4u);

    // Before any stage: no level, no countdown, no lattice.
    for (const char* key : {"level", "stage", "bossTimer", "boss", "nodes", "enemyModificator"}) {
        EXPECT_TRUE(dumps[0].at(key).is_null()) << key;
    }

    const auto& started = dumps[1];
    EXPECT_EQ(started["level"], 0);
    EXPECT_EQ(started["stage"], 0);
    EXPECT_EQ(started["enemyModificator"], 0);
    EXPECT_TRUE(started["boss"].is_null());
    EXPECT_GT(started["bossTimer"].get<double>(), 59.0);
    const int area = static_cast<int>(started["areaSize"].get<double>());
    const int used = started["nodes"]["used"];
    EXPECT_EQ(started["nodes"]["empty"].get<int>() + used, area * area);
    EXPECT_GT(used, 0);
    EXPECT_GT(started["looseRafts"].get<int>(), 0);
    EXPECT_FALSE(started["globalLock"].get<bool>()) << "the islands may move, as in a started stage";
    ASSERT_FALSE(started["ships"].empty());
    for (std::size_t i = 0; i < started["ships"].size(); ++i) {
        EXPECT_EQ(started["ships"][i]["name"], "Enemy" + std::to_string(i));
    }

    EXPECT_NEAR(dumps[2]["bossTimer"].get<double>(), 30.0, 0.1);
    EXPECT_TRUE(dumps[2]["boss"].is_null());

    const auto& arrived = dumps[3];
    EXPECT_TRUE(arrived["bossTimer"].is_null());
    ASSERT_TRUE(arrived["boss"].is_object());
    EXPECT_EQ(arrived["boss"]["name"], "Boss");
    EXPECT_GE(arrived["boss"]["rafts"].get<int>(), 1);
    bool listed = false;
    for (const auto& ship : arrived["ships"]) {
        listed = listed || ship["name"] == "Boss";
    }
    EXPECT_TRUE(listed) << "the boss is one of the ships too";
}

TEST(StageTest, TheCommandSaysWhatIsWrong) {
    struct Case {
        const char* script;
        const char* extra;
        const char* message;
    };
    const Case cases[] = {
        {"stage 0\n", "--scene game", "stage LEVEL STAGE"},
        {"stage -1 0\n", "--scene game", "0 or more"},
        {"stage 0 1.5\n", "--scene game", "whole numbers"},
        {"stage 0 0\n", "--scene sandbox", "no generator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        const auto result = Sim(c.script, dir, c.extra);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
}

// What generation decides, and nothing else of the dump: where everything lies and what it is.
std::string StageOutcome(const std::vector<nlohmann::json>& dumps) {
    static constexpr const char* Top[] = {
        "level",      "stage",      "areaSize",       "nodes",   "enemyModificator",
        "looseRafts", "looseUnits", "looseBuildings", "pickups", "unlocked"};
    static constexpr const char* Ship[] = {"name",  "position",  "rafts",     "raftPositions",
                                           "units", "buildings", "healthMod", "damageMod"};
    std::string text;
    for (const auto& dump : dumps) {
        nlohmann::json line = support::Pick(dump, Top);
        for (const auto& each : dump.at("ships")) {
            line["ships"].push_back(support::Pick(each, Ship));
        }
        line["boss"] = dump.at("boss").is_null() ? nlohmann::json() : support::Pick(dump.at("boss"), Ship);
        text += line.dump();
        text += '\n';
    }
    return text;
}

// The second level's third stage with two building types on the enemies' side (two levels done,
// stored by a first run, since the unlock store reads them when the scene opens), so that the loose
// rafts' own clock-seeded generator takes part; the boss is called at once.
constexpr const char* TwoLevelsDone = "pref Level 2\nquit\n";
constexpr const char* StageScript = "frames 1\nstage 1 2\ndump\nconsole call.boss\ndump\n";

// The seeded stage as the game generates it today. A change to the recipes, the generator's rules
// or its random draws fails here even when it repeats exactly.
// To store a meant change: run `build/tests/e2e/e2e_harness_test --gtest_filter='*Stage*Stored*'` and
// paste the hash its failure prints here.
constexpr std::uint64_t StageGolden = 0x195eccfa1782a6b8;

TEST(StageTest, ASeededStageGeneratesTheSameSeaEveryRunAsStored) {
    TempDir first;
    TempDir second;
    ASSERT_EQ(Sim(TwoLevelsDone, first, "--scene game").status, 0);
    ASSERT_EQ(Sim(TwoLevelsDone, second, "--scene game").status, 0);
    const auto a = Sim(StageScript, first, "--scene game --seed 7");
    const auto b = Sim(StageScript, second, "--scene game --seed 7");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string outcome = StageOutcome(a.Dumps());
    EXPECT_EQ(outcome, StageOutcome(b.Dumps()));
    EXPECT_TRUE(
        support::MatchesGolden(outcome, StageGolden, "StageGolden in tests/e2e/stage_test.cpp", "stage"));
}

}  // namespace
