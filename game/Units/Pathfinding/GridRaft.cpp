/*
 * Maps positions in a ship's frame to cells of a lattice over x and z, and finds rafts near a
 * point. GridRaft stores the raft in each cell, while Grid stores a node in every cell, walkable
 * where a marker stands. Both keep their sources in _positions, so that when a joining raft widens
 * the bounds the whole lattice can be rebuilt from that list. FindClosestRaftSystem searches the
 * ship's own raft list instead and remembers its last answer.
 */
#include "game/Units/Pathfinding/GridRaft.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"
#include "game/Core/Ship.h"

namespace Kesto::Pathfinding {

// --- Node, markers ---

int Node::CompareTo(const Node& other) const {
    // The result is negated so that the cheaper node counts as the greater: fCost 10 against 14
    // returns 1. Equal totals are settled by the lower hCost, and 0 means both match.
    auto compare = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    int c = compare(fCost(), other.fCost());
    if (c == 0) {
        c = compare(hCost, other.hCost);
    }
    return -c;
}

engine::Vector3 NodeToRaft::Position() const {
    // Templates point _transform at the raft's own transform; without one the marker's own serves.
    return _transform ? _transform->localPosition() : transform().localPosition();
}

void NodeToRaft::Fields(engine::Fields<NodeToRaft>& f) {
    f.Field("_transform", &NodeToRaft::_transform);
}

// --- lattice ---

std::pair<int, int> LatticeBounds::CoordFromLocal(engine::Vector3 position) const {
    // With a diameter of 2 and xmin -3, x = 6 lands in column 3 + 3 = 6. The clamp below sends a
    // position outside the lattice to the nearest edge cell, so a valid index does not prove that
    // the position was inside.
    const int cx = engine::math::RoundToInt(position.x / nodeDiameter - static_cast<float>(xmin));
    const int cy = engine::math::RoundToInt(position.z / nodeDiameter - static_cast<float>(ymin));
    return {std::clamp(cx, 0, sizeX() - 1), std::clamp(cy, 0, sizeY() - 1)};
}

bool LatticeBounds::Grow(engine::Vector3 position) {
    const float fx = position.x / nodeDiameter;
    const float fy = position.z / nodeDiameter;
    // The unrounded value is compared, so with xmax 3 a position at 3.3 counts as outside, rounds
    // back to 3 and still returns true; the caller then rebuilds at the same size.
    const bool outside = fx > static_cast<float>(xmax) || fx < static_cast<float>(xmin) ||
                         fy < static_cast<float>(ymin) || fy > static_cast<float>(ymax);
    if (!outside) {
        return false;
    }
    if (fx > static_cast<float>(xmax)) {
        xmax = engine::math::RoundToInt(fx);
    } else if (fx < static_cast<float>(xmin)) {
        xmin = engine::math::RoundToInt(fx);
    }
    if (fy > static_cast<float>(ymax)) {
        ymax = engine::math::RoundToInt(fy);
    } else if (fy < static_cast<float>(ymin)) {
        ymin = engine::math::RoundToInt(fy);
    }
    return true;
}

// --- GridRaft ---

void GridRaft::Init(Core::SystemConsumer& ship) {
    _systemConsumer = &ship;
    _ship = dynamic_cast<Core::Ship*>(&ship);
    for (Core::Raft* raft : ship.GetComponentsInChildren<Core::Raft>(true)) {
        _positions.emplace_back(raft);
    }
    CreateGrid();
}

void GridRaft::CreateGrid() {
    // Every cell is emptied first, so rafts that no longer exist drop out. When two rafts share a
    // cell, the later one in _positions stays.
    _grid.assign(static_cast<std::size_t>(MaxSize()), engine::Ref<Core::Raft>());
    for (const auto& raft : _positions) {
        if (raft) {
            const auto [cx, cy] = CoordFromLocal(raft->Position());
            // Cells of one column lie together: with sizeY 5, cell (2, 3) is index 13. A new sizeY
            // shifts these indices, which is why growth needs a full rebuild.
            _grid[static_cast<std::size_t>(cx * _bounds.sizeY() + cy)] = raft;
        }
    }
}

void GridRaft::ConnectRaftAction(Core::Raft&, Core::Raft& otherRaft) {
    // Recorded before the bounds are tested, because CreateGrid fills the cells from this list.
    _positions.emplace_back(otherRaft);
    if (_bounds.Grow(otherRaft.Position())) {
        CreateGrid();
        return;
    }
    // Inside the bounds (a hole being filled): the raft goes straight into its cell, so that it can
    // be found at once rather than only after some later join widens the grid.
    const auto [cx, cy] = CoordFromLocal(otherRaft.Position());
    _grid[static_cast<std::size_t>(cx * _bounds.sizeY() + cy)] = engine::Ref<Core::Raft>(otherRaft);
}

Core::Raft* GridRaft::NodeFromLocal(engine::Vector3 position) {
    _lastCall = position;
    const auto [cx, cy] = CoordFromLocal(position);
    // Null when the cell holds no raft.
    return _grid[static_cast<std::size_t>(cx * _bounds.sizeY() + cy)].get();
}

// --- Grid ---

void Grid::Init(Core::SystemConsumer& ship) {
    _systemConsumer = &ship;
    _ship = dynamic_cast<Core::Ship*>(&ship);
    for (IPositionNode* marker : ship.GetComponentsInChildren<IPositionNode>(true)) {
        _positions.emplace_back(marker);
    }
    CreateGrid();
}

void Grid::CreateGrid() {
    const int sx = _bounds.sizeX();
    const int sy = _bounds.sizeY();
    // Cleared before resizing, since resize alone would keep old nodes with outdated coordinates.
    // Node pointers taken earlier are invalid from here on.
    _grid.clear();
    _grid.resize(static_cast<std::size_t>(sx * sy));
    for (const auto& marker : _positions) {
        if (!marker) {
            continue;
        }
        const engine::Vector3 p = marker->Position();
        const auto [cx, cy] = CoordFromLocal(p);
        // The node keeps the marker's real position, not the centre of its cell.
        _grid[static_cast<std::size_t>(cx * sy + cy)] = std::make_unique<Node>(true, p, cx, cy);
    }
    for (int i = 0; i < sx; ++i) {
        for (int j = 0; j < sy; ++j) {
            auto& cell = _grid[static_cast<std::size_t>(i * sy + j)];
            // The second pass leaves no cell without a node, so lookups can return a reference and
            // searches test walkability instead of null.
            if (!cell) {
                // The lattice pitch of an empty cell is the constant 2, whatever the node diameter.
                const engine::Vector3 p{static_cast<float>((i + _bounds.xmin) * 2), 0.0f,
                                        static_cast<float>((j + _bounds.ymin) * 2)};
                cell = std::make_unique<Node>(false, p, i, j);
            }
        }
    }
}

void Grid::ConnectRaftAction(Core::Raft&, Core::Raft& otherRaft) {
    auto* marker = otherRaft.GetComponent<IPositionNode>();
    // A raft without a marker leaves the lattice as it was.
    if (marker == nullptr) {
        return;
    }
    _positions.emplace_back(marker);
    const engine::Vector3 p = marker->Position();
    if (_bounds.Grow(p)) {
        CreateGrid();
        return;
    }
    // Inside the bounds: the cell becomes walkable at once (see GridRaft).
    const auto [cx, cy] = CoordFromLocal(p);
    // The old node is destroyed here, so a path still holding a pointer to it must not be used.
    _grid[static_cast<std::size_t>(cx * _bounds.sizeY() + cy)] = std::make_unique<Node>(true, p, cx, cy);
}

Node& Grid::NodeFromLocal(engine::Vector3 position) {
    const auto [cx, cy] = CoordFromLocal(position);
    return Cell(cx, cy);
}

std::vector<Node*> Grid::GetNeighbours(const Node& node) {
    std::array<Node*, 8> around{};
    const int count = GetNeighbours(node, around);
    return std::vector<Node*>(around.begin(), around.begin() + count);
}

// Fills the array from the front and leaves entries past the returned count untouched. In a
// lattice of at least 3 by 3, a corner has 3 neighbours, an edge cell 5 and an inner cell 8.
// Unwalkable nodes are included, so the caller has to filter them.
int Grid::GetNeighbours(const Node& node, std::array<Node*, 8>& out) {
    int count = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            const int x = node.gridX + dx;
            const int y = node.gridY + dy;
            if (x >= 0 && x < _bounds.sizeX() && y >= 0 && y < _bounds.sizeY()) {
                out[static_cast<std::size_t>(count++)] = &Cell(x, y);
            }
        }
    }
    return count;
}

// --- FindClosestRaftSystem ---

void FindClosestRaftSystem::Init(Core::SystemConsumer& ship) {
    _systemConsumer = &ship;
    _ship = dynamic_cast<Core::Ship*>(&ship);
    _grid = &ship.GetSystem<Grid>();
}

Core::Raft* FindClosestRaftSystem::GetClosestRaft(engine::Vector3 point,
                                                  const std::function<bool(Core::Raft&)>& predicate) {
    // The last answer is reused within one unit of the last searched point, even if another raft
    // is nearer now: an offset of (0.6, 0, 0.6) gives 0.72 and reuses it, (0.8, 0, 0.8) gives 1.28
    // and searches. Reuse does not move _lastPoint, so small steps add up to a new search.
    if (_lastRaft && engine::math::SqrMagnitude(point - _lastPoint) < 1.0f && predicate(*_lastRaft)) {
        return _lastRaft.get();
    }
    // The nearest raft that passes the condition; only when none does, the first raft of the ship.
    Core::Raft* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& raft : _ship->Rafts) {
        if (!raft) {
            continue;
        }
        const float d = engine::math::SqrMagnitude(raft->WorldPosition() - point);
        // Distance is tested first, so the predicate runs only for a raft that would win; on a tie
        // the earlier raft stays.
        if ((best == nullptr || bestDistance > d) && predicate(*raft)) {
            best = raft.get();
            bestDistance = d;
        }
    }
    // This fallback did not pass the predicate, so callers that depend on the condition must test
    // the result, and also handle null for a ship without rafts.
    if (best == nullptr && !_ship->Rafts.empty()) {
        best = _ship->Rafts.front().get();
    }
    _lastPoint = point;
    _lastRaft = best;
    return best;
}

}  // namespace Kesto::Pathfinding
