#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// A raft joins the player's island on the sandbox: its "+ 1" flies for about a second and lands.
TEST(PopUpsHarnessTest, ARaftJoiningThePlayerShowsAPopUpUntilItLands) {
    TempDir dir;
    const auto result =
        Sim("frames 1\ndump\n"
            "spawn prefabs/rafts/raft 2.1 0\nframes 3\ndump\n"
            "wait 0.5\ndump\n"
            "wait 1\ndump\n",
            dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(dumps[0]["popups"], 0) << "the island's first raft is no gain";
    EXPECT_EQ(dumps[1]["player"]["rafts"], 2);
    EXPECT_EQ(dumps[1]["popups"], 1);
    EXPECT_EQ(dumps[2]["popups"], 1) << "still in the air half a second later";
    EXPECT_EQ(dumps[3]["popups"], 0) << "landed";
}

}  // namespace
