// The stage generator on recipes written for each test: the level clamp and stage mapping, the
// lattice, what each module places, the boss countdown and the boss, the island assembly, and
// what a new stage takes away.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/persistence/Prefs.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphics.h"
#include "game/Balance/Generator.h"
#include "game/Balance/GeneratorModules.h"
#include "game/Balance/PPSave.h"
#include "game/Core/MovementSystem.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Game.h"
#include "game/Units/Unit.h"
#include "game/Units/UnitSystem.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/World/DeathSystems.h"
#include "game/World/Pickups.h"
#include "tests/game/utility/TempContent.h"
#include "tests/support/Engine.h"
#include "tests/support/Errors.h"

namespace Kesto::Balance::testing {
namespace {

using nlohmann::json;

// A recipe with nothing on the sea, no boss and a far-off countdown; tests change what they need.
json Recipe(int area = 10) {
    // Both weighted lists keep one entry although their counts are 0, because islands draw their
    // rafts from Debris too: a test that raises only EnemesCount still has a raft to grow with.
    // The countdown of 1000 is far beyond the roughly two seconds that the longest test here runs,
    // so a boss appears only where a test shortens the countdown or calls it.
    return {{"type", "StageSetting"},
            {"GameArea", area},
            {"DebrisCount", 0},
            {"Debris", {{"list", {{{"Weight", 1}, {"Item", "prefabs/rafts/raft"}}}}}},
            {"DrowersCount", 0},
            {"Drowers", {{"list", {{{"Weight", 1}, {"Item", "prefabs/units/soldier"}}}}}},
            {"EnemesCount", 0},
            {"EnemySize", 1},
            {"EnemyInfluence", 1},
            {"Chests", 0},
            {"Mines", 0},
            {"BossSize", 0},
            {"BossInfluence", 1},
            {"BossDebris", json::array()},
            {"TimeBeforeBoss", 1000}};
}

// The generator, its boss generator and the two interface pieces it drives, as the game scene
// lays them out: the boss generator beside the generator, not under it.
constexpr const char* WorldPrefab = R"({
  "name": "World",
  "children": [
    {"name": "Generator", "components": [
      {"type": "Generator", "Levels": ["balance/levels/t0", "balance/levels/t1", "balance/levels/t2"],
       "bossGenerator": "BossGenerator", "zoneMask": "Generator/Zone", "StageText": "Canvas/Stage",
       "bossTimer": "Canvas/Bar", "_unlockOrder": "balance/unlocks/order"},
      {"type": "RaftGenerator"},
      {"type": "DrownerGenerator"},
      {"type": "ChestGenerator", "_chest": "prefabs/world/chest"},
      {"type": "ExplosiveGenerator", "_explosivBarrel": "prefabs/world/barrel"},
      {"type": "EnemyGenerator", "_enemyPrefab": "prefabs/ships/enemy"},
      {"type": "GeneratorControlViaConsole", "_generator": "Generator"}],
     "children": [{"name": "Zone"}]},
    {"name": "BossGenerator", "components": [{"type": "BossGenerator", "bossIslandPrefab": "prefabs/ships/boss"}]},
    {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
      {"name": "Stage", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Bar", "components": [{"type": "RectTransform"}]}]}
  ]
})";

// Three levels of five stages; stage k of level L has a sea of 2 + 5L + k, so the area tells which
// recipe a stage was built from.
class GeneratorTest : public ::testing::Test {
protected:
    // All files are written before any engine exists, so each test finds complete content when
    // Build or Build0 starts one. The areas run from 2 (level 0, stage 0) to 16 (level 2, stage 4)
    // with no value used twice, which is what lets a test identify a recipe by its area.
    GeneratorTest() : content(true) {
        content.Write("tests/world.json", WorldPrefab);
        for (int level = 0; level < 3; ++level) {
            json setting = {{"type", "LevelSetting"}};
            for (int stage = 0; stage < 5; ++stage) {
                const std::string path = fmt::format("balance/stages/t{}_{}", level, stage);
                // The keys count from 1 while the file names count from 0: level 2's Stage4 points
                // to balance/stages/t2_3, whose area is 2 + 5 x 2 + 3 = 15.
                setting[fmt::format("Stage{}", stage + 1)] = path;
                content.Write(path + ".json", Recipe(2 + 5 * level + stage).dump());
            }
            content.Write(fmt::format("balance/levels/t{}.json", level), setting.dump());
        }
    }
    ~GeneratorTest() override {
        // Both the saved unlocks and the movement lock are static and would outlive the fixture,
        // so they are put back here for the next test. This body runs before the members are
        // destroyed, so the engine still exists at this point.
        PPSave::Forget();
        Core::MovementSystem::GlobalLock = true;
    }

    // Level 0's first stage from `recipe`, then the engine and the world.
    Generator& Build(const json& recipe = Recipe()) {
        // Only level 0's first slot is replaced, so a test that passes a recipe has to start stage
        // (0, 0) to see it. The other fourteen stages keep their area-coded recipes.
        content.Write("balance/stages/t0_0.json", recipe.dump());
        return Build0();
    }
    Generator& Build0() {
        // Resetting the engine ends the previous world. A Generator reference from an earlier
        // Build must not be used after this; a test that builds twice has to take the newly
        // returned one.
        game.reset();  // one engine at a time
        game = std::make_unique<engine::Engine>(content.Config());
        // The game's component types have to be registered before the world prefab is
        // instantiated, since the prefab names them by their type strings.
        RegisterGame(game->content());
        Core::MovementSystem::GlobalLock = false;
        world = &game->content().Instantiate(game->content().GetPrefab("tests/world"));
        return *world->transform().Find("Generator")->gameObject().GetComponent<Generator>();
    }
    BossGenerator& Boss() const {
        return *world->transform().Find("BossGenerator")->gameObject().GetComponent<BossGenerator>();
    }
    void Frames(int n) { support::Frames(*game, n); }
    // The stage anew with the last one's things already gone, so that what is counted before the
    // first frame (before islands sail and pick things up) is the new stage's alone.
    void Restart(Generator& generator, int level = 0, int stage = 0) {
        // Clean alone is not enough for counting: removed objects go away in the frame that
        // follows. Without that frame, the helpers that walk the generator's children would mix
        // the old stage with the new one. No frame runs after StartStage, so the caller sees the
        // stage exactly as it was placed.
        generator.Clean();
        Frames(1);
        generator.StartStage(level, stage);
    }

    template <class T>
    static int CountUnder(const engine::GameObject& root) {
        // Searches the whole subtree, unlike the two helpers below, which look at direct children
        // and so leave out whatever rides on an island.
        return static_cast<int>(root.GetComponentsInChildren<T>(true).size());
    }
    // Floating soldiers directly under `root` (crews and drowners waiting to be picked up).
    static int LooseUnitsUnder(const engine::GameObject& root) {
        // IsInit separates the two kinds of soldier: one that a ship has taken over is
        // initialised, one still floating is not. Looking at direct children alone also keeps an
        // island's own crew out of the count.
        int count = 0;
        for (const engine::Transform* child : root.transform().children()) {
            const auto* unit = child->gameObject().GetComponent<Units::Unit>();
            count += unit != nullptr && !unit->IsInit() ? 1 : 0;
        }
        return count;
    }
    static std::vector<Core::Ship*> Ships(const engine::GameObject& root) {
        std::vector<Core::Ship*> ships;
        for (const engine::Transform* child : root.transform().children()) {
            if (auto* ship = child->gameObject().GetComponent<Core::Ship>()) {
                ships.push_back(ship);
            }
        }
        return ships;
    }
    // How many rafts a ship template starts with.
    std::size_t TemplateRafts(const std::string& prefab) {
        // A throwaway copy is made just to read its raft count, which gives tests a baseline
        // without writing the template's number into them. It is switched off before Destroy
        // because the destruction is not immediate, and an active extra ship could otherwise take
        // part in what the test does next.
        auto& ship = game->content().InstantiateAs<Core::Ship>(game->content().GetPrefab(prefab));
        const std::size_t count = ship.Rafts.size();
        ship.gameObject().SetActive(false);
        engine::Destroy(ship.gameObject());
        return count;
    }
    engine::Camera& AddCamera(engine::Vector3 position, engine::Vector3 euler) {
        // The world prefab has no camera, so tests that don't call this run without one. Those
        // that do reach the new camera through Camera::main().
        auto& object = game->scene().CreateGameObject("Main Camera");
        object.transform().SetPositionAndRotation(position, engine::math::Euler(euler));
        return object.AddComponent<engine::Camera>();
    }

    Kesto::testing::TempContent content;
    std::unique_ptr<engine::Engine> game;
    engine::GameObject* world = nullptr;
};

// The modificator column follows (level + stage + 1) / 2 in whole numbers, using the clamped
// level. For {7, 1} the level becomes 2, so it is (2 + 1 + 1) / 2 = 2; the raw level would have
// given 4.
TEST_F(GeneratorTest, TheLevelIsClampedToTheLastAndTheStageIndexPicksItsSlot) {
    Generator& generator = Build0();
    struct Case {
        int level, stage;
        int levelId;  // after the clamp
        int area;     // tells the recipe: 2 + 5 x level + slot
        int modificator;
        const char* text;
    };
    // Two rows leave the normal range. {7, 1} asks for a level past the last and gets level 2,
    // area 2 + 10 + 1 = 13. {0, 5} asks for a sixth stage and gets the recipe of slot 0, area 2,
    // while the stage id, the modificator and the text "6/5" keep the index as it was asked for.
    const Case cases[] = {
        {0, 0, 0, 2, 0, "1/5"},  {0, 1, 0, 3, 1, "2/5"}, {0, 4, 0, 6, 2, "5/5"},  {1, 0, 1, 7, 1, "1/5"},
        {1, 4, 1, 11, 3, "5/5"}, {0, 5, 0, 2, 3, "6/5"}, {7, 1, 2, 13, 2, "2/5"}, {2, 3, 2, 15, 3, "4/5"},
    };
    // All cases run on one generator, so the all-time start counter must grow by one per
    // StartStage. A repeated or clamped stage counts like any other.
    int starts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("level {} stage {}", c.level, c.stage));
        generator.StartStage(c.level, c.stage);
        ++starts;
        EXPECT_EQ(generator.CurrentLevelId, c.levelId);
        EXPECT_EQ(generator.CurrentStageId, c.stage);
        EXPECT_EQ(generator.CurrentStage()->GameArea, c.area);
        EXPECT_EQ(generator.CurrentSize, c.area);
        EXPECT_EQ(generator.EnemyModificator(), c.modificator);
        EXPECT_FLOAT_EQ(Generator::AreaSize, static_cast<float>(c.area));
        // The sea size is held in two static values, the generator's and the movement system's.
        // StartStage has to set both, or ships would move within the bounds of the previous stage.
        EXPECT_FLOAT_EQ(Core::MovementSystem::AreaSize, static_cast<float>(c.area));
        const auto* text =
            world->transform().Find("Canvas/Stage")->gameObject().GetComponent<engine::ui::Text>();
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(game->prefs().GetInt("StageStartCountAllTime", 0), starts);
    }
}

TEST_F(GeneratorTest, TheLatticeCoversMinusSToSMinusTwoAndListsNodesColumnByColumn) {
    // Area 1 is the smallest case: a single node at (-1, 0, -1) that is both the front and the
    // back of the list. Area 10 gives 100 nodes, from -10 to 8 in steps of 2.
    for (const int area : {1, 10}) {
        SCOPED_TRACE(area);
        Generator& generator = Build(Recipe(area));
        generator.StartStage(0, 0);
        ASSERT_EQ(generator.EmptyNodes.size(), static_cast<std::size_t>(area * area));
        EXPECT_TRUE(generator.NonEmptyNodes.empty());
        for (std::size_t i = 0; i < generator.EmptyNodes.size(); ++i) {
            const World::Node& node = *generator.EmptyNodes[i];
            // The list runs through z first, then x. With area 10, entry 23 is column 2, row 3, so
            // it lies at x = -10 + 4 = -6 and z = -10 + 6 = -4. The node's y field is its z index,
            // not a height.
            const int gx = static_cast<int>(i) / area;
            const int gz = static_cast<int>(i) % area;
            ASSERT_EQ(node.x, gx) << i;
            ASSERT_EQ(node.y, gz) << i;
            ASSERT_EQ(node.Position(), engine::Vector3(-area + 2.0f * gx, 0.0f, -area + 2.0f * gz)) << i;
            // Compares addresses, not values: the grid and the list must share the same node
            // objects, so that a node taken through one is seen as taken through the other.
            ASSERT_EQ(generator.nodes[gx][gz].get(), &node);
        }
        EXPECT_EQ(generator.EmptyNodes.front()->Position(), engine::Vector3(-area, 0.0f, -area));
        EXPECT_EQ(generator.EmptyNodes.back()->Position(), engine::Vector3(area - 2.0f, 0.0f, area - 2.0f));
        // The zone's scale is a fifth of the area on x and z, for example 2 for an area of 10.
        const engine::Vector3 zone = world->transform().Find("Generator/Zone")->localScale();
        EXPECT_FLOAT_EQ(zone.x, area / 5.0f);
        EXPECT_FLOAT_EQ(zone.z, area / 5.0f);
    }
}

TEST_F(GeneratorTest, EachModulePlacesItsCountAndOnlyPlacementsUseNodes) {
    json recipe = Recipe(40);
    // A debris count of 3 makes six loose rafts: each unit of DebrisCount places two. The other
    // counts are one object per unit.
    recipe["DebrisCount"] = 3;
    recipe["DrowersCount"] = 4;
    recipe["Drowers"]["list"] = {{{"Weight", 1}, {"Item", "prefabs/units/soldier"}},
                                 {{"Weight", 1}, {"Item", "prefabs/units/turret"}}};
    recipe["Chests"] = 2;
    recipe["Mines"] = 1;
    recipe["EnemesCount"] = 2;
    recipe["EnemySize"] = 4;
    recipe["EnemyInfluence"] = 1;  // no crews, so every floating unit is a drowner
    Generator& generator = Build(recipe);
    const engine::GameObject& root = generator.gameObject();
    // The contents are random, so the stage is rebuilt several times. If each drowner drew its own
    // template, four draws between two equal weights would agree with a chance of 2 x (1/2)^4 =
    // 1/8, so six rounds in agreement by luck are very unlikely.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Restart(generator);
        int looseRafts = 0;
        for (const engine::Transform* child : root.transform().children()) {
            looseRafts += child->gameObject().GetComponent<Core::Raft>() != nullptr ? 1 : 0;
        }
        EXPECT_EQ(looseRafts, 6);
        EXPECT_EQ(LooseUnitsUnder(root), 4);
        // One template drawn for the stage: every drowner is a copy of it.
        std::set<bool> kinds;
        // The set holds true for a soldier and false for the turret unit, so a size of 1 means the
        // drowners are all of one kind, whichever was drawn.
        for (const engine::Transform* child : root.transform().children()) {
            if (const auto* unit = child->gameObject().GetComponent<Units::Unit>(); unit && !unit->IsInit()) {
                kinds.insert(child->gameObject().name() == "Soldier");
            }
        }
        EXPECT_EQ(kinds.size(), 1u);
        EXPECT_EQ(CountUnder<World::MoneyDebris>(root), 2);
        EXPECT_EQ(CountUnder<World::Explosive>(root), 1);
        EXPECT_EQ(Ships(root).size(), 2u);
        // Enemies take no node: 6 + 4 + 2 + 1 placed.
        EXPECT_EQ(generator.NonEmptyNodes.size(), 13u);
        // A node is in exactly one of the two lists: 40 x 40 = 1600 in all, and each placement
        // moves one across. The loops below check that each node's own state agrees with the list
        // it is in, and that a taken node's object stands at the node's x.
        EXPECT_EQ(generator.EmptyNodes.size(), 1600u - 13u);
        for (const auto& node : generator.NonEmptyNodes) {
            EXPECT_FALSE(node->IsEmpty());
            EXPECT_EQ(node->NodeObject()->transform().position().x, node->Position().x);
        }
        for (const auto& node : generator.EmptyNodes) {
            EXPECT_TRUE(node->IsEmpty());
        }
    }
}

TEST_F(GeneratorTest, CrewsAndIslandSizesStayInTheirRanges) {
    struct Case {
        int influence, size;
        int crewMin, crewMax;  // inclusive
        int attemptsMax;       // raft attempts: size / 3 up to size - 1
    };
    // A crew runs from influence / 2 to influence - 1 in whole numbers: influence 5 gives 2 to 4,
    // influence 8 gives 4 to 7, and influence 1 gives none. The raft attempts end at size - 1, so
    // size 1 leaves the island as its template.
    const Case cases[] = {{1, 2, 0, 0, 1}, {5, 6, 2, 4, 5}, {2, 1, 1, 1, 0}, {8, 12, 4, 7, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("influence {} size {}", c.influence, c.size));
        json recipe = Recipe(20);
        recipe["EnemesCount"] = 1;
        recipe["EnemyInfluence"] = c.influence;
        recipe["EnemySize"] = c.size;
        Generator& generator = Build(recipe);
        std::set<int> crews;
        for (int round = 0; round < 25; ++round) {
            Restart(generator);
            const auto ships = Ships(generator.gameObject());
            ASSERT_EQ(ships.size(), 1u);
            // The crew floats where the island was made, to board it on the first contacts.
            crews.insert(LooseUnitsUnder(generator.gameObject()));
            // The enemy template brings one raft of its own, which is taken off here. The lower
            // bound below is 0 rather than size / 3 because an attempt may find no place for a
            // raft, so attempts limit the growth but do not promise it.
            const int added = static_cast<int>(ships[0]->Rafts.size()) - 1;
            EXPECT_GE(added, 0);
            EXPECT_LE(added, c.attemptsMax);
        }
        // The set is ordered, so its first and last elements are the smallest and the largest crew
        // seen in the 25 rounds.
        EXPECT_GE(*crews.begin(), c.crewMin);
        EXPECT_LE(*crews.rbegin(), c.crewMax);
    }
}

TEST_F(GeneratorTest, EnemiesComeOffScreenAndASeaInFullViewStillGetsThem) {
    json recipe = Recipe(20);
    recipe["EnemesCount"] = 6;
    Generator& generator = Build(recipe);
    // The camera has to exist before StartStage, since the enemies' nodes are chosen against its
    // view during that call. From this position it shows part of the sea and leaves enough nodes
    // outside for all six enemies.
    AddCamera({0, 30, -25}, {50, 0, 0});
    engine::LogCapture log;
    generator.StartStage(0, 0);
    const auto ships = Ships(generator.gameObject());
    ASSERT_EQ(ships.size(), 6u);
    int onScreenNodes = 0;
    for (const auto& node : generator.EmptyNodes) {
        onScreenNodes += generator.IsOnScreen(*node) ? 1 : 0;
    }
    EXPECT_GT(onScreenNodes, 20) << "the camera sees part of the sea";
    for (const Core::Ship* ship : ships) {
        const engine::Vector3 v = engine::Camera::main()->WorldToViewportPoint(ship->transform().position());
        // The same bounds as the generator's own test, a tenth of a screen beyond each edge, but
        // worked out here from the ship's position, so that an error in IsOnScreen cannot hide
        // itself. Without a warning in the log, the ordinary off-screen choice served all six.
        EXPECT_FALSE(v.x > -0.1f && v.x < 1.1f && v.y > -0.1f && v.y < 1.1f) << v.x << ", " << v.y;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);

    // From high above the whole sea shows: the enemies still come, at the edge of the view.
    engine::Camera::main()->transform().SetPositionAndRotation({0, 200, 0}, engine::math::Euler({90, 0, 0}));
    // Enemies take no node and this recipe places nothing else, so EmptyNodes is still the whole
    // lattice. Requiring each node to be visible guarantees that the next stage has to use the
    // fallback.
    for (const auto& node : generator.EmptyNodes) {
        ASSERT_TRUE(generator.IsOnScreen(*node));
    }
    Restart(generator);
    EXPECT_EQ(Ships(generator.gameObject()).size(), 6u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No free node off screen"));
}

// With every node taken there is nothing to draw from: the enemy producer fails with a message
// instead of looking for ever (content checks keep such recipes out of the game: they do not load).
TEST_F(GeneratorTest, ASeaWithNoFreeNodeFailsInsteadOfHanging) {
    json recipe = Recipe(20);
    recipe["EnemesCount"] = 1;
    Generator& generator = Build(recipe);
    generator.StartStage(0, 0);
    // The list is emptied by hand after a normal start, because PickOffScreenNode draws from
    // EmptyNodes alone; the nodes themselves need not be occupied to reach the failure.
    generator.EmptyNodes.clear();
    EXPECT_THAT([&] { EnemyGenerator::PickOffScreenNode(generator); },
                support::ThrowsExactly("No empty node left on the sea"));
}

TEST_F(GeneratorTest, TheOnScreenTestHasATenthOfAScreenOfMargin) {
    Generator& generator = Build(Recipe(2));
    generator.StartStage(0, 0);
    engine::Camera& camera = AddCamera({0, 30, -25}, {50, 0, 0});
    // Viewport points of a node just inside and just outside the margin, on each side.
    struct Case {
        engine::Vector3 viewport;
        bool onScreen;
    };
    // The points lie 0.01 to either side of the limits -0.1 and 1.1. None is exactly on a limit,
    // because the trip from viewport to world and back may round it to either side.
    const Case cases[] = {{{0.5f, 0.5f, 30}, true},  {{-0.09f, 0.5f, 30}, true}, {{-0.11f, 0.5f, 30}, false},
                          {{1.09f, 0.5f, 30}, true}, {{1.11f, 0.5f, 30}, false}, {{0.5f, -0.11f, 30}, false},
                          {{0.5f, 1.09f, 30}, true}, {{0.5f, 1.11f, 30}, false}};
    for (const Case& c : cases) {
        // The node is made directly from a world position 30 units in front of the camera. It
        // belongs to no lattice, and its indices of 0 play no part, since the test for visibility
        // goes by position.
        const World::Node node(camera.ViewportToWorldPoint(c.viewport), 0, 0);
        EXPECT_EQ(generator.IsOnScreen(node), c.onScreen) << c.viewport.x << ", " << c.viewport.y;
    }
}

TEST_F(GeneratorTest, TheCountdownRunsDownTheBarAndSendsTheBoss) {
    json recipe = Recipe(20);
    recipe["BossSize"] = 3;
    recipe["BossInfluence"] = 3;
    recipe["TimeBeforeBoss"] = 2;
    Generator& generator = Build(recipe);
    generator.StartStage(0, 0);
    // 60 frames are about one second, half of the two-second countdown, so one second is left and
    // the bar's x scale is 1 / 2 = 0.5. The tolerances leave room for a few frames' difference.
    Frames(60);
    ASSERT_TRUE(generator.BossTimeLeft().has_value());
    EXPECT_NEAR(*generator.BossTimeLeft(), 1.0f, 0.05f);
    EXPECT_NEAR(world->transform().Find("Canvas/Bar")->localScale().x, 0.5f, 0.03f);
    EXPECT_EQ(Boss().boss(), nullptr);
    // 125 frames in total take the countdown past its end at about 120, with a few frames to
    // spare. An empty BossTimeLeft means that no countdown is running, which differs from a
    // countdown with zero left.
    Frames(65);
    EXPECT_FALSE(generator.BossTimeLeft().has_value());
    Core::Ship* boss = Boss().boss();
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(boss->transform().IsChildOf(Boss().transform()));
    EXPECT_EQ(boss->gameObject().name(), "Boss");
    EXPECT_EQ(boss->transform().position().y, 0.0f);
    // BossDebris is empty here, so the three attempts of BossSize are the whole growth. Each adds
    // at most one raft, hence an upper bound rather than an exact count.
    EXPECT_LE(boss->Rafts.size(), TemplateRafts("prefabs/ships/boss") + 3u);
    // The boss is a child of the boss generator and not of the generator, yet it is listed among
    // the generator's EnemyIslands like any other island.
    ASSERT_EQ(generator.EnemyIslands.size(), 1u);
    EXPECT_EQ(generator.EnemyIslands[0].get(), &boss->gameObject());
    // Sinking the boss is the stage's win: its death event reaches the boss generator's listeners.
    int wins = 0;
    // The listener is added after the boss was made and must still be called: the boss's death
    // event reaches the boss generator, which then calls whoever is listening at that time.
    Boss().OnBossDeath.Add([&] { ++wins; });
    boss->GetComponentInChildren<World::DeathEventSystem>(true)->InvokeEvent();
    EXPECT_EQ(wins, 1);
}

TEST_F(GeneratorTest, ACountdownOfZeroSendsTheBossInsideStartStageBeforeTheLogLines) {
    json recipe = Recipe(20);
    recipe["BossSize"] = 2;
    recipe["BossInfluence"] = 1;
    recipe["TimeBeforeBoss"] = 0;
    Generator& generator = Build(recipe);
    engine::LogCapture log;
    generator.StartStage(0, 0);
    // No frame has run since StartStage, so the boss must have been made within that call. Code
    // that starts a stage has to expect a boss to exist by the time it returns.
    ASSERT_NE(Boss().boss(), nullptr);
    EXPECT_FALSE(generator.BossTimeLeft().has_value());
    const auto messages = support::Messages(log, engine::LogLevel::Info);
    const auto boss = std::find(messages.begin(), messages.end(), "Boss is Go!!!");
    const auto stage = std::find(messages.begin(), messages.end(), "Stage: 0");
    // Both searches must have found their line before the positions are compared. With a missing
    // line, the end iterator would still give a number, and the comparison could pass or fail for
    // the wrong reason.
    ASSERT_NE(boss, messages.end());
    ASSERT_NE(stage, messages.end());
    EXPECT_LT(boss - messages.begin(), stage - messages.begin());
    // BossInfluence 1: no floating units for the boss.
    EXPECT_EQ(LooseUnitsUnder(Boss().gameObject()), 0);
}

TEST_F(GeneratorTest, ABossSizeOfZeroCallsTheBossButSendsNone) {
    json recipe = Recipe(20);
    recipe["BossSize"] = 0;
    // An influence of 4 would give a boss a crew. With size 0 neither ship nor crew may appear,
    // which the child count of 0 confirms, while the call event and the log line still come.
    recipe["BossInfluence"] = 4;
    recipe["TimeBeforeBoss"] = 0;
    Generator& generator = Build(recipe);
    int called = 0;
    Boss().OnBossCalled.Add([&] { ++called; });
    engine::LogCapture log;
    generator.StartStage(0, 0);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Boss is Go!!!"));
    EXPECT_EQ(Boss().boss(), nullptr);
    EXPECT_EQ(Boss().transform().childCount(), 0);
    EXPECT_TRUE(generator.EnemyIslands.empty());
}

TEST_F(GeneratorTest, ANewStageKeepsTheFirstChildAndLeavesNothingOfTheLastStage) {
    json recipe = Recipe(20);
    recipe["DebrisCount"] = 2;
    recipe["DrowersCount"] = 2;
    recipe["Chests"] = 1;
    recipe["Mines"] = 1;
    recipe["EnemesCount"] = 2;
    recipe["EnemySize"] = 5;
    recipe["EnemyInfluence"] = 4;
    recipe["BossSize"] = 3;
    recipe["BossInfluence"] = 3;
    recipe["TimeBeforeBoss"] = 0;
    Generator& generator = Build(recipe);
    engine::GameObject& zone = world->transform().Find("Generator/Zone")->gameObject();
    generator.StartStage(0, 0);
    // A few frames let the islands start and their crews come aboard, so that the clean-up is
    // tried on a stage in play and not on one just placed.
    Frames(3);
    // Everything the stage made, and what a sunk island leaves drifting at the top level.
    std::vector<engine::Ref<engine::GameObject>> before;
    for (const engine::Transform* child : generator.transform().children()) {
        if (&child->gameObject() != &zone) {
            before.emplace_back(&child->gameObject());
        }
    }
    for (const engine::Transform* child : Boss().transform().children()) {
        before.emplace_back(&child->gameObject());
    }
    const auto enemies = Ships(generator.gameObject());
    ASSERT_EQ(enemies.size(), 2u);
    // Sinking takes the rafts and soldiers out from under the generator, where removing its
    // children would no longer reach them. They are recorded through the ship's own lists, and a
    // unit entry may be empty.
    enemies[0]->Disable();  // sinks: its rafts drift off, its soldiers go overboard
    for (const auto& raft : enemies[0]->Rafts) {
        before.emplace_back(&raft->gameObject());
    }
    for (const auto& unit : enemies[0]->GetSystem<Units::UnitSystem>().Units) {
        if (unit) {
            before.emplace_back(&unit->gameObject());
        }
    }
    engine::Ref<Core::Ship> oldBoss = Boss().boss();
    ASSERT_TRUE(oldBoss);

    // StartStage is called directly and not through Restart, because the clean-up it does itself
    // is under test. The single frame after it lets the destruction finish.
    generator.StartStage(0, 0);  // a revive
    Frames(1);
    EXPECT_EQ(&generator.transform().GetChild(0).gameObject(), &zone);
    for (const auto& object : before) {
        EXPECT_FALSE(object) << "left from the last stage";
    }
    EXPECT_FALSE(oldBoss);
    ASSERT_NE(Boss().boss(), nullptr);
    // Exact counts show that nothing doubled: one boss, two enemies and one chest, the same as for
    // a first start.
    EXPECT_EQ(Ships(Boss().gameObject()).size(), 1u);
    EXPECT_EQ(Ships(generator.gameObject()).size(), 2u);
    EXPECT_EQ(CountUnder<World::MoneyDebris>(generator.gameObject()), 1);
}

TEST_F(GeneratorTest, EnemyIslandsAreStrengthenedByTheModificator) {
    json recipe = Recipe(20);
    recipe["EnemesCount"] = 1;
    // Written before Build so that the engine starts with this recipe in place. The fixture's own
    // recipe for level 1, stage 4 has no enemies, and an island is needed to read the
    // strengthening from.
    content.Write("balance/stages/t1_4.json", recipe.dump());
    Generator& generator = Build(recipe);
    generator.StartStage(1, 4);  // modificator (1 + 4 + 1) / 2 = 3
    const auto ships = Ships(generator.gameObject());
    ASSERT_EQ(ships.size(), 1u);
    const auto& upgradable = ships[0]->GetSystem<Battle::IUpgradable>();
    // The modificator of 3 becomes a factor of 1.3 for health and damage alike. It is already set
    // when StartStage returns, before any frame has run.
    EXPECT_NEAR(upgradable.HealtyMod(), 1.3f, 1e-5f);
    EXPECT_NEAR(upgradable.DamageMod(), 1.3f, 1e-5f);
}

TEST_F(GeneratorTest, EnemyRaftsComeFromTheBagOrOneUnlockedTypeWeighingAsOneEntry) {
    json recipe = Recipe(10);
    recipe["Debris"]["list"] = {{{"Weight", 1}, {"Item", "prefabs/rafts/raft"}},
                                {{"Weight", 1}, {"Item", "prefabs/rafts/medicine"}},
                                {{"Weight", 1}, {"Item", "prefabs/rafts/weaponary"}}};
    Generator& generator = Build(recipe);
    generator.StartStage(0, 0);
    const auto share = [&](const std::string& path) {
        int hits = 0;
        constexpr int Picks = 4000;
        for (int i = 0; i < Picks; ++i) {
            // Compared by prefab path, since the picks are templates and nothing is instantiated.
            // Before the unlock the share must be exactly 0, because even one hit in 4000 would
            // make it larger.
            hits += engine::PrefabPath(generator.GetRandomRaftBasedOnUnlocked()) == path ? 1 : 0;
        }
        return static_cast<double>(hits) / Picks;
    };
    EXPECT_EQ(share("prefabs/rafts/tower"), 0.0) << "nothing unlocked: the bag only";
    PPSave& store = generator.UnlockStore();
    const UnlockableBuilding* tower = nullptr;
    // The tower is looked up by name, so the test does not depend on its place in the unlock
    // order.
    for (const auto& building : store.UnlockOrder()) {
        if (building->name == "tower") {
            tower = building.get();
        }
    }
    ASSERT_NE(tower, nullptr);
    store.UnlockBuilding(Personality::Enemies, *tower);
    store.UnlockBuilding(Personality::Player, *store.UnlockOrder().back());  // the player's do not count
    // Three bag entries of weight 1 and the unlocked type as a fourth give 1 / 4. Over 4000 picks
    // the standard deviation is about 0.007, so the tolerance of 0.03 is more than four of them
    // and a chance failure is rare.
    EXPECT_NEAR(share("prefabs/rafts/tower"), 0.25, 0.03);
}

TEST_F(GeneratorTest, LooseRaftsFollowTheChanceOfAnUnlockedType) {
    json recipe = Recipe(12);
    recipe["DebrisCount"] = 20;
    Generator& generator = Build(recipe);
    const auto buildings = [&] {
        int count = 0;
        for (const engine::Transform* child : generator.transform().children()) {
            if (child->gameObject().GetComponent<Core::Raft>() != nullptr) {
                count += child->gameObject().name() == "Tower" ? 1 : 0;
            }
        }
        return count;
    };
    generator.StartStage(0, 0);
    EXPECT_EQ(buildings(), 0);
    PPSave& store = generator.UnlockStore();
    for (const auto& building : store.UnlockOrder()) {
        if (building->name == "tower") {
            store.UnlockBuilding(Personality::Enemies, *building);
        }
    }
    // An unlock does not change rafts already placed, so a new stage is needed to see its effect.
    Restart(generator);
    // 40 rafts, each a tower with a chance of one half.
    EXPECT_GT(buildings(), 8);
    EXPECT_LT(buildings(), 32);
}

// The loose rafts' own generator is seeded once: a stage without enemy buildings draws nothing from
// it, and the next stage goes on where the last one stopped.
TEST_F(GeneratorTest, TheLooseRaftsOwnSequenceIsDrawnOnlyForUnlockedTypesAndGoesOn) {
    json recipe = Recipe(12);
    recipe["DebrisCount"] = 20;
    const auto unlockTower = [](PPSave& store) {
        for (const auto& building : store.UnlockOrder()) {
            if (building->name == "tower") {
                store.UnlockBuilding(Personality::Enemies, *building);
            }
        }
    };
    // Writes the stage's rafts as one letter each in child order, T for a tower and a dot for
    // anything else. Positions are left out, so two stages compare equal when the sequence of
    // types is the same, wherever the rafts landed.
    const auto rafts = [](const Generator& generator) {
        std::string names;
        for (const engine::Transform* child : generator.transform().children()) {
            if (child->gameObject().GetComponent<Core::Raft>() != nullptr) {
                names += child->gameObject().name() == "Tower" ? 'T' : '.';
            }
        }
        return names;
    };

    Generator& first = Build(recipe);
    // The seed is set before the stages that are compared. This first run goes through a plain
    // stage and then one with towers; the second run below has the same seed and goes straight to
    // towers. Equal strings therefore mean that the plain stage used up no numbers.
    first.GetComponent<RaftGenerator>()->Reseed(42);
    Restart(first);
    EXPECT_EQ(rafts(first), std::string(40, '.'));
    unlockTower(first.UnlockStore());
    Restart(first);
    const std::string afterPlainStage = rafts(first);

    // The first run's unlock would otherwise carry over into the second engine. The string kept
    // from the first run is a copy and survives the engine being replaced.
    PPSave::Forget();
    Generator& second = Build(recipe);
    second.GetComponent<RaftGenerator>()->Reseed(42);
    unlockTower(second.UnlockStore());
    Restart(second);
    EXPECT_EQ(rafts(second), afterPlainStage);
    Restart(second);
    EXPECT_NE(rafts(second), afterPlainStage) << "the sequence goes on, it does not start again";
}

TEST_F(GeneratorTest, LatticeIndexRoundsHalvesToEven) {
    // The index is the coordinate divided by 2 and rounded, with halves going to the even
    // neighbour: 3 gives 1.5 and so 2, but 5 gives 2.5 and also 2. Rounding halves away from zero
    // would turn 5 into 3 and -5 into -3.
    const std::pair<float, int> cases[] = {{3.0f, 2},  {5.0f, 2},   {1.0f, 0},   {7.0f, 4},
                                           {-1.0f, 0}, {-3.0f, -2}, {-5.0f, -2}, {2.9f, 1},
                                           {3.1f, 2},  {6.0f, 3},   {0.0f, 0},   {-6.2f, -3}};
    for (const auto& [coordinate, index] : cases) {
        EXPECT_EQ(Generator::LatticeIndex(coordinate), index) << coordinate;
    }
}

// Each assembly grows at its own floor, 10 units below the last, so islands made on one node do not
// grow into each other: the rays of the later ones pass under the earlier ones.
TEST_F(GeneratorTest, EachIslandIsAssembledAtItsOwnDepthAndComesBackToItsNode) {
    Generator& generator = Build(Recipe(20));
    generator.StartStage(0, 0);
    const engine::PrefabRef enemy = game->content().GetPrefab("prefabs/ships/enemy");
    // All four islands use this one node, the hardest case for keeping them apart. No frame runs
    // during the loop, so nothing has moved or collided when the raft counts are compared.
    const World::Node node({4, 0, 4}, 0, 0);
    std::vector<Core::Ship*> ships;
    std::vector<std::size_t> rafts;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(generator.shipCreated(), i);
        Core::Ship& ship = generator.CreateShip(8, fmt::format("Enemy{}", i), node, enemy);
        // The ship was lowered for its assembly, so its full position is compared, height
        // included: it must be back at 0 when CreateShip returns.
        EXPECT_EQ(ship.transform().position(), node.Position());
        EXPECT_EQ(ship.gameObject().name(), fmt::format("Enemy{}", i));
        EXPECT_GT(ship.Rafts.size(), 1u);
        for (const auto& raft : ship.Rafts) {
            EXPECT_TRUE(raft->transform().IsChildOf(ship.transform()));
        }
        for (std::size_t j = 0; j < ships.size(); ++j) {
            EXPECT_EQ(ships[j]->Rafts.size(), rafts[j]) << "island " << j << " grew again";
        }
        ships.push_back(&ship);
        rafts.push_back(ship.Rafts.size());
    }
    // No attempt: only placed, and the counter still moves on.
    Core::Ship& bare = generator.CreateShip(0, "", node, enemy);
    EXPECT_EQ(bare.Rafts.size(), 1u);
    EXPECT_EQ(bare.gameObject().name(), "Enemy");
    EXPECT_EQ(generator.shipCreated(), 5);
}

TEST_F(GeneratorTest, AGrownIslandSitsOnItsLatticeAndEveryRaftIsJoined) {
    Generator& generator = Build(Recipe(20));
    generator.StartStage(0, 0);
    const engine::PrefabRef enemy = game->content().GetPrefab("prefabs/ships/enemy");
    // The second place has odd coordinates, while the nodes of a sea of 20 have even ones. The
    // island's cells must therefore be aligned to the ship and not to the sea.
    for (const engine::Vector3 at : {engine::Vector3{4, 0, 4}, engine::Vector3{-7, 0, 3}}) {
        Core::Ship& ship = generator.CreateShip(14, "Enemy", World::Node(at, 0, 0), enemy);
        Frames(1);  // the ship starts: every raft it lists becomes its own
        std::set<std::pair<int, int>> cells;
        for (const auto& raft : ship.Rafts) {
            ASSERT_TRUE(raft);
            EXPECT_TRUE(raft->IsInit());
            EXPECT_TRUE(raft->transform().IsChildOf(ship.transform()));
            // Measured in the ship's own space, because the ship may have moved or turned in the
            // frame that has just run. Cells are 2 units apart, so a local x of 4 is cell 2, and
            // the checks below reject a raft that sits between cells.
            const engine::Vector3 local = ship.transform().InverseTransformPoint(raft->WorldPosition());
            const float cx = std::round(local.x / 2.0f);
            const float cz = std::round(local.z / 2.0f);
            EXPECT_NEAR(local.x, 2.0f * cx, 1e-3f);
            EXPECT_NEAR(local.z, 2.0f * cz, 1e-3f);
            EXPECT_NEAR(local.y, 0.0f, 1e-3f);
            cells.insert({static_cast<int>(cx), static_cast<int>(cz)});
        }
        EXPECT_EQ(cells.size(), ship.Rafts.size()) << "two rafts in one cell";
        EXPECT_GT(ship.Rafts.size(), 4u);
        // Joined: every cell reached from the first through edge neighbours.
        std::set<std::pair<int, int>> reached{*cells.begin()};
        std::vector<std::pair<int, int>> todo{*cells.begin()};
        while (!todo.empty()) {
            const auto [x, z] = todo.back();
            todo.pop_back();
            for (const auto& next :
                 {std::pair{x + 1, z}, std::pair{x - 1, z}, std::pair{x, z + 1}, std::pair{x, z - 1}}) {
                if (cells.count(next) != 0 && reached.insert(next).second) {
                    todo.push_back(next);
                }
            }
        }
        EXPECT_EQ(reached.size(), cells.size());

        // A ray from inside a neighbour of the first raft strikes the first raft's face from
        // within the island: the cell outside that face is taken, so nothing is added.
        const std::size_t grown = ship.Rafts.size();
        const engine::Vector3 first = ship.Rafts[0]->WorldPosition();
        const engine::PrefabRef raft = game->content().GetPrefab("prefabs/rafts/raft");
        int tried = 0;
        for (std::size_t i = 1; i < grown; ++i) {
            const engine::Vector3 from = ship.Rafts[i]->WorldPosition();
            // Edge neighbours are 2 units apart, a squared distance of 4, and diagonal ones 8. The
            // limit of 4.1 keeps the former and allows for rounding.
            if (engine::math::SqrMagnitude(from - first) > 4.1f) {
                continue;
            }
            std::optional<engine::RaycastHit> hit;
            EXPECT_EQ(Generator::AssemblyAttempt(
                          ship, from, first, [&] { return raft; }, generator.transform(), hit),
                      nullptr);
            ++tried;
        }
        // Guards against an empty check: the island is joined and has more than four rafts, so the
        // first raft must have a neighbour to try from.
        EXPECT_GT(tried, 0);
        EXPECT_EQ(ship.Rafts.size(), grown);
        // Switched off so that it cannot meet the second island during that one's frame.
        ship.gameObject().SetActive(false);
    }
}

TEST_F(GeneratorTest, TheBossGrowsFromTheFirstRaftTemplateThenItsOwnRafts) {
    json recipe = Recipe(20);
    // Medicine has weight 0, so a weighted draw would not choose it. Finding it on the boss shows
    // that the first entry is taken by its place in the list, whatever its weight.
    recipe["Debris"]["list"] = {{{"Weight", 0}, {"Item", "prefabs/rafts/medicine"}},
                                {{"Weight", 1}, {"Item", "prefabs/rafts/raft"}}};
    recipe["BossSize"] = 2;
    recipe["BossDebris"] = {"prefabs/rafts/tower", "prefabs/rafts/fan", "prefabs/rafts/turret"};
    recipe["TimeBeforeBoss"] = 0;
    Generator& generator = Build(recipe);
    const std::size_t initial = TemplateRafts("prefabs/ships/boss");
    for (int round = 0; round < 10; ++round) {
        Restart(generator);
        Core::Ship* boss = Boss().boss();
        ASSERT_NE(boss, nullptr);
        // Two attempts from BossSize and one for each of the three BossDebris rafts make at most
        // five additions. New rafts are appended after the template's, so those from index
        // `initial` on are the grown ones, in the order they were added.
        ASSERT_LE(boss->Rafts.size(), initial + 5u);
        std::vector<std::string> added;
        for (std::size_t i = initial; i < boss->Rafts.size(); ++i) {
            added.push_back(boss->Rafts[i]->gameObject().name());
        }
        // The medicine attempts come first, then the boss's own rafts in order, each only once.
        std::vector<std::string> order{"Medicine", "Medicine", "Tower", "Fan", "TurretPost"};
        auto at = order.begin();
        for (const std::string& name : added) {
            // Checks for a subsequence: attempts may fail, so names may be missing but not
            // swapped. Medicine then Fan passes, the search skipping the second Medicine and
            // Tower; Fan then Tower fails, because the search goes on from after Fan and reaches
            // the end.
            at = std::find(at, order.end(), name);
            ASSERT_NE(at, order.end()) << name;
            ++at;
        }
    }
    EXPECT_EQ(generator.shipCreated(), 0) << "the boss keeps out of the enemies' floors";
}

TEST_F(GeneratorTest, TheConsoleCallsTheBossUnitsAndHelp) {
    json recipe = Recipe(20);
    recipe["BossSize"] = 1;
    Generator& generator = Build(recipe);
    // The player's ship stands at the origin, so the spots where help arrives can be told from
    // their coordinates alone.
    Core::Ship& player = game->content().InstantiateAs<Core::Ship>(
        game->content().GetPrefab("prefabs/ships/player"), {0, 0, 0}, engine::math::Identity);
    Frames(1);  // the console component registers its commands when it starts
    generator.StartStage(0, 0);
    engine::DebugConsole& console = game->platform().console();
    const int before = static_cast<int>(player.GetSystem<Units::UnitSystem>().Units.size());
    ASSERT_TRUE(console.Run("call.units"));
    EXPECT_EQ(static_cast<int>(player.GetSystem<Units::UnitSystem>().Units.size()), before + 4);
    ASSERT_TRUE(console.Run("call.help"));
    std::set<std::pair<int, int>> spots;
    int rafts = 0;
    for (const engine::Transform* child : generator.transform().children()) {
        const engine::Vector3 p = child->position();
        // Help arrives on the four cells next to the player: (2, 0), (-2, 0), (0, 2) and (0, -2).
        // The exact comparison works because these are small whole numbers, and the zone child at
        // the origin sums to 0 and is left out. Two of the four arrivals are rafts.
        if (std::abs(p.x) + std::abs(p.z) == 2.0f) {
            spots.insert({static_cast<int>(p.x), static_cast<int>(p.z)});
            rafts += child->gameObject().GetComponent<Core::Raft>() != nullptr ? 1 : 0;
        }
    }
    EXPECT_EQ(spots.size(), 4u);
    EXPECT_EQ(rafts, 2);
    // Checked just before the command, so that the boss found afterwards can only come from
    // call.boss: the countdown of 1000 has barely begun, and the two earlier commands must not
    // have sent one.
    EXPECT_EQ(Boss().boss(), nullptr);
    ASSERT_TRUE(console.Run("call.boss"));
    EXPECT_NE(Boss().boss(), nullptr);
}

}  // namespace
}  // namespace Kesto::Balance::testing
