#include "game/Units/Pathfinding/Pathfinding.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/Core/Ship.h"

namespace Kesto::Pathfinding {

// --- Pathfinding ---

void Pathfinding::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _ship = &Core::AsShip(ship);
    _requestManager = &ship.AddSystem<PathRequestManager>();
    _grid = &ship.AddSystem<Grid>();
}

int Pathfinding::GetDistance(const Node& a, const Node& b) {
    const int dx = std::abs(a.gridX - b.gridX);
    const int dy = std::abs(a.gridY - b.gridY);
    return dx > dy ? 14 * dy + 10 * (dx - dy) : 14 * dx + 10 * (dy - dx);
}

void Pathfinding::StartFindPath(engine::Vector3 startPos, engine::Vector3 targetPos) {
    // The path is retraced into positions at once: a raft joining before the answer goes out may
    // rebuild the grid, and with it every node the search went through.
    _answerSuccess = FindPathNow(startPos, targetPos, _waypoints);
    _answerFrame = _ship->time().frameCount;
    _answerPending = true;
    if (_courier && _ship->scene().IsRunning(_courier)) {
        return;  // the courier routine takes this answer along too
    }
    _courier = _ship->StartRoutine(DeliverAnswers());
    if (!_courier) {
        // The ship is switched off and runs no routines: the request would wait for ever.
        _answerPending = false;
        _waypoints.clear();
        _requestManager->FinishedProcessingPath(_waypoints, false);
    }
}

bool Pathfinding::Searching() const {
    return _answerPending && _courier && _ship->scene().IsRunning(_courier);
}

// One routine for all the answers, each handed over in the frame after its search, rather than a
// routine per search: a ship that keeps asking starts no new routine and allocates nothing.
engine::Routine Pathfinding::DeliverAnswers() {
    while (true) {
        co_await engine::WaitUntil(
            [this] { return _answerPending && _ship->time().frameCount > _answerFrame; });
        _answerPending = false;
        _requestManager->FinishedProcessingPath(_waypoints, _answerSuccess);
    }
}

bool Pathfinding::FindPathNow(engine::Vector3 startPos, engine::Vector3 targetPos,
                              std::vector<engine::Vector3>& waypoints) {
    waypoints.clear();
    Node& startNode = _grid->NodeFromLocal(startPos);
    Node& targetNode = _grid->NodeFromLocal(targetPos);
    if (!startNode.walkable || !targetNode.walkable) {
        return false;
    }

    const int cells = _grid->MaxSize();
    _open.Reset(cells);
    if (_closed.size() < static_cast<std::size_t>(cells)) {
        _closed.resize(static_cast<std::size_t>(cells), 0);
    }
    if (++_searchNumber == 0) {  // wrapped round: old marks could pass for this search's
        std::fill(_closed.begin(), _closed.end(), 0);
        _searchNumber = 1;
    }
    auto closed = [&](const Node& node) {
        return _closed[static_cast<std::size_t>(_grid->IndexOf(node))] == _searchNumber;
    };

    // Costs are left in the nodes from earlier searches; every node but the start is written
    // before it is read, and the start is set here.
    startNode.gCost = 0;
    startNode.hCost = GetDistance(startNode, targetNode);
    startNode.parent = nullptr;
    _open.Add(startNode);
    std::array<Node*, 8> around{};
    while (_open.Count() > 0) {
        Node& current = _open.RemoveFirst();
        _closed[static_cast<std::size_t>(_grid->IndexOf(current))] = _searchNumber;
        if (&current == &targetNode) {
            RetracePath(startNode, targetNode, waypoints);
            return true;
        }
        const int count = _grid->GetNeighbours(current, around);
        for (int i = 0; i < count; ++i) {
            Node& neighbour = *around[static_cast<std::size_t>(i)];
            if (!neighbour.walkable || closed(neighbour)) {
                continue;
            }
            const int cost = current.gCost + GetDistance(current, neighbour);
            const bool open = _open.Contains(neighbour);
            if (cost < neighbour.gCost || !open) {
                neighbour.gCost = cost;
                neighbour.hCost = GetDistance(neighbour, targetNode);
                neighbour.parent = &current;
                if (!open) {
                    _open.Add(neighbour);
                } else {
                    // A cheaper way to a node already waiting: it moves up, so that the heap's
                    // top stays the cheapest open node and the path found is a shortest one.
                    _open.UpdateItem(neighbour);
                }
            }
        }
    }
    return false;
}

void Pathfinding::RetracePath(const Node& startNode, const Node& endNode,
                              std::vector<engine::Vector3>& waypoints) {
    _trail.clear();
    for (const Node* node = &endNode; node != nullptr && node != &startNode; node = node->parent) {
        _trail.push_back(node);
    }
    // A waypoint where the direction changes, walking from the end: the end itself is never
    // one, and a straight run leaves only the cell where it began.
    int previousX = 0;
    int previousY = 0;
    for (std::size_t i = 1; i < _trail.size(); ++i) {
        const int dx = _trail[i - 1]->gridX - _trail[i]->gridX;
        const int dy = _trail[i - 1]->gridY - _trail[i]->gridY;
        if (dx != previousX || dy != previousY) {
            waypoints.push_back(_trail[i]->worldPosition);
        }
        previousX = dx;
        previousY = dy;
    }
    std::reverse(waypoints.begin(), waypoints.end());
}

// --- PathRequestManager ---

void PathRequestManager::Init(Core::SystemConsumer& ship) {
    AbstractShipSystem::Init(ship);
    _pathfinding = &ship.GetSystem<Pathfinding>();
}

void PathRequestManager::RequestPath(engine::Vector3 pathStart, engine::Vector3 pathEnd,
                                     PathCallback callback) {
    _queue.emplace_back(pathStart, pathEnd, std::move(callback));
    TryProcessNext();
}

void PathRequestManager::TryProcessNext() {
    if (_isProcessingPath && _currentPathRequest && !_pathfinding->Searching()) {
        // The search was cut off (its ship was switched off while it waited for its frame): that
        // request gets no path, and the queue moves on.
        FinishedProcessingPath({}, false);
        return;
    }
    if (_isProcessingPath || _head == _queue.size()) {
        return;
    }
    _currentPathRequest.emplace(std::move(_queue[_head]));
    ++_head;
    if (_head == _queue.size()) {
        _queue.clear();  // keeps its storage
        _head = 0;
    }
    _isProcessingPath = true;
    _pathfinding->StartFindPath(_currentPathRequest->pathStart, _currentPathRequest->pathEnd);
}

void PathRequestManager::FinishedProcessingPath(std::span<const engine::Vector3> path, bool success) {
    if (!_currentPathRequest) {
        return;  // a search started by hand, not by a request
    }
    // Taken out first: the callback may ask for another path, which waits its turn.
    PathRequest request = std::move(*_currentPathRequest);
    _currentPathRequest.reset();
    if (request.callback) {
        request.callback(path, success);
    }
    _isProcessingPath = false;
    TryProcessNext();
}

// --- PathfinderToShip ---

void PathfinderToShip::Start() {
    auto* ship = GetComponent<Core::Ship>();
    if (ship != nullptr && ship->HasSystem<Grid>()) {
        _grid = Battle::SystemRef<Grid>(&ship->GetSystem<Grid>(), ship);
    }
}

}  // namespace Kesto::Pathfinding
