/*
 * Checks what floats on the water: a chest pays and a barrel goes off for the player's ship, once
 * each, and neither reacts to an enemy ship. The scripts spawn prefabs at chosen spots, let time
 * pass and dump between the steps; the first test also reads the run's log, to compare the haptics
 * written there with those in the dumps.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Reads the bytes through stream buffer iterators, which keep blanks and line ends. A file that
// cannot be opened gives an empty string, so a missing log shows up as a count of 0.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A chest and a barrel spawned in the path of the player's ship on the sandbox: the ship sails
// over both, and each counts once (the log shows the haptics each played).
TEST(WorldTest, AChestPaysItsAmountOnceAndABarrelGoesOffOnce) {
    TempDir dir;
    const auto log = dir.path() / "run.log";
    const auto result =
        Sim("frames 1\ndump\n"
            "spawn prefabs/world/chest 0 4\n"
            "spawn prefabs/world/barrel 0 9\n"
            "frames 1\ndump\n"
            "stick 0 1\n"
            "wait 1\ndump\n"
            "wait 1.5\ndump\n"
            "stick 0 0\n"
            "wait 3\ndump\n",
            dir, "--scene sandbox --log " + Quote(log.string()));
    ASSERT_EQ(result.status, 0) << result.err;
    auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 5u);
    // The dump taken before the spawns is copied out and removed, so from here dumps[0] is the sea
    // with both pickups, dumps[1] is 1 s into sailing, dumps[2] is 2.5 s in, and dumps[3] is 3 s
    // after the stick was let go.
    const auto before = dumps.front();
    dumps.erase(dumps.begin());

    EXPECT_EQ(dumps[0]["money"], 0);
    EXPECT_EQ(dumps[0]["pickups"]["chests"], 1);
    EXPECT_EQ(dumps[0]["pickups"]["barrels"], 1);
    EXPECT_TRUE(dumps[0]["unlocked"].is_null()) << "the bare sandbox opens no unlock store";

    EXPECT_EQ(dumps[1]["money"], 25) << "the chest's count";
    EXPECT_EQ(dumps[1]["prefs"]["Money"], 25) << "stored at once";
    EXPECT_EQ(dumps[1]["pickups"]["chests"], 0);
    EXPECT_EQ(dumps[1]["pickups"]["barrels"], 1);

    EXPECT_EQ(dumps[2]["pickups"]["barrels"], 0) << "the ship ran into the barrel";
    EXPECT_EQ(dumps[2]["player"]["rafts"], 1) << "a barrel does nothing to the ship itself";
    EXPECT_EQ(dumps[3]["money"], 25) << "paid once, and only once";
    EXPECT_EQ(dumps[3]["objects"], before["objects"]) << "both gone two seconds after, their pop too";
    EXPECT_EQ(before["pickups"]["chests"], 0);

    // The haptics each dump reports were played since the one before.
    int light = 0;
    int failure = 0;
    for (const auto& dump : dumps) {
        for (const auto& played : dump["haptics"]) {
            light += played == "LightImpact" ? 1 : 0;
            failure += played == "Failure" ? 1 : 0;
        }
    }
    EXPECT_EQ(light, 1);
    EXPECT_EQ(failure, 1);
    // The log covers the whole run, including the time before the removed dump, so a haptic played
    // twice cannot hide between dumps.
    const std::string text = ReadFile(log);
    EXPECT_EQ(Count(text, "Haptic: LightImpact"), 1) << text;
    EXPECT_EQ(Count(text, "Haptic: Failure"), 1) << text;
}

// The chest lies right on the enemy and the barrel 2 units beside it, while the player's ship gets
// no stick input and stays far off. Three seconds leave time for a wrong pickup to show.
TEST(WorldTest, PickupsOfAnotherShipStayAfloat) {
    TempDir dir;
    const auto result =
        Sim("frames 1\n"
            "spawn prefabs/ships/enemy 0 20\n"
            "spawn prefabs/world/chest 0 20\n"
            "spawn prefabs/world/barrel 2 20\n"
            "wait 3\ndump\n",
            dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dump = result.Dumps().back();
    EXPECT_EQ(dump["money"], 0);
    EXPECT_EQ(dump["pickups"]["chests"], 1);
    EXPECT_EQ(dump["pickups"]["barrels"], 1);
}

}  // namespace
