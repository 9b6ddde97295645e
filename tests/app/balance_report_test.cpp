// The counting behind `driftholm balance`: Wilson intervals, the stages and levels summed from
// the runs' bot reports, and which stages count as difficulty spikes.
#include "app/BalanceReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using driftholm::balance::BuildReport;
using driftholm::balance::FindSpikes;
using driftholm::balance::StageStats;
using driftholm::balance::Wilson;
using nlohmann::json;

TEST(BalanceReport, WilsonIntervalsMatchTheTextbookValues) {
    struct Case {
        int won, attempts;
        double low, high;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0.0, 1.0},
                                           {5, 10, 0.2366, 0.7634},
                                           {10, 10, 0.7225, 1.0},
                                           {0, 10, 0.0, 0.2775},
                                           {81, 100, 0.7222, 0.8749}}) {
        const auto [low, high] = Wilson(c.won, c.attempts);
        EXPECT_NEAR(low, c.low, 5e-4) << c.won << "/" << c.attempts;
        EXPECT_NEAR(high, c.high, 5e-4) << c.won << "/" << c.attempts;
    }
}

json Stage(int level, int stage, const char* outcome, double seconds = 60.0, int revives = 0,
           int rafts = 10) {
    return {{"level", level},    {"stage", stage},   {"outcome", outcome}, {"seconds", seconds},
            {"moneyEarned", 30}, {"moneySpent", 20}, {"upgrades", 2},      {"revives", revives},
            {"rafts", rafts},    {"units", 4}};
}

// Three players: one wins level 1, one loses its third stage after a revive, one runs out of
// time in level 2's second stage after winning its first.
std::vector<json> Fixture() {
    return {
        {{"seed", 11},
         {"stages",
          {Stage(1, 1, "win", 50.0), Stage(1, 2, "win"), Stage(1, 3, "win"), Stage(1, 4, "win"),
           Stage(1, 5, "win")}}},
        {{"seed", 12},
         {"stages", {Stage(1, 1, "win", 70.0, 1, 20), Stage(1, 2, "win"), Stage(1, 3, "lose", 90.0, 1)}}},
        {{"seed", 13}, {"stages", {Stage(2, 1, "win"), Stage(2, 2, "unfinished")}}},
    };
}

TEST(BalanceReport, StagesAndLevelsAreCountedFromTheRunsStageRecords) {
    const auto report = BuildReport(Fixture(), {{1, {"stage1", "stage2", "stage3", "stage4", "stage5"}}});
    EXPECT_EQ(report["runs"], 3);

    // Level 1: two attempts, one won; level 2's only attempt did not end.
    ASSERT_EQ(report["levels"].size(), 2u);
    EXPECT_EQ(report["levels"][0]["level"], 1);
    EXPECT_EQ(report["levels"][0]["attempts"], 2);
    EXPECT_EQ(report["levels"][0]["won"], 1);
    EXPECT_DOUBLE_EQ(report["levels"][0]["winRate"].get<double>(), 0.5);
    EXPECT_EQ(report["levels"][1]["attempts"], 0);
    EXPECT_EQ(report["levels"][1]["unfinished"], 1);

    // Stages in play order, each counted among the runs that reached it.
    const auto& stages = report["stages"];
    ASSERT_EQ(stages.size(), 7u);
    const auto& first = stages[0];
    EXPECT_EQ(first["recipe"], "stage1");
    EXPECT_EQ(first["attempts"], 2);
    EXPECT_EQ(first["won"], 2);
    EXPECT_DOUBLE_EQ(first["seconds"].get<double>(), 60.0);
    EXPECT_DOUBLE_EQ(first["revives"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(first["rafts"].get<double>(), 15.0);
    EXPECT_DOUBLE_EQ(first["moneyEarned"].get<double>(), 30.0);
    const auto& third = stages[2];
    EXPECT_EQ(third["attempts"], 2);
    EXPECT_EQ(third["won"], 1);
    EXPECT_DOUBLE_EQ(third["winRate"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(third["seconds"].get<double>(), 75.0);
    EXPECT_EQ(stages[5]["level"], 2);
    EXPECT_TRUE(stages[5]["recipe"].is_null());  // no recipe names given for level 2
    const auto& unfinished = stages[6];
    EXPECT_EQ(unfinished["attempts"], 0);
    EXPECT_EQ(unfinished["unfinished"], 1);
    EXPECT_DOUBLE_EQ(unfinished["seconds"].get<double>(), 0.0);  // means over finished attempts only
    EXPECT_EQ(report["spikes"].size(), 0u);
    EXPECT_EQ(report["summary"], "3 runs; level 1 won 1/2 (50%); level 2 won 0/0 (0%); no difficulty spike");
}

// Stages of one level (or two) with the given wins out of `attempts` each.
std::vector<StageStats> Curve(const std::vector<std::vector<int>>& wonPerLevel, int attempts) {
    std::vector<StageStats> stages;
    for (std::size_t level = 0; level < wonPerLevel.size(); ++level) {
        for (std::size_t stage = 0; stage < wonPerLevel[level].size(); ++stage) {
            StageStats s;
            s.level = static_cast<int>(level) + 1;
            s.stage = static_cast<int>(stage) + 1;
            s.attempts = attempts;
            s.won = wonPerLevel[level][stage];
            stages.push_back(s);
        }
    }
    return stages;
}

TEST(BalanceReport, ASpikeIsAStageFarBelowTheStagesPlayedBeforeAndAfterIt) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> won;  // of 200 attempts per stage, level by level
        std::vector<std::size_t> spikes;
    };
    const std::vector<Case> cases = {
        {"a smooth fall", {{190, 180, 170, 160, 150}}, {}},
        {"a dip in the middle", {{190, 180, 110, 170, 160}}, {2}},
        {"a dip within chance", {{190, 180, 168, 175, 170}}, {}},
        {"below only the stage before", {{190, 120, 110, 100, 90}}, {}},
        {"the first stage played harder than the second", {{120, 180, 170, 160, 150}}, {0}},
        {"the last stage played a wall", {{190, 185, 180, 175, 100}}, {4}},
        {"a next level's first stage harder than both sides",
         {{190, 180, 170, 160, 150}, {60, 180, 170, 160, 150}},
         {5}},
        {"a next level that steps back", {{190, 180, 170, 160, 150}, {185, 180, 170, 160, 150}}, {}},
        {"a level's last stage below the next level's first",
         {{190, 180, 170, 160, 60}, {180, 180, 170, 160, 150}},
         {4}},
        {"two spikes", {{190, 100, 180, 110, 170}}, {1, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindSpikes(Curve(c.won, 200)), c.spikes) << c.what;
    }
    // Few attempts prove little: 60% between two stages of 90% is a spike over 200 attempts each,
    // within chance over 10.
    EXPECT_EQ(FindSpikes(Curve({{200, 180, 120, 180, 170}}, 200)), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(FindSpikes(Curve({{10, 9, 6, 9, 8}}, 10)).empty());
    // A stage no run finished has no say: its neighbours are the ones that count.
    auto gap = Curve({{190, 180, 110, 170, 160}}, 200);
    gap[3].attempts = 0;
    gap[3].won = 0;
    EXPECT_EQ(FindSpikes(gap), (std::vector<std::size_t>{2})) << "below the stage before, none after";
}

TEST(BalanceReport, TheSummaryNamesEachSpike) {
    std::vector<json> runs;
    // Twenty players win every stage of level 1 they get to but the second, which lets 5 through.
    for (int i = 0; i < 20; ++i) {
        json stages = {Stage(1, 1, "win"), Stage(1, 2, i < 5 ? "win" : "lose")};
        for (int stage = 3; i < 5 && stage <= 5; ++stage) {
            stages.push_back(Stage(1, stage, "win"));
        }
        runs.push_back({{"seed", i + 1}, {"stages", stages}});
    }
    const auto report = BuildReport(runs);
    EXPECT_EQ(report["spikes"], json::array({"1-2"}));
    EXPECT_TRUE(report["stages"][1]["spike"].get<bool>());
    EXPECT_EQ(report["summary"], "20 runs; level 1 won 5/20 (25%); difficulty spike at stage 1-2 (won 25%)");
}

}  // namespace
