#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// How the label writes a number: rounded to a whole number, halves away from zero.
std::string Whole(const nlohmann::json& value) {
    const long long rounded = std::llround(value.get<double>());
    return std::to_string(rounded);
}

// The player's ship with two rafts and six soldiers meets an enemy of three soldiers on three
// rafts and fights it to the end; a dump every half second.
std::string Scenario() {
    std::string script = "frames 1\nspawn prefabs/rafts/raft 2.1 0\nframes 3\n";
    for (int i = 0; i < 6; ++i) {
        script += "spawn prefabs/units/soldier 0 0\n";
    }
    script +=
        "frames 3\n"
        "spawn prefabs/ships/enemy 0 6\nframes 1\n"
        "spawn prefabs/rafts/raft 2.1 6\nspawn prefabs/rafts/raft -2.1 6\nframes 3\n"
        "dump\n"
        "stick 0 1\nwait 1\nstick 0 0\n";
    for (int i = 0; i < 50; ++i) {
        script += "wait 0.5\ndump\n";
    }
    return script;
}

// The labels show what the ships' stats say, all through a battle, and the loser's hides.
TEST(ShipLabelHarnessTest, LabelsShowTheShipsHealthAndDamageThroughABattle) {
    TempDir dir;
    const auto result = Sim(Scenario(), dir, "--scene sandbox");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 51u);

    const auto& before = dumps.front();
    ASSERT_EQ(before["ships"].size(), 1u);
    const auto& playerLabel = before["player"]["label"];
    ASSERT_TRUE(playerLabel.is_object()) << before["player"].dump();
    const std::string name = playerLabel["name"].get<std::string>();
    EXPECT_TRUE(std::regex_match(name, std::regex("Player[0-8]{4}"))) << name;
    EXPECT_EQ(playerLabel["health"], "60");
    EXPECT_EQ(playerLabel["damage"], "12");
    EXPECT_EQ(playerLabel["shown"], true);
    const auto& enemyLabel = before["ships"][0]["label"];
    ASSERT_TRUE(enemyLabel.is_object());
    EXPECT_EQ(enemyLabel["health"], "30");
    EXPECT_EQ(enemyLabel["damage"], "6");

    bool fought = false;
    bool drained = false;
    for (const auto& d : dumps) {
        SCOPED_TRACE(d["time"].dump());
        for (const auto* ship : {&d["player"], &d["ships"][0]}) {
            const auto& label = (*ship)["label"];
            ASSERT_TRUE(label.is_object());
            if (label["shown"] != true) {
                continue;
            }
            EXPECT_EQ(label["health"], Whole((*ship)["health"]));
            EXPECT_EQ(label["damage"], Whole((*ship)["damage"]));
        }
        EXPECT_EQ(d["player"]["label"]["name"], name) << "the name stays";
        fought = fought || d["player"]["battles"] == 1;
        drained = drained || d["player"]["label"]["health"] != "60";
    }
    EXPECT_TRUE(fought) << "the ships never met";
    EXPECT_TRUE(drained) << "the player's label never showed a loss";

    const auto& last = dumps.back();
    EXPECT_EQ(last["ships"][0]["alive"], false);
    EXPECT_EQ(last["ships"][0]["label"]["shown"], false) << "the loser's label hides with its ship";
    EXPECT_EQ(last["player"]["label"]["shown"], true);
}

}  // namespace
