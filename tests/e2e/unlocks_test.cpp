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
    EXPECT_EQ(dumps[0]["looseRafts"], 1) << "the second follows half a second later";
    EXPECT_EQ(last["looseRafts"], 2);
    std::multiset<std::string> loose;
    for (const auto& building : last["looseBuildings"]) {
        loose.insert(building.get<std::string>());
    }
    EXPECT_EQ(loose, (std::multiset<std::string>{"medicine", "weaponary"})) << last["looseBuildings"].dump();
}

}  // namespace
