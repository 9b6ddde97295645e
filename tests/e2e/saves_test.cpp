// The moments the game commits its store at, read from the save log (--save-log): each moment a
// player can reach commits what it changed at once, not only on quit, so a killed game keeps it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/Run.h"

namespace {

using e2e::Quote;
using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

// The game scene, the terms already answered (itself a settings change).
constexpr const char* Accept = "wait 0.5\nclick Canvas/Terms/Accept\n";

struct Save {
    json begin;  // {"save":N,"why":...,"set":{...},...}
    bool committed = false;
};

std::vector<Save> ReadSaveLog(const std::filesystem::path& file) {
    std::vector<Save> saves;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const json entry = json::parse(line);
        if (entry.contains("save")) {
            saves.push_back({entry, false});
        } else if (entry.contains("committed")) {
            EXPECT_FALSE(saves.empty());
            EXPECT_EQ(entry["committed"], saves.back().begin["save"])
                << "a commit answers the save before it";
            saves.back().committed = true;
        }
    }
    return saves;
}

// The first committed save made for `why` that wrote `key`; null when there is none.
json FindSave(const std::vector<Save>& saves, const std::string& why, const std::string& key) {
    for (const Save& save : saves) {
        if (save.committed && save.begin["why"] == why && save.begin["set"].contains(key)) {
            return save.begin;
        }
    }
    return nullptr;
}

TEST(SavePointsTest, EachMomentCommitsWhatItChanged) {
    struct Case {
        const char* name;
        std::string script;
        const char* why;
        const char* key;
        json value;  // null: any value
    };
    const Case cases[] = {
        {"terms answered", Accept, "settings", "TermsServiceAccept", nullptr},
        {"sound switched", std::string(Accept) + "click Canvas/HUD/Settings\nclick Canvas/Settings/Sound\n",
         "settings", "Sound", 1},
        {"water look switched",
         std::string(Accept) + "click Canvas/HUD/Settings\nclick Canvas/Settings/Water\n", "settings",
         "Water", 1},
        {"island renamed", std::string(Accept) + "type Canvas/StartScreen/Name Tidewatch\n", "name", "Name",
         "Tidewatch"},
        {"skin chosen", std::string(Accept) + "click Canvas/StartScreen/Skins/Skin0\n", "skin", "ActiveSkin",
         0},
        // Whatever was written before the window went away is committed with it.
        {"window hidden", std::string(Accept) + "pref SoakMark 7\nhidden 1\nhidden 0\n", "hidden", "SoakMark",
         7},
        {"quit", std::string(Accept) + "pref SoakMark 8\nquit\n", "quit", "SoakMark", 8},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto log = dir.path() / "saves.jsonl";
        const auto run = Sim(c.script + "frames 1\n", dir, "--save-log " + Quote(log.string()));
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const auto saves = ReadSaveLog(log);
        const json save = FindSave(saves, c.why, c.key);
        ASSERT_FALSE(save.is_null()) << c.name << ": no committed '" << c.why << "' save of " << c.key;
        if (!c.value.is_null()) {
            EXPECT_EQ(save["set"][c.key], c.value) << c.name;
        }
        // Settings, names and skins are committed as they happen, before the run ends.
        if (std::string(c.why) != "quit") {
            EXPECT_NE(saves.back().begin["save"], save["save"]) << c.name << ": saved only at the end";
        }
    }
}

// The bot's level: every stage end and every upgrade bought is a committed save of the wallet.
TEST(SavePointsTest, StageEndsAndPurchasesCommitTheMoney) {
    TempDir dir;
    const auto log = dir.path() / "saves.jsonl";
    const auto run = e2e::Run("sim --bot --seed 5 --data-dir " + Quote((dir.path() / "data").string()) +
                                  " --save-log " + Quote(log.string()),
                              dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const auto saves = ReadSaveLog(log);
    int stageEnds = 0;
    int purchases = 0;
    for (const Save& save : saves) {
        EXPECT_TRUE(save.committed) << save.begin;
        stageEnds += save.begin["why"] == "stage end" ? 1 : 0;
        purchases += save.begin["why"] == "purchase" && save.begin["set"].contains("Money") ? 1 : 0;
    }
    const json& bot = dumps[0]["bot"];
    EXPECT_EQ(stageEnds, bot["stagesWon"].get<int>() + bot["stagesLost"].get<int>());
    EXPECT_EQ(purchases, bot["upgrades"].get<int>());
}

}  // namespace
