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

}  // namespace
