/*
 * Plays short text scripts in the sandbox scene and reads the unit counts back from the JSON dumps
 * they produce. A script is one string of newline-ended commands: frames run to settle the scene,
 * soldiers are spawned, more frames let them board, and a dump records the result. The tests see
 * nothing but those dumps, so the exit status is asserted first and the dumps are read after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// The last dump stands for the final state of the run; a run without dumps gives a null value.
nlohmann::json Last(const e2e::Result& result) {
    const auto dumps = result.Dumps();
    return dumps.empty() ? nlohmann::json() : dumps.back();
}

// Puts all the soldiers on the same spot. Each line ends in a newline, so the next command can be
// appended directly.
std::string Soldiers(int count, const char* x, const char* z) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += std::string("spawn prefabs/units/soldier ") + x + " " + z + "\n";
    }
    return lines;
}

// Soldiers dropped onto the sandbox's player ship: one raft of four slots, and a second raft
// joined to its right where a test asks for it.
TEST(SandboxUnitsTest, ASoldierOnTheRaftJoinsAndTakesASlot) {
    TempDir dir;
    const auto result =
        Sim("frames 1\ndump\n" + Soldiers(1, "0.4", "-0.3") + "frames 3\ndump\nwait 2\ndump\n", dir,
            "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["player"]["units"], 0);
    EXPECT_EQ(dumps[0]["looseUnits"], 0);
    EXPECT_EQ(dumps[1]["player"]["units"], 1);
    EXPECT_EQ(dumps[1]["player"]["deadUnits"], 0);
    EXPECT_EQ(dumps[1]["looseUnits"], 0);
    EXPECT_EQ(dumps[2]["player"]["units"], 1) << "it stays aboard while it runs to its slot";
}

TEST(SandboxUnitsTest, AFifthSoldierOnAFullRaftGoesToTheRaftWithRoom) {
    TempDir dir;
    const auto result = Sim(
        "frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n" + Soldiers(5, "0", "0") + "frames 3\ndump\n",
        dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dump = Last(result);
    EXPECT_EQ(dump["player"]["rafts"], 2);
    EXPECT_EQ(dump["player"]["units"], 5) << "four on the touched raft, one carried to the other";
    EXPECT_EQ(dump["looseUnits"], 0);
}

TEST(SandboxUnitsTest, WithEverySlotTakenASoldierStaysLoose) {
    TempDir dir;
    const auto result = Sim("frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n" + Soldiers(9, "0", "0") +
                                "frames 3\ndump\nwait 1\ndump\n",
                            dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    for (const auto& dump : dumps) {
        // Two rafts of four slots hold eight, so the ninth stays loose, and still does a second
        // later in the other dump.
        EXPECT_EQ(dump["player"]["units"], 8);
        EXPECT_EQ(dump["looseUnits"], 1);
    }
}

}  // namespace
