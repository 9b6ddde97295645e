#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

nlohmann::json LastDump(const e2e::Result& result) {
    const auto dumps = result.Dumps();
    return dumps.empty() ? nlohmann::json() : dumps.back();
}

bool HasCell(const nlohmann::json& ship, double x, double z) {
    for (const auto& p : ship["raftPositions"]) {
        if (std::abs(p[0].get<double>() - x) < 1e-3 && std::abs(p[1].get<double>() - z) < 1e-3) {
            return true;
        }
    }
    return false;
}

TEST(SandboxTest, StartsWithOneRaftAndMovementUnlocked) {
    TempDir dir;
    const auto result = Sim("frames 1\ndump\n", dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dump = LastDump(result);
    EXPECT_EQ(dump["globalLock"], false);
    EXPECT_EQ(dump["areaSize"], 40.0);
    EXPECT_EQ(dump["player"]["rafts"], 1);
    EXPECT_EQ(dump["player"]["enabled"], true);
    EXPECT_EQ(dump["player"]["moveEnabled"], true);
    EXPECT_EQ(dump["looseRafts"], 0);
    EXPECT_TRUE(dump["ships"].empty());
}

TEST(SandboxTest, ALooseRaftAgainstASideJoinsInTheNextCell) {
    TempDir dir;
    const auto result =
        Sim("frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\ndump\n", dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dump = LastDump(result);
    EXPECT_EQ(dump["player"]["rafts"], 2);
    EXPECT_TRUE(HasCell(dump["player"], 2, 0)) << dump["player"].dump();
    EXPECT_EQ(dump["looseRafts"], 0);
}

TEST(SandboxTest, ARaftFillsAnLShapedGapOnce) {
    TempDir dir;
    const auto result =
        Sim("frames 1\n"
            "spawn prefabs/rafts/raft 2.1 0\nframes 3\n"
            "spawn prefabs/rafts/raft 0 2.1\nframes 3\n"
            "spawn prefabs/rafts/raft 2.05 2.05\nframes 3\n"
            "dump\n",
            dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto player = LastDump(result)["player"];
    EXPECT_EQ(player["rafts"], 4);
    EXPECT_TRUE(HasCell(player, 2, 0));
    EXPECT_TRUE(HasCell(player, 0, 2));
    EXPECT_TRUE(HasCell(player, 2, 2));
}

TEST(SandboxTest, TheStickSteersAtFullSpeedAndTheEdgeTurnsTheShipBack) {
    TempDir dir;
    const auto result = Sim("stick 1 0\nwait 1\ndump\nwait 11\ndump\n", dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    // The body's water drag (what brings a bounced ship to a stop) leaves a steered ship's
    // velocity alone: it moves at exactly its speed, within one physics step of 5 units a second.
    const auto& moving = dumps[0]["player"];
    EXPECT_NEAR(moving["speed"].get<double>(), 5.0, 1e-6);
    EXPECT_NEAR(moving["velocity"][0].get<double>(), 5.0, 1e-3);
    EXPECT_NEAR(moving["position"][0].get<double>(), 5.0, 0.1 + 1e-3);

    // Held for twelve seconds it would be at x = 60; the edge at 40 keeps turning it back, so it
    // stays within a step of the edge, moving at full speed one way or the other.
    const auto& held = dumps[1]["player"];
    EXPECT_NEAR(held["position"][0].get<double>(), 40.0, 0.25);
    EXPECT_NEAR(std::abs(held["velocity"][0].get<double>()), 5.0, 1e-3);
}

}  // namespace
