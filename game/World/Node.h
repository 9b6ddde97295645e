#pragma once

// The sea's placement lattice: each node of a stage holds at most one object (a loose raft, a
// pickup, a hazard), and an object placed on a node can be told which node it stands on, so that
// it frees the node when it goes.
//
// A different class from the path-search node of Units/Pathfinding, which shares the short name.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
}
namespace Kesto::Core {
class Raft;
}

namespace Kesto::World {

class Node;

// Anything that wants to know the node it was placed on.
class INodeable {
public:
    virtual ~INodeable() = default;
    // The node, or null when it was never placed or the lattice is gone.
    virtual Node* MyNode() const = 0;
    virtual void SetMyNode(const std::shared_ptr<Node>& node) = 0;
};

// One placement node. The stage's lattice owns its nodes through shared pointers (make them with
// std::make_shared): placed objects keep only a weak hold on their node, so a lattice that is
// thrown away never leaves an object pointing at freed memory.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node(engine::Vector3 position, std::int32_t gridX, std::int32_t gridY)
        : _position(position), x(gridX), y(gridY) {}

    engine::Vector3 Position() const { return _position; }
    // The object placed here; null when free (a destroyed object counts as gone).
    engine::GameObject* NodeObject() const { return _nodeObject.get(); }
    bool IsEmpty() const { return NodeObject() == nullptr; }

    // Null frees the node. Otherwise, on a free node only: moves the object to the node, keeps it,
    // and tells the object's INodeable component (if it has one) which node it stands on. An
    // occupied node ignores the call and the caller keeps its object.
    void SetObject(engine::GameObject* obj);
    // Places a loose raft: null (and nothing changes) when the raft is null or the node is
    // occupied; otherwise the raft is moved here, its object kept, its INodeable told, and the raft
    // returned.
    Core::Raft* SetIsland(Core::Raft* raft);

private:
    void Keep(engine::GameObject& obj);

    engine::Vector3 _position{0.0f};
    engine::Ref<engine::GameObject> _nodeObject;

public:
    std::int32_t x = 0;  // lattice indices
    std::int32_t y = 0;
};

// Remembers the node of a loose raft; it does nothing else. Loose-raft templates carry it.
class NodeableToObject : public engine::Behaviour, public INodeable {
public:
    Node* MyNode() const override { return _myNode.lock().get(); }
    void SetMyNode(const std::shared_ptr<Node>& node) override { _myNode = node; }

private:
    std::weak_ptr<Node> _myNode;
};

}  // namespace Kesto::World
