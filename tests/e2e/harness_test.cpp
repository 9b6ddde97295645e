#include <gtest/gtest.h>

#include <cstdint>

#include "engine/persistence/Prefs.h"
#include "tests/e2e/Battle.h"
#include "tests/e2e/Run.h"
#include "tests/support/Golden.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;

TEST(HarnessTest, DumpReportsClockObjectsAndStore) {
    TempDir dir;
    {
        // A store left by an earlier game, typed values and all.
        engine::Prefs prefs(dir.path() / "data" / "prefs.sqlite");
        prefs.SetInt("coins", 40);
        prefs.SetString("name", "Ada");
        prefs.SetString("digits", "42");
    }
    const auto result = Sim("dump\nwait 1.5  # ninety frames\nframes 6\ndump\n", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["frame"], 0);
    EXPECT_EQ(dumps[1]["frame"], 96);
    EXPECT_NEAR(dumps[1]["time"].get<double>(), 1.6, 1e-6);
    // Nothing in a harness run changes the time scale yet: game time runs at one second a second.
    EXPECT_EQ(dumps[1]["timeScale"], 1.0);
    EXPECT_TRUE(dumps[1]["objects"].is_number_integer());
    EXPECT_GT(dumps[1]["objects"].get<int>(), 0);
    const nlohmann::json stored = {{"coins", 40}, {"digits", "42"}, {"name", "Ada"}};
    EXPECT_EQ(dumps[0]["prefs"], stored);
    EXPECT_EQ(dumps[1]["prefs"], stored);
    // The boot scene hands over to the game scene.
    EXPECT_EQ(dumps[1]["scene"], 1);
}

TEST(HarnessTest, BadScriptLinesStopWithStatusTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        // Line numbers count from the "dump" line put in front of each case.
        {"wait 1\nfly away\n", "script line 3: 'fly away': unknown command 'fly'"},
        {"# comment\n\nwait soon\n", "script line 4: 'wait soon'"},
        {"frames 2.5\n", "whole number"},
        {"spawn prefabs/nothing/here 0 0\n", "missing file"},
        {"click Canvas/Start\n", "click: no object at 'Canvas/Start'"},
        {"console no.such.command\n", "no.such.command"},
        {"stick 2 0\n", "[-1, 1]"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = Sim(std::string("dump\n") + c.script + "dump\n", dir);
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << c.script << " gave: " << result.err;
        EXPECT_EQ(result.Dumps().size(), 1u) << "the run stops at the bad line: " << c.script;
    }
}

TEST(HarnessTest, BadArgumentsGiveStatusTwo) {
    TempDir dir;
    EXPECT_EQ(e2e::Run("sim --ads sometimes", dir).status, 2);
    EXPECT_EQ(e2e::Run("sim --no-such-flag", dir).status, 2);
    EXPECT_EQ(e2e::Run("sim --script " + Quote((dir.path() / "missing.txt").string()), dir).status, 2);
}

// A battle on the sandbox scene: the same seed and script give the same dumps, byte for byte;
// another seed gives another battle.
TEST(HarnessTest, SameSeedAndScriptGiveTheSameOutput) {
    const std::string script = e2e::BattleScript();
    TempDir a;
    TempDir b;
    TempDir c;
    const auto first = Sim(script, a, "--scene sandbox --seed 7");
    const auto second = Sim(script, b, "--scene sandbox --seed 7");
    const auto other = Sim(script, c, "--scene sandbox --seed 8");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(other.status, 0) << other.err;
    const auto dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), static_cast<std::size_t>(e2e::BattleDumps));
    ASSERT_EQ(dumps.back()["ships"].size(), 1u) << "the run holds a battle";
    EXPECT_EQ(dumps.back()["ships"][0]["alive"], false);
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, other.out);
}

// The dumps of the seeded battle as the game plays it today. A change to the game's rules, its
// random draws or the physics that alters the battle fails here even when it repeats exactly.
// To store a meant change: run `build/tests/e2e/e2e_harness_test --gtest_filter='*Stored*'` and
// paste the hash its failure prints here.
constexpr std::uint64_t BattleGolden = 0xc0d7437277431863;

TEST(HarnessTest, ASeededBattleEndsAsStored) {
    TempDir dir;
    const auto result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed 7");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(support::MatchesGolden(result.out, BattleGolden, "BattleGolden in tests/e2e/harness_test.cpp",
                                       "battle"));
}

TEST(HarnessTest, LogFileHoldsLevelTabMessageLines) {
    TempDir dir;
    const auto log = dir.path() / "run.log";
    // A failing console command is logged at error level before the run stops on it.
    const auto result = Sim("wait 0.1\nconsole no.such.command\n", dir, "--log " + Quote(log.string()));
    EXPECT_EQ(result.status, 2);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("ERROR\t"), std::string::npos) << text;
    EXPECT_NE(text.find("no.such.command"), std::string::npos) << text;
}

// `quit` ends the run where it stands: neither the rest of the script nor the day of game time
// asked for on the command line runs. On a sandbox crowded with loose rafts and soldiers that day
// would take the harness minutes; `timeout` turns such a run into status 124 instead of a hang.
TEST(HarnessTest, QuitEndsTheRunEarly) {
    std::string script = "frames 1\n";
    for (int i = 0; i < 40; ++i) {
        script += "spawn prefabs/rafts/raft " + std::to_string(3 * i - 60) + " 15\n";
    }
    for (int i = 0; i < 20; ++i) {
        script += "spawn prefabs/units/soldier " + std::to_string(3 * i - 30) + " -15\n";
    }
    script += "frames 1\ndump\nquit\ndump\n";
    TempDir dir;
    const auto result = Sim(script, dir, "--scene sandbox --seconds 86400", "timeout 15");
    EXPECT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["frame"], 2);
    EXPECT_EQ(dumps[0]["looseRafts"], 40);
}

TEST(HarnessTest, ValidatePassesOnTheGameContentAndNamesBrokenFiles) {
    TempDir dir;
    const auto clean = e2e::Run("validate", dir);
    EXPECT_EQ(clean.status, 0) << clean.err;

    // A broken copy of the content: one bad field value in a scene.
    const auto copy = dir.path() / "content";
    std::filesystem::copy(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content", copy,
                          std::filesystem::copy_options::recursive);
    std::ofstream(copy / "scenes" / "broken.json")
        << R"({ "objects": [ { "name": "Bad", "layer": "NoSuchLayer", "components": [ { "type": "Nope" } ] } ] })";
    const auto broken = e2e::Run("validate --content " + Quote(copy.string()), dir);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("scenes/broken.json: /objects/0/layer"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("scenes/broken.json: /objects/0/components/0"), std::string::npos)
        << broken.err;
}

TEST(HarnessTest, PlayRunsHeadlessAndSaysWhereDataWent) {
    TempDir dir;
    const auto result = e2e::Run("play --seconds 1 --data-dir " + Quote((dir.path() / "data").string()), dir);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("screenshot: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("prefs.sqlite"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite"));
}

}  // namespace
