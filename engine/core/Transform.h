#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

// Position, rotation and scale of a game object relative to its parent, and the object's place in
// the hierarchy. World values are derived from the chain of parents on request.
class Transform final : public Component {
public:
    // Local values, relative to the parent.
    const Vector3& localPosition() const { return _localPosition; }
    const Quaternion& localRotation() const { return _localRotation; }
    const Vector3& localScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // World values. Both are remembered with the chain's change stamp they were worked out at
    // (stamps only grow, so a match means nothing on the way up moved since); the check is
    // inline, the walk up the chain is not.
    Vector3 position() const {
        if (_parent == nullptr) {
            return _localPosition;
        }
        const std::uint64_t stamp = changeStamp();
        return stamp == _cachedPositionStamp ? _cachedPosition : ComposePosition(stamp);
    }
    Quaternion rotation() const {
        if (_parent == nullptr) {
            return _localRotation;
        }
        const std::uint64_t stamp = changeStamp();
        return stamp == _cachedRotationStamp ? _cachedRotation : ComposeRotation(stamp);
    }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);

    Vector3 forward() const { return rotation() * math::Forward; }
    Vector3 right() const { return rotation() * math::Right; }
    Vector3 up() const { return rotation() * math::Up; }

    Matrix4 localToWorldMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }

    // Hierarchy.
    Transform* parent() const { return _parent; }
    Transform& root();
    // Moves this transform under `parent` (null: to the scene's top level) as its last child.
    // With `worldPositionStays` the world position, rotation and scale are kept, otherwise the
    // local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform& GetChild(int index) const { return *_children.at(static_cast<std::size_t>(index)); }
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Finds a descendant by a slash-separated path of child names ("Canvas/ScoreMenu/Next").
    Transform* Find(std::string_view path) const;

    // Grows whenever this transform or one of its ancestors changes, so that physics and
    // rendering can tell a moved object from one that stayed put.
    std::uint64_t changeStamp() const {
        // Inline: read several times per object and step (positions, physics, cameras).
        std::uint64_t stamp = _stamp;
        for (const Transform* t = _parent; t != nullptr; t = t->_parent) {
            stamp = t->_stamp > stamp ? t->_stamp : stamp;
        }
        return stamp;
    }
    // This transform's own part of changeStamp(): the stamp of its own last change.
    std::uint64_t ownStamp() const { return _stamp; }
    // The scene's treeStamp at the latest change within this transform's subtree (an object made,
    // destroyed or moved in it, children reordered, a component added or removed); on a top-level
    // transform, within its whole tree.
    std::uint64_t treeStamp() const { return _treeStamp; }

private:
    friend class GameObject;
    friend class Scene;
    void Touch();
    std::vector<Transform*>& SiblingList() const;
    Vector3 ComposePosition(std::uint64_t stamp) const;
    Quaternion ComposeRotation(std::uint64_t stamp) const;
    // glm::inverse(rotation()), remembered the same way: setting a child's world rotation needs it.
    Quaternion InverseRotation() const;

    // Composing world values reads the position and the scale four floats at a time: each must be
    // followed by another member (the rotation, the parent), not be the last. What a remembered
    // position's check reads (parent, stamp, the remembered stamp and value) sits together.
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = math::Identity;
    Vector3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::uint64_t _stamp = 0;
    // The world values as last worked out, each with the chain's change stamp it was worked out at.
    mutable std::uint64_t _cachedPositionStamp = UINT64_MAX;
    mutable Vector3 _cachedPosition{0.0f};
    mutable Quaternion _cachedRotation = math::Identity;
    mutable std::uint64_t _cachedRotationStamp = UINT64_MAX;
    mutable Quaternion _cachedInverseRotation = math::Identity;
    mutable std::uint64_t _cachedInverseStamp = UINT64_MAX;
    std::vector<Transform*> _children;
    std::uint64_t _treeStamp = 0;
};

// Finds an object by a slash-separated path whose first name is one of `roots` and whose rest is
// a path below it ("Canvas/ScoreMenu/Next"); null when nothing matches. Among roots of the same
// name, the first that holds the rest of the path wins. Scene::Find looks among the scene's
// top-level objects this way, and content references among the top-level objects of their file.
Transform* FindPath(std::span<Transform* const> roots, std::string_view path);

}  // namespace engine
