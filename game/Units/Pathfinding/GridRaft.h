#pragma once

// A ship's rafts on a square lattice of 2-unit cells in the ship's own frame, and the pathfinding
// cells over it. Positions handed in are ship-local; y is ignored.

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/Core/ShipSystem.h"

namespace Kesto::Core {
class Ship;
class Raft;
}  // namespace Kesto::Core

namespace Kesto::Pathfinding {

// An item of the path search's heap.
template <class T>
class IHeapItem {
public:
    virtual ~IHeapItem() = default;
    virtual int HeapIndex() const = 0;
    virtual void SetHeapIndex(int index) = 0;
    virtual int CompareTo(const T& other) const = 0;
};

// One pathfinding cell.
class Node final : public IHeapItem<Node> {
public:
    Node(bool _walkable, engine::Vector3 _worldPos, int _gridX, int _gridY)
        : walkable(_walkable), worldPosition(_worldPos), gridX(_gridX), gridY(_gridY) {}

    bool walkable;
    engine::Vector3 worldPosition;  // ship-local, despite the name
    int gridX;
    int gridY;
    int gCost = 0;
    int hCost = 0;
    Node* parent = nullptr;
    Core::Raft* raft = nullptr;  // declared for the search; never assigned
    int heapIndex = 0;

    int fCost() const { return gCost + hCost; }
    int HeapIndex() const override { return heapIndex; }
    void SetHeapIndex(int index) override { heapIndex = index; }
    // Lower fCost (then lower hCost) compares greater: higher priority in the heap.
    int CompareTo(const Node& other) const override;
};

// A position marker for the pathfinding grid.
class IPositionNode {
public:
    virtual ~IPositionNode() = default;
    virtual engine::Vector3 Position() const = 0;
};

// The marker on a raft's object: the local position of the raft's transform.
class NodeToRaft : public engine::Behaviour, public IPositionNode {
public:
    engine::Vector3 Position() const override;
    static void Fields(engine::Fields<NodeToRaft>& f);

private:
    engine::Ref<engine::Transform> _transform;
};

// Lattice bounds and indexing shared by both grids.
struct LatticeBounds {
    int xmin = 0;
    int xmax = 0;
    int ymin = 0;
    int ymax = 0;
    float nodeDiameter = 2.0f;

    int sizeX() const { return xmax - xmin + 1; }
    int sizeY() const { return ymax - ymin + 1; }
    // The cell of a ship-local position, clamped into the array.
    std::pair<int, int> CoordFromLocal(engine::Vector3 position) const;
    // Widens the bounds for a new position; true when they changed (the array must be rebuilt).
    bool Grow(engine::Vector3 position);
};

// The ship's rafts by lattice cell; the commanders push units onto the raft a few units away.
class GridRaft : public Core::AbstractShipSystem,
                 public Core::IConnectNonInitRaftSystem,
                 public Core::IGizmosDraw {
public:
    void Init(Core::SystemConsumer& ship) override;
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;
    void OnGizmos() override {}

    void CreateGrid();
    std::pair<int, int> CoordFromLocal(engine::Vector3 position) const {
        return _bounds.CoordFromLocal(position);
    }
    // The raft in the cell of `position`, or null.
    Core::Raft* NodeFromLocal(engine::Vector3 position);

    int MaxSize() const { return _bounds.sizeX() * _bounds.sizeY(); }
    const LatticeBounds& bounds() const { return _bounds; }

private:
    Core::Ship* _ship = nullptr;
    std::vector<engine::Ref<Core::Raft>> _positions;
    LatticeBounds _bounds;
    std::vector<engine::Ref<Core::Raft>> _grid;  // [cx * sizeY + cy]
    engine::Vector3 _lastCall{0.0f};
};

// The pathfinding cells over the ship's position markers: walkable where a marker stands.
class Grid : public Core::AbstractShipSystem, public Core::IConnectNonInitRaftSystem {
public:
    void Init(Core::SystemConsumer& ship) override;
    void ConnectRaftAction(Core::Raft& selfRaft, Core::Raft& otherRaft) override;

    void CreateGrid();
    std::pair<int, int> CoordFromLocal(engine::Vector3 position) const {
        return _bounds.CoordFromLocal(position);
    }
    Node& NodeFromLocal(engine::Vector3 position);
    // The up to eight nodes around `node`, dx-major then dy, each in [-1, 1].
    std::vector<Node*> GetNeighbours(const Node& node);
    // The same into a caller's array, without allocating; returns how many were written.
    int GetNeighbours(const Node& node, std::array<Node*, 8>& out);
    // A node's place in the array, in [0, MaxSize()).
    int IndexOf(const Node& node) const { return node.gridX * _bounds.sizeY() + node.gridY; }

    int MaxSize() const { return _bounds.sizeX() * _bounds.sizeY(); }
    const LatticeBounds& bounds() const { return _bounds; }

private:
    Node& Cell(int cx, int cy) { return *_grid[static_cast<std::size_t>(cx * _bounds.sizeY() + cy)]; }

    Core::Ship* _ship = nullptr;
    // Held weakly like GridRaft's rafts: a marker whose raft was destroyed (a stage cleared, a
    // sunk island's tiles gone) is passed over at the next rebuild instead of being read.
    std::vector<engine::Ref<IPositionNode>> _positions;
    LatticeBounds _bounds;
    std::vector<std::unique_ptr<Node>> _grid;
};

// The ship's raft nearest to a world point that satisfies a condition, with a one-entry cache.
class FindClosestRaftSystem : public Core::AbstractShipSystem {
public:
    void Init(Core::SystemConsumer& ship) override;
    Core::Raft* GetClosestRaft(engine::Vector3 point, const std::function<bool(Core::Raft&)>& predicate);

private:
    Core::Ship* _ship = nullptr;
    Grid* _grid = nullptr;
    engine::Vector3 _lastPoint{0.0f};
    engine::Ref<Core::Raft> _lastRaft;
};

}  // namespace Kesto::Pathfinding
