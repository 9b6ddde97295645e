#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/persistence/Prefs.h"
#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// A player who owns the first two building types of the order: the whole game from the boot scene
// delivers both rafts beside the island, with no filler between them, and the dump tells the next
// building due and that nothing is due yet.
TEST(UnlocksTest, OwnedBuildingRaftsArriveWhenTheGameSceneStarts) {
    TempDir dir;
    {
        engine::Prefs prefs(dir.path() / "data" / "prefs.sqlite");
        prefs.SetInt("pub_-1578770915", 1);  // medicine
        prefs.SetInt("pub_879706109", 1);    // weaponary
        prefs.Save();
    }
    const auto result = Sim("frames 2\ndump\nwait 2\ndump\n", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    const auto& last = dumps[1];
    EXPECT_EQ(last["unlocked"]["player"], nlohmann::json::parse(R"(["medicine", "weaponary"])"));
    EXPECT_EQ(last["unlocked"]["enemies"], nlohmann::json::parse(R"(["medicine", "weaponary"])"))
        << "what the player has, the enemies keep";
    EXPECT_EQ(
        last["unlock"],
        nlohmann::json::parse(R"({"passedStages": 0, "next": "medicine", "ready": false, "difference": 0})"));
    // Laid out beside the player's island, the rafts join it as they touch it; either way both
    // building rafts are there, the second half a second after the first.
    const auto buildings = [](const nlohmann::json& dump) {
        std::multiset<std::string> all;
        for (const auto& kind : dump["looseBuildings"]) {
            all.insert(kind.get<std::string>());
        }
        for (const auto& kind : dump["player"]["buildings"]) {
            all.insert(kind.get<std::string>());
        }
        return all;
    };
    EXPECT_EQ(buildings(dumps[0]), (std::multiset<std::string>{"medicine"}));
    EXPECT_EQ(buildings(last), (std::multiset<std::string>{"medicine", "weaponary"}))
        << last["player"].dump();
}

// From the boot scene: accepting the terms, starting, and winning the five stages of the first
// level with the console, continuing after each but the last.
std::string FirstLevelWon() {
    std::string script =
        "wait 0.5\nclick Canvas/Terms/Accept\nwait 0.5\nclick Canvas/StartScreen/Start\nwait 1\n";
    for (int stage = 1; stage <= 5; ++stage) {
        script += "console call.win\nwait 3\n";
        if (stage < 5) {
            script += "click Canvas/ScoreMenu/Next\nwait 1\n";
        }
    }
    return script + "dump\nclick Canvas/ScoreMenu/Next\nwait 1\ndump\n";
}

bool HasScreen(const nlohmann::json& dump, const std::string& screen) {
    for (const auto& s : dump["screens"]) {
        if (s == screen) {
            return true;
        }
    }
    return false;
}

int Pref(const nlohmann::json& dump, const std::string& key) {
    return dump["prefs"].contains(key) ? dump["prefs"][key].get<int>() : 0;
}

// A new player's first level ends with the offer of the first building type. Taken for an
// advert, it is the player's after the reload, its raft beside the island, and the enemies get it
// three passed stages into the next level.
TEST(UnlocksTest, TheFirstLevelsOfferTakenForAnAdvertIsThePlayersAndTheEnemiesThreeStagesLater) {
    TempDir dir;
    std::string script = FirstLevelWon();
    script +=
        "click Canvas/TowerOffer/Take\nwait 5\ndump\nwait 2\ndump\nclick Canvas/StartScreen/Start\nwait 1\n";
    for (int stage = 1; stage <= 3; ++stage) {
        script += "console call.win\nwait 3\ndump\n";
        if (stage < 3) {
            script += "click Canvas/ScoreMenu/Next\nwait 1\n";
        }
    }
    const auto result = Sim(script, dir, "--ads fill");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 7u);
    const std::string medicine = "-1578770915";

    EXPECT_TRUE(dumps[0]["unlock"]["ready"]) << "due at the fifth won stage";
    EXPECT_EQ(dumps[0]["unlock"]["next"], "medicine");
    EXPECT_TRUE(HasScreen(dumps[1], "towerOffer")) << dumps[1]["screens"].dump();
    EXPECT_EQ(dumps[1]["scoreMenu"], nullptr);
    EXPECT_EQ(Pref(dumps[1], "Level"), 1) << "the level is counted before the offer";

    const auto& reloaded = dumps[3];
    EXPECT_FALSE(HasScreen(reloaded, "towerOffer"));
    EXPECT_EQ(reloaded["gameState"], "MainMenu");
    EXPECT_EQ(reloaded["unlocked"]["player"], nlohmann::json::parse(R"(["medicine"])"));
    EXPECT_EQ(reloaded["unlocked"]["enemies"], nlohmann::json::array());
    EXPECT_EQ(Pref(reloaded, "deub_" + medicine), 3);
    std::multiset<std::string> buildings;
    for (const auto& kind : reloaded["looseBuildings"]) {
        buildings.insert(kind.get<std::string>());
    }
    for (const auto& kind : reloaded["player"]["buildings"]) {
        buildings.insert(kind.get<std::string>());
    }
    EXPECT_EQ(buildings, (std::multiset<std::string>{"medicine"})) << "its raft came beside the island";

    EXPECT_EQ(dumps[4]["unlocked"]["enemies"], nlohmann::json::array()) << "one stage passed";
    EXPECT_EQ(dumps[5]["unlocked"]["enemies"], nlohmann::json::array()) << "two stages passed";
    EXPECT_EQ(dumps[6]["unlocked"]["enemies"], nlohmann::json::parse(R"(["medicine"])"));
    EXPECT_EQ(Pref(dumps[6], "eub_" + medicine), 1);

    // The next run starts from the store: the building and its raft are still the player's.
    const auto again = Sim("wait 2\ndump\n", dir);
    ASSERT_EQ(again.status, 0) << again.err;
    const auto next = again.Dumps();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["unlocked"]["player"], nlohmann::json::parse(R"(["medicine"])"));
    EXPECT_EQ(next[0]["unlock"]["next"], "weaponary");
    EXPECT_EQ(next[0]["player"]["buildings"].size() + next[0]["looseBuildings"].size(), 1u);
}

// Skipping the offer gives the building to the enemies at once; the player goes without it and
// the shop's badge counts it.
TEST(UnlocksTest, TheFirstLevelsOfferSkippedGoesToTheEnemies) {
    TempDir dir;
    const auto result = Sim(FirstLevelWon() + "click Canvas/TowerOffer/Skip\nwait 1\ndump\n", dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(HasScreen(dumps[1], "towerOffer"));
    const auto& after = dumps[2];
    EXPECT_FALSE(HasScreen(after, "towerOffer"));
    EXPECT_EQ(after["gameState"], "MainMenu") << "the next level waits on the start screen";
    EXPECT_EQ(after["unlocked"]["player"], nlohmann::json::array());
    EXPECT_EQ(after["unlocked"]["enemies"], nlohmann::json::parse(R"(["medicine"])"));
    EXPECT_EQ(after["unlock"]["difference"], 1);
    EXPECT_EQ(after["unlock"]["next"], "weaponary");
}

// The shop from the HUD: it pauses the game, a card of a building from a completed level unlocks
// for an advert, and the raft comes beside the island; closing it lets the game run again.
TEST(UnlocksTest, TheShopsCardUnlocksABuildingForAnAdvert) {
    TempDir dir;
    {
        engine::Prefs prefs(dir.path() / "data" / "prefs.sqlite");
        prefs.SetInt("Level", 1);
        prefs.Save();
    }
    const auto result =
        Sim("wait 0.5\nclick Canvas/Terms/Accept\nclick Canvas/HUD/Shop\nframes 2\ndump\n"
            "click Canvas/Shop/Cards/Card0/Unlock\nwait 5\nclick Canvas/Shop/Close\nwait 1\ndump\n",
            dir, "--ads fill");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(HasScreen(dumps[0], "shop"));
    EXPECT_EQ(dumps[0]["timeScale"], 0.0);
    const auto& after = dumps[1];
    EXPECT_FALSE(HasScreen(after, "shop"));
    EXPECT_EQ(after["timeScale"], 1.0);
    EXPECT_EQ(after["unlocked"]["player"], nlohmann::json::parse(R"(["medicine"])"));
    EXPECT_FALSE(after["prefs"].contains("deub_-1578770915")) << "a card's unlock owes the enemies nothing";
    std::multiset<std::string> buildings;
    for (const auto& kind : after["looseBuildings"]) {
        buildings.insert(kind.get<std::string>());
    }
    for (const auto& kind : after["player"]["buildings"]) {
        buildings.insert(kind.get<std::string>());
    }
    EXPECT_EQ(buildings, (std::multiset<std::string>{"medicine"}));
}

// The autopilot meets the offer too: handed the game on the offer after a won first level, it
// takes the building for the advert, or gives it to the enemies when no advert comes, and plays
// on into the next level.
TEST(UnlocksTest, TheBotTakesTheOfferOrSkipsItWithoutAnAdvertAndPlaysOn) {
    struct Case {
        const char* ads;
        const char* player;
        const char* enemies;
    };
    for (const Case& c : {Case{"fill", R"(["medicine"])", "[]"}, Case{"nofill", "[]", R"(["medicine"])"}}) {
        SCOPED_TRACE(c.ads);
        TempDir dir;
        const auto result = Sim(FirstLevelWon(), dir, std::string("--bot --seconds 30 --ads ") + c.ads);
        ASSERT_EQ(result.status, 0) << result.err;
        const auto dumps = result.Dumps();
        ASSERT_EQ(dumps.size(), 3u);
        EXPECT_TRUE(HasScreen(dumps[1], "towerOffer"));
        const auto& last = dumps.back();
        EXPECT_FALSE(HasScreen(last, "towerOffer")) << "it did not stay on the offer";
        EXPECT_EQ(last["unlocked"]["player"], nlohmann::json::parse(c.player));
        EXPECT_EQ(last["unlocked"]["enemies"], nlohmann::json::parse(c.enemies));
        EXPECT_EQ(Pref(last, "LevelStartCountAllTime"), 2) << "it started the next level";
    }
}

}  // namespace
