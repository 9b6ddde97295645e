// The autopilot through the harness: `sim --bot` plays a whole level from the boot scene through
// the game's own controls, and what it reports agrees with the store and the analytics events.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Run;
using e2e::TempDir;
using nlohmann::json;

std::vector<json> SdkEvents(const std::filesystem::path& file, const std::string& name) {
    std::vector<json> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const json record = json::parse(line);
        if (record.value("name", "") == name && record.value("channel", "") == "sdk") {
            found.push_back(record);
        }
    }
    return found;
}

struct BotRun {
    int status = -1;
    std::string err;
    json dump;  // the one line the run ends with
    std::filesystem::path events;
};

BotRun PlayLevel(const TempDir& dir, const std::string& seed) {
    BotRun run;
    run.events = dir.path() / ("events" + seed + ".jsonl");
    // Adverts fill, so the bot takes the revive a lost stage offers, as a player would.
    const auto result =
        Run("sim --bot --seed " + seed + " --data-dir " + Quote((dir.path() / ("data" + seed)).string()) +
                " --events " + Quote(run.events.string()),
            dir, "timeout 240");
    run.status = result.status;
    run.err = result.err;
    const auto dumps = result.Dumps();
    if (dumps.size() == 1) {
        run.dump = dumps[0];
    }
    return run;
}

// For a few seeds: the level ends (the bot's tally says how), the game is back on the start
// screen, the stored Level rose only for a win, and the events tell the same story: one
// level_finish with that result, a stage_start for every attempt at a stage (a revive plays the
// stage again) and a stage_finish for every stage screen left other than by a revive.
TEST(BotHarness, ALevelFromTheBootSceneEndsInAWinOrALossThatTheStoreAndEventsAgreeWith) {
    TempDir dir;
    for (const std::string seed : {"1", "2", "5"}) {
        SCOPED_TRACE("seed " + seed);
        const BotRun run = PlayLevel(dir, seed);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(run.dump.is_object()) << "one dump line at the end";
        const json& tally = run.dump["bot"];
        EXPECT_EQ(tally["levels"], 1) << "the level ended before the time limit";
        const std::string outcome = tally["lastLevel"];
        ASSERT_TRUE(outcome == "win" || outcome == "lose") << outcome;
        EXPECT_EQ(tally["levelsWon"].get<int>() + tally["levelsLost"].get<int>(), 1);
        EXPECT_EQ(run.dump["gameState"], "MainMenu") << "the game scene reloaded on the start screen";
        EXPECT_LT(run.dump["botSeconds"].get<double>(), 3600.0);

        const int level = run.dump["prefs"].value("Level", 0);
        EXPECT_EQ(level, outcome == "win" ? 1 : 0) << "only a won level moves the stored Level on";

        const auto finished = SdkEvents(run.events, "level_finish");
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0]["params"]["result"], outcome);
        if (outcome == "win") {
            EXPECT_EQ(finished[0]["params"]["progress"], 100);
        } else {
            EXPECT_LT(finished[0]["params"]["progress"].get<int>(), 100) << "a lost level is not all done";
        }

        const int stages = tally["stagesWon"].get<int>() + tally["stagesLost"].get<int>();
        const int revives = tally["revives"];
        EXPECT_LE(revives, tally["stagesLost"].get<int>()) << "a revive follows a lost stage";
        EXPECT_EQ(SdkEvents(run.events, "stage_start").size(), static_cast<std::size_t>(stages));
        const auto stageEnds = SdkEvents(run.events, "stage_finish");
        ASSERT_EQ(stageEnds.size(), static_cast<std::size_t>(stages - revives));
        int wins = 0;
        for (const json& e : stageEnds) {
            wins += e["params"]["result"] == "win" ? 1 : 0;
        }
        EXPECT_EQ(wins, tally["stagesWon"]);
        if (outcome == "lose") {
            EXPECT_EQ(stageEnds.back()["params"]["result"], "lose") << "the level ended with its lost stage";
        }
    }
}

// How a run ends: after --bot-levels levels, each counted once, or at the --seconds limit in
// the middle of a stage, with nothing counted that did not happen.
TEST(BotHarness, TheRunEndsAfterItsLevelsOrAtItsTimeLimit) {
    TempDir dir;
    const auto data = Quote((dir.path() / "data").string());
    const auto events = dir.path() / "events.jsonl";
    const auto two = e2e::Run("sim --bot --bot-levels 2 --ads nofill --seed 3 --data-dir " + data +
                                  " --events " + Quote(events.string()),
                              dir, "timeout 240");
    ASSERT_EQ(two.status, 0) << two.err;
    const auto twoDumps = two.Dumps();
    ASSERT_EQ(twoDumps.size(), 1u);
    const json& tally = twoDumps[0]["bot"];
    EXPECT_EQ(tally["levels"], 2);
    EXPECT_EQ(SdkEvents(events, "level_finish").size(), 2u) << "two levels finished, each reported once";

    TempDir brief;
    const auto cut = e2e::Run("sim --bot --seconds 5 --data-dir " + Quote((brief.path() / "data").string()),
                              brief, "timeout 60");
    ASSERT_EQ(cut.status, 0) << cut.err;
    const auto cutDumps = cut.Dumps();
    ASSERT_EQ(cutDumps.size(), 1u);
    const json& dump = cutDumps[0];
    EXPECT_EQ(dump["botSeconds"], 5.0);
    EXPECT_EQ(dump["gameState"], "InGame") << "it pressed start and was still playing";
    EXPECT_EQ(dump["bot"]["levels"], 0);
    EXPECT_TRUE(dump["bot"]["lastLevel"].is_null());
}

// The same seed plays the same game: the bot draws nothing random of its own.
TEST(BotHarness, TheSameSeedPlaysTheSameLevel) {
    TempDir dir;
    const BotRun first = PlayLevel(dir, "5");
    TempDir again;
    const BotRun second = PlayLevel(again, "5");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.dump["bot"], second.dump["bot"]);
    EXPECT_EQ(first.dump["botSeconds"], second.dump["botSeconds"]);
    EXPECT_EQ(first.dump["money"], second.dump["money"]);
}

}  // namespace
