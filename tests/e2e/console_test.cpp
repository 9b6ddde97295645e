// The developer console through the harness: hidden in the game scene, and "call.gpreview" running
// the store's review offer to each outcome the review stand-in can give.
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;

TEST(ConsoleEndToEnd, TheReviewCommandEndsAsTheReviewServiceAnswers) {
    struct Case {
        const char* outcome;
        const char* logged;  // the line the offer ends with
        bool finished;
    };
    const Case cases[] = {
        {"success", "review succesfully finished", true},
        {"requestError", "Can't offer google play in game review. Error code - NetworkError", false},
        {"launchError", "Can't finish google play in game review. Error code - InternalError", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        TempDir dir;
        const auto logFile = dir.path() / "game.log";
        const auto result =
            Sim("frames 2\ndump\nconsole call.gpreview\nwait 3\ndump\n", dir,
                std::string("--scene game --review ") + c.outcome + " --log " + Quote(logFile.string()));
        ASSERT_EQ(result.status, 0) << result.err;
        const auto dumps = result.Dumps();
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_EQ(dumps[0]["console"], false);  // hidden until the unlock name is typed
        std::ifstream in(logFile);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find("Console: call.gpreview"), std::string::npos);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("review succesfully finished") != std::string::npos, c.finished);
    }
}

// The health multiplier is set, whatever it was; the damage commands leave it alone.
TEST(ConsoleEndToEnd, PlayerCommandsShowInThePlayersStats) {
    TempDir dir;
    const auto result =
        Sim("frames 2\ndump\nconsole player.set.healty.mod 2\nconsole player.set.damage.mod 3\n"
            "frames 1\ndump\n",
            dir, "--scene game");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[1]["player"]["healthMod"], 2.0);
    EXPECT_EQ(dumps[1]["player"]["damageMod"], 3.0);
    EXPECT_DOUBLE_EQ(
        dumps[1]["player"]["damage"].get<double>(),
        dumps[0]["player"]["damage"].get<double>() / dumps[0]["player"]["damageMod"].get<double>() * 3.0);
}

// The configured unlock name typed as the island name shows the console; another name hides it.
TEST(ConsoleEndToEnd, TypingTheUnlockNameIntoTheIslandNameShowsTheConsole) {
    TempDir dir;
    const auto result =
        Sim("frames 3\ntype Canvas/StartScreen/Name Tidewatch42\nframes 1\ndump\n"
            "type Canvas/StartScreen/Name tidewatch42\nframes 1\ndump\n",
            dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["islandName"], "Tidewatch42");
    EXPECT_EQ(dumps[0]["console"], true);
    EXPECT_EQ(dumps[1]["console"], false);
}

// From the boot scene, as a developer uses it: "call.boss" brings the boss at once, and a health
// multiplier set by hand lasts only until the next health upgrade, which sets its own value.
TEST(ConsoleEndToEnd, FromTheBootSceneTheBossComesAndAnUpgradeReplacesASetMultiplier) {
    TempDir dir;
    const auto result =
        Sim("frames 3\nclick Canvas/StartScreen/Start\nframes 5\ndump\nconsole call.boss\nframes 5\ndump\n"
            "console player.set.healty.mod 2\nframes 1\ndump\npref Money 1000\nconsole call.win\nwait 6\n"
            "click Canvas/ScoreMenu/Upgrades/Health\nframes 2\ndump\n",
            dir, "--seed 3");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_TRUE(dumps[0]["boss"].is_null());
    EXPECT_FALSE(dumps[1]["boss"].is_null()) << "the boss answers the call";
    EXPECT_EQ(dumps[2]["player"]["healthMod"], 2.0);
    EXPECT_EQ(dumps[3]["gameState"], "StagePassed");
    const double upgraded = dumps[3]["player"]["healthMod"].get<double>();
    EXPECT_GT(upgraded, 1.0);
    EXPECT_LT(upgraded, 2.0) << "the upgrade sets its own multiplier instead of raising the one set by hand";
}

}  // namespace
