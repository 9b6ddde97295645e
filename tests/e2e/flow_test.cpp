// The level flow through the harness: with no --scene the run starts at the boot scene, as `play`
// does, and the flow's console commands move the level on; read back through the dumps, the store
// and the events file.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

// Reads the file as one JSON record per line and keeps matches in file order, so callers may
// compare sequences. A file that cannot be opened gives an empty list, not an error, which is why
// the tests check the count before they index. A blank or malformed line makes the parse throw and
// fails the test.
std::vector<json> EventsNamed(const std::filesystem::path& file, const std::string& name) {
    std::vector<json> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const json record = json::parse(line);
        // A record without a name reads as an empty string here, so it is skipped instead of
        // throwing.
        if (record.value("name", "") == name) {
            found.push_back(record);
        }
    }
    return found;
}

TEST(FlowHarness, TheBootSceneOpensTheGameOnTheStartScreen) {
    TempDir dir;
    // The first dump must come before the pref line: it shows the name the game chose itself, the
    // second the stored one replacing it.
    const auto result = Sim("frames 3\ndump\npref Name Reef\ndump\n", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    // ASSERT, not EXPECT: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["scene"], 1) << "the boot scene has loaded the game scene";
    EXPECT_EQ(dumps[0]["gameState"], "MainMenu");
    EXPECT_EQ(dumps[0]["globalLock"], true) << "nothing moves on the start screen";
    // A fresh install's island is named by the start screen: "Player" and four digits.
    EXPECT_EQ(dumps[0]["islandName"].get<std::string>().substr(0, 6), "Player");
    EXPECT_TRUE(dumps[0]["stage"].is_null());
    EXPECT_EQ(dumps[1]["islandName"], "Reef");
}

TEST(FlowHarness, ConsoleCommandsEndStagesAndFinishTheLevel) {
    TempDir dir;
    const auto events = dir.path() / "events.jsonl";
    // The first and last dumps follow their console command with no frames between, so they see
    // the state the command itself sets. The frames after call.levelwin let the scene load again
    // before the second dump.
    const auto result =
        Sim("frames 3\n"
            "stage 0 0\n"
            "console call.win\n"
            "dump\n"
            "console call.levelwin\n"
            "frames 3\n"
            "dump\n"
            "stage 1 0\n"
            "console call.lose\n"
            "dump\n",
            dir, "--events " + Quote(events.string()));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["gameState"], "StagePassed");
    EXPECT_EQ(dumps[0]["globalLock"], true) << "a won stage holds every ship";
    EXPECT_TRUE(dumps[0]["bossTimer"].is_null()) << "the boss countdown stops with the stage";

    EXPECT_EQ(dumps[1]["prefs"]["Level"], 1);
    EXPECT_EQ(dumps[1]["gameState"], "MainMenu") << "the game scene was loaded again";
    EXPECT_TRUE(dumps[1]["stage"].is_null());

    // A lost stage reports the same state name as a won one, so the lock is what tells this dump
    // from the first.
    EXPECT_EQ(dumps[2]["gameState"], "StagePassed");
    EXPECT_EQ(dumps[2]["globalLock"], false) << "a loss leaves the movement lock as it was";

    // Counts records of every channel. Exactly one also shows that the later call.lose ended a
    // stage without ending the level.
    const auto levels = EventsNamed(events, "level_finish");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["params"]["result"], "win");
    EXPECT_EQ(levels[0]["params"]["progress"], 100);
}

// The road of a level as a player takes it: start, a won stage with a health upgrade bought,
// continue, a loss, the revive for an advert, a second loss with the revive disabled, and the
// level again from its first stage.
TEST(FlowHarness, ALevelFromTheStartScreenToItsLossAndBack) {
    TempDir dir;
    const auto events = dir.path() / "events.jsonl";
    // Money is stored before Start so that the upgrade can be paid for, and Health is clicked
    // before Next, which leaves the score menu. The dumps are, in order: started, won, next stage,
    // lost, revived, lost again, back at the start screen, started again.
    const auto result =
        Sim("frames 5\n"
            "pref Money 100\n"
            "click Canvas/StartScreen/Start\n"
            "frames 2\n"
            "dump\n"
            "console call.win\n"
            "wait 6\n"
            "dump\n"
            "click Canvas/ScoreMenu/Upgrades/Health\n"
            "click Canvas/ScoreMenu/Next\n"
            "frames 2\n"
            "dump\n"
            "console call.lose\n"
            "wait 6\n"
            "dump\n"
            "click Canvas/ScoreMenu/Revive\n"
            "wait 5\n"
            "dump\n"
            "console call.lose\n"
            "wait 6\n"
            "dump\n"
            "click Canvas/ScoreMenu/Next\n"
            "frames 3\n"
            "dump\n"
            "click Canvas/StartScreen/Start\n"
            "frames 2\n"
            "dump\n",
            dir, "--ads fill --events " + Quote(events.string()));
    ASSERT_EQ(result.status, 0) << result.err;
    const auto d = result.Dumps();
    ASSERT_EQ(d.size(), 8u);

    EXPECT_EQ(d[0]["gameState"], "InGame");
    EXPECT_EQ(d[0]["stage"], 0);
    EXPECT_EQ(d[0]["globalLock"], false);

    EXPECT_EQ(d[1]["gameState"], "StagePassed");
    EXPECT_EQ(d[1]["scoreMenu"]["win"], true);

    EXPECT_EQ(d[2]["gameState"], "InGame");
    EXPECT_EQ(d[2]["stage"], 1) << "continuing plays the next stage";
    // Compared without a tolerance, so the dumped number must parse to the same double as 1.2.
    EXPECT_EQ(d[2]["player"]["healthMod"], 1.2) << "the health upgrade was bought";

    EXPECT_EQ(d[3]["scoreMenu"]["lose"], true);
    EXPECT_EQ(d[3]["scoreMenu"]["reviveInteractable"], true);

    EXPECT_TRUE(d[4]["scoreMenu"].is_null()) << "the revive closed the score menu";
    EXPECT_EQ(d[4]["stage"], 1) << "the revive plays the same stage again";
    EXPECT_EQ(d[4]["gameState"], "StagePassed") << "a revive leaves the game state as it was";

    EXPECT_EQ(d[5]["scoreMenu"]["reviveInteractable"], false) << "one revive per stage";

    // The same Next button that led to stage 1 after the win leads here after a loss.
    EXPECT_EQ(d[6]["gameState"], "MainMenu") << "a lost level reloads the game scene";
    EXPECT_TRUE(d[6]["stage"].is_null());
    EXPECT_EQ(d[7]["stage"], 0) << "the level starts again at its first stage";
    // The default covers a store where Level was never written; either way no level was gained.
    EXPECT_EQ(d[7]["prefs"].value("Level", 0), 0);

    // Entries are grouped by event name, not by time: both level starts come first although the
    // second was sent last. Missing fields become an empty result and -1, so a start reads
    // "level_start::-1".
    std::vector<std::string> road;
    for (const char* name : {"level_start", "stage_finish", "level_finish"}) {
        for (const json& e : EventsNamed(events, name)) {
            // Keeps one channel, so an event also recorded under another is not counted twice.
            if (e.value("channel", "") == "sdk") {
                road.push_back(std::string(name) + ":" + e["params"].value("result", "") + ":" +
                               std::to_string(e["params"].value("progress", -1)));
            }
        }
    }
    // Two clicks on Start give two level starts; continuing and reviving add none. The stage is
    // lost twice, yet just one lost stage_finish is expected.
    EXPECT_EQ(road, (std::vector<std::string>{"level_start::-1", "level_start::-1", "stage_finish:win:100",
                                              "stage_finish:lose:0", "level_finish:lose:25"}));
}

}  // namespace
