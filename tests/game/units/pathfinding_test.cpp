// The path search over a ship's grid and its request queue. The game itself asks for no paths,
// so these tests are its only callers.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"
#include "game/Units/Pathfinding/GridRaft.h"
#include "game/Units/Pathfinding/Pathfinding.h"
#include "tests/support/Engine.h"

namespace Kesto::Pathfinding {
namespace {

using engine::Vector3;

// A cell of the maps below: column x, row y, at ship-local (2x, 0, 2y).
Vector3 At(int x, int y) {
    return {2.0f * static_cast<float>(x), 0.0f, 2.0f * static_cast<float>(y)};
}

// A ship whose rafts stand where a map has '#'. Row 0 is the first string; the cell (0, 0) must
// be a raft (the template's own, at the ship's origin), and every other raft joins as the ship
// core would have it join, so the grid grows over the whole map.
struct MapShip {
    MapShip(engine::Engine& engine, const std::vector<std::string>& map)
        : scene(engine.scene()), ship(scene.CreateGameObject("Ship").AddComponent<Core::Ship>()) {
        origin = &AddRaft(0, 0);
        search = &ship.AddSystem<Pathfinding>();
        for (int y = 0; y < static_cast<int>(map.size()); ++y) {
            const std::string& row = map[static_cast<std::size_t>(y)];
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                if ((x != 0 || y != 0) && row[static_cast<std::size_t>(x)] == '#') {
                    Join(x, y);
                }
            }
        }
    }
    Core::Raft& AddRaft(int x, int y) {
        engine::GameObject& tile = scene.CreateGameObject("Raft", &ship.transform());
        tile.transform().SetLocalPosition(At(x, y));
        tile.AddComponent<NodeToRaft>();
        return tile.AddComponent<Core::Raft>();
    }
    Core::Raft& Join(int x, int y) {
        Core::Raft& raft = AddRaft(x, y);
        search->grid().ConnectRaftAction(*origin, raft);
        return raft;
    }

    engine::Scene& scene;
    Core::Ship& ship;
    Core::Raft* origin = nullptr;
    Pathfinding* search = nullptr;
};

class PathTest : public ::testing::Test {
protected:
    void Build(const std::vector<std::string>& map) {
        built.emplace(engine, map);
        pathfinding = built->search;
        grid = &pathfinding->grid();
        manager = &built->ship.GetSystem<PathRequestManager>();
    }
    Core::Ship& ship() { return built->ship; }
    void Join(int x, int y) { built->Join(x, y); }
    // Asks the queue for a path; the answers are kept in arrival order with the frame they came in.
    void Request(Vector3 from, Vector3 to, std::string name) {
        manager->RequestPath(from, to, [this, name](std::span<const Vector3> path, bool success) {
            answers.push_back(
                {name, std::vector<Vector3>(path.begin(), path.end()), success, engine.time().frameCount});
        });
    }

    struct Answer {
        std::string name;
        std::vector<Vector3> waypoints;
        bool success = false;
        std::int64_t frame = 0;
    };

    engine::Engine engine{support::BareConfig()};
    std::optional<MapShip> built;
    Pathfinding* pathfinding = nullptr;
    Grid* grid = nullptr;
    PathRequestManager* manager = nullptr;
    std::vector<Answer> answers;
};

TEST(PathDistanceTest, StraightStepsCostTenAndDiagonalOnesFourteen) {
    const Node origin(true, {}, 0, 0);
    struct Case {
        int x, y, distance;
    } cases[] = {{0, 0, 0}, {3, 0, 30}, {0, 3, 30}, {2, 2, 28}, {3, 1, 34}, {1, 3, 34}, {5, 2, 58}};
    for (const Case& c : cases) {
        const Node other(true, {}, c.x, c.y);
        EXPECT_EQ(Pathfinding::GetDistance(origin, other), c.distance) << c.x << "," << c.y;
        EXPECT_EQ(Pathfinding::GetDistance(other, origin), c.distance) << "symmetric";
    }
}

TEST(PathHeapTest, HandsOutTheCheapestNodeFirstAndTracksSlots) {
    std::deque<Node> nodes;
    Heap<Node> heap(8);
    // (fCost, hCost) pairs, added in a mixed order.
    const std::pair<int, int> costs[] = {{50, 10}, {30, 20}, {30, 5}, {70, 0}, {40, 40}, {30, 5}};
    for (auto [f, h] : costs) {
        Node& n = nodes.emplace_back(true, Vector3(0.0f), 0, 0);
        n.hCost = h;
        n.gCost = f - h;
        heap.Add(n);
    }
    for (const Node& n : nodes) {
        EXPECT_TRUE(heap.Contains(n));
    }
    // A node whose priority rose moves up when updated.
    nodes[3].gCost = 10;  // f 10
    heap.UpdateItem(nodes[3]);
    std::vector<std::pair<int, int>> order;
    while (heap.Count() > 0) {
        const Node& n = heap.RemoveFirst();
        EXPECT_FALSE(heap.Contains(n)) << "a node taken out is no longer in the heap";
        order.emplace_back(n.fCost(), n.hCost);
    }
    const std::vector<std::pair<int, int>> expected = {{10, 0},  {30, 5},  {30, 5},
                                                       {30, 20}, {40, 40}, {50, 10}};
    EXPECT_EQ(order, expected) << "lowest f first, then lowest h";

    // Used again: the slots past the count still hold the old nodes, and those nodes kept their
    // indices, yet none of them counts as contained.
    heap.Reset(8);
    Node& fresh = nodes.emplace_back(true, Vector3(0.0f), 1, 1);
    heap.Add(fresh);
    EXPECT_TRUE(heap.Contains(fresh));
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        EXPECT_FALSE(heap.Contains(nodes[i])) << i;
    }
}

// The search's answers on small maps: success, and the waypoints, which are the cells where the
// direction changes counted from the target end, the target itself never one of them.
TEST(PathSearchTest, SearchTable) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        std::pair<int, int> from, to;
        bool success;
        std::vector<std::pair<int, int>> waypoints;
    };
    const Case cases[] = {
        {"diagonal across an open square: only the centre",
         {"###", "###", "###"},
         {0, 0},
         {2, 2},
         true,
         {{1, 1}}},
        {"a straight run: the cell before the target", {"####"}, {0, 0}, {3, 0}, true, {{2, 0}}},
        {"a straight run back", {"####"}, {3, 0}, {0, 0}, true, {{1, 0}}},
        {"straight, then one diagonal step", {"####", "...#"}, {0, 0}, {3, 1}, true, {{1, 0}, {2, 0}}},
        {"round the hole of a U", {"#.#", "#.#", "###"}, {0, 0}, {2, 0}, true, {{0, 1}, {1, 2}, {2, 1}}},
        {"a neighbour: no waypoints", {"##"}, {0, 0}, {1, 0}, true, {}},
        {"start on the target: no waypoints", {"##"}, {1, 0}, {1, 0}, true, {}},
        {"two islands: unreachable", {"#.#"}, {0, 0}, {2, 0}, false, {}},
        {"walled in by holes: unreachable", {"#..#", "....", "...#"}, {0, 0}, {3, 2}, false, {}},
        {"the target on a hole", {"###", "#.#", "###"}, {0, 0}, {1, 1}, false, {}},
        {"the start on a hole", {"###", "#.#", "###"}, {1, 1}, {2, 2}, false, {}},
        // Two routes of equal cost round the hole: the one through the cell that comes first in
        // the neighbour order (x, then y) wins, from either side.
        {"a tie, left to right", {"###", "#.#", "###"}, {0, 1}, {2, 1}, true, {{1, 0}}},
        {"a tie, right to left", {"###", "#.#", "###"}, {2, 1}, {0, 1}, true, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine local{support::BareConfig()};
        Pathfinding& search = *MapShip(local, c.map).search;
        std::vector<Vector3> waypoints{Vector3(99.0f)};  // filled afresh, whatever it held
        const bool found =
            search.FindPathNow(At(c.from.first, c.from.second), At(c.to.first, c.to.second), waypoints);
        EXPECT_EQ(found, c.success);
        std::vector<Vector3> expected;
        for (auto [x, y] : c.waypoints) {
            expected.push_back(At(x, y));
        }
        EXPECT_EQ(waypoints, expected);
        // The same question again, with the costs the first search left in the nodes: the same answer.
        std::vector<Vector3> again;
        EXPECT_EQ(search.FindPathNow(At(c.from.first, c.from.second), At(c.to.first, c.to.second), again),
                  c.success);
        EXPECT_EQ(again, expected);
    }
}

// Against a plain shortest-path search on random maps: a path is found exactly when the target
// can be reached, and the target's cost is the cheapest there is (the heap re-sorts a node whose
// cost fell, so the answer is a shortest path, not just a path).
TEST(PathSearchTest, FindsAShortestPathWheneverOneExists) {
    // 12 x 12 and 200 maps: without the re-sort, costs come out too high on a few of them.
    constexpr int Size = 12;
    constexpr int Rounds = 200;
    std::mt19937 random(17);
    int reachable = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::string> map(Size, std::string(Size, '.'));
        for (auto& row : map) {
            for (char& cell : row) {
                cell = random() % 100 < 62 ? '#' : '.';
            }
        }
        // Keep the corners so that the grid spans the whole map.
        map[0][0] = map[0][Size - 1] = map[Size - 1][0] = map[Size - 1][Size - 1] = '#';
        engine::Engine local{support::BareConfig()};
        Pathfinding& search = *MapShip(local, map).search;
        ASSERT_EQ(search.grid().MaxSize(), Size * Size);

        // Dijkstra over the same 8-connected cells.
        const int tx = static_cast<int>(random() % Size);
        const int ty = static_cast<int>(random() % Size);
        std::vector<int> best(Size * Size, 1 << 30);
        std::vector<bool> done(Size * Size, false);
        best[0] = 0;
        for (int k = 0; k < Size * Size; ++k) {
            int u = -1;
            for (int i = 0; i < Size * Size; ++i) {
                if (!done[static_cast<std::size_t>(i)] &&
                    (u < 0 || best[static_cast<std::size_t>(i)] < best[static_cast<std::size_t>(u)])) {
                    u = i;
                }
            }
            done[static_cast<std::size_t>(u)] = true;
            const int ux = u % Size, uy = u / Size;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int x = ux + dx, y = uy + dy;
                    if ((dx || dy) && x >= 0 && y >= 0 && x < Size && y < Size &&
                        map[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
                        const int v = y * Size + x;
                        best[static_cast<std::size_t>(v)] =
                            std::min(best[static_cast<std::size_t>(v)],
                                     best[static_cast<std::size_t>(u)] + (dx && dy ? 14 : 10));
                    }
                }
            }
        }
        const bool canReach = map[static_cast<std::size_t>(ty)][static_cast<std::size_t>(tx)] == '#' &&
                              best[static_cast<std::size_t>(ty * Size + tx)] < (1 << 30);
        std::vector<Vector3> waypoints;
        const bool found = search.FindPathNow(At(0, 0), At(tx, ty), waypoints);
        ASSERT_EQ(found, canReach) << "round " << round;
        if (found) {
            ++reachable;
            EXPECT_EQ(search.grid().NodeFromLocal(At(tx, ty)).gCost,
                      best[static_cast<std::size_t>(ty * Size + tx)])
                << "round " << round;
            for (const Vector3& w : waypoints) {
                EXPECT_TRUE(search.grid().NodeFromLocal(w).walkable) << "a waypoint on a raft";
            }
        }
    }
    EXPECT_GT(reachable, Rounds / 4) << "the maps give both outcomes";
    EXPECT_LT(reachable, Rounds);
}

TEST_F(PathTest, RequestsAreAnsweredAFrameLaterOneAtATimeInOrder) {
    Build({"####", "####"});
    support::Frames(engine, 1);
    const std::int64_t asked = engine.time().frameCount;
    Request(At(0, 0), At(3, 0), "first");
    Request(At(0, 1), At(3, 1), "second");
    EXPECT_TRUE(manager->isProcessingPath());
    EXPECT_EQ(manager->queued(), 1) << "the second waits for the first";
    EXPECT_TRUE(answers.empty()) << "nothing is answered inside the request";

    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].name, "first");
    EXPECT_EQ(answers[0].frame, asked + 1);
    EXPECT_EQ(answers[0].waypoints, std::vector<Vector3>{At(2, 0)});
    EXPECT_TRUE(manager->isProcessingPath()) << "the second started right after the first's answer";

    // A request queued while the second one runs waits for it.
    Request(At(0, 0), At(0, 0), "third");
    EXPECT_EQ(manager->queued(), 1);
    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].name, "second");
    EXPECT_EQ(answers[1].frame, asked + 2);
    EXPECT_EQ(answers[1].waypoints, std::vector<Vector3>{At(2, 1)});
    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].name, "third");
    EXPECT_TRUE(answers[2].success);
    EXPECT_FALSE(manager->isProcessingPath());
    support::Frames(engine, 3);
    EXPECT_EQ(answers.size(), 3u) << "each request is answered once";
}

TEST_F(PathTest, FailuresAlsoArriveAFrameLaterAndTheQueueGoesOn) {
    Build({"#.#"});
    Request(At(0, 0), At(2, 0), "unreachable");
    Request(At(0, 0), At(1, 0), "on a hole");
    Request(At(0, 0), At(0, 0), "fine");
    EXPECT_TRUE(answers.empty());
    support::Frames(engine, 3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_TRUE(answers[0].waypoints.empty());
    EXPECT_FALSE(answers[1].success);
    EXPECT_TRUE(answers[1].waypoints.empty());
    EXPECT_TRUE(answers[2].success);
    EXPECT_EQ(answers[1].frame, answers[0].frame + 1);
}

TEST_F(PathTest, ACallbackThatAsksAgainIsServedAfterItsOwnAnswer) {
    Build({"###"});
    manager->RequestPath(At(0, 0), At(2, 0), [this](std::span<const Vector3>, bool) {
        answers.push_back({"outer", {}, true, engine.time().frameCount});
        Request(At(2, 0), At(0, 0), "inner");
        EXPECT_EQ(answers.size(), 1u) << "not answered inside the callback";
    });
    support::Frames(engine, 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].name, "inner");
    EXPECT_EQ(answers[1].frame, answers[0].frame + 1);
    EXPECT_EQ(answers[1].waypoints, std::vector<Vector3>{At(1, 0)});
}

// A raft that joins while an answer waits for its frame may rebuild the grid and drop every node
// the search went through; the answer was taken before and still arrives whole.
TEST_F(PathTest, AnAnswerSurvivesAGridRebuiltBeforeItArrives) {
    Build({"###", "###"});
    Request(At(0, 0), At(2, 1), "before the join");
    const int before = grid->MaxSize();
    Join(3, 0);  // beyond the bounds: a rebuild
    ASSERT_GT(grid->MaxSize(), before);
    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].success);
    // Through (1, 1) rather than (1, 0): the same cost, and nearer the target.
    EXPECT_EQ(answers[0].waypoints, std::vector<Vector3>{At(1, 1)});

    // And the rebuilt grid is searched afresh.
    Request(At(0, 0), At(3, 0), "after");
    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].waypoints, std::vector<Vector3>{At(2, 0)});
}

// A ship switched off while an answer waits loses the routine that would deliver it: the next
// request tells the first it has no path instead of waiting behind it for ever, and a ship that
// is off answers at once, with no path.
TEST_F(PathTest, ASearchCutOffByTheShipSwitchingOffDoesNotBlockTheQueue) {
    Build({"###"});
    Request(At(0, 0), At(2, 0), "cut off");
    ship().gameObject().SetActive(false);
    support::Frames(engine, 2);
    EXPECT_TRUE(answers.empty());
    Request(At(0, 0), At(1, 0), "while off");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].name, "cut off");
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[1].name, "while off");
    EXPECT_FALSE(answers[1].success);
    EXPECT_FALSE(manager->isProcessingPath());

    ship().gameObject().SetActive(true);
    Request(At(0, 0), At(2, 0), "back on");
    support::Frames(engine, 1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[2].success);
}

TEST_F(PathTest, PathfindingBringsItsQueueAndGridAndTheLinkFindsTheGrid) {
    Build({"##"});
    EXPECT_TRUE(ship().HasSystem<PathRequestManager>());
    // Asked for again, the ship keeps the one it has.
    EXPECT_EQ(&ship().AddSystem<Grid>(), grid);
    auto& link = ship().gameObject().AddComponent<PathfinderToShip>();
    support::Frames(engine, 1);
    EXPECT_EQ(link.grid(), grid);
}

}  // namespace
}  // namespace Kesto::Pathfinding
