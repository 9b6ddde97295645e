/*
 * Puts objects on a node and frees it: both placing calls move the object first and then go
 * through Keep, so its INodeable is told when it already stands in place.
 */
#include "game/World/Node.h"

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Core/Raft.h"

namespace Kesto::World {

void Node::SetObject(engine::GameObject* obj) {
    // Freeing does not tell the object that stood here; its INodeable still names this node.
    if (obj == nullptr) {
        _nodeObject.reset();
        return;
    }
    if (!IsEmpty()) {
        return;
    }
    obj->transform().SetPosition(_position);
    Keep(*obj);
}

Core::Raft* Node::SetIsland(Core::Raft* raft) {
    if (raft == nullptr || !IsEmpty()) {
        return nullptr;
    }
    raft->transform().SetPosition(_position);
    Keep(raft->gameObject());
    return raft;
}

void Node::Keep(engine::GameObject& obj) {
    _nodeObject = &obj;
    if (auto* nodeable = obj.GetComponent<INodeable>()) {
        // The lock is empty unless a shared pointer owns the node. Objects without an INodeable
        // never get here, so they can stand on any node.
        std::shared_ptr<Node> self = weak_from_this().lock();
        if (!self) {
            throw engine::Error(
                "A placement node must be made with std::make_shared to tell objects where they stand");
        }
        nodeable->SetMyNode(self);
    }
}

}  // namespace Kesto::World
