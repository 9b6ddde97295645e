#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

namespace detail {

namespace {

bool IsTriggerObject(const btCollisionObject* o) {
    return !o->hasContactResponse();
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Tells the world when a pair of two static colliders enters or leaves the pair cache, and counts
// the solid pairs in it (both objects pushing), the only ones Bullet's narrow phase works on.
struct PairWatch final : btOverlappingPairCallback {
    explicit PairWatch(PhysicsWorldImpl& owner) : world(owner) {}
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        Note(p0, p1, 1);
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
        Note(p0, p1, -1);
        return nullptr;
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {
        world.StaticPairsChanged();
        solidKnown = false;  // how many went is not told: the next narrow phase counts again
    }
    void Note(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1, int change) {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->hasContactResponse() && b->hasContactResponse()) {
            solid += change;
        }
        if (a->getUserIndex() == kStatic && b->getUserIndex() == kStatic) {
            world.StaticPairChanged(static_cast<std::uint32_t>(a->getUserIndex2()),
                                    static_cast<std::uint32_t>(b->getUserIndex2()), change);
        }
    }
    PhysicsWorldImpl& world;
    int solid = 0;  // the solid pairs in the cache, while `solidKnown`
    bool solidKnown = true;
};

// Bullet's narrow phase runs only for the pairs that can push something; trigger pairs are left to
// the contact pass.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTriggerObject(a) || IsTriggerObject(b)) {
        return;
    }
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) {
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Bullet's step without the bounds and pairs pass it opens with. The world keeps both current
// itself, once per step: the sync for what the game moved, the write-back and the contact pass
// after the step for what the step moved. The step's narrow phase then works on the pairs the
// last contact pass left, and Bullet's trees are walked once a step rather than twice.
class SteppedWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // The narrow phase over the pair cache, in the cache's order as Bullet's own pass goes, with the
    // near callback called straight rather than through a callback object per pair.
    void performDiscreteCollisionDetection() override {
        btDispatcher* dispatcher = getDispatcher();
        if (dispatcher == nullptr) {
            return;
        }
        const btDispatcherInfo& info = getDispatchInfo();
        btOverlappingPairCache* cache = getBroadphase()->getOverlappingPairCache();
        if (info.m_deterministicOverlappingPairs) {
            dispatcher->dispatchAllCollisionPairs(cache, info, dispatcher);
            return;
        }
        if (_watch != nullptr && _watch->solidKnown && _watch->solid == 0) {
            return;  // trigger pairs only, which are the contact pass's
        }
        auto& collisions = static_cast<btCollisionDispatcher&>(*dispatcher);
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        int solid = 0;
        for (int i = 0; i < pairs.size(); ++i) {
            const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            solid += a->hasContactResponse() && b->hasContactResponse() ? 1 : 0;
            NearCallback(pairs[i], collisions, info);
        }
        if (_watch != nullptr) {
            _watch->solid = solid;
            _watch->solidKnown = true;
        }
    }
    void Watch(PairWatch* watch) { _watch = watch; }
    // Bullet looks for the kinematic bodies among all its objects, the many static colliders
    // included; every body of ours is in its list of moving bodies.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
                body->saveKinematicState(timeStep);
            }
        }
    }
    // Bullet damps each body by its damping factors and moves it by its velocity. Ours have no
    // damping (drag is ours, applied before the step), which would scale by exactly one.
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isStaticOrKinematicObject()) {
                continue;
            }
            if (body.getLinearDamping() != 0.0f || body.getAngularDamping() != 0.0f) {
                body.applyDamping(timeStep);
            }
            Integrate(body, timeStep, body.getInterpolationWorldTransform());
        }
    }
    // The step's end: each moving body proceeds to its pose one step on. Without a motion threshold
    // no body is swept, so only the move itself remains of Bullet's pass.
    void integrateTransforms(btScalar timeStep) override {
        if (m_applySpeculativeContactRestitution || AnySwept()) {
            btDiscreteDynamicsWorld::integrateTransforms(timeStep);
            return;
        }
        btTransform next;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            body.setHitFraction(1.0f);
            if (body.isActive() && !body.isStaticOrKinematicObject()) {
                Integrate(body, timeStep, next);
                Proceed(body, next);
            }
        }
    }
    // Islands and the solver only matter where something is to be resolved: with no contact
    // manifold, no joint and no predictive contact, Bullet would gather the moving bodies into
    // islands (read by nothing but the solver) and the solver would hand each body back its own
    // velocities plus the push of its forces over the step. A quiet step does only that.
    void calculateSimulationIslands() override {
        _quiet = QuietStep();
        if (!_quiet) {
            btDiscreteDynamicsWorld::calculateSimulationIslands();
        }
    }
    void solveConstraints(btContactSolverInfo& info) override {
        if (!_quiet) {
            btDiscreteDynamicsWorld::solveConstraints(info);
            return;
        }
        const btVector3 none(0.0f, 0.0f, 0.0f);  // what the solver's impulses add without contacts
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isStaticOrKinematicObject()) {
                continue;
            }
            btVector3 linear = body.getLinearVelocity();
            btVector3 angular = body.getAngularVelocity();
            const btVector3 force = body.getTotalForce() * body.getInvMass() * info.m_timeStep;
            const btVector3 torque =
                body.getTotalTorque() * body.getInvInertiaTensorWorld() * info.m_timeStep;
            linear += none;
            angular += none;
            body.setLinearVelocity(linear + force);
            body.setAngularVelocity(angular + torque);
            if (info.m_splitImpulse != 0) {
                const btTransform pose = body.getWorldTransform();
                body.setWorldTransform(pose);
            }
            body.setCompanionId(-1);
        }
    }
    // Only bodies with a motion state have anything to be told; ours have none.
    void synchronizeMotionStates() override {
        if (m_synchronizeAllMotionStates) {
            btDiscreteDynamicsWorld::synchronizeMotionStates();
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getMotionState() != nullptr && body->isActive()) {
                synchronizeSingleMotionState(body);
            }
        }
    }
    // Bodies that never sleep have no activation to update.
    void updateActivationState(btScalar timeStep) override {
        if (!AllAwake()) {
            btDiscreteDynamicsWorld::updateActivationState(timeStep);
        }
    }
    // Predictive contacts come from swept tests of bodies given a motion threshold; ours have none,
    // so Bullet's pass would only work out each body's next pose and throw it away. What remains
    // of it is the reset of every body's hit fraction.
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
        }
    }

private:
    // Whether no body sleeps or may fall asleep: every body of ours is kept awake.
    bool AllAwake() const {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getActivationState() != DISABLE_DEACTIVATION) {
                return false;
            }
        }
        return true;
    }
    // Nothing for the islands and the solver to resolve, and no body the solver would treat
    // otherwise than by its velocities and forces (a spin's gyroscopic term, a sleeping island, a
    // moving body without mass, which it would leave alone).
    bool QuietStep() const {
        if (m_constraints.size() != 0 || m_predictiveManifolds.size() != 0 ||
            getDispatcher()->getNumManifolds() != 0 ||
            m_constraintSolver->getSolverType() != BT_SEQUENTIAL_IMPULSE_SOLVER || !AllAwake()) {
            return false;
        }
        constexpr int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT |
                                   BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                                   BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            const btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (!body.isStaticOrKinematicObject() &&
                (body.getInvMass() == 0.0f || (body.getFlags() & gyroscopic) != 0)) {
                return false;
            }
        }
        return true;
    }
    bool AnySwept() const {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
                return true;
            }
        }
        return false;
    }

    // Where a body gets to in a step: its place moved by its velocity, and its basis turned by its
    // spin. The turn depends on the basis, the spin and the step alone, and a ship keeps all three
    // for a whole level (it never turns), so Bullet works it out when one of them changed and the
    // answer it gave serves again until then.
    struct Turn {
        btMatrix3x3 basis;
        btVector3 spin{0.0f, 0.0f, 0.0f};
        btScalar step = 0.0f;
        btMatrix3x3 result;
        bool known = false;
        // The world inertia last worked out, with the basis and local inertia it came from.
        btMatrix3x3 inertiaBasis;
        btVector3 inverseInertia{0.0f, 0.0f, 0.0f};
        btMatrix3x3 inertia;
        bool inertiaKnown = false;
    };
    void Integrate(btRigidBody& body, btScalar timeStep, btTransform& out) {
        const int slot = body.getUserIndex2();
        if (slot < 0) {
            body.predictIntegratedTransform(timeStep, out);
            return;
        }
        if (static_cast<std::size_t>(slot) >= _turns.size()) {
            _turns.resize(static_cast<std::size_t>(slot) + 1);  // once per new body slot
        }
        Turn& turn = _turns[static_cast<std::size_t>(slot)];
        const btTransform& from = body.getWorldTransform();
        const btVector3& spin = body.getAngularVelocity();
        if (turn.known && SameBits(turn.step, timeStep) && SameBits(turn.basis, from.getBasis()) &&
            std::memcmp(&turn.spin, &spin, 3 * sizeof(btScalar)) == 0) {
            out.setOrigin(from.getOrigin() + body.getLinearVelocity() * timeStep);
            out.setBasis(turn.result);
            return;
        }
        turn.basis = from.getBasis();
        turn.spin = spin;
        turn.step = timeStep;
        body.predictIntegratedTransform(timeStep, out);
        turn.result = out.getBasis();
        turn.known = true;
    }
    // What Bullet's proceedToTransform does for a moving body: the pose becomes the new one (and
    // its interpolation pose too), the velocities are kept as the interpolation's, and the world
    // inertia follows the basis. That last is a function of the basis and the local inertia, so
    // it is worked out again only when one of them changed or something else wrote it.
    void Proceed(btRigidBody& body, const btTransform& next) {
        const auto slot = static_cast<std::size_t>(body.getUserIndex2());
        if (body.getUserIndex2() < 0 || slot >= _turns.size()) {
            body.proceedToTransform(next);
            return;
        }
        body.getInterpolationWorldTransform() = next;
        if (!SameBits(body.getInterpolationLinearVelocity(), body.getLinearVelocity())) {
            body.setInterpolationLinearVelocity(body.getLinearVelocity());
        }
        if (!SameBits(body.getInterpolationAngularVelocity(), body.getAngularVelocity())) {
            body.setInterpolationAngularVelocity(body.getAngularVelocity());
        }
        body.getWorldTransform() = next;
        Turn& turn = _turns[slot];
        if (turn.inertiaKnown && SameBits(turn.inertiaBasis, next.getBasis()) &&
            SameBits(turn.inverseInertia, body.getInvInertiaDiagLocal()) &&
            SameBits(turn.inertia, body.getInvInertiaTensorWorld())) {
            return;
        }
        body.updateInertiaTensor();
        turn.inertiaBasis = next.getBasis();
        turn.inverseInertia = body.getInvInertiaDiagLocal();
        turn.inertia = body.getInvInertiaTensorWorld();
        turn.inertiaKnown = true;
    }

    PairWatch* _watch = nullptr;  // counts the solid pairs
    std::vector<Turn> _turns;     // by body slot
    bool _quiet = false;          // this step has nothing for the islands and the solver to resolve
};

// Which pairs enter Bullet's pair cache: see PhysicsWorldImpl::AdmitPair.
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorldImpl& owner) : world(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world.AdmitPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                               static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
    const PhysicsWorldImpl& world;
};

// Solid children of compounds obey the layer matrix too. Bullet asks through a process-wide hook;
// each shape knows its collider, and the collider its world.
bool ChildPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
    const auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
    if (c0 == nullptr || c1 == nullptr) {
        return true;
    }
    return PhysicsWorldImpl::ColliderLayersCollide(*c0, *c1);
}

// The order of the body index: by address, which only serves to find a transform again.
bool ByTransform(const std::pair<const Transform*, std::uint32_t>& entry, const Transform* t) {
    return std::less<const Transform*>()(entry.first, t);
}

int ClampLayer(int layer) {
    return layer >= 0 && layer < 32 ? layer : 0;
}

bool Unturned(const Quaternion& q) {
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}

// Whether a collider whose centre is at `centre` certainly lies outside the box by more than any
// rounding: its reach is taken generously (a turned box by its half diagonal).
bool FarFrom(const ColliderEntry& e, const Vector3& centre, const Vector3& min, const Vector3& max) {
    Vector3 reach;
    switch (e.kind) {
        case ShapeKind::Box:
            reach = Unturned(e.rot) ? e.half : Vector3(glm::length(e.half));
            break;
        case ShapeKind::Sphere:
            reach = Vector3(e.radius);
            break;
        default:
            reach = Vector3(e.halfSegment + e.radius);
            break;
    }
    const float slack = 0.1f + 1e-4f * (std::abs(centre.x) + std::abs(centre.y) + std::abs(centre.z) +
                                        glm::length(max - min));
    for (int i = 0; i < 3; ++i) {
        if (centre[i] + reach[i] + slack < min[i] || centre[i] - reach[i] - slack > max[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Pairs with a trigger stay for the contact pass; solid pairs only where a dynamic body can be
// pushed. A body's own colliders never pair, nor objects whose layers all ignore each other.
bool PhysicsWorldImpl::AdmitPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const int ka = a->getUserIndex();
    const int kb = b->getUserIndex();
    if (ka != kStatic && kb != kStatic && a->getUserIndex2() == b->getUserIndex2()) {
        return false;
    }
    const auto emptySolid = [](const btCollisionObject* o, int kind) {
        return kind == kBodySolid &&
               static_cast<const btCompoundShape*>(o->getCollisionShape())->getNumChildShapes() == 0;
    };
    if (emptySolid(a, ka) || emptySolid(b, kb)) {
        return false;
    }
    if (!IsTriggerObject(a) && !IsTriggerObject(b) &&
        !(ka == kBodySolid && !a->isStaticOrKinematicObject()) &&
        !(kb == kBodySolid && !b->isStaticOrKinematicObject())) {
        return false;
    }
    return LayerSetsMeet(ObjectLayers(a), ObjectLayers(b));
}

std::uint32_t PhysicsWorldImpl::ObjectLayers(const btCollisionObject* object) const {
    const auto slot = static_cast<std::uint32_t>(object->getUserIndex2());
    switch (object->getUserIndex()) {
        case kStatic:
            return 1u << _colliders[slot].layer;
        case kBodySolid:
            return _bodies[slot].solidLayers;
        default:
            return _bodies[slot].triggerLayers;
    }
}

bool PhysicsWorldImpl::LayerSetsMeet(std::uint32_t a, std::uint32_t b) const {
    while (a != 0) {
        const int layer = std::countr_zero(a);
        if ((_collides[static_cast<std::size_t>(layer)] & b) != 0) {
            return true;
        }
        a &= a - 1;
    }
    return false;
}

void PhysicsWorldImpl::RecomputeLayers(BodyEntry& b) {
    b.solidLayers = 0;
    b.triggerLayers = 0;
    for (const std::uint32_t slot : b.solidChildren) {
        b.solidLayers |= 1u << _colliders[slot].layer;
    }
    for (const std::uint32_t slot : b.triggerChildren) {
        b.triggerLayers |= 1u << _colliders[slot].layer;
    }
}

// Compare each collider's layer with the one seen last, when any layer changed since the last
// look. A change re-filters the collider's object in the broadphase.
void PhysicsWorldImpl::WatchLayers() {
    const std::uint64_t layerStamp = _engine.scene().layerStamp();
    if (layerStamp == _layersSeen) {
        return;
    }
    _layersSeen = layerStamp;
    for (std::uint32_t slot = 0; slot < _layerWatch.size(); ++slot) {
        LayerWatch& w = _layerWatch[slot];
        if (w.object == nullptr || w.object->layer() == w.layer) {
            continue;
        }
        w.layer = w.object->layer();
        ColliderEntry& e = _colliders[slot];
        e.layer = ClampLayer(w.layer);
        if (!e.attached) {
            continue;
        }
        if (e.body != kNoSlot) {
            BodyEntry& b = _bodies[e.body];
            RecomputeLayers(b);
            b.shapeDirty = true;  // RefreshBody sees the new layer sets
        } else {
            Renew(e);
            Refilter(slot);
        }
    }
}

void PhysicsWorldImpl::Refilter(std::uint32_t slot) {
    ColliderEntry& e = _colliders[slot];
    _world->removeCollisionObject(e.object.get());
    _world->addCollisionObject(e.object.get());
}

bool PhysicsWorldImpl::ColliderLayersCollide(const Collider& a, const Collider& b) {
    const PhysicsWorld* world = a._world != nullptr ? a._world : b._world;
    if (world == nullptr) {
        return true;
    }
    return world->GetIgnoreLayerCollision(a.gameObject().layer(), b.gameObject().layer()) == false;
}

PhysicsWorldImpl::PhysicsWorldImpl(Engine& engine, PhysicsWorld& owner) : _engine(engine), _owner(owner) {
    // Bullet's pools of contact manifolds and pair algorithms are made up front (4096 of each
    // unless told otherwise, a good part of a world's making); ours seldom have more than a few
    // solid pairs touching at once, and beyond the pool Bullet takes memory from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _dispatcher->setNearCallback(&NearCallback);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving object's broadphase box reaches ahead along its motion by this share of its size,
    // so a ship sailing at 5 units a second re-enters the tree every few steps, not every step.
    // The boxes grow by as much; the exact tests keep the contacts exact.
    _broadphase->setVelocityPrediction(0.3f);
    _filter = std::make_unique<PairFilter>(*this);
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _pairWatch = std::make_unique<PairWatch>(*this);
    _broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(_pairWatch.get());
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto stepped = std::make_unique<SteppedWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                  _configuration.get());
    stepped->Watch(static_cast<PairWatch*>(_pairWatch.get()));
    _world = std::move(stepped);
    _world->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    // Static colliders are refreshed by the sync when they move; Bullet need not recompute them.
    _world->setForceUpdateAllAabbs(false);
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    _collides.fill(0xFFFFFFFFu);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Components normally leave before the world goes; detach whatever is left so Bullet lets go
    // of every object before it is freed.
    for (std::uint32_t slot = 0; slot < _colliders.size(); ++slot) {
        ColliderEntry& e = _colliders[slot];
        if (e.collider != nullptr) {
            if (e.attached) {
                Detach(slot);
            }
            e.collider->_world = nullptr;
            e.collider->_slot = kNoSlot;
        }
    }
    for (BodyEntry& b : _bodies) {
        if (b.rb != nullptr) {
            RemoveBodyFromWorld(b);
            b.rb->_world = nullptr;
            b.rb->_slot = kNoSlot;
        }
    }
    _broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}

// --- registration ---

void PhysicsWorldImpl::AddCollider(Collider& collider) {
    std::uint32_t slot;
    if (!_freeColliders.empty()) {
        slot = _freeColliders.back();
        _freeColliders.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_colliders.size());
        _colliders.emplace_back();
    }
    ColliderEntry& e = _colliders[slot];
    e = ColliderEntry{};
    e.collider = &collider;
    e.transform = &collider.transform();
    e.gameObject = &collider.gameObject();
    e.serial = _nextSerial++;
    e.layer = ClampLayer(collider.gameObject().layer());
    if (_layerWatch.size() < _colliders.size()) {
        _layerWatch.resize(_colliders.size());
    }
    _layerWatch[slot] = {e.gameObject, collider.gameObject().layer()};
    collider._world = &_owner;
    collider._slot = slot;
    _pendingAttach.push_back(slot);
}

void PhysicsWorldImpl::RemoveCollider(Collider& collider) {
    const std::uint32_t slot = collider._slot;
    if (slot >= _colliders.size() || _colliders[slot].collider != &collider) {
        return;
    }
    if (_colliders[slot].attached) {
        Detach(slot);
    }
    _colliders[slot] = ColliderEntry{};
    _layerWatch[slot] = {};
    _freeColliders.push_back(slot);
    collider._world = nullptr;
    collider._slot = kNoSlot;
}

void PhysicsWorldImpl::ColliderChanged(Collider& collider) {
    ColliderEntry& e = _colliders[collider._slot];
    if (!e.dirty) {
        e.dirty = true;
        _dirtyColliders.push_back(collider._slot);
    }
}

void PhysicsWorldImpl::AddBody(Rigidbody& rb) {
    std::uint32_t slot;
    if (!_freeBodies.empty()) {
        slot = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_bodies.size());
        _bodies.emplace_back();
    }
    BodyEntry& b = _bodies[slot];
    b = BodyEntry{};
    b.rb = &rb;
    b.transform = &rb.transform();
    b.solid = std::make_unique<btCompoundShape>(true, 4);
    b.triggers = std::make_unique<btCompoundShape>(true, 4);
    b.kinematic = rb._isKinematic;
    const Transform& t = rb.transform();
    b.pos = t.position();
    b.rot = t.rotation();
    b.seenStamp = t.changeStamp();

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.solid.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodySolid);
    b.body->setUserIndex2(static_cast<int>(slot));
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.body->setWorldTransform(ToBt(b.pos, b.rot));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setFriction(0.5f);

    b.triggerObject = std::make_unique<btCollisionObject>();
    b.triggerObject->setCollisionShape(b.triggers.get());
    b.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
    b.triggerObject->setUserIndex(kBodyTrigger);
    b.triggerObject->setUserIndex2(static_cast<int>(slot));
    b.triggerObject->setWorldTransform(b.body->getWorldTransform());
    b.triggerObject->forceActivationState(ISLAND_SLEEPING);
    Renew(b);

    rb._world = &_owner;
    rb._slot = slot;
    ApplyBodyProps(b);
    if (b.kinematic) {
        b.kinematicVelocity = rb._velocity;
        b.kinematicAngular = rb._angularVelocity;
    } else {
        b.body->setLinearVelocity(ToBt(rb._velocity));
        b.body->setAngularVelocity(ToBt(rb._angularVelocity));
    }
    AddBodyToWorld(b);

    _bodyIndex.insert(std::lower_bound(_bodyIndex.begin(), _bodyIndex.end(), &t, ByTransform), {&t, slot});
    _bodiesChanged = true;
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
    const std::uint32_t slot = rb._slot;
    if (slot >= _bodies.size() || _bodies[slot].rb != &rb) {
        return;
    }
    BodyEntry& b = _bodies[slot];
    rb._velocity = BodyVelocity(rb);
    rb._angularVelocity = BodyAngularVelocity(rb);
    // Its colliders stay enabled: they become static, or join a body further up, at the next sync.
    std::vector<std::uint32_t> children = b.solidChildren;
    children.insert(children.end(), b.triggerChildren.begin(), b.triggerChildren.end());
    for (const std::uint32_t c : children) {
        Detach(c);
        _pendingAttach.push_back(c);
    }
    RemoveBodyFromWorld(b);
    _retiredShapes.push_back(std::move(b.solid));
    _retiredShapes.push_back(std::move(b.triggers));
    _bodies[slot] = BodyEntry{};
    _freeBodies.push_back(slot);
    _bodyIndex.erase(std::remove_if(_bodyIndex.begin(), _bodyIndex.end(),
                                    [slot](const auto& entry) { return entry.second == slot; }),
                     _bodyIndex.end());
    _bodiesChanged = true;
    rb._world = nullptr;
    rb._slot = kNoSlot;
}

void PhysicsWorldImpl::BodyChanged(Rigidbody& rb) {
    BodyEntry& b = _bodies[rb._slot];
    if (b.kinematic != rb._isKinematic) {
        const Vector3 v = BodyVelocity(rb);
        const Vector3 w = BodyAngularVelocity(rb);
        RemoveBodyFromWorld(b);
        b.kinematic = rb._isKinematic;
        ApplyBodyProps(b);
        AddBodyToWorld(b);
        SetBodyVelocity(rb, v);
        SetBodyAngularVelocity(rb, w);
    } else {
        ApplyBodyProps(b);
    }
}

Vector3 PhysicsWorldImpl::BodyVelocity(const Rigidbody& rb) const {
    const BodyEntry& b = _bodies[rb._slot];
    return b.kinematic ? b.kinematicVelocity : FromBt(b.body->getLinearVelocity());
}

void PhysicsWorldImpl::SetBodyVelocity(Rigidbody& rb, const Vector3& v) {
    BodyEntry& b = _bodies[rb._slot];
    if (b.kinematic) {
        b.kinematicVelocity = v;
    } else {
        b.body->setLinearVelocity(ToBt(v));
        b.body->activate(true);
    }
}

Vector3 PhysicsWorldImpl::BodyAngularVelocity(const Rigidbody& rb) const {
    const BodyEntry& b = _bodies[rb._slot];
    return b.kinematic ? b.kinematicAngular : FromBt(b.body->getAngularVelocity());
}

void PhysicsWorldImpl::SetBodyAngularVelocity(Rigidbody& rb, const Vector3& v) {
    BodyEntry& b = _bodies[rb._slot];
    if (b.kinematic) {
        b.kinematicAngular = v;
    } else {
        b.body->setAngularVelocity(ToBt(v));
        b.body->activate(true);
    }
}

void PhysicsWorldImpl::ApplyBodyProps(BodyEntry& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Mass first: Bullet marks a massless body static, which a kinematic body must not stay.
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        const float mass = rb._mass > 0.0f ? rb._mass : 1.0f;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (b.solid->getNumChildShapes() > 0) {
            b.solid->calculateLocalInertia(mass, inertia);
        } else {
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a ball of radius 0.5
        }
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
    }
    body.updateInertiaTensor();
    const bool freezeRotation = rb._constraints != RigidbodyConstraints::None;
    const bool freezeAll = rb._constraints == RigidbodyConstraints::FreezeAll;
    body.setAngularFactor(freezeRotation ? 0.0f : 1.0f);
    // A body that never turns has no spin for Bullet's gyroscopic term to work on.
    const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    body.setFlags(freezeRotation ? body.getFlags() & ~gyroscopic : body.getFlags() | gyroscopic);
    body.setLinearFactor(freezeAll ? btVector3(0.0f, 0.0f, 0.0f) : btVector3(1.0f, 1.0f, 1.0f));
    body.setGravity(b.kinematic ? btVector3(0.0f, 0.0f, 0.0f) : ToBt(_gravity));
}

void PhysicsWorldImpl::AddBodyToWorld(BodyEntry& b) {
    b.solidEmptyInWorld = b.solid->getNumChildShapes() == 0;
    b.solidLayersInWorld = b.solidLayers;
    b.triggerLayersInWorld = b.triggerLayers;
    _world->addRigidBody(b.body.get());
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.body->setGravity(b.kinematic ? btVector3(0.0f, 0.0f, 0.0f) : ToBt(_gravity));
    if (b.triggers->getNumChildShapes() > 0) {
        _world->addCollisionObject(b.triggerObject.get());
        b.triggerInWorld = true;
    }
}

void PhysicsWorldImpl::RemoveBodyFromWorld(BodyEntry& b) {
    _world->removeRigidBody(b.body.get());
    if (b.triggerInWorld) {
        _world->removeCollisionObject(b.triggerObject.get());
        b.triggerInWorld = false;
    }
}

// --- attachment ---

std::uint32_t PhysicsWorldImpl::FindOwner(const Collider& collider) const {
    if (_bodyIndex.empty()) {
        return kNoSlot;
    }
    for (const Transform* t = &collider.transform(); t != nullptr; t = t->parent()) {
        const auto it = std::lower_bound(_bodyIndex.begin(), _bodyIndex.end(), t, ByTransform);
        if (it != _bodyIndex.end() && it->first == t) {
            return it->second;
        }
    }
    return kNoSlot;
}

void PhysicsWorldImpl::ReadPose(ColliderEntry& e, Vector3& pos, Quaternion& rot) const {
    const Transform& t = e.collider->transform();
    pos = t.TransformPoint(e.collider->_center);
    rot = t.rotation();
}

void PhysicsWorldImpl::BuildShape(ColliderEntry& e, std::uint32_t slot) {
    const Collider& c = *e.collider;
    const Vector3 s = glm::abs(e.scale);
    switch (c._shape) {
        case ColliderShape::Box: {
            e.kind = ShapeKind::Box;
            e.half = 0.5f * glm::abs(c._size) * s;
            const float smallest = std::min({e.half.x, e.half.y, e.half.z});
            auto box = std::make_unique<btBoxShape>(ToBt(e.half));
            // Bullet keeps a collision margin inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.5f * smallest));
            e.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            e.kind = ShapeKind::Sphere;
            e.radius = std::abs(c._radius) * std::max({s.x, s.y, s.z});
            e.shape = std::make_unique<btSphereShape>(e.radius);
            break;
        case ColliderShape::Capsule: {
            e.kind = ShapeKind::Capsule;
            e.axis = std::clamp(c._direction, 0, 2);
            const float along = s[e.axis];
            const float across = std::max(s[(e.axis + 1) % 3], s[(e.axis + 2) % 3]);
            e.radius = std::abs(c._radius) * across;
            e.halfSegment = std::max(0.0f, 0.5f * std::abs(c._height) * along - e.radius);
            const float cylinder = 2.0f * e.halfSegment;
            if (e.axis == 0) {
                e.shape = std::make_unique<btCapsuleShapeX>(e.radius, cylinder);
            } else if (e.axis == 2) {
                e.shape = std::make_unique<btCapsuleShapeZ>(e.radius, cylinder);
            } else {
                e.shape = std::make_unique<btCapsuleShape>(e.radius, cylinder);
            }
            break;
        }
    }
    e.shape->setUserIndex(static_cast<int>(slot));
    e.shape->setUserPointer(e.collider);
}

void PhysicsWorldImpl::Attach(std::uint32_t slot, std::uint32_t owner) {
    ColliderEntry& e = _colliders[slot];
    const Transform& t = e.collider->transform();
    e.trigger = e.collider->_isTrigger;
    e.scale = t.lossyScale();
    e.dirty = false;
    BuildShape(e, slot);
    Vector3 pos;
    Quaternion rot;
    ReadPose(e, pos, rot);
    e.seenStamp = t.changeStamp();
    e.body = owner;
    e.attached = true;
    e.worldVersion = 0;
    if (owner != kNoSlot) {
        BodyEntry& b = _bodies[owner];
        const Quaternion inv = glm::conjugate(b.rot);
        e.pos = inv * (pos - b.pos);
        e.rot = glm::normalize(inv * rot);
        btCompoundShape& compound = e.trigger ? *b.triggers : *b.solid;
        e.shape->setUserIndex2(compound.getNumChildShapes());
        compound.addChildShape(ToBt(e.pos, e.rot), e.shape.get());
        (e.trigger ? b.triggerChildren : b.solidChildren).push_back(slot);
        (e.trigger ? b.triggerLayers : b.solidLayers) |= 1u << e.layer;
        b.shapeDirty = true;
        b.chainDirty = true;
        return;
    }
    e.pos = pos;
    e.rot = rot;
    _statics.insert(std::lower_bound(_statics.begin(), _statics.end(), slot), slot);
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    e.object->setCollisionFlags(flags);
    e.object->setUserIndex(kStatic);
    e.object->setUserIndex2(static_cast<int>(slot));
    e.object->setWorldTransform(ToBt(pos, rot));
    e.object->forceActivationState(ISLAND_SLEEPING);
    _world->addCollisionObject(e.object.get());
    Renew(e);
}

void PhysicsWorldImpl::Detach(std::uint32_t slot) {
    ColliderEntry& e = _colliders[slot];
    if (!e.attached) {
        return;
    }
    if (e.body != kNoSlot) {
        BodyEntry& b = _bodies[e.body];
        btCompoundShape& compound = e.trigger ? *b.triggers : *b.solid;
        const int index = e.shape->getUserIndex2();
        compound.removeChildShapeByIndex(index);
        // The last child moved into the freed place.
        if (index < compound.getNumChildShapes()) {
            compound.getChildShape(index)->setUserIndex2(index);
        }
        std::vector<std::uint32_t>& children = e.trigger ? b.triggerChildren : b.solidChildren;
        children[static_cast<std::size_t>(index)] = children.back();
        children.pop_back();
        RecomputeLayers(b);
        b.shapeDirty = true;
        b.chainDirty = true;
    } else {
        _world->removeCollisionObject(e.object.get());
        e.object.reset();
        if (const auto it = std::lower_bound(_statics.begin(), _statics.end(), slot);
            it != _statics.end() && *it == slot) {
            _statics.erase(it);
        }
    }
    _retiredShapes.push_back(std::move(e.shape));
    e.attached = false;
    e.body = kNoSlot;
}

void PhysicsWorldImpl::RefreshBody(BodyEntry& b) {
    b.shapeDirty = false;
    b.solid->recalculateLocalAabb();
    b.triggers->recalculateLocalAabb();
    const bool solidEmpty = b.solid->getNumChildShapes() == 0;
    if (solidEmpty != b.solidEmptyInWorld || b.solidLayers != b.solidLayersInWorld) {
        // What the pair filter decided for this body no longer holds: enter the broadphase afresh.
        RemoveBodyFromWorld(b);
        ApplyBodyProps(b);
        AddBodyToWorld(b);
    } else {
        ApplyBodyProps(b);
        const bool hasTriggers = b.triggers->getNumChildShapes() > 0;
        if (b.triggerInWorld && (!hasTriggers || b.triggerLayers != b.triggerLayersInWorld)) {
            _world->removeCollisionObject(b.triggerObject.get());
            b.triggerInWorld = false;
        }
        if (hasTriggers && !b.triggerInWorld) {
            b.triggerObject->setWorldTransform(b.body->getWorldTransform());
            _world->addCollisionObject(b.triggerObject.get());
            b.triggerInWorld = true;
            b.triggerLayersInWorld = b.triggerLayers;
        }
    }
    UpdateBounds(b.body.get());
    if (b.triggerInWorld) {
        UpdateBounds(b.triggerObject.get());
    }
    Renew(b);
}

void PhysicsWorldImpl::ApplyBodyPose(BodyEntry& b, bool teleport) {
    const btTransform t = ToBt(b.pos, b.rot);
    b.body->setWorldTransform(t);
    if (teleport) {
        b.body->setInterpolationWorldTransform(t);
    }
    b.triggerObject->setWorldTransform(t);
    UpdateBounds(b.body.get());
    if (b.triggerInWorld) {
        UpdateBounds(b.triggerObject.get());
    }
    Renew(b);
}

// Bullet's bounds update of one object in the broadphase, but for a moving body whose
// interpolation pose is its pose (as every step leaves it): Bullet would work out the same bounds
// for both and join them, where once is enough.
void PhysicsWorldImpl::UpdateBounds(btCollisionObject* object) {
    if (_world->getDispatchInfo().m_useContinuous &&
        object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object->isStaticOrKinematicObject() &&
        !SameBits(object->getInterpolationWorldTransform(), object->getWorldTransform())) {
        _world->updateSingleAabb(object);
        return;
    }
    btVector3 min;
    btVector3 max;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), min, max);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    min -= threshold;
    max += threshold;
    if (!object->isStaticObject() && !((max - min).length2() < btScalar(1e12))) {
        _world->updateSingleAabb(object);  // Bullet takes a body that far out of the simulation
        return;
    }
    _broadphase->setAabb(object->getBroadphaseHandle(), min, max, _dispatcher.get());
}

// --- sync ---

void PhysicsWorldImpl::Sync() {
    const Scene& scene = _engine.scene();
    if (scene.hierarchyStamp() != _hierarchySeen || _bodiesChanged) {
        // Re-parenting or a body coming or going may hand colliders to other bodies.
        _hierarchySeen = scene.hierarchyStamp();
        // With the same bodies, an attached collider can change hands only if an object on its
        // chain was moved under another parent, which touches that object's stamp: colliders
        // whose whole chain is as it was at the last look keep their owner.
        const bool bodiesChanged = _bodiesChanged;
        const std::uint64_t ownersSeen = _ownersStamp;
        _ownersStamp = scene.transformStamp();
        _bodiesChanged = false;
        _pendingAttach.clear();
        for (std::uint32_t slot = 0; slot < _colliders.size(); ++slot) {
            ColliderEntry& e = _colliders[slot];
            if (e.collider == nullptr) {
                continue;
            }
            if (!e.attached) {
                Attach(slot, FindOwner(*e.collider));
                continue;
            }
            if (!bodiesChanged && e.transform->changeStamp() <= ownersSeen) {
                continue;
            }
            const std::uint32_t owner = FindOwner(*e.collider);
            if (owner != e.body) {
                Detach(slot);
                Attach(slot, owner);
            }
        }
    } else if (!_pendingAttach.empty()) {
        for (const std::uint32_t slot : _pendingAttach) {
            ColliderEntry& e = _colliders[slot];
            if (e.collider != nullptr && !e.attached) {
                Attach(slot, FindOwner(*e.collider));
            }
        }
        _pendingAttach.clear();
    }
    for (const std::uint32_t slot : _dirtyColliders) {
        ColliderEntry& e = _colliders[slot];
        if (e.collider != nullptr && e.dirty) {
            const std::uint32_t owner = e.attached ? e.body : FindOwner(*e.collider);
            Detach(slot);
            Attach(slot, owner);
        }
    }
    _dirtyColliders.clear();
    if (_refilterAll) {
        _refilterAll = false;
        for (BodyEntry& b : _bodies) {
            if (b.rb != nullptr) {
                RemoveBodyFromWorld(b);
                AddBodyToWorld(b);
            }
        }
        for (std::uint32_t slot = 0; slot < _colliders.size(); ++slot) {
            if (_colliders[slot].attached && _colliders[slot].body == kNoSlot) {
                Refilter(slot);
            }
        }
    }
    WatchLayers();

    // "Quiet": no transform changed since the last sync.
    const std::uint64_t now = _engine.scene().transformStamp();
    const bool quiet = now == _quietStamp;
    _quietStamp = now;
    if (!quiet) {
        for (BodyEntry& b : _bodies) {
            if (b.rb != nullptr) {
                SyncBody(b);
            }
        }
        for (const std::uint32_t slot : _rebuild) {
            const std::uint32_t owner = _colliders[slot].body;
            Detach(slot);
            Attach(slot, owner);
        }
        _rebuild.clear();
        // By index: a static collider that changed size is detached and attached again in
        // SyncStatic, which leaves the list as it was.
        for (std::size_t i = 0; i < _statics.size(); ++i) {
            const ColliderEntry& e = _colliders[_statics[i]];
            if (const std::uint64_t stamp = e.transform->changeStamp(); stamp != e.seenStamp) {
                SyncStatic(_statics[i], stamp);  // most static colliders stay put
            }
        }
    }
    for (BodyEntry& b : _bodies) {
        if (b.rb != nullptr && b.shapeDirty) {
            RefreshBody(b);
        }
    }
}

void PhysicsWorldImpl::SyncBody(BodyEntry& b) {
    const Transform& t = *b.transform;
    const std::uint64_t stamp = t.changeStamp();
    const std::uint64_t before = b.seenStamp;
    const bool moved = stamp != before;
    if (moved) {
        b.pos = t.position();
        b.rot = t.rotation();
        b.seenStamp = stamp;
        ApplyBodyPose(b, true);
    }
    // The chain holds while nothing in the body's tree was made, destroyed or moved to another
    // parent: each of those moves the scene's hierarchy stamp and marks the tree's root.
    const std::uint64_t hierarchy = _engine.scene().hierarchyStamp();
    if (hierarchy != b.hierarchySeen) {
        const Transform& root = b.transform->root();
        if (&root != b.treeRoot || root.treeStamp() != b.treeSeen) {
            b.treeRoot = &root;
            b.treeSeen = root.treeStamp();
            b.chainDirty = true;
        }
        b.hierarchySeen = hierarchy;
    }
    if (b.chainDirty) {
        BuildChain(b);
    }
    if (b.chainUsable) {
        std::uint64_t newest = 0;
        for (const BodyEntry::Link& link : b.chain) {
            const std::uint64_t own = link.transform->ownStamp();
            newest = own > newest ? own : newest;
        }
        if (!moved && newest <= before) {
            return;  // nothing between the body and its colliders changed since the body's last look
        }
        // Each link's stamp from its parent's.
        for (std::size_t k = 0; k < b.chain.size(); ++k) {
            const BodyEntry::Link& link = b.chain[k];
            const std::uint64_t own = link.transform->ownStamp();
            const std::uint64_t up = link.up == kNoSlot ? stamp : b.chainStamps[link.up];
            b.chainStamps[k] = own > up ? own : up;
        }
    }
    // A child whose own chain changed after the body's last move has a newer stamp than the body
    // had; one that only rode along with the body has the body's stamp.
    for (const std::vector<std::uint32_t>* children : {&b.solidChildren, &b.triggerChildren}) {
        SyncChildren(b, *children, moved, before, stamp);
    }
}

void PhysicsWorldImpl::BuildChain(BodyEntry& b) {
    b.chainDirty = false;
    b.chainUsable = true;
    b.chain.clear();
    std::size_t capacity = 64;
    while (capacity < 8 * (b.solidChildren.size() + b.triggerChildren.size())) {
        capacity *= 2;
    }
    _linkKeys.assign(capacity, nullptr);  // keeps its storage once grown
    _linkValues.resize(capacity);
    for (const std::vector<std::uint32_t>* children : {&b.solidChildren, &b.triggerChildren}) {
        for (const std::uint32_t slot : *children) {
            ColliderEntry& e = _colliders[slot];
            e.link = LinkOf(b, e.transform);
        }
    }
    b.chainStamps.resize(b.chain.size());
}

std::uint32_t PhysicsWorldImpl::LinkOf(BodyEntry& b, const Transform* t) {
    // Up from `t` to the body or to a transform already linked; then link the way down.
    _chainPath.clear();
    std::uint32_t up = kNoSlot;
    for (; t != b.transform; t = t->parent()) {
        if (t == nullptr) {
            b.chainUsable = false;
            return kNoSlot;
        }
        if (const std::size_t i = FindLink(t); _linkKeys[i] == t) {
            up = _linkValues[i];
            break;
        }
        _chainPath.push_back(t);
        if (b.chain.size() + _chainPath.size() >= _linkKeys.size() / 2) {
            b.chainUsable = false;  // more than the map holds: walk up from each collider instead
            return kNoSlot;
        }
    }
    for (auto it = _chainPath.rbegin(); it != _chainPath.rend(); ++it) {
        b.chain.push_back({*it, up});
        up = static_cast<std::uint32_t>(b.chain.size() - 1);
        const std::size_t i = FindLink(*it);
        _linkKeys[i] = *it;
        _linkValues[i] = up;
    }
    return up;
}

std::size_t PhysicsWorldImpl::FindLink(const Transform* t) const {
    const std::size_t mask = _linkKeys.size() - 1;
    const auto key = reinterpret_cast<std::uintptr_t>(t);
    for (std::size_t i = static_cast<std::size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 40) & mask;;
         i = (i + 1) & mask) {
        if (_linkKeys[i] == t || _linkKeys[i] == nullptr) {
            return i;
        }
    }
}

void PhysicsWorldImpl::SyncChildren(BodyEntry& b, const std::vector<std::uint32_t>& children, bool moved,
                                    std::uint64_t before, std::uint64_t stamp) {
    for (const std::uint32_t slot : children) {
        ColliderEntry& e = _colliders[slot];
        const Transform& ct = *e.transform;
        const std::uint64_t cs = !b.chainUsable      ? ct.changeStamp()
                                 : e.link == kNoSlot ? stamp
                                                     : b.chainStamps[e.link];
        if (!moved && (cs <= before || cs == e.seenStamp)) {
            continue;
        }
        e.seenStamp = cs;
        if (ct.lossyScale() != e.scale) {
            _rebuild.push_back(slot);  // new dimensions: a new shape, after this loop
            continue;
        }
        Vector3 pos;
        Quaternion rot;
        ReadPose(e, pos, rot);
        const Quaternion inv = glm::conjugate(b.rot);
        e.pos = inv * (pos - b.pos);
        e.rot = glm::normalize(inv * rot);
        btCompoundShape& compound = e.trigger ? *b.triggers : *b.solid;
        compound.updateChildTransform(e.shape->getUserIndex2(), ToBt(e.pos, e.rot), false);
        e.worldVersion = 0;
        b.shapeDirty = true;
    }
}

void PhysicsWorldImpl::SyncStatic(std::uint32_t slot, std::uint64_t stamp) {
    ColliderEntry& e = _colliders[slot];
    const Transform& t = *e.transform;
    e.seenStamp = stamp;
    if (t.lossyScale() != e.scale) {
        Detach(slot);
        Attach(slot, kNoSlot);
        return;
    }
    ReadPose(e, e.pos, e.rot);
    e.object->setWorldTransform(ToBt(e.pos, e.rot));
    UpdateBounds(e.object.get());
    Renew(e);  // its world shape is made again when next asked for
}

// --- step ---

void PhysicsWorldImpl::PrepareBodies(float dt, bool& anyDynamic) {
    anyDynamic = false;
    for (BodyEntry& b : _bodies) {
        if (b.rb == nullptr) {
            continue;
        }
        b.movedThisStep = false;
        Rigidbody& rb = *b.rb;
        const RigidbodyConstraints constraints = rb._constraints;
        const bool velocitySet = std::exchange(rb._velocitySet, false);
        if (b.kinematic) {
            // A kinematic body follows its velocity; Bullet derives the push it gives from the move.
            if (constraints == RigidbodyConstraints::FreezeAll) {
                continue;
            }
            const bool turns =
                constraints == RigidbodyConstraints::None && b.kinematicAngular != Vector3(0.0f);
            if (b.kinematicVelocity == Vector3(0.0f) && !turns) {
                continue;
            }
            b.pos += b.kinematicVelocity * dt;
            if (turns) {
                const float speed = glm::length(b.kinematicAngular);
                b.rot = glm::normalize(glm::angleAxis(speed * dt, b.kinematicAngular / speed) * b.rot);
            }
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            b.body->setWorldTransform(ToBt(b.pos, b.rot));
            b.movedThisStep = true;
            continue;
        }
        anyDynamic = true;
        btRigidBody& body = *b.body;
        if (constraints == RigidbodyConstraints::FreezeAll) {
            body.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
            continue;
        }
        if (constraints == RigidbodyConstraints::FreezeRotation) {
            body.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        }
        // Drag damps what the body was left with, never a velocity game code has just set.
        if (rb._drag > 0.0f && !velocitySet) {
            body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb._drag * dt)));
        }
    }
}

void PhysicsWorldImpl::Step(float dt) {
    Sync();
    bool anyDynamic = false;
    PrepareBodies(dt, anyDynamic);
    if (anyDynamic) {
        // Bullet's step no longer refreshes bounds itself: kinematic bodies moved just now get
        // theirs here, so that a dynamic body they move into meets them in this step.
        for (BodyEntry& b : _bodies) {
            if (b.rb != nullptr && b.kinematic && b.movedThisStep) {
                UpdateBounds(b.body.get());
            }
        }
        _world->stepSimulation(dt, 0);
    }
    _retiredShapes.clear();
    WriteBack();
    CollectContacts();
}

void PhysicsWorldImpl::WriteBack() {
    bool any = false;
    for (BodyEntry& b : _bodies) {
        if (b.rb == nullptr) {
            continue;
        }
        if (!b.kinematic) {
            const btTransform& t = b.body->getWorldTransform();
            const Vector3 pos = FromBt(t.getOrigin());
            const Quaternion rot = FromBt(t.getRotation());
            if (pos == b.pos && rot == b.rot) {
                continue;
            }
            b.pos = pos;
            b.rot = rot;
        } else if (!b.movedThisStep) {
            continue;
        }
        b.movedThisStep = true;
        any = true;
        Transform& transform = *b.transform;
        transform.SetPosition(b.pos);
        if (transform.rotation() != b.rot) {
            transform.SetRotation(b.rot);
        }
        b.triggerObject->setWorldTransform(b.body->getWorldTransform());
        UpdateBounds(b.body.get());
        if (b.triggerInWorld) {
            UpdateBounds(b.triggerObject.get());
        }
        Renew(b);
    }
    if (!any) {
        return;
    }
    // Read the stamps once every body is written: a body inside another body rides along with it.
    for (BodyEntry& b : _bodies) {
        if (b.rb != nullptr && b.movedThisStep) {
            b.seenStamp = b.transform->changeStamp();
        }
    }
    // Our own writes are no news to the next sync.
    _quietStamp = _engine.scene().transformStamp();
}

// --- contacts ---

int PhysicsWorldImpl::LayerOf(const ColliderEntry& e) const {
    return e.layer;
}

// Each collider builds its world shape on first use after it moved: a body's collider after the
// body's version changed, a static one after its own did (floating barrels move every step and
// are seldom asked about).
const WorldShape& PhysicsWorldImpl::WorldShapeOf(ColliderEntry& e) {
    if (e.body != kNoSlot) {
        const BodyEntry& b = _bodies[e.body];
        if (e.worldVersion != b.version) {
            e.worldVersion = b.version;
            BuildWorldShape(e, b.pos + b.rot * e.pos, b.rot * e.rot);
        }
    } else if (e.worldVersion != e.version) {
        e.worldVersion = e.version;
        BuildWorldShape(e, e.pos, e.rot);
    }
    return e.world;
}

void PhysicsWorldImpl::BuildWorldShape(ColliderEntry& e, const Vector3& pos, const Quaternion& rot) {
    switch (e.kind) {
        case ShapeKind::Box:
            if (rot.x == 0.0f && rot.y == 0.0f && rot.z == 0.0f) {
                // Unturned, as the boxes of ships and rafts nearly always are.
                e.world.kind = ShapeKind::Box;
                e.world.aligned = true;
                e.world.centre = pos;
                e.world.axes = glm::mat3(1.0f);
                e.world.half = e.half;
                e.world.min = pos - e.half;
                e.world.max = pos + e.half;
            } else {
                e.world = MakeBox(pos, rot, e.half);
            }
            break;
        case ShapeKind::Sphere:
            e.world = MakeSphere(pos, e.radius);
            break;
        case ShapeKind::Capsule: {
            Vector3 axis{0.0f};
            axis[e.axis] = 1.0f;
            e.world = MakeCapsule(pos, rot * axis, e.halfSegment, e.radius);
            break;
        }
    }
}

btCompoundShape* PhysicsWorldImpl::CompoundOf(const btCollisionObject* object) {
    BodyEntry& b = _bodies[static_cast<std::uint32_t>(object->getUserIndex2())];
    return object->getUserIndex() == kBodySolid ? b.solid.get() : b.triggers.get();
}

void PhysicsWorldImpl::CollectContacts() {
    _broadphase->calculateOverlappingPairs(_dispatcher.get());
    // The last pass's list of touching pairs holds the contacts its records point at.
    std::swap(_touching, _lastTouching);
    _touching.clear();
    _began.clear();
    btBroadphasePairArray& pairs = _broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    const auto pairCount = static_cast<std::size_t>(pairs.size());
    if (_nextMemos.size() < pairCount) {
        _nextMemos.resize(pairCount);  // grows with the pair cache, then stays
    }
    const bool staticsQuiet = _staticEpochSeen == _staticEpoch;
    if (!staticsQuiet) {
        if (_nextStaticMemos.size() < pairCount) {
            _nextStaticMemos.resize(pairCount);
        }
        std::swap(_staticTouching, _lastStaticTouching);
        _staticTouching.clear();
    }
    const std::size_t memoCount = _memoCount;
    const std::size_t staticMemoCount = _staticMemoCount;
    const PairMemo* memos = _memos.data();
    const PairMemo* staticMemos = _staticMemos.data();
    PairMemo* next = _nextMemos.data();
    PairMemo* nextStatic = _nextStaticMemos.data();
    const Touching* last = _lastTouching.data();
    const Touching* lastStatic = _lastStaticTouching.data();
    std::size_t used = 0;
    std::size_t usedStatic = 0;
    bool retested = false;
    for (std::size_t i = 0; i < pairCount; ++i) {
        btBroadphasePair& pair = pairs[static_cast<int>(i)];
        const btBroadphaseProxy* p0 = pair.m_pProxy0;
        const btBroadphaseProxy* p1 = pair.m_pProxy1;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!IsTriggerObject(a) && !IsTriggerObject(b)) {
            continue;  // solid pairs are Bullet's
        }
        const bool statics = a->getUserIndex() == kStatic && b->getUserIndex() == kStatic;
        if (statics && staticsQuiet) {
            continue;  // its contacts are among the static pairs' of the last pass that tested them
        }
        const PairMemo* records = statics ? staticMemos : memos;
        const std::size_t recordCount = statics ? staticMemoCount : memoCount;
        const int versionA = a->getUserIndex3();
        const int versionB = b->getUserIndex3();
        const auto first = static_cast<std::uint32_t>(_touching.size());
        std::uint32_t count = 0;
        const auto index = static_cast<std::size_t>(pair.m_internalTmpValue) - 1;
        if (index < recordCount && records[index].a == a && records[index].b == b &&
            records[index].versionA == versionA && records[index].versionB == versionB) {
            // Touching at the last pass too, so none of these contacts begins now.
            count = records[index].count;
            const Touching* from = (statics ? lastStatic : last) + records[index].first;
            for (std::uint32_t k = 0; k < count; ++k) {
                _touching.push_back(from[k]);
            }
        } else if (TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) {
            // The cache keeps pairs until their enlarged broadphase boxes part; most of those no
            // longer touch even by their true boxes.
            ProcessPair(a, b);
            retested = true;
            count = static_cast<std::uint32_t>(_touching.size()) - first;
            // A contact begins where a pair touches now and did not at the end of the last step.
            for (std::size_t k = first; k < _touching.size(); ++k) {
                if (!_previous.Contains(_touching[k].key)) {
                    _began.push_back(_touching[k]);
                }
            }
        }
        if (statics) {
            const auto staticFirst = static_cast<std::uint32_t>(_staticTouching.size());
            for (std::uint32_t k = 0; k < count; ++k) {
                _staticTouching.push_back(_touching[first + k]);
            }
            nextStatic[usedStatic] = {a, b, versionA, versionB, staticFirst, count};
            pair.m_internalTmpValue = static_cast<int>(++usedStatic);
        } else {
            next[used] = {a, b, versionA, versionB, first, count};
            pair.m_internalTmpValue = static_cast<int>(++used);
        }
    }
    std::swap(_memos, _nextMemos);
    _memoCount = used;
    if (staticsQuiet) {
        _touching.insert(_touching.end(), _staticTouching.begin(), _staticTouching.end());
    } else {
        std::swap(_staticMemos, _nextStaticMemos);
        _staticMemoCount = usedStatic;
        _staticEpochSeen = _staticEpoch;
    }
    // Only the new contacts are sorted: that fixes their order without sorting every pair that
    // touches.
    std::sort(_began.begin(), _began.end());
    std::uint64_t lastKey = 0;
    for (const Touching& t : _began) {
        if (t.key != lastKey) {
            _pending.push_back(
                {Ref<Collider>(_colliders[t.a].collider), Ref<Collider>(_colliders[t.b].collider)});
            lastKey = t.key;
        }
    }
    // Given by the last pass's records alone and as many, the touching pairs are the last pass's.
    if (retested || _touching.size() != _lastTouching.size()) {
        _previous.Rebuild(_touching);
    }
}

void PhysicsWorldImpl::Renew(BodyEntry& b) {
    b.version = ++_versionClock;
    b.body->setUserIndex3(VersionTag(b.version));
    b.triggerObject->setUserIndex3(VersionTag(b.version));
}

void PhysicsWorldImpl::Renew(ColliderEntry& e) {
    if (e.staticPairs != 0) {
        ++_staticEpoch;  // a static pair's answer may change
    }
    e.version = ++_versionClock;
    e.object->setUserIndex3(VersionTag(e.version));
}

void PhysicsWorldImpl::ProcessPair(const btCollisionObject* a, const btCollisionObject* b) {
    const int ka = a->getUserIndex();
    const int kb = b->getUserIndex();
    if (ka == kStatic && kb == kStatic) {
        TestPair(static_cast<std::uint32_t>(a->getUserIndex2()),
                 static_cast<std::uint32_t>(b->getUserIndex2()));
    } else if (kb == kStatic) {
        CompoundVsStatic(a, static_cast<std::uint32_t>(b->getUserIndex2()));
    } else if (ka == kStatic) {
        CompoundVsStatic(b, static_cast<std::uint32_t>(a->getUserIndex2()));
    } else {
        CompoundVsCompound(a, b);
    }
}

void PhysicsWorldImpl::CompoundVsStatic(const btCollisionObject* compound, std::uint32_t staticSlot) {
    ColliderEntry& s = _colliders[staticSlot];
    BodyEntry& b = _bodies[static_cast<std::uint32_t>(compound->getUserIndex2())];
    const bool triggers = compound->getUserIndex() == kBodyTrigger;
    if (!triggers && !s.trigger) {
        return;
    }
    if ((_collides[static_cast<std::size_t>(s.layer)] & (triggers ? b.triggerLayers : b.solidLayers)) == 0) {
        return;
    }
    const WorldShape& shape = WorldShapeOf(s);
    ForEachChildIn(compound, shape.min, shape.max, [&](std::uint32_t child) { TestPair(child, staticSlot); });
}

void PhysicsWorldImpl::CompoundVsCompound(const btCollisionObject* x, const btCollisionObject* y) {
    btCompoundShape* cx = CompoundOf(x);
    btCompoundShape* cy = CompoundOf(y);
    // Walk the children of the smaller compound and look each up in the other's tree.
    if (cx->getNumChildShapes() > cy->getNumChildShapes()) {
        std::swap(x, y);
        std::swap(cx, cy);
    }
    const std::uint32_t layersY = ObjectLayers(y);
    const BodyEntry& bx = _bodies[static_cast<std::uint32_t>(x->getUserIndex2())];
    const BodyEntry& by = _bodies[static_cast<std::uint32_t>(y->getUserIndex2())];
    // With neither ship turned, a child of x far from the bounds of y's whole tree is passed over
    // before its world shape is made: the lookup in y's tree would end at the root. The test is
    // rough on purpose, by a margin well beyond rounding, so that it never passes over a child the
    // lookup would have met.
    const btDbvt* treeY = cy->getDynamicAabbTree();
    const bool cull = treeY != nullptr && treeY->m_root != nullptr && Unturned(bx.rot) && Unturned(by.rot);
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};
    if (cull) {
        boundsMin = FromBt(treeY->m_root->volume.Mins()) + by.pos;
        boundsMax = FromBt(treeY->m_root->volume.Maxs()) + by.pos;
    }
    for (const std::uint32_t slot : x->getUserIndex() == kBodySolid ? bx.solidChildren : bx.triggerChildren) {
        ColliderEntry& e = _colliders[slot];
        if ((_collides[static_cast<std::size_t>(LayerOf(e))] & layersY) == 0) {
            continue;
        }
        if (cull && FarFrom(e, bx.pos + e.pos, boundsMin, boundsMax)) {
            continue;
        }
        const WorldShape& shape = WorldShapeOf(e);
        ForEachChildIn(y, shape.min, shape.max, [&](std::uint32_t other) { TestPair(slot, other); });
    }
}

void PhysicsWorldImpl::TestPair(std::uint32_t x, std::uint32_t y) {
    ColliderEntry& ex = _colliders[x];
    ColliderEntry& ey = _colliders[y];
    if (!ex.trigger && !ey.trigger) {
        return;
    }
    const GameObject& gx = *ex.gameObject;
    const GameObject& gy = *ey.gameObject;
    if (&gx == &gy) {
        return;  // an object does not touch itself
    }
    if (((_collides[static_cast<std::size_t>(ex.layer)] >> ey.layer) & 1u) == 0) {
        return;
    }
    const WorldShape& sx = WorldShapeOf(ex);
    const WorldShape& sy = WorldShapeOf(ey);
    if (!BoundsOverlap(sx, sy)) {
        return;
    }
    // Two unturned boxes are their bounds; anything else takes the exact test.
    const bool boxes = sx.kind == ShapeKind::Box && sy.kind == ShapeKind::Box && sx.aligned && sy.aligned;
    if (!boxes && !Overlaps(sx, sy)) {
        return;
    }
    if (ex.serial > ey.serial) {
        std::swap(x, y);
    }
    const std::uint64_t key = (std::uint64_t{_colliders[x].serial} << 32) | _colliders[y].serial;
    _touching.push_back({key, x, y});
}

namespace {

bool Live(const Ref<Collider>& c) {
    return c && c->enabled() && c->gameObject().activeInHierarchy();
}

// Tells every behaviour on `self`'s object that `other` touched it, each under the error guard.
// Stops as soon as either side is gone or switched off.
void SendEnter(const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* receiver = self.get();
    if (receiver == nullptr) {
        return;
    }
    GameObject& object = receiver->gameObject();
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* component = object.components()[i].get();
        if (!component->isBehaviour()) {
            continue;
        }
        auto* behaviour = static_cast<Behaviour*>(component);
        Collider* touched = other.get();
        if (touched == nullptr) {
            return;
        }
        Guarded([&] { behaviour->OnTriggerEnter(*touched); });
        if (!Live(self) || !Live(other)) {
            return;
        }
    }
}

}  // namespace

void PhysicsWorldImpl::Dispatch() {
    // Callbacks may enable colliders or query the world, but only a Step adds contacts.
    for (std::size_t i = 0; i < _pending.size(); ++i) {
        const Contact contact = _pending[i];
        if (!Live(contact.a) || !Live(contact.b)) {
            continue;
        }
        SendEnter(contact.a, contact.b);
        if (!Live(contact.a) || !Live(contact.b)) {
            continue;
        }
        SendEnter(contact.b, contact.a);
    }
    _pending.clear();
}

// --- settings ---

void PhysicsWorldImpl::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        return;
    }
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    const std::uint32_t before = _collides[ua];
    if (ignore) {
        _collides[ua] &= ~(1u << b);
        _collides[ub] &= ~(1u << a);
    } else {
        _collides[ua] |= 1u << b;
        _collides[ub] |= 1u << a;
    }
    if (_collides[ua] != before) {
        _refilterAll = true;
        _memoCount = 0;  // the layers decide every pair's answer
        _staticMemoCount = 0;
        ++_staticEpoch;
    }
}

bool PhysicsWorldImpl::LayersCollide(int a, int b) const {
    return ((_collides[static_cast<std::size_t>(ClampLayer(a))] >> ClampLayer(b)) & 1u) != 0;
}

void PhysicsWorldImpl::SetGravity(const Vector3& g) {
    _gravity = g;
    _world->setGravity(ToBt(g));
    for (BodyEntry& b : _bodies) {
        if (b.rb != nullptr && !b.kinematic) {
            b.body->setGravity(ToBt(g));
        }
    }
}

}  // namespace detail

// --- PhysicsWorld: the engine-facing shell ---

PhysicsWorld::PhysicsWorld(Engine& engine)
    : _engine(engine), _impl(std::make_unique<detail::PhysicsWorldImpl>(engine, *this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    _impl->Step(dt);
}
void PhysicsWorld::DispatchContacts() {
    _impl->Dispatch();
}
void PhysicsWorld::SyncTransforms() {
    _impl->Sync();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, LayerMask layerMask, bool hitTriggers) {
    return _impl->Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                                   bool includeTriggers) {
    _impl->OverlapSphere(center, radius, layerMask, includeTriggers);
    std::vector<Collider*> out;
    out.reserve(_impl->queryScratch().size());
    for (const std::uint32_t slot : _impl->queryScratch()) {
        out.push_back(_impl->ColliderAt(slot));
    }
    return out;
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                                LayerMask layerMask, bool includeTriggers) {
    _impl->OverlapSphere(center, radius, layerMask, includeTriggers);
    const auto& found = _impl->queryScratch();
    const std::size_t n = std::min(found.size(), results.size());
    for (std::size_t i = 0; i < n; ++i) {
        results[i] = _impl->ColliderAt(found[i]);
    }
    return static_cast<int>(n);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    _impl->IgnoreLayerCollision(layerA, layerB, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !_impl->LayersCollide(layerA, layerB);
}
void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _impl->SetGravity(gravity);
}
Vector3 PhysicsWorld::gravity() const {
    return _impl->gravity();
}

std::size_t PhysicsWorld::colliderCount() const {
    return _impl->colliderCount();
}
std::size_t PhysicsWorld::bodyCount() const {
    return _impl->bodyCount();
}
std::size_t PhysicsWorld::pendingContactCount() const {
    return _impl->pendingContactCount();
}

void PhysicsWorld::AddCollider(Collider& collider) {
    _impl->AddCollider(collider);
}
void PhysicsWorld::RemoveCollider(Collider& collider) {
    _impl->RemoveCollider(collider);
}
void PhysicsWorld::ColliderChanged(Collider& collider) {
    _impl->ColliderChanged(collider);
}
void PhysicsWorld::AddBody(Rigidbody& body) {
    _impl->AddBody(body);
}
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    _impl->RemoveBody(body);
}
void PhysicsWorld::BodyChanged(Rigidbody& body) {
    _impl->BodyChanged(body);
}
Vector3 PhysicsWorld::BodyVelocity(const Rigidbody& body) const {
    return _impl->BodyVelocity(body);
}
void PhysicsWorld::SetBodyVelocity(Rigidbody& body, const Vector3& velocity) {
    _impl->SetBodyVelocity(body, velocity);
}
Vector3 PhysicsWorld::BodyAngularVelocity(const Rigidbody& body) const {
    return _impl->BodyAngularVelocity(body);
}
void PhysicsWorld::SetBodyAngularVelocity(Rigidbody& body, const Vector3& velocity) {
    _impl->SetBodyAngularVelocity(body, velocity);
}

}  // namespace engine
