// Stage and level recipes: the stage a level gives for each stage index, the game's own recipes as
// they load, and the rules `driftholm validate` holds every recipe to.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/Balance/StageSetting.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/utility/TempContent.h"

namespace Kesto::testing {
namespace {

using Balance::LevelSetting;
using Balance::StageSetting;
using ::testing::UnorderedElementsAreArray;

TEST(LevelSettingTest, GetStageMapsTheZeroBasedIndexAndEveryOtherIndexToTheFirstSlot) {
    std::vector<std::shared_ptr<StageSetting>> stages;
    for (int i = 0; i < 5; ++i) {
        stages.push_back(std::make_shared<StageSetting>());
    }
    LevelSetting level;
    level.Stage1 = engine::AssetRef<StageSetting>(stages[0]);
    level.Stage2 = engine::AssetRef<StageSetting>(stages[1]);
    level.Stage3 = engine::AssetRef<StageSetting>(stages[2]);
    level.Stage4 = engine::AssetRef<StageSetting>(stages[3]);
    level.Stage5 = engine::AssetRef<StageSetting>(stages[4]);
    const struct {
        int id;
        int slot;  // 1 to 5
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {7, 1}, {-1, 1}, {-5, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(level.GetStage(c.id), stages[static_cast<std::size_t>(c.slot - 1)].get()) << "id " << c.id;
    }
}

class GameRecipesTest : public GameFixture {};

TEST_F(GameRecipesTest, TheFirstLevelLoadsFiveStagesThatGrowHarderEachWithABoss) {
    const auto level = engine.content().GetAsset<LevelSetting>("balance/levels/level1");
    const StageSetting* previous = nullptr;
    for (int id = 0; id < 5; ++id) {
        SCOPED_TRACE(::testing::Message() << "stage index " << id);
        const StageSetting* stage = level->GetStage(id);
        ASSERT_NE(stage, nullptr);
        // Only sinking the boss wins a stage, and it is grown from the first raft template.
        EXPECT_GT(stage->BossSize, 0);
        ASSERT_GT(stage->Debris.Count(), 0);
        EXPECT_TRUE(engine.content().TemplateRootHas<Core::Raft>(stage->Debris.GetFirst()));
        // Authors write weights only: the sums are there once loaded, so picks work.
        const auto expectSums = [](const auto& bag) {
            float sum = 0.0f;
            for (const auto& entry : bag.list) {
                sum += entry.Weight;
                EXPECT_EQ(entry.AccumulatedWeight, sum);
            }
            EXPECT_GT(sum, 0.0f);
            EXPECT_EQ(bag.accumulatedWeight, sum);
        };
        expectSums(stage->Debris);
        expectSums(stage->Drowers);
        EXPECT_TRUE(engine.content().TemplateRootHas<Units::Unit>(stage->Drowers.GetRandom()));
        if (previous != nullptr) {
            EXPECT_GE(stage->GameArea, previous->GameArea);
            EXPECT_GE(stage->EnemesCount, previous->EnemesCount);
            EXPECT_GE(stage->EnemySize, previous->EnemySize);
            EXPECT_GE(stage->BossSize, previous->BossSize);
            EXPECT_GE(stage->TimeBeforeBoss, previous->TimeBeforeBoss);
        }
        previous = stage;
    }
}

// The game's content with broken recipes added: validation names each broken rule by file and JSON
// pointer, and nothing in the game's own content.
TEST(RecipeValidationTest, EveryBrokenRuleIsReportedWithFileAndPointer) {
    TempContent dir(true);
    // A variant of the soldier is still a unit template; an effect is no raft.
    dir.Write("prefabs/units/veteran.json", R"({"prefab": "prefabs/units/soldier", "name": "Veteran"})");
    dir.Write("balance/stages/bad_bags.json", R"({"type": "StageSetting", "GameArea": 20,
        "Debris": {"list": [{"Weight": -1, "Item": "prefabs/rafts/raft"}, {"Weight": 2},
                            {"Weight": 1, "Item": "prefabs/units/soldier"}]},
        "Drowers": {"list": [{"Weight": 1, "Item": "prefabs/rafts/raft"},
                             {"Weight": 1, "Item": "prefabs/units/veteran"}]},
        "BossDebris": ["prefabs/rafts/raft", "prefabs/effects/explosion"]})");
    dir.Write("balance/stages/boss_without_rafts.json", R"({"type": "StageSetting", "GameArea": 20,
        "BossSize": 2, "Drowers": {"list": [{"Weight": 1, "Item": "prefabs/units/soldier"}]}})");
    dir.Write("balance/stages/no_soldiers.json", R"({"type": "StageSetting", "GameArea": 20,
        "DrowersCount": 4})");
    // 2 x 3 rafts and 4 more things on a sea of 3 x 3 nodes.
    dir.Write("balance/stages/crowded.json", R"({"type": "StageSetting", "GameArea": 3, "DebrisCount": 3,
        "Chests": 2, "Mines": 2, "Debris": {"list": [{"Weight": 1, "Item": "prefabs/rafts/raft"}]}})");
    dir.Write("balance/levels/gaps.json", R"({"type": "LevelSetting", "Stage1": "balance/stages/stage1",
        "Stage2": "balance/stages/stage2", "Stage4": "", "Stage5": "balance/stages/stage5"})");

    engine::Engine engine(dir.Config());
    RegisterGame(engine.content());
    std::vector<std::string> errors;
    for (const engine::ContentError& error : engine.content().ValidateAll()) {
        errors.push_back(error.ToString());
    }
    const std::string bags = "content/balance/stages/bad_bags.json: ";
    const std::string boss = "content/balance/stages/boss_without_rafts.json: ";
    const std::string gaps = "content/balance/levels/gaps.json: ";
    const std::vector<std::string> expected{
        bags + "/Debris/list/0/Weight: a weight is 0 or more, not -1",
        bags + "/Debris/list/1/Item: needs a raft template",
        bags + "/Debris/list/2/Item: 'prefabs/units/soldier' is not a raft template",
        bags + "/Drowers/list/0/Item: 'prefabs/rafts/raft' is not a unit template",
        bags + "/BossDebris/1: 'prefabs/effects/explosion' is not a raft template",
        boss + "/Debris: the boss is grown from the first raft template here, and there is none",
        "content/balance/stages/no_soldiers.json: /Drowers: floating units and crews are drawn "
        "from here, and it is empty",
        "content/balance/stages/crowded.json: /GameArea: a sea of 3 x 3 nodes leaves no free node "
        "for 10 things placed on it and the ships",
        gaps + "/Stage3: the slot holds no stage recipe",
        gaps + "/Stage4: the slot holds no stage recipe",
    };
    EXPECT_THAT(errors, UnorderedElementsAreArray(expected));
}

}  // namespace
}  // namespace Kesto::testing
