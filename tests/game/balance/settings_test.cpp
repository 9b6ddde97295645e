// Stage and level recipes: the stage a level gives for each stage index, the game's own recipes as
// they load and as docs/balance.md describes them, the node grid and camera view they are sized
// for, and the rules `driftholm validate` holds every recipe to.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "game/Balance/StageRules.h"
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

// The game's levels: balance/levels/level1 to level5, five stages each.
constexpr int LevelCount = 5;

class GameRecipesTest : public GameFixture {
protected:
    std::shared_ptr<LevelSetting> Level(int index) {
        return engine.content().GetAsset<LevelSetting>(fmt::format("balance/levels/level{}", index + 1));
    }
    // Stage `stage` (0 to 4) of level `level` (0 to 4).
    const StageSetting& Stage(int level, int stage) {
        const auto asset = Level(level);
        const StageSetting* recipe = asset ? asset->GetStage(stage) : nullptr;
        if (recipe == nullptr) {
            throw std::runtime_error(fmt::format("level {} stage {} has no recipe", level + 1, stage + 1));
        }
        return *recipe;
    }
};

TEST_F(GameRecipesTest, EveryStageOfEveryLevelLoadsWithABossAndBagsThatPick) {
    for (int level = 0; level < LevelCount; ++level) {
        for (int id = 0; id < 5; ++id) {
            SCOPED_TRACE(::testing::Message() << "level " << level + 1 << " stage " << id + 1);
            const StageSetting& stage = Stage(level, id);
            // Only sinking the boss wins a stage, and it is grown from the first raft template.
            EXPECT_GT(stage.BossSize, 0);
            ASSERT_GT(stage.Debris.Count(), 0);
            EXPECT_TRUE(engine.content().TemplateRootHas<Core::Raft>(stage.Debris.GetFirst()));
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
            expectSums(stage.Debris);
            expectSums(stage.Drowers);
            EXPECT_TRUE(engine.content().TemplateRootHas<Units::Unit>(stage.Drowers.GetRandom()));
        }
    }
}

// What docs/balance.md claims of the curve: each of these rises at every stage of a level, and
// every stage is harder than the same stage one level earlier, but for the enemy ships of a
// level's first stage, which the player meets again with one raft: they grow every second level.
TEST_F(GameRecipesTest, DifficultyRisesWithinEachLevelAndFromLevelToLevel) {
    const struct {
        const char* name;
        int StageSetting::*field;
        bool ships;
    } rising[] = {
        {"GameArea", &StageSetting::GameArea, false},
        {"EnemesCount", &StageSetting::EnemesCount, true},
        {"EnemySize", &StageSetting::EnemySize, true},
        {"EnemyInfluence", &StageSetting::EnemyInfluence, true},
        {"BossSize", &StageSetting::BossSize, false},
        {"BossInfluence", &StageSetting::BossInfluence, false},
        {"TimeBeforeBoss", &StageSetting::TimeBeforeBoss, false},
    };
    // The countdown grows more slowly than the enemy count: less time per ship to sink.
    const auto secondsPerEnemy = [](const StageSetting& s) {
        return static_cast<double>(s.TimeBeforeBoss) / s.EnemesCount;
    };
    const auto expectHarder = [&](const StageSetting& easier, const StageSetting& harder, bool firstStages) {
        for (const auto& column : rising) {
            if (firstStages && column.ships) {
                EXPECT_GE(harder.*column.field, easier.*column.field) << column.name;
            } else {
                EXPECT_GT(harder.*column.field, easier.*column.field) << column.name;
            }
        }
        EXPECT_GE(harder.BossDebris.size(), easier.BossDebris.size());
        if (!firstStages) {
            EXPECT_LT(secondsPerEnemy(harder), secondsPerEnemy(easier));
        }
    };
    for (int level = 0; level < LevelCount; ++level) {
        for (int id = 0; id < 5; ++id) {
            SCOPED_TRACE(::testing::Message() << "level " << level + 1 << " stage " << id + 1);
            const StageSetting& stage = Stage(level, id);
            if (id > 0) {
                expectHarder(Stage(level, id - 1), stage, false);
            }
            if (level > 0) {
                expectHarder(Stage(level - 1, id), stage, id == 0);
            }
            if (level > 1 && id == 0) {
                // Every second level, the first stage's ships take a step.
                EXPECT_GT(stage.EnemesCount, Stage(level - 2, id).EnemesCount);
            }
            // The boss outgrows every enemy of its stage on its plain rafts alone.
            EXPECT_GT(stage.BossSize, stage.EnemySize - 1);
            EXPECT_GT(stage.BossInfluence - 1, stage.EnemyInfluence - 1);
        }
    }
}

// The recipes follow the formulas of docs/balance.md's curve, with s the stage and L the level
// index, d = s + L, and e = d but on a level's first stage, where e = (L + 1) / 2.
TEST_F(GameRecipesTest, EveryRecipeFollowsTheCurveTheBalanceDocumentGives) {
    const std::vector<std::string> buildings{"medicine", "weaponary", "barracks", "fan",
                                             "magnet",   "turret",    "tower"};
    const std::vector<std::string> bossBuildings{"turret", "barracks", "tower", "weaponary"};
    for (int L = 0; L < LevelCount; ++L) {
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE(::testing::Message() << "level " << L + 1 << " stage " << s + 1);
            const StageSetting& r = Stage(L, s);
            const int d = s + L;
            const int e = s == 0 ? (L + 1) / 2 : d;
            EXPECT_EQ(r.GameArea, 20 + 3 * s + 4 * L);
            EXPECT_EQ(r.EnemesCount, 1 + e);
            EXPECT_EQ(r.EnemySize, 4 + e);
            EXPECT_EQ(r.EnemyInfluence, 3 + e);
            EXPECT_EQ(r.BossSize, 5 + 2 * s + 2 * L);
            EXPECT_EQ(r.BossInfluence, 4 + s + 2 * L);
            EXPECT_EQ(r.TimeBeforeBoss, 60 + 10 * s + 5 * L);
            EXPECT_EQ(r.DebrisCount, 6 + d);
            EXPECT_EQ(r.DrowersCount, 6 + d);
            EXPECT_EQ(r.Chests, 1 + d / 2);
            EXPECT_EQ(r.Mines, 1 + d);
            std::vector<std::string> boss;
            for (const engine::PrefabRef& raft : r.BossDebris) {
                boss.push_back(engine::PrefabPath(raft));
            }
            std::vector<std::string> expectedBoss;
            for (std::size_t i = 0; i < std::min<std::size_t>(4, d / 2); ++i) {
                expectedBoss.push_back("prefabs/rafts/" + bossBuildings[i]);
            }
            EXPECT_EQ(boss, expectedBoss);
            std::vector<std::string> bag;
            for (const auto& entry : r.Debris.list) {
                bag.push_back(fmt::format("{} {}", engine::PrefabPath(entry.Item), entry.Weight));
            }
            std::vector<std::string> expectedBag{"prefabs/rafts/raft 8"};
            for (std::size_t i = 0; i < std::min<std::size_t>(7, 2 + d); ++i) {
                expectedBag.push_back("prefabs/rafts/" + buildings[i] + " 1");
            }
            EXPECT_EQ(bag, expectedBag);
        }
    }
}

// docs/balance.md's table of the recipes is the content, cell by cell.
TEST_F(GameRecipesTest, TheBalanceDocumentsTableIsTheContent) {
    std::ifstream file(std::string(DRIFTHOLM_SOURCE_DIR) + "/docs/balance.md");
    ASSERT_TRUE(file) << "docs/balance.md";
    const auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream stream(line.substr(1));
        std::string cell;
        while (std::getline(stream, cell, '|')) {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        return out;
    };
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("| Level |", 0) == 0) {
            header = cells(line);
        } else if (!header.empty() && line.rfind("| ", 0) == 0 && std::isdigit(line[2]) != 0) {
            rows.push_back(cells(line));
        }
    }
    const std::vector<std::string> columns{
        "Level",         "Stage",      "Recipe",         "GameArea",   "DebrisCount",    "DrowersCount",
        "Chests",        "Mines",      "EnemesCount",    "EnemySize",  "EnemyInfluence", "BossSize",
        "BossInfluence", "BossDebris", "TimeBeforeBoss", "Raft kinds", "Free off screen"};
    ASSERT_EQ(header, columns);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(LevelCount * 5));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        ASSERT_EQ(row.size(), columns.size()) << "row " << r;
        // Rows go level by level, stage by stage.
        const int level = static_cast<int>(r) / 5;
        const int id = static_cast<int>(r) % 5;
        SCOPED_TRACE(::testing::Message() << "level " << level + 1 << " stage " << id + 1);
        EXPECT_EQ(row[0], std::to_string(level + 1));
        EXPECT_EQ(row[1], std::to_string(id + 1));
        const StageSetting& s = Stage(level, id);
        EXPECT_EQ(engine.content().GetAsset<StageSetting>("balance/stages/" + row[2]).get(), &s) << row[2];
        const int placed = s.Chests + s.DrowersCount + s.Mines + 2 * s.DebrisCount;
        const int values[] = {
            s.GameArea,
            s.DebrisCount,
            s.DrowersCount,
            s.Chests,
            s.Mines,
            s.EnemesCount,
            s.EnemySize,
            s.EnemyInfluence,
            s.BossSize,
            s.BossInfluence,
            static_cast<int>(s.BossDebris.size()),
            s.TimeBeforeBoss,
            s.Debris.Count(),
            s.GameArea * s.GameArea - Balance::StageRules::MaxNodesInView(s.GameArea) - placed};
        for (std::size_t c = 0; c < std::size(values); ++c) {
            EXPECT_EQ(row[c + 3], std::to_string(values[c])) << columns[c + 3];
        }
    }
}

// The design view of StageRules.h is what the game scene's own camera sees when its rig frames an
// island of that radius: the widened picture of the on-screen test, cast onto the sea, fills the
// bounds (to within a tenth of a node) and stays inside them.
TEST_F(GameRecipesTest, TheDesignViewIsWhatTheGameCameraSeesOfTheSea) {
    namespace Rules = Balance::StageRules;
    engine.content().BuildScene("scenes/game");
    auto* rig = engine.scene().FindObjectOfType<engine::CameraRig>();
    ASSERT_NE(rig, nullptr);
    auto* camera = rig->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(rig->group);
    engine::GameObject& island = engine.scene().CreateGameObject("Island");
    rig->group->targets.clear();
    rig->group->AddMember(island.transform(), 1.0f, Rules::DesignGroupRadius);
    rig->Snap();
    float left = 0.0f, right = 0.0f, behind = 0.0f, ahead = 0.0f;
    const float low = -Rules::ViewportMargin, high = 1.0f + Rules::ViewportMargin;
    for (const float x : {low, high}) {
        for (const float y : {low, high}) {
            const engine::Ray ray = camera->ViewportPointToRay({x, y, 0.0f});
            ASSERT_LT(ray.direction.y, 0.0f) << "the corner sees the sea";
            const engine::Vector3 onSea = ray.GetPoint(-ray.origin.y / ray.direction.y);
            left = std::min(left, onSea.x);
            right = std::max(right, onSea.x);
            behind = std::min(behind, onSea.z);
            ahead = std::max(ahead, onSea.z);
        }
    }
    const float slack = 0.1f * static_cast<float>(Rules::NodeSpacing);
    EXPECT_LE(-left, Rules::ViewHalfWidth);
    EXPECT_LE(right, Rules::ViewHalfWidth);
    EXPECT_GE(std::max(-left, right), Rules::ViewHalfWidth - slack);
    EXPECT_LE(-behind, Rules::ViewBehind);
    EXPECT_GE(-behind, Rules::ViewBehind - slack);
    EXPECT_LE(ahead, Rules::ViewAhead);
    EXPECT_GE(ahead, Rules::ViewAhead - slack);
}

TEST(StageRulesTest, NodesAndTheOnScreenTestFollowTheGrid) {
    namespace Rules = Balance::StageRules;
    // S = 10: from -10 to 8, 2 apart; S = 1: one node at -1.
    EXPECT_EQ(Rules::NodeCoordinate(10, 0), -10.0f);
    EXPECT_EQ(Rules::NodeCoordinate(10, 9), 8.0f);
    EXPECT_EQ(Rules::NodeCoordinate(1, 0), -1.0f);
    // The widened picture, strict at both ends.
    EXPECT_TRUE(Rules::IsOnViewport(-0.09f, 1.09f));
    EXPECT_FALSE(Rules::IsOnViewport(-0.1f, 0.5f));
    EXPECT_FALSE(Rules::IsOnViewport(0.5f, 1.1f));
    // The view holds at most 17 x 29 nodes; a narrower sea caps both.
    EXPECT_EQ(Rules::MaxNodesInView(100), 17 * 29);
    EXPECT_EQ(Rules::MaxNodesInView(20), 17 * 20);
    EXPECT_EQ(Rules::MaxNodesInView(10), 100);
    EXPECT_EQ(Rules::MaxNodesInView(0), 0);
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
    // The sea and the camera's view (at most 17 x 20 of a 20 x 20 sea's nodes): 60 things placed
    // may take every node out of the view, 59 leave one; with no ship to place the view is no matter.
    const auto sea = [](int area, int drowers, const char* ships) {
        return fmt::format(R"({{"type": "StageSetting", "GameArea": {}, "DrowersCount": {}, {},
            "Debris": {{"list": [{{"Weight": 1, "Item": "prefabs/rafts/raft"}}]}},
            "Drowers": {{"list": [{{"Weight": 1, "Item": "prefabs/units/soldier"}}]}}}})",
                           area, drowers, ships);
    };
    dir.Write("balance/stages/enemies_in_view.json", sea(20, 60, R"("EnemesCount": 1)"));
    dir.Write("balance/stages/boss_in_view.json", sea(20, 60, R"("BossSize": 1)"));
    dir.Write("balance/stages/one_left_off_screen.json", sea(20, 59, R"("EnemesCount": 3, "BossSize": 1)"));
    dir.Write("balance/stages/no_ships.json", sea(20, 399, R"("EnemesCount": 0)"));
    dir.Write("balance/stages/small_sea.json", sea(10, 0, R"("EnemesCount": 1)"));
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
        "content/balance/stages/enemies_in_view.json: /GameArea: a sea of 20 x 20 nodes may have 340 of "
        "them in the camera's view, so 60 things placed on it may leave no free node off screen for the "
        "ships (at most 59 fit)",
        "content/balance/stages/boss_in_view.json: /GameArea: a sea of 20 x 20 nodes may have 340 of "
        "them in the camera's view, so 60 things placed on it may leave no free node off screen for the "
        "ships (at most 59 fit)",
        "content/balance/stages/small_sea.json: /GameArea: a sea of 10 x 10 nodes may have 100 of "
        "them in the camera's view, so 0 things placed on it may leave no free node off screen for the "
        "ships (the sea must be larger than the view)",
        gaps + "/Stage3: the slot holds no stage recipe",
        gaps + "/Stage4: the slot holds no stage recipe",
    };
    EXPECT_THAT(errors, UnorderedElementsAreArray(expected));
}

}  // namespace
}  // namespace Kesto::testing
