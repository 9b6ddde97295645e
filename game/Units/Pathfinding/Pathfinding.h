#pragma once

// The path search over a ship's pathfinding grid: A* over the walkable cells, 8-connected
// (straight steps cost 10, diagonal steps 14), answering with the turning points of the path in
// the ship's frame. Requests wait in a queue and are served one at a time: a search runs when its
// request comes up and its answer arrives one frame later, then the next request starts.
//
//     ship.AddSystem<Pathfinding>();  // brings a PathRequestManager and a Grid with it
//     ship.GetSystem<PathRequestManager>().RequestPath(from, to,
//         [](std::span<const engine::Vector3> waypoints, bool success) { ... });
//
// The searches reuse their open and closed sets, so a ship that keeps asking allocates nothing
// once its grid has stopped growing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Error.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/Battle/SystemRef.h"
#include "game/Core/ShipSystem.h"
#include "game/Units/Pathfinding/GridRaft.h"

namespace Kesto::Core {
class Ship;
}

namespace Kesto::Pathfinding {

// A max-heap by CompareTo over items kept elsewhere, in one array: the children of slot i are at
// 2i + 1 and 2i + 2, the item that compares greatest sits in slot 0 and every item's HeapIndex is
// its slot.
template <class T>
class Heap {
public:
    explicit Heap(int maxHeapSize = 0) { Reset(maxHeapSize); }

    // Empties the heap and makes room for `maxHeapSize` items. The storage is kept, so only a
    // heap asked to hold more than ever before allocates.
    void Reset(int maxHeapSize) {
        if (static_cast<std::size_t>(maxHeapSize) > items.size()) {
            items.resize(static_cast<std::size_t>(maxHeapSize), nullptr);
        }
        currentItemCount = 0;
    }

    void Add(T& item) {
        if (currentItemCount >= static_cast<int>(items.size())) {
            throw engine::Error("Heap is full");
        }
        item.SetHeapIndex(currentItemCount);
        items[static_cast<std::size_t>(currentItemCount)] = &item;
        SortUp(item);
        ++currentItemCount;
    }
    T& RemoveFirst() {
        T& first = *items[0];
        --currentItemCount;
        T& last = *items[static_cast<std::size_t>(currentItemCount)];
        items[0] = &last;
        last.SetHeapIndex(0);
        SortDown(last);
        return first;
    }
    // The item's priority rose: it moves up to its place.
    void UpdateItem(T& item) { SortUp(item); }
    int Count() const { return currentItemCount; }
    // Slots past the count still hold the items of an earlier use, and an item keeps the index it
    // had there, so both the slot and the count are checked.
    bool Contains(const T& item) const {
        const int index = item.HeapIndex();
        return index >= 0 && index < currentItemCount && items[static_cast<std::size_t>(index)] == &item;
    }

private:
    void SortUp(T& item) {
        while (true) {
            const int parentIndex = (item.HeapIndex() - 1) / 2;  // truncates: slot 0 is its own parent
            T& parent = *items[static_cast<std::size_t>(parentIndex)];
            if (item.CompareTo(parent) > 0) {
                Swap(item, parent);
            } else {
                break;
            }
        }
    }
    void SortDown(T& item) {
        while (true) {
            const int left = item.HeapIndex() * 2 + 1;
            const int right = left + 1;
            if (left >= currentItemCount) {
                return;
            }
            int swapIndex = left;
            if (right < currentItemCount && items[static_cast<std::size_t>(left)]->CompareTo(
                                                *items[static_cast<std::size_t>(right)]) < 0) {
                swapIndex = right;
            }
            T& child = *items[static_cast<std::size_t>(swapIndex)];
            if (item.CompareTo(child) < 0) {
                Swap(item, child);
            } else {
                return;
            }
        }
    }
    void Swap(T& a, T& b) {
        items[static_cast<std::size_t>(a.HeapIndex())] = &b;
        items[static_cast<std::size_t>(b.HeapIndex())] = &a;
        const int index = a.HeapIndex();
        a.SetHeapIndex(b.HeapIndex());
        b.SetHeapIndex(index);
    }

    std::vector<T*> items;
    int currentItemCount = 0;
};

// What a finished search hands back: the waypoints (ship frame, start side first; valid during
// the call only) and whether a path was found.
using PathCallback = std::function<void(std::span<const engine::Vector3> waypoints, bool success)>;

struct PathRequest {
    PathRequest(engine::Vector3 start, engine::Vector3 end, PathCallback cb)
        : pathStart(start), pathEnd(end), callback(std::move(cb)) {}

    engine::Vector3 pathStart;
    engine::Vector3 pathEnd;
    PathCallback callback;
};

class PathRequestManager;

// The A* search over the ship's Grid.
class Pathfinding : public Core::AbstractShipSystem {
public:
    // Adds (or finds) the ship's PathRequestManager and Grid.
    void Init(Core::SystemConsumer& ship) override;

    // Searches now and hands the answer to the request manager in the next frame, from a routine
    // on the ship's object. A ship that cannot run routines (switched off) answers at once, with
    // no path.
    void StartFindPath(engine::Vector3 startPos, engine::Vector3 targetPos);
    // Whether an answer waits for its frame with a routine alive to deliver it.
    bool Searching() const;

    // The search itself, done at once: fills `waypoints` and says whether a path was found.
    bool FindPathNow(engine::Vector3 startPos, engine::Vector3 targetPos,
                     std::vector<engine::Vector3>& waypoints);

    // Straight steps cost 10, diagonal steps 14: (0, 0) to (3, 1) is 14 + 20.
    static int GetDistance(const Node& a, const Node& b);

    Grid& grid() const { return *_grid; }

private:
    engine::Routine DeliverAnswers();
    // The turning points from `start` (left out) to `end`, start side first.
    void RetracePath(const Node& startNode, const Node& endNode, std::vector<engine::Vector3>& waypoints);

    Core::Ship* _ship = nullptr;
    PathRequestManager* _requestManager = nullptr;
    Grid* _grid = nullptr;

    // Kept between searches so that a search allocates nothing once the grid stops growing.
    Heap<Node> _open;
    std::vector<std::uint32_t> _closed;  // per cell: the number of the search that closed it
    std::uint32_t _searchNumber = 0;
    std::vector<const Node*> _trail;          // end to start, for the retrace
    std::vector<engine::Vector3> _waypoints;  // the answer waiting for its frame
    bool _answerSuccess = false;
    bool _answerPending = false;
    std::int64_t _answerFrame = 0;  // the frame of the search; the answer goes out in a later one
    engine::RoutineHandle _courier;
};

// The queue of path requests, served one at a time in order of arrival.
class PathRequestManager : public Core::AbstractShipSystem {
public:
    // Keeps the ship's Pathfinding, which must be there already.
    void Init(Core::SystemConsumer& ship) override;

    void RequestPath(engine::Vector3 pathStart, engine::Vector3 pathEnd, PathCallback callback);
    // The search of the current request is done: its callback runs, then the next request starts.
    void FinishedProcessingPath(std::span<const engine::Vector3> path, bool success);

    bool isProcessingPath() const { return _isProcessingPath; }
    int queued() const { return static_cast<int>(_queue.size() - _head); }

private:
    void TryProcessNext();

    // A first-in first-out queue in a vector that is emptied, not freed, when it runs dry.
    std::vector<PathRequest> _queue;
    std::size_t _head = 0;
    std::optional<PathRequest> _currentPathRequest;
    Pathfinding* _pathfinding = nullptr;
    bool _isProcessingPath = false;
};

// Links a ship's path grid to its object for debug drawing; it takes the Grid of the ship on the
// same object when it starts.
class PathfinderToShip : public engine::Behaviour {
public:
    void Start() override;
    // The ship's grid; null before Start, when the ship has no Grid, or once the ship is gone.
    Grid* grid() const { return _grid.get(); }

private:
    Battle::SystemRef<Grid> _grid;
};

}  // namespace Kesto::Pathfinding
