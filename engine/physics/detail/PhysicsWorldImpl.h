#pragma once

// Private to the physics module: the Bullet world behind PhysicsWorld. Nothing outside
// engine/physics includes this header.
//
// Layout in Bullet:
//   - each Rigidbody is a btRigidBody whose shape is a compound of its solid colliders, plus one
//     contact-free collision object holding a compound of its trigger colliders, moved with it;
//   - each collider without a body is its own collision object.
// So a ship of fifty colliders is two broadphase entries, and moving it moves two boxes. Bullet
// pushes bodies apart (solid pairs with a dynamic body); trigger contacts are decided by the exact
// tests of Geometry.h over the broadphase's pair cache and the compounds' child trees.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/detail/Geometry.h"

namespace engine {
class Engine;
class Transform;
}  // namespace engine

namespace engine::detail {

inline constexpr std::uint32_t kNoSlot = UINT32_MAX;

// A version as Bullet's objects keep it: its low half. Versions are only compared for equality
// from one step to the next, which four billion changes in between would take to fool.
inline int VersionTag(std::uint64_t version) {
    return static_cast<int>(static_cast<std::uint32_t>(version));
}

// What a Bullet collision object stands for: kept in its user index, with the body's or the
// collider's slot in user index 2.
enum ObjectKind : int { kBodySolid = 1, kBodyTrigger = 2, kStatic = 3 };

struct ColliderEntry {
    // What the contact pass reads for every candidate pair comes first.
    const GameObject* gameObject = nullptr;
    // Given anew each time the collider is enabled: contacts are keyed by serials, so a collider
    // that was disabled and enabled again starts its contacts afresh. Serials also fix the order
    // of contacts and query results.
    std::uint32_t serial = 0;
    std::uint32_t body = kNoSlot;  // the body it is attached to; none for a static collider
    int layer = 0;                 // its object's layer, as the last sync saw it
    bool trigger = false;          // as attached
    bool attached = false;
    bool dirty = false;              // its fields changed: rebuilt at the next sync
    std::uint64_t worldVersion = 0;  // the version `world` was built for: the body's, or its own if static
    WorldShape world;

    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, kept at hand for the per-step checks
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders only
    // The pose of the shape's centre: in the body's frame for a body's collider, in the world for
    // a static one.
    Vector3 pos{0.0f};
    Quaternion rot{1.0f, 0.0f, 0.0f, 0.0f};
    // Dimensions in world units, with the transform's scale applied.
    ShapeKind kind = ShapeKind::Box;
    Vector3 half{0.0f};
    float radius = 0.0f;
    float halfSegment = 0.0f;
    int axis = 1;
    Vector3 scale{1.0f};
    std::uint64_t seenStamp = 0;  // the transform's change stamp when its pose was last read
    // Body children: its transform's place in the body's chain (kNoSlot: the body's own).
    std::uint32_t link = kNoSlot;
    // Static colliders: drawn afresh from the world's clock whenever what the contact pass reads
    // of them changes (pose, size, layer), so that a pair of unchanged objects keeps its answer.
    std::uint64_t version = 0;
    int staticPairs = 0;  // static colliders: the pairs with other static colliders it is in
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    std::unique_ptr<btCompoundShape> solid;
    std::unique_ptr<btCompoundShape> triggers;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionObject> triggerObject;
    bool triggerInWorld = false;
    bool solidEmptyInWorld = true;  // whether the body entered the broadphase without solids
    bool shapeDirty = false;        // children changed: bounds, mass and broadphase to refresh
    bool kinematic = false;
    bool movedThisStep = false;
    // Slots of the attached colliders, in the order of their compound's children.
    std::vector<std::uint32_t> solidChildren;
    std::vector<std::uint32_t> triggerChildren;
    Vector3 pos{0.0f};
    Quaternion rot{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t seenStamp = 0;
    // Drawn afresh from the world's clock whenever the body's pose or children change.
    std::uint64_t version = 0;
    Vector3 kinematicVelocity{0.0f};
    Vector3 kinematicAngular{0.0f};
    // The layers present among the children of each compound, and the sets the broadphase last
    // filtered pairs with: when they differ the objects enter the broadphase afresh.
    std::uint32_t solidLayers = 0;
    std::uint32_t triggerLayers = 0;
    std::uint32_t solidLayersInWorld = 0;
    std::uint32_t triggerLayersInWorld = 0;
    // Every transform between the body and its colliders, each after its parent, with the place
    // of its parent (kNoSlot: the body). A collider's change stamp is its own and its chain's up
    // to the body, so the sync works out each of these once instead of walking up from every
    // collider. Made again whenever the colliders or the hierarchy change.
    struct Link {
        const Transform* transform = nullptr;
        std::uint32_t up = kNoSlot;
    };
    std::vector<Link> chain;
    std::vector<std::uint64_t> chainStamps;  // each link's change stamp at this sync
    bool chainDirty = true;
    const Transform* treeRoot = nullptr;       // the root of the body's tree and its tree stamp when the
    std::uint64_t treeSeen = 0;                // chain was made
    std::uint64_t hierarchySeen = UINT64_MAX;  // the scene's hierarchy stamp when the tree was looked at
    bool chainUsable = false;  // false: a collider was not found below the body; walk from each
};

class PhysicsWorldImpl {
public:
    PhysicsWorldImpl(Engine& engine, PhysicsWorld& owner);
    ~PhysicsWorldImpl();
    PhysicsWorldImpl(const PhysicsWorldImpl&) = delete;
    PhysicsWorldImpl& operator=(const PhysicsWorldImpl&) = delete;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    Vector3 BodyVelocity(const Rigidbody& rb) const;
    void SetBodyVelocity(Rigidbody& rb, const Vector3& v);
    Vector3 BodyAngularVelocity(const Rigidbody& rb) const;
    void SetBodyAngularVelocity(Rigidbody& rb, const Vector3& v);

    void Sync();
    void Step(float dt);
    void Dispatch();

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      LayerMask mask, bool hitTriggers);
    // Slots of the colliders touching the ball, in serial order, into `_queryScratch`.
    void OverlapSphere(const Vector3& center, float radius, LayerMask mask, bool includeTriggers);
    std::vector<std::uint32_t>& queryScratch() { return _queryScratch; }
    Collider* ColliderAt(std::uint32_t slot) const { return _colliders[slot].collider; }

    // The broadphase's filter: whether a pair of objects can ever matter (see PairFilter).
    bool AdmitPair(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether two colliders' layers touch, by the matrix of the first one's world.
    static bool ColliderLayersCollide(const Collider& a, const Collider& b);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const;
    void SetGravity(const Vector3& g);
    Vector3 gravity() const { return _gravity; }

    std::size_t colliderCount() const { return _colliders.size() - _freeColliders.size(); }
    std::size_t bodyCount() const { return _bodies.size() - _freeBodies.size(); }
    std::size_t pendingContactCount() const { return _pending.size(); }

private:
    struct Touching {
        std::uint64_t key;  // low serial in the high half: sorting orders contacts by serial
        std::uint32_t a;    // slots, `a` the lower serial
        std::uint32_t b;
        friend bool operator<(const Touching& x, const Touching& y) { return x.key < y.key; }
    };
    struct Contact {
        Ref<Collider> a;
        Ref<Collider> b;
    };

    // Registration and attachment.
    std::uint32_t FindOwner(const Collider& collider) const;
    void Attach(std::uint32_t slot, std::uint32_t owner);
    void Detach(std::uint32_t slot);
    void ReadPose(ColliderEntry& e, Vector3& pos, Quaternion& rot) const;
    void BuildShape(ColliderEntry& e, std::uint32_t slot);
    void RefreshBody(BodyEntry& b);
    void ApplyBodyPose(BodyEntry& b, bool teleport);
    void ApplyBodyProps(BodyEntry& b);
    void AddBodyToWorld(BodyEntry& b);
    void RemoveBodyFromWorld(BodyEntry& b);
    void UpdateBounds(btCollisionObject* object);

    // Per step.
    void SyncBody(BodyEntry& b);
    void SyncChildren(BodyEntry& b, const std::vector<std::uint32_t>& children, bool moved,
                      std::uint64_t before, std::uint64_t stamp);
    void BuildChain(BodyEntry& b);
    std::uint32_t LinkOf(BodyEntry& b, const Transform* t);
    std::size_t FindLink(const Transform* t) const;
    // A static collider whose transform's change stamp is now `stamp`, newer than it saw last.
    void SyncStatic(std::uint32_t slot, std::uint64_t stamp);
    void PrepareBodies(float dt, bool& anyDynamic);
    void WriteBack();
    void CollectContacts();
    void ProcessPair(const btCollisionObject* a, const btCollisionObject* b);
    void CompoundVsStatic(const btCollisionObject* compound, std::uint32_t staticSlot);
    void CompoundVsCompound(const btCollisionObject* x, const btCollisionObject* y);
    void TestPair(std::uint32_t x, std::uint32_t y);
    // A new version for what the contact pass reads of the body or static collider, also kept in
    // its Bullet objects (user index 3) where the pass finds it without a lookup.
    void Renew(BodyEntry& b);
    void Renew(ColliderEntry& e);
    std::uint32_t ObjectLayers(const btCollisionObject* object) const;
    bool LayerSetsMeet(std::uint32_t a, std::uint32_t b) const;
    void RecomputeLayers(BodyEntry& b);
    void WatchLayers();
    void Refilter(std::uint32_t slot);

    // Shared by contacts and queries.
    const WorldShape& WorldShapeOf(ColliderEntry& e);
    void BuildWorldShape(ColliderEntry& e, const Vector3& pos, const Quaternion& rot);
    btCompoundShape* CompoundOf(const btCollisionObject* object);
    template <class F>
    void ForEachChildIn(const btCollisionObject* object, const Vector3& min, const Vector3& max, F&& f);
    int LayerOf(const ColliderEntry& e) const;

    Engine& _engine;
    PhysicsWorld& _owner;

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btOverlappingPairCallback> _pairWatch;  // see `_staticEpoch`

    std::vector<ColliderEntry> _colliders;
    // The slots of the attached colliders with no body (static ones), ascending: each step syncs
    // them in slot order without going through every collider.
    std::vector<std::uint32_t> _statics;
    std::vector<std::uint32_t> _freeColliders;
    std::vector<BodyEntry> _bodies;
    std::vector<std::uint32_t> _freeBodies;
    // Registered bodies by transform, sorted by address, to find a collider's owner quickly.
    std::vector<std::pair<const Transform*, std::uint32_t>> _bodyIndex;
    std::vector<std::uint32_t> _pendingAttach;
    std::vector<std::uint32_t> _dirtyColliders;
    std::vector<std::uint32_t> _rebuild;
    // Each collider's object and the layer it had, side by side for the per-step check (an
    // object's layer can change without notice).
    struct LayerWatch {
        const GameObject* object = nullptr;
        int layer = 0;
    };
    std::vector<LayerWatch> _layerWatch;
    // Shapes taken out of a compound stay alive until the next step: Bullet may still hold
    // collision algorithms made for them.
    std::vector<std::unique_ptr<btCollisionShape>> _retiredShapes;

    std::uint32_t _nextSerial = 1;
    std::uint64_t _hierarchySeen = UINT64_MAX;
    std::uint64_t _ownersStamp = 0;  // the scene's transform stamp when every owner was last found
    // The scene's transform stamp when the world last looked: if no transform changed since, the
    // sync has nothing to read.
    std::uint64_t _quietStamp = 0;
    std::uint64_t _layersSeen = 0;  // the scene's layer stamp at the last look
    bool _bodiesChanged = false;
    bool _refilterAll = false;  // the layer matrix changed: every object enters the broadphase afresh

    // The pairs that touched at the end of the last step, as a small open-addressing set of keys
    // (no key is 0: serials start at 1).
    class KeySet {
    public:
        bool Contains(std::uint64_t key) const {
            if (_slots.empty()) {
                return false;
            }
            for (std::size_t i = Hash(key) & _mask;; i = (i + 1) & _mask) {
                if (_slots[i] == key) {
                    return true;
                }
                if (_slots[i] == 0) {
                    return false;
                }
            }
        }
        void Rebuild(const std::vector<Touching>& touching) {
            std::size_t capacity = 64;
            while (capacity < 2 * touching.size()) {
                capacity *= 2;
            }
            _slots.assign(capacity, 0);  // keeps its storage once grown
            _mask = capacity - 1;
            for (const Touching& t : touching) {
                std::size_t i = Hash(t.key) & _mask;
                while (_slots[i] != 0 && _slots[i] != t.key) {
                    i = (i + 1) & _mask;
                }
                _slots[i] = t.key;
            }
        }

    private:
        static std::size_t Hash(std::uint64_t key) {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
        }
        std::vector<std::uint64_t> _slots;
        std::size_t _mask = 0;
    };

    std::vector<Touching> _touching;
    std::vector<Touching> _began;
    // What each trigger pair of the broadphase gave at the last contact pass, with the versions of
    // its two objects then: a pair whose objects are both unchanged gives the same contacts again
    // without being tested. A pair finds its record through the spare integer Bullet keeps in
    // every pair (zero in a new pair); the records are written afresh at every pass, so each
    // pass's records serve the next one only.
    struct PairMemo {
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        int versionA = 0;  // the low halves of the two versions
        int versionB = 0;
        std::uint32_t first = 0;  // its contacts in the pass's list of touching pairs
        std::uint32_t count = 0;
    };
    std::vector<PairMemo> _memos;
    std::size_t _memoCount = 0;  // the records the last pass wrote
    std::vector<PairMemo> _nextMemos;
    std::vector<Touching> _lastTouching;  // the last pass's `_touching`, which its records point into
    std::uint64_t _versionClock = 0;
    // Pairs of two static colliders give the same contacts as long as no static collider changed
    // and no such pair came or went: the epoch grows with each of those, and a contact pass in
    // the epoch of the last one passes over those pairs and takes their contacts from the last
    // pass that tested them. Their records are kept apart from the others' for that.
    std::uint64_t _staticEpoch = 1;
    std::uint64_t _staticEpochSeen = 0;
    std::vector<PairMemo> _staticMemos;
    std::size_t _staticMemoCount = 0;
    std::vector<PairMemo> _nextStaticMemos;
    std::vector<Touching> _staticTouching;  // the contacts of the static pairs, as last tested
    std::vector<Touching> _lastStaticTouching;

public:
    void StaticPairsChanged() { ++_staticEpoch; }
    void StaticPairChanged(std::uint32_t a, std::uint32_t b, int change) {
        _colliders[a].staticPairs += change;
        _colliders[b].staticPairs += change;
        ++_staticEpoch;
    }

private:
    KeySet _previous;
    std::vector<Contact> _pending;
    std::vector<std::uint32_t> _queryScratch;
    // Scratch of BuildChain: the way up from a collider, and the links made so far by transform
    // (open addressing; the map is at most half full).
    std::vector<const Transform*> _chainPath;
    std::vector<const Transform*> _linkKeys;
    std::vector<std::uint32_t> _linkValues;

    std::array<std::uint32_t, 32> _collides{};  // bit b of entry a: layers a and b touch
    Vector3 _gravity{0.0f};
};

// Hands each leaf of a compound's tree met by a query to `f`, as the collider slot it stands for.
template <class F>
struct ChildVisitor final : btDbvt::ICollide {
    ChildVisitor(const std::vector<std::uint32_t>& children, F& f) : slots(children), visit(f) {}
    void Process(const btDbvtNode* leaf) override { visit(slots[static_cast<std::size_t>(leaf->dataAsInt)]); }
    const std::vector<std::uint32_t>& slots;
    F& visit;
};

// The bounds of a world box (min, max) seen from a frame at `pos`, `rot`.
inline void ToLocalBounds(const Vector3& min, const Vector3& max, const Vector3& pos, const Quaternion& rot,
                          btVector3& localMin, btVector3& localMax) {
    if (rot.x == 0.0f && rot.y == 0.0f && rot.z == 0.0f) {  // a frame that only moves (ships never turn)
        localMin = btVector3(min.x - pos.x, min.y - pos.y, min.z - pos.z);
        localMax = btVector3(max.x - pos.x, max.y - pos.y, max.z - pos.z);
        return;
    }
    const Quaternion inv = glm::conjugate(rot);
    const Vector3 centre = inv * (0.5f * (min + max) - pos);
    const Vector3 half = 0.5f * (max - min);
    const glm::mat3 m = glm::mat3_cast(inv);
    const Vector3 extent{std::abs(m[0].x) * half.x + std::abs(m[1].x) * half.y + std::abs(m[2].x) * half.z,
                         std::abs(m[0].y) * half.x + std::abs(m[1].y) * half.y + std::abs(m[2].y) * half.z,
                         std::abs(m[0].z) * half.x + std::abs(m[1].z) * half.y + std::abs(m[2].z) * half.z};
    localMin = btVector3(centre.x - extent.x, centre.y - extent.y, centre.z - extent.z);
    localMax = btVector3(centre.x + extent.x, centre.y + extent.y, centre.z + extent.z);
}

// Calls `f(slot)` for each child of a body's compound whose bounds meet the world box.
template <class F>
void PhysicsWorldImpl::ForEachChildIn(const btCollisionObject* object, const Vector3& min, const Vector3& max,
                                      F&& f) {
    const BodyEntry& b = _bodies[static_cast<std::uint32_t>(object->getUserIndex2())];
    const bool solid = object->getUserIndex() == kBodySolid;
    const btDbvt* tree = (solid ? b.solid : b.triggers)->getDynamicAabbTree();
    if (tree == nullptr || tree->m_root == nullptr) {
        return;
    }
    btVector3 localMin;
    btVector3 localMax;
    ToLocalBounds(min, max, b.pos, b.rot, localMin, localMax);
    ChildVisitor<F> visitor(solid ? b.solidChildren : b.triggerChildren, f);
    tree->collideTV(tree->m_root, btDbvtVolume::FromMM(localMin, localMax), visitor);
}

}  // namespace engine::detail
