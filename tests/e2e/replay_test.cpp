// Replays: `sim --record FILE` writes what the script or the autopilot did as a script, and
// `sim --script FILE` plays it again to the same state. And the golden level: the autopilot plays
// one whole level under a fixed seed, and what decides it is stored.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"
#include "tests/support/Golden.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A dump without what only the autopilot reports about itself: the state a replay must reach.
json GameState(json dump) {
    dump.erase("bot");
    dump.erase("botSeconds");
    return dump;
}

// The top-level fields where two dumps differ, for a failure message.
std::string Differences(const json& a, const json& b) {
    std::string names;
    for (const auto& [key, value] : a.items()) {
        if (!b.contains(key) || b[key] != value) {
            names += " " + key;
        }
    }
    return names.empty() ? " (none)" : names;
}

struct Recorded {
    e2e::Result run;
    std::filesystem::path script;
};

// One bot level recorded in `dir`.
Recorded RecordBotLevel(const TempDir& dir, const std::string& options) {
    Recorded recorded;
    recorded.script = dir.path() / "replay.txt";
    recorded.run =
        e2e::Run("sim --bot " + options + " --data-dir " + Quote((dir.path() / "recorded").string()) +
                     " --record " + Quote(recorded.script.string()),
                 dir, "timeout 240");
    return recorded;
}

e2e::Result Replay(const TempDir& dir, const std::filesystem::path& script, const std::string& extra = "") {
    return e2e::Run("sim --data-dir " + Quote((dir.path() / "replayed").string()) + " --script " +
                        Quote(script.string()) + " " + extra,
                    dir, "timeout 240");
}

// The autopilot's level, replayed from its recording on a fresh data folder, ends in the same
// state, frame for frame: the same dump hash. The recording's header alone brings the seed and
// the advert setting back; a replay told another seed plays another game.
TEST(ReplayTest, ARecordedBotLevelReplaysToTheSameDumpHash) {
    TempDir dir;
    const Recorded recorded = RecordBotLevel(dir, "--seed 7 --ads fill");
    ASSERT_EQ(recorded.run.status, 0) << recorded.run.err;
    const auto played = recorded.run.Dumps();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_EQ(played[0]["bot"]["levels"], 1) << "a whole level was played";

    const std::string script = ReadText(recorded.script);
    EXPECT_NE(script.find("# seed: 7\n"), std::string::npos) << script.substr(0, 400);
    EXPECT_NE(script.find("# ads: fill\n"), std::string::npos);
    EXPECT_NE(script.find("# clock: 2026-01-01 12:00:00\n"), std::string::npos)
        << "the virtual clock's start";
    EXPECT_NE(script.find("\nclick Canvas/StartScreen/Start\n"), std::string::npos);
    EXPECT_NE(script.find("\nclick Canvas/ScoreMenu/Next\n"), std::string::npos);
    EXPECT_NE(script.find("\nstick "), std::string::npos);

    const auto replayed = Replay(dir, recorded.script);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto dumps = replayed.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << "the recording ends with one dump";
    const json expected = GameState(played[0]);
    EXPECT_EQ(support::Fnv1a64(dumps[0].dump()), support::Fnv1a64(expected.dump()))
        << "fields that differ:" << Differences(expected, dumps[0]);

    // Under another seed the recorded presses soon meet a screen they were not made for.
    const auto otherSeed = Replay(dir, recorded.script, "--seed 8");
    EXPECT_TRUE(otherSeed.status != 0 || otherSeed.Dumps().back().dump() != expected.dump())
        << "the command line's seed wins";
}

// A script's own actions are recorded as what they did: waits become frames, a stick set twice
// to the same place is written once, the typed text keeps its inner spaces, comments go. Its replay prints
// the same dumps the recorded run printed.
TEST(ReplayTest, AScriptRunIsRecordedAsItsActionsAndReplaysToTheSameDumps) {
    TempDir dir;
    const auto recording = dir.path() / "replay.txt";
    const auto run =
        Sim("wait 0.5\n"
            "click Canvas/Terms/Accept   # the terms\n"
            "type Canvas/StartScreen/Name Sea  Wolf\n"
            "stick 0.5 -0.25\n"
            "frames 3\n"
            "stick 0.5 -0.25\n"
            "frames 2\n"
            "click Canvas/HUD/Settings\n"
            "dump\n"
            "click Canvas/Settings/Close\n"
            "key Escape\n"
            "stick 0 0\n"
            "wait 0.1\n"
            "dump\n",
            dir, "--seed 11 --lang German --record " + Quote(recording.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(ReadText(recording));
    std::vector<std::string> actions;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] != '#') {
            actions.push_back(line);
        }
    }
    const std::vector<std::string> expected = {
        "frames 30",
        "click Canvas/Terms/Accept",
        "type Canvas/StartScreen/Name Sea  Wolf",
        "stick 0.5 -0.25",
        "frames 5",
        "click Canvas/HUD/Settings",
        "dump",
        "click Canvas/Settings/Close",
        "key Escape",
        "stick 0 0",
        "frames 6",
        "dump",
        "dump",
    };
    EXPECT_EQ(actions, expected) << ReadText(recording);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# lang: German"), lines.end());

    const auto replayed = Replay(dir, recording);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto before = run.Dumps();
    const auto after = replayed.Dumps();
    ASSERT_EQ(after.size(), 3u);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    // The closing dump shows where the recording ended (the haptics and sounds since the last
    // dump aside).
    EXPECT_EQ(after[2]["frame"], before[1]["frame"]);
    EXPECT_EQ(after[2]["prefs"], before[1]["prefs"]);
    EXPECT_EQ(after[1]["language"], "German");
    EXPECT_EQ(after[1]["islandName"], "Sea  Wolf");
}

TEST(ReplayTest, AFileThatCannotBeWrittenOrABadHeaderIsRefusedBeforeTheRun) {
    TempDir dir;
    const auto folder = e2e::Run("sim --seconds 1 --record " + Quote(dir.path().string()), dir);
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("--record: cannot write"), std::string::npos) << folder.err;

    const auto script =
        dir.Write("bad.txt", "# Driftholm replay, recorded by `driftholm sim`.\n# seed: -4\nframes 1\n");
    const auto bad = e2e::Run("sim --script " + Quote(script.string()), dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("the recording's header, seed: expected a whole number, got '-4'"),
              std::string::npos)
        << bad.err;
}

// `play --record` (here without a display, so headless): the header carries the seed it drew from
// the clock, the clock and the screen it started with, and the store it started from lies beside
// the script, so that the replay starts from the same progress.
TEST(ReplayTest, APlayRecordingCarriesItsSeedClockScreenAndStartingProgress) {
    TempDir dir;
    const auto data = dir.path() / "data";  // where Sim keeps its store
    ASSERT_EQ(Sim("pref Level 2\npref Money 640\n", dir).status, 0);
    const auto script = dir.path() / "bug.txt";
    const auto played = e2e::Run(
        "play --seconds 0.5 --data-dir " + Quote(data.string()) + " --record " + Quote(script.string()), dir,
        "env -u DISPLAY -u WAYLAND_DISPLAY");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = Lines(ReadText(script));
    const auto header = [&lines](const std::string& name) {
        for (const std::string& line : lines) {
            if (line.rfind("# " + name + ": ", 0) == 0) {
                return line.substr(name.size() + 4);
            }
        }
        return std::string();
    };
    EXPECT_FALSE(header("seed").empty());
    EXPECT_EQ(header("seed").find_first_not_of("0123456789"), std::string::npos) << header("seed");
    EXPECT_EQ(header("clock").size(), 19u) << header("clock");
    EXPECT_EQ(header("screen"), "1080x1920");
    EXPECT_EQ(header("progress").rfind("bug.txt.progress.json", 0), 0u) << header("progress");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frames 30"), lines.end()) << ReadText(script);

    const auto fresh = " --data-dir " + Quote((dir.path() / "replay").string());
    const auto imported = e2e::Run("save import " + Quote(script.string() + ".progress.json") + fresh, dir);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const auto replayed = e2e::Run("sim --script " + Quote(script.string()) + fresh, dir);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const auto dumps = replayed.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const json& end = dumps[0];
    EXPECT_EQ(end["frame"], 30);
    EXPECT_EQ(end["prefs"]["Level"], 2);
    EXPECT_EQ(end["prefs"]["Money"], 640);
}

// What decides a whole level the autopilot plays from the boot scene: when it pressed each
// control (the frame of every start, upgrade, revive and next, so every stage's end and every
// purchase), and where the level left the player (its time, the stored level and wallet, the
// tally). The joystick's path is left out of the text, being what those outcomes follow from.
std::string LevelOutcome(const std::string& recording, const json& dump) {
    std::string text;
    long frame = 0;
    for (const std::string& line : Lines(recording)) {
        if (line.rfind("frames ", 0) == 0) {
            frame += std::stol(line.substr(7));
        } else if (line.rfind("click ", 0) == 0) {
            text += std::to_string(frame) + " " + line + "\n";
        }
    }
    json end = json::object();
    for (const char* key : {"time", "frame", "money", "gameState"}) {
        end[key] = dump.at(key);
    }
    for (const char* key : {"Level", "Money"}) {
        end["prefs"][key] = dump.at("prefs").value(key, 0);
    }
    end["bot"] = dump.at("bot");
    text += end.dump() + "\n";
    return text;
}

// The level seed 5 plays as the game plays it today. A change to the rules, the generator, the
// random draws, the physics or the autopilot that alters it fails here even when it repeats
// exactly. To store a meant change: run
// `build/tests/e2e/e2e_harness_test --gtest_filter='*WholeLevel*'` and paste the hash it prints.
constexpr std::uint64_t BotLevelGolden = 0x2cd2b57df57e5e85;

TEST(ReplayTest, AWholeLevelTheBotPlaysUnderAFixedSeedEndsAsStored) {
    TempDir dir;
    const Recorded recorded = RecordBotLevel(dir, "--seed 5 --ads fill");
    ASSERT_EQ(recorded.run.status, 0) << recorded.run.err;
    const auto dumps = recorded.run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["bot"]["levels"], 1);
    EXPECT_TRUE(support::MatchesGolden(LevelOutcome(ReadText(recorded.script), dumps[0]), BotLevelGolden,
                                       "BotLevelGolden in tests/e2e/replay_test.cpp", "bot-level"));
}

}  // namespace
