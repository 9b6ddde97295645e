#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The game binary running beside the test, its standard output read line by line as it comes.
class Child {
public:
    explicit Child(const std::string& args) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        const std::string command = "exec " + Quote(DRIFTHOLM_BIN) + " " + args + " 2>/dev/null </dev/null";
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (chdir(DRIFTHOLM_SOURCE_DIR) == 0) {
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(out[1]);
        _out = out[0];
    }
    ~Child() {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) {
            close(_out);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The next line of output without its newline; empty if none comes within 30 seconds.
    std::string ReadLine() {
        std::string line;
        pollfd ready{_out, POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 30000) == 1 && read(_out, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    // Sends the signal and waits for the end; the raw wait status.
    int Stop(int signal) {
        int raw = -1;
        kill(_pid, signal);
        waitpid(_pid, &raw, 0);
        _pid = -1;
        return raw;
    }

private:
    pid_t _pid = -1;
    int _out = -1;
};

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
    // The game scene's start screen adds what a first start writes (the island's name, skin 0,
    // the extra-money key); the earlier game's keys are read back as they were stored.
    nlohmann::json after = dumps[1]["prefs"];
    for (const char* written : {"ExtraMoney", "Name", "UnlockedSkin0"}) {
        EXPECT_TRUE(after.contains(written)) << written;
        after.erase(written);
    }
    EXPECT_EQ(after, stored);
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
        {"console no.such.command\n", "unknown command \"no.such.command\""},
        {"stick 2 0\n", "[-1, 1]"},
        {"key Banana\n", "key: no key named 'Banana'"},
        {"key F13\n", "key: no key named 'F13'"},
        {"key a\n", "key: no key named 'a'"},
        // A run longer than a day of game time is a slip, not a wish to wait for years.
        {"frames 1e12\n", "at most 5184000 frames"},
        {"wait 1e9\n", "SECONDS must lie in [0, 86400]"},
        // The console logs its own failure too; stderr says it once, in the line's message.
        {"console nosuch\n", "unknown command \"nosuch\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = Sim(std::string("dump\n") + c.script + "dump\n", dir);
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_EQ(Occurrences(result.err, c.expected), 1u) << c.script << " gave: " << result.err;
        EXPECT_EQ(Occurrences(result.err, "\n"), 1u) << "one message: " << result.err;
        EXPECT_EQ(result.Dumps().size(), 1u) << "the run stops at the bad line: " << c.script;
    }
}

TEST(HarnessTest, KeyLinesTakeEveryNameTheWindowSends) {
    std::string script;
    for (const char* name : {"A",         "Z",      "Alpha0", "Alpha9",    "F1",          "F9",
                             "F10",       "F12",    "Escape", "Return",    "KeypadEnter", "Space",
                             "Backspace", "Delete", "Tab",    "LeftArrow", "RightArrow",  "UpArrow",
                             "DownArrow", "Home",   "End",    "LeftShift", "RightShift"}) {
        script += std::string("key ") + name + "\n";
    }
    TempDir dir;
    const auto result = Sim(script + "dump\n", dir);
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.Dumps().size(), 1u);
}

TEST(HarnessTest, BadArgumentsGiveStatusTwoWithOneClearMessage) {
    TempDir dir;
    const std::string folder = Quote(dir.path().string());
    const std::string data = " --data-dir " + Quote((dir.path() / "data").string());
    struct Case {
        std::string args;
        std::string expected;
    };
    const Case cases[] = {
        {"sim --ads sometimes", "--ads"},
        {"sim --review maybe", "--review"},
        {"sim --no-such-flag", "--no-such-flag"},
        {"sim --script " + Quote((dir.path() / "missing.txt").string()), "--script: cannot open"},
        {"sim --script " + folder, "is a folder, not a script file"},
        // Only the harness reads scripts; the game does not take one and ignore it.
        {"play --script " + Quote((dir.path() / "missing.txt").string()), "--script"},
        {"sim --seconds -1", "from 0 to 86400, got '-1'"},
        {"sim --seconds 1e9", "from 0 to 86400, got '1e9'"},
        {"sim --seed -3", "got '-3'"},
        {"sim --clock yesterday", "--clock: bad date-time \"yesterday\""},
        {"sim --scene nosuchscene", "--scene: no scene 'nosuchscene'"},
        {"play --seconds 0.1 --scene nosuchscene", "--scene: no scene 'nosuchscene'"},
        {"sim --log " + Quote((dir.path() / "no" / "such" / "run.log").string()), "--log: cannot write"},
        {"play --seconds 0.1 --log " + folder, "--log: cannot write"},
        {"sim --events /dev/null/events.jsonl", "--events: cannot write"},
        {"sim --data-dir /dev/null/data", "--data-dir: cannot make the folder"},
        {"validate --content " + Quote((dir.path() / "missing").string()), "--content: no folder"},
    };
    for (const Case& c : cases) {
        const bool ownData =
            c.args.find("--data-dir") != std::string::npos || c.args.rfind("validate", 0) == 0;
        const auto result = e2e::Run(c.args + (ownData ? "" : data), dir);
        EXPECT_EQ(result.status, 2) << c.args << " gave: " << result.err;
        EXPECT_EQ(Occurrences(result.err, c.expected), 1u) << c.args << " gave: " << result.err;
        // No range ending in the largest double, no stack of repeated errors.
        EXPECT_EQ(result.err.find("1797693"), std::string::npos) << result.err;
        EXPECT_LE(Occurrences(result.err, "\n"), 2u) << c.args << " gave: " << result.err;
        EXPECT_TRUE(result.Dumps().empty()) << c.args;
    }
}

TEST(HarnessTest, SimHelpListsTheScriptCommands) {
    TempDir dir;
    const auto help = e2e::Run("sim --help", dir);
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"wait SECONDS", "frames N", "console COMMAND [NUM]", "stick X Y", "key NAME",
                                "ad load|show|close|click|reward|fail", "spawn PREFAB X Z", "click PATH",
                                "type PATH TEXT", "pref KEY VALUE", "dump", "screenshot FILE", "quit"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
}

// A run that reports nothing still leaves its (empty) events file, named or the default one.
TEST(HarnessTest, TheEventsFileExistsFromTheStart) {
    TempDir dir;
    const auto events = dir.path() / "new" / "events.jsonl";
    const auto named = Sim("quit\n", dir, "--events " + Quote(events.string()));
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(events));

    TempDir other;
    const auto plain = Sim("quit\n", other);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(other.path() / "data" / "analytics.jsonl"));
}

TEST(HarnessTest, PrefLinesStoreIntsAndStrings) {
    TempDir dir;
    const auto result = Sim("pref coins 25\npref name Raft-1\npref big 99999999999\ndump\n", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["prefs"]["coins"], 25);
    EXPECT_EQ(dumps[0]["prefs"]["name"], "Raft-1");
    EXPECT_EQ(dumps[0]["prefs"]["big"], "99999999999") << "too big for an int: kept as written";
}

// Ctrl+C and SIGTERM save the store before the game ends, and the process ends by that signal.
TEST(HarnessTest, StopSignalsSaveTheStoreFirst) {
    for (const int signal : {SIGTERM, SIGINT}) {
        TempDir dir;
        const std::string data = " --data-dir " + Quote((dir.path() / "data").string());
        const auto script = dir.Write("long.txt", "pref survivor 42\ndump\nwait 80000\n");
        {
            Child sim("sim --scene sandbox --script " + Quote(script.string()) + data);
            // The dump line arrives while the run goes on: each is flushed as it is written.
            ASSERT_EQ(sim.ReadLine().substr(0, 1), "{") << "signal " << signal;
            const int raw = sim.Stop(signal);
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signal) << "signal " << signal << ": " << raw;
        }
        const auto dumps = Sim("dump\n", dir).Dumps();
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["prefs"]["survivor"], 42) << "signal " << signal;
    }

    TempDir dir;
    Child play("play --seconds 80000 --data-dir " + Quote((dir.path() / "data").string()));
    ASSERT_FALSE(play.ReadLine().empty());
    const int raw = play.Stop(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite"));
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

// What the seeded battle decides, dump by dump: time, the loose rafts and soldiers, and each
// island's motion, size, crew, strength and fate. Fields that only describe the battle (labels,
// skins, sounds, adverts, object counts) are left out, so that a new dump field or a new scene
// object does not count as a changed battle.
std::string BattleOutcome(const std::vector<nlohmann::json>& dumps) {
    static constexpr const char* Top[] = {"time", "frame", "looseRafts", "looseUnits", "explosionsActive"};
    static constexpr const char* Ship[] = {
        "name",      "position", "velocity", "rafts", "raftPositions", "direction", "speed",   "units",
        "deadUnits", "health",   "damage",   "alive", "healthMod",     "damageMod", "battles", "sinking"};
    std::string text;
    for (const auto& dump : dumps) {
        nlohmann::json line = support::Pick(dump, Top);
        line["player"] = support::Pick(dump.at("player"), Ship);
        for (const auto& each : dump.at("ships")) {
            line["ships"].push_back(support::Pick(each, Ship));
        }
        text += line.dump();
        text += '\n';
    }
    return text;
}

// The seeded battle as the game plays it today. A change to the game's rules, its random draws or
// the physics that alters the battle fails here even when it repeats exactly.
// To store a meant change: run `build/tests/e2e/e2e_harness_test --gtest_filter='*Stored*'` and
// paste the hash its failure prints here.
constexpr std::uint64_t BattleGolden = 0x7b600b669602ad61;

TEST(HarnessTest, ASeededBattleEndsAsStored) {
    TempDir dir;
    const auto result = Sim(e2e::BattleScript(), dir, "--scene sandbox --seed 7");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(support::MatchesGolden(BattleOutcome(result.Dumps()), BattleGolden,
                                       "BattleGolden in tests/e2e/harness_test.cpp", "battle"));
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

// From a folder without content/, the game finds the one above its binary (build/driftholm).
TEST(HarnessTest, FindsItsContentFromAnyFolder) {
    const auto source = std::filesystem::canonical(DRIFTHOLM_SOURCE_DIR).string() + "/";
    if (std::filesystem::canonical(DRIFTHOLM_BIN).string().rfind(source, 0) != 0) {
        GTEST_SKIP() << "the binary is built outside the source tree";
    }
    TempDir dir;
    const std::string command =
        "cd " + Quote(dir.path().string()) + " && " + Quote(DRIFTHOLM_BIN) + " validate 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        out += buffer.data();
    }
    EXPECT_EQ(pclose(pipe), 0) << out;
    const auto content = std::filesystem::canonical(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content");
    EXPECT_NE(out.find("content OK: " + content.string()), std::string::npos) << out;
}

// Keeps the display away from the game started inside its scope, so `play` runs headless even
// under a display server.
class NoDisplay {
public:
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name)) {
                _saved.emplace_back(name, value);
                unsetenv(name);
            }
        }
    }
    ~NoDisplay() {
        for (const auto& [name, value] : _saved) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> _saved;
};

TEST(HarnessTest, PlayRunsHeadlessAndSaysWhereDataWent) {
    TempDir dir;
    const NoDisplay headless;
    const auto result = e2e::Run("play --seconds 1 --data-dir " + Quote((dir.path() / "data").string()), dir);
    EXPECT_EQ(result.status, 0) << result.err;
    if (result.err.find("offscreen rendering is not part of this build") == std::string::npos) {
        EXPECT_NE(result.out.find("screenshot: "), std::string::npos) << result.out << result.err;
    }
    EXPECT_NE(result.out.find("prefs.sqlite"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite"));
}

}  // namespace
