// The road of a level through its screens, from the boot scene as a player plays it: start, win a
// stage, buy an upgrade, continue, lose, revive for an advert, lose again with the revive spent,
// and continue into a fresh level attempt; read back through the dump's scoreMenu and deals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;

TEST(ScreensHarness, AStageWonAnUpgradeBoughtALossRevivedOnceAndTheLevelRestarted) {
    TempDir dir;
    const auto result =
        Sim("pref Money 25\n"
            "frames 3\n"
            "click Canvas/Terms/Accept\n"
            "dump\n"  // 0: the start screen
            "click Canvas/StartScreen/Start\n"
            "wait 1\n"
            "console call.win\n"
            "wait 3\n"
            "dump\n"  // 1: stage 1 won
            "click Canvas/ScoreMenu/Upgrades/Health\n"
            "dump\n"  // 2: bought with money
            "click Canvas/ScoreMenu/Next\n"
            "wait 1\n"
            "console call.lose\n"
            "wait 4\n"
            "dump\n"  // 3: stage 2 lost
            "click Canvas/ScoreMenu/Revive\n"
            "wait 4\n"
            "dump\n"  // 4: revived after the advert
            "console call.lose\n"
            "wait 4\n"
            "dump\n"  // 5: lost again
            "click Canvas/ScoreMenu/Next\n"
            "wait 1\n"
            "dump\n",  // 6: the level starts over
            dir, "--ads fill");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 7u);

    EXPECT_TRUE(dumps[0]["scoreMenu"].is_null());
    EXPECT_EQ(dumps[0]["deals"]["health"], json({{"cost", 10}, {"text", "+20%"}, {"interactable", false}}))
        << "the offers wait, unpressable, until a stage is won";

    const json& won = dumps[1]["scoreMenu"];
    EXPECT_EQ(won["win"], true);
    EXPECT_EQ(won["lose"], false);
    EXPECT_EQ(won["stage"], 1);
    EXPECT_EQ(won["reviveInteractable"], false) << "no revive after a win";
    EXPECT_EQ(dumps[1]["deals"]["health"]["interactable"], true);
    EXPECT_EQ(dumps[1]["deals"]["units"]["cost"], 2147483647);
    EXPECT_EQ(dumps[1]["deals"]["units"]["text"], "+4");

    EXPECT_EQ(dumps[2]["prefs"]["Money"], 15);
    EXPECT_EQ(dumps[2]["deals"]["health"], json({{"cost", 20}, {"text", "+30%"}, {"interactable", true}}))
        << "bought with money: available again at its new price";
    EXPECT_FLOAT_EQ(dumps[2]["player"]["healthMod"].get<float>(), 1.2f);

    const json& lost = dumps[3]["scoreMenu"];
    EXPECT_EQ(lost["lose"], true);
    EXPECT_EQ(lost["stage"], 1) << "a loss keeps the count of stages won";
    EXPECT_EQ(lost["reviveInteractable"], true);
    EXPECT_EQ(dumps[3]["timeScale"], 0.0) << "the lose screen stops game time";

    EXPECT_TRUE(dumps[4]["scoreMenu"].is_null()) << "the revive closes the menu";
    EXPECT_EQ(dumps[4]["timeScale"], 1.0);
    EXPECT_EQ(dumps[4]["stage"], 1) << "the same stage again";

    EXPECT_EQ(dumps[5]["scoreMenu"]["lose"], true);
    EXPECT_EQ(dumps[5]["scoreMenu"]["reviveInteractable"], false) << "one revive per stage";

    EXPECT_EQ(dumps[6]["gameState"], "MainMenu");
    EXPECT_TRUE(dumps[6]["scoreMenu"].is_null());
    EXPECT_EQ(dumps[6]["deals"]["health"]["cost"], 10) << "a new attempt prices the offers afresh";
    EXPECT_EQ(dumps[6]["prefs"]["Money"], 15);
}

// The extra-soldiers offer reaches the generator's end-of-stage help through the scene's wiring.
TEST(ScreensHarness, TheExtraSoldiersOfferPutsSoldiersAboardAfterItsAdvert) {
    TempDir dir;
    const auto result =
        Sim("frames 3\n"
            "click Canvas/Terms/Accept\n"
            "click Canvas/StartScreen/Start\n"
            "wait 1\n"
            "console call.win\n"
            "wait 3\n"
            "dump\n"
            "click Canvas/ScoreMenu/Upgrades/Units\n"
            "wait 4\n"  // the advert plays for three seconds and closes by itself
            "dump\n",
            dir, "--ads fill");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    const auto units = [](const json& dump) { return dump["player"]["units"].get<int>(); };
    EXPECT_EQ(units(dumps[1]), units(dumps[0]) + 4);
    EXPECT_EQ(dumps[1]["deals"]["units"],
              json({{"cost", 2147483647}, {"text", "+5"}, {"interactable", false}}))
        << "granted by an advert: locked until the next won stage";
}

}  // namespace
