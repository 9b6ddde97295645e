#include "engine/core/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Wide.h"

namespace engine {

namespace {

// One step up the chain, local to parent space: position + rotation * (scale * p); and the
// product of two rotations. The world values of every object are made of these, so they run four
// lanes at a time where the machine has them, with the very operations (and order) of the scalar
// formulas, so that the results are the same to the last bit.
#if defined(__SSE2__)
using Lanes = __m128;  // x, y, z and a zero; or a rotation's x, y, z, w

static_assert(sizeof(Quaternion) == 16 && offsetof(Quaternion, x) == 0 && offsetof(Quaternion, w) == 12,
              "rotations are read as x, y, z, w");

inline Lanes ToLanes(const Vector3& v) {
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
// The three floats at `v`, which must be followed by four more bytes of the same object.
inline Lanes ToLanesFollowed(const Vector3& v) {
    const Lanes xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    return _mm_and_ps(_mm_loadu_ps(&v.x), xyz);
}
inline Vector3 FromLanes(Lanes v) {
    alignas(16) float out[4];
    _mm_store_ps(out, v);
    return {out[0], out[1], out[2]};
}
inline Lanes ToLanes(const Quaternion& q) {
    return _mm_loadu_ps(&q.x);
}
inline Quaternion QuaternionFromLanes(Lanes q) {
    alignas(16) float out[4];
    _mm_store_ps(out, q);
    return {out[3], out[0], out[1], out[2]};  // w first
}
// Lane i of a × b: a[i+1] * b[i+2] - b[i+1] * a[i+2], as the scalar cross product has it.
inline Lanes Cross(Lanes a, Lanes b) {
    const Lanes aYzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const Lanes aZxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const Lanes bYzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const Lanes bZxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(bYzx, aZxy));
}
// q * v: v + ((uv * w) + uuv) * 2 with uv = q.xyz × v and uuv = q.xyz × uv.
inline Lanes Rotate(Lanes q, Lanes v) {
    const Lanes axis = _mm_and_ps(q, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    const Lanes uv = Cross(axis, v);
    const Lanes uuv = Cross(axis, uv);
    const Lanes sum = _mm_add_ps(_mm_mul_ps(uv, _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3))), uuv);
    return _mm_add_ps(v, _mm_add_ps(sum, sum));
}
// `position` and `scale` as for ToLanesFollowed.
inline Lanes ToParent(const Vector3& position, const Quaternion& rotation, const Vector3& scale, Lanes p) {
    return _mm_add_ps(ToLanesFollowed(position),
                      Rotate(ToLanes(rotation), _mm_mul_ps(ToLanesFollowed(scale), p)));
}
// p * q. Each lane sums four products left to right, a subtraction being the addition of the
// negated product, exactly as in
//   w = p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z
//   x = p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y
//   y = p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z
//   z = p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x
inline Lanes Multiply(Lanes p, Lanes q) {
    const Lanes lastNegated = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, INT32_MIN));
    const Lanes allNegated = _mm_castsi128_ps(_mm_set1_epi32(INT32_MIN));
    const Lanes first = _mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)), q);
    const Lanes second = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 2, 1, 0)),
                                               _mm_shuffle_ps(q, q, _MM_SHUFFLE(0, 3, 3, 3))),
                                    lastNegated);
    const Lanes third = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 0, 2, 1)),
                                              _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 0, 2))),
                                   lastNegated);
    const Lanes fourth = _mm_xor_ps(_mm_mul_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 1, 0, 2)),
                                               _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 0, 2, 1))),
                                    allNegated);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(first, second), third), fourth);
}
#else
using Lanes = Vector3;
inline Lanes ToLanes(const Vector3& v) {
    return v;
}
inline Lanes ToLanesFollowed(const Vector3& v) {
    return v;
}
inline Vector3 FromLanes(const Lanes& v) {
    return v;
}
inline Lanes ToParent(const Vector3& position, const Quaternion& rotation, const Vector3& scale,
                      const Lanes& p) {
    return position + rotation * (scale * p);
}
#endif

// glm::normalize, step for step, except that a rotation whose squared length is exactly one is
// returned as it is: normalising it would multiply every part by exactly one. Rotations handed
// over already normalised often are.
inline Quaternion Normalized(const Quaternion& q) {
    const float squared = glm::dot(q, q);
    if (squared == 1.0f) {
        return q;
    }
    const float length = glm::sqrt(squared);
    if (length <= 0.0f) {
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
    const float oneOverLength = 1.0f / length;
    return {q.w * oneOverLength, q.x * oneOverLength, q.y * oneOverLength, q.z * oneOverLength};
}

// p * q, the same to the last bit as glm's product.
inline Quaternion Product(const Quaternion& p, const Quaternion& q) {
#if defined(__SSE2__)
    return QuaternionFromLanes(Multiply(ToLanes(p), ToLanes(q)));
#else
    return p * q;
#endif
}

// q * v for any v.
inline Vector3 Rotated(const Quaternion& q, const Vector3& v) {
#if defined(__SSE2__)
    return FromLanes(Rotate(ToLanes(q), ToLanes(v)));
#else
    return q * v;
#endif
}

}  // namespace

void Transform::Touch() {
    _stamp = scene().NextTransformStamp();
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    Touch();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    _localRotation = Normalized(q);
    Touch();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    Touch();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    _localPosition = p;
    _localRotation = Normalized(q);
    Touch();
}

DRIFTHOLM_WIDE_CLONES Vector3 Transform::ComposePosition(std::uint64_t stamp) const {
    Lanes lanes = ToLanesFollowed(_localPosition);
    for (const Transform* t = _parent; t != nullptr; t = t->_parent) {
        lanes = ToParent(t->_localPosition, t->_localRotation, t->_localScale, lanes);
    }
    const Vector3 p = FromLanes(lanes);
    _cachedPosition = p;
    _cachedPositionStamp = stamp;
    return p;
}

DRIFTHOLM_WIDE_CLONES Quaternion Transform::ComposeRotation(std::uint64_t stamp) const {
#if defined(__SSE2__)
    Lanes lanes = ToLanes(_localRotation);
    for (const Transform* t = _parent; t != nullptr; t = t->_parent) {
        lanes = Multiply(ToLanes(t->_localRotation), lanes);
    }
    const Quaternion q = QuaternionFromLanes(lanes);
#else
    Quaternion q = _localRotation;
    for (const Transform* t = _parent; t != nullptr; t = t->_parent) {
        q = t->_localRotation * q;
    }
#endif
    _cachedRotation = q;
    _cachedRotationStamp = stamp;
    return q;
}

DRIFTHOLM_WIDE_CLONES Quaternion Transform::InverseRotation() const {
    const std::uint64_t stamp = changeStamp();
    if (stamp != _cachedInverseStamp) {
        // rotation(), without walking the chain for its stamp a second time.
        const Quaternion world = _parent == nullptr              ? _localRotation
                                 : stamp == _cachedRotationStamp ? _cachedRotation
                                                                 : ComposeRotation(stamp);
        _cachedInverseRotation = glm::inverse(world);
        _cachedInverseStamp = stamp;
    }
    return _cachedInverseRotation;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (const Transform* t = _parent; t != nullptr; t = t->_parent) {
        s *= t->_localScale;
    }
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    _localRotation = Normalized(_parent != nullptr ? Product(_parent->InverseRotation(), q) : q);
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::eulerAngles() const {
    return math::EulerAngles(rotation());
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(math::Euler(degrees));
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 m(1.0f);
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        Matrix4 local = glm::mat4_cast(t->_localRotation);
        local[0] *= t->_localScale.x;
        local[1] *= t->_localScale.y;
        local[2] *= t->_localScale.z;
        local[3] = Vector4(t->_localPosition, 1.0f);
        m = local * m;
    }
    return m;
}

DRIFTHOLM_WIDE_CLONES Vector3 Transform::TransformPoint(const Vector3& local) const {
    Lanes p = ToLanes(local);
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        p = ToParent(t->_localPosition, t->_localRotation, t->_localScale, p);
    }
    return FromLanes(p);
}

DRIFTHOLM_WIDE_CLONES Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // Undo the chain from the top down: collect it first.
    Vector3 p = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
    p = Rotated(glm::inverse(_localRotation), p - _localPosition);
    const auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDiv(p.x, _localScale.x), safeDiv(p.y, _localScale.y), safeDiv(p.z, _localScale.z)};
}

Vector3 Transform::TransformDirection(const Vector3& local) const {
    return rotation() * local;
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(rotation()) * world;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent != nullptr) {
        t = t->_parent;
    }
    return *t;
}

std::vector<Transform*>& Transform::SiblingList() const {
    return _parent != nullptr ? _parent->_children : scene()._roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) {
        return;
    }
    if (parent != nullptr && parent->IsChildOf(*this)) {
        throw Error("Cannot make an object a child of itself or of its own descendant");
    }
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    scene().TreeChanged(*this);  // the tree it leaves
    auto& oldList = SiblingList();
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    _parent = parent;
    SiblingList().push_back(this);
    scene().TreeChanged(*this);  // the tree it joins

    if (worldPositionStays) {
        _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(worldPos) : worldPos;
        _localRotation =
            Normalized(_parent != nullptr ? glm::inverse(_parent->rotation()) * worldRot : worldRot);
        const Vector3 parentScale = _parent != nullptr ? _parent->lossyScale() : Vector3(1.0f);
        const auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
        _localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
    }
    Touch();
    ++scene()._hierarchyStamp;
    // The new parent may be active where the old one was not, or the other way round.
    gameObject().scene().PropagateActive(gameObject(),
                                         _parent == nullptr || _parent->gameObject().activeInHierarchy());
}

int Transform::GetSiblingIndex() const {
    const auto& list = SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    ++scene()._hierarchyStamp;
    scene().TreeChanged(*this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    // Each step looks among the children of the transform found so far; `this` itself is never
    // returned, so the walk only ever holds the (mutable) children.
    const std::vector<Transform*>* level = &_children;
    Transform* found = nullptr;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        found = nullptr;
        for (Transform* child : *level) {
            if (child->gameObject().name() == name) {
                found = child;
                break;
            }
        }
        if (found == nullptr) {
            return nullptr;
        }
        level = &found->_children;
    }
    return found;
}

Transform* FindPath(std::span<Transform* const> roots, std::string_view path) {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Transform* root : roots) {
        if (root->gameObject().name() != first) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root;
        }
        if (Transform* found = root->Find(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
