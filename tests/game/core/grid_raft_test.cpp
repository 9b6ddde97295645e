#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Pathfinding/GridRaft.h"
#include "tests/support/Engine.h"

namespace Kesto::Pathfinding {
namespace {

using Core::Raft;

class GridRaftTest : public ::testing::Test {
protected:
    Raft& AddRaft(float x, float z) {
        engine::GameObject& tile = engine.scene().CreateGameObject("Raft", &ship.transform());
        tile.transform().SetLocalPosition({x, 0.0f, z});
        tile.AddComponent<NodeToRaft>();
        return tile.AddComponent<Raft>();
    }
    // A raft joining: the ship core appends it and tells the grids.
    Raft& Join(float x, float z) {
        Raft& raft = AddRaft(x, z);
        grid.ConnectRaftAction(*origin, raft);
        return raft;
    }

    engine::Engine engine{support::BareConfig()};
    Core::Ship& ship = engine.scene().CreateGameObject("Ship").AddComponent<Core::Ship>();
    Raft* origin = &AddRaft(0, 0);
    GridRaft& grid = ship.AddSystem<GridRaft>();
};

TEST_F(GridRaftTest, OneRaftGivesAOneCellGrid) {
    EXPECT_EQ(grid.MaxSize(), 1);
    EXPECT_EQ(grid.NodeFromLocal({37, 0, -12}), origin);
}

TEST_F(GridRaftTest, JoinsAcrossTheBoundsGrowTheGrid) {
    Raft& right = Join(2, 0);
    Raft& left = Join(-2, 0);
    EXPECT_EQ(grid.bounds().xmin, -1);
    EXPECT_EQ(grid.bounds().xmax, 1);
    EXPECT_EQ(grid.MaxSize(), 3);
    EXPECT_EQ(grid.NodeFromLocal({-2, 0, 0}), &left);
    EXPECT_EQ(grid.NodeFromLocal({0, 0, 0}), origin);
    EXPECT_EQ(grid.NodeFromLocal({2, 0, 0}), &right);

    Raft& below = Join(0, -2);  // x inside, z below: only ymin moves
    EXPECT_EQ(grid.bounds().ymin, -1);
    EXPECT_EQ(grid.MaxSize(), 6);
    EXPECT_EQ(grid.NodeFromLocal({0, 0, -2}), &below);
    // Far outside: clamped into the edge cell, which may be empty.
    EXPECT_EQ(grid.CoordFromLocal({100, 0, 100}), (std::pair<int, int>{2, 1}));
    EXPECT_EQ(grid.NodeFromLocal({-100, 0, -100}), nullptr);
}

TEST_F(GridRaftTest, ARaftFillingAHoleIsFoundAtOnce) {
    Join(2, 0);
    Join(2, 2);
    Raft& hole = Join(0, 2);  // inside the bounds: no rebuild, but the cell is filled
    EXPECT_EQ(grid.MaxSize(), 4);
    EXPECT_EQ(grid.NodeFromLocal({0, 0, 2}), &hole);
}

TEST_F(GridRaftTest, LatticeCoordinatesRoundHalvesToEven) {
    Join(2, 0);
    Join(4, 0);
    // 1 / 2 = 0.5 rounds to 0; 3 / 2 = 1.5 rounds to 2.
    EXPECT_EQ(grid.CoordFromLocal({1, 0, 0}).first, 0);
    EXPECT_EQ(grid.CoordFromLocal({3, 0, 0}).first, 2);
}

TEST_F(GridRaftTest, PathfindingGridNeighboursAndWalkability) {
    Grid& cells = ship.AddSystem<Grid>();
    for (auto [x, z] : {std::pair{2.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, 2.0f}, {0.0f, 4.0f}}) {
        Raft& raft = AddRaft(x, z);
        cells.ConnectRaftAction(*origin, raft);
    }
    ASSERT_EQ(cells.MaxSize(), 9);
    EXPECT_TRUE(cells.NodeFromLocal({4, 0, 0}).walkable);
    EXPECT_FALSE(cells.NodeFromLocal({4, 0, 4}).walkable);
    EXPECT_EQ(cells.NodeFromLocal({4, 0, 4}).worldPosition, engine::Vector3(4, 0, 4));

    EXPECT_EQ(cells.GetNeighbours(cells.NodeFromLocal({0, 0, 0})).size(), 3u);
    EXPECT_EQ(cells.GetNeighbours(cells.NodeFromLocal({2, 0, 0})).size(), 5u);
    const auto around = cells.GetNeighbours(cells.NodeFromLocal({2, 0, 2}));
    ASSERT_EQ(around.size(), 8u);
    // dx-major order: (0,0), (0,1), (0,2), (1,0), ...
    EXPECT_EQ(std::pair(around[0]->gridX, around[0]->gridY), std::pair(0, 0));
    EXPECT_EQ(std::pair(around[1]->gridX, around[1]->gridY), std::pair(0, 1));
    EXPECT_EQ(std::pair(around[3]->gridX, around[3]->gridY), std::pair(1, 0));
}

// The grid keeps every marker it was given; one whose raft was destroyed since (a stage cleared,
// a sunk island's tiles gone) must be passed over when a later join rebuilds the array.
TEST_F(GridRaftTest, ADestroyedMarkerIsPassedOverAtTheNextRebuild) {
    Grid& cells = ship.AddSystem<Grid>();
    Raft& doomed = AddRaft(2, 0);
    cells.ConnectRaftAction(*origin, doomed);
    ASSERT_TRUE(cells.NodeFromLocal({2, 0, 0}).walkable);
    engine.scene().Destroy(doomed.gameObject());
    support::Frames(engine, 1);
    cells.ConnectRaftAction(*origin, AddRaft(4, 0));  // beyond the bounds: a rebuild
    ASSERT_EQ(cells.MaxSize(), 3);
    EXPECT_FALSE(cells.NodeFromLocal({2, 0, 0}).walkable);
    EXPECT_TRUE(cells.NodeFromLocal({4, 0, 0}).walkable);
    EXPECT_TRUE(cells.NodeFromLocal({0, 0, 0}).walkable);
}

TEST(NodeTest, LowerCostComparesGreater) {
    Node a(true, {}, 0, 0);
    Node b(true, {}, 1, 0);
    a.gCost = 5;
    a.hCost = 3;
    b.gCost = 6;
    b.hCost = 2;
    EXPECT_EQ(a.CompareTo(b), -1);  // equal fCost, a's hCost is higher
    EXPECT_EQ(b.CompareTo(a), 1);
    b.hCost = 3;
    b.gCost = 5;
    EXPECT_EQ(a.CompareTo(b), 0);
    b.gCost = 1;
    EXPECT_EQ(b.CompareTo(a), 1);  // lower fCost
}

TEST_F(GridRaftTest, ClosestRaftHonoursTheConditionAndCaches) {
    ship.AddSystem<Grid>();
    auto& finder = ship.AddSystem<FindClosestRaftSystem>();
    Raft& right = AddRaft(2, 0);
    Raft& far = AddRaft(6, 0);
    ship.Rafts = {origin, &right, &far};
    int asked = 0;
    auto notRight = [&](Raft& r) {
        ++asked;
        return &r != &right;
    };
    EXPECT_EQ(finder.GetClosestRaft({2.2f, 0, 0}, notRight), origin);
    asked = 0;
    EXPECT_EQ(finder.GetClosestRaft({2.5f, 0, 0}, notRight), origin);  // cached: one question only
    EXPECT_EQ(asked, 1);
    // The first raft fails the condition and is nearest: the nearest that passes wins.
    EXPECT_EQ(finder.GetClosestRaft({-1, 0, 0}, [&](Raft& r) { return &r == &far; }), &far);
}

}  // namespace
}  // namespace Kesto::Pathfinding
