/*
 * Steps a fixed, seeded layout of moving ships and still loose objects through a Bullet collision
 * world and counts how often an overlap begins. Each step places the ships, lets the broadphase
 * refresh its pair cache, then narrows every cached pair to individual sides with hand-written box
 * and sphere tests. Hits become 64-bit keys, and comparing the sorted keys with those of the step
 * before yields the begins. Warm-up steps run first through the same path, so that only overlaps
 * starting in the timed steps are counted.
 */
#include "engine/physics/reference/DirectBullet.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/reference/TriggerWorkload.h"

namespace engine::trigger_workload {

namespace {

// The straightforward Bullet build of the workload: a collision world with Bullet's dynamic AABB
// tree broadphase; each ship is two collision objects (a compound of its tiles, a compound of its
// sides) and each loose object one. Pairs come from the broadphase's pair cache, filtered to the
// pairs that can count; the sides meeting an object are found in the side compound's own tree and
// decided by exact tests. Ships never turn, so a ship's frame is a translation.

enum Kind : int { kTiles = 1, kSides = 2, kLooseSphere = 3, kLooseBox = 4 };

// Each accepted pair holds exactly one side compound, paired with a loose object or with the tiles
// of a different ship. Step relies on this when it swaps a pair into order. The test reads both
// user indices, so they must be set before an object joins the world.
struct Filter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int ka = a->getUserIndex();
        const int kb = b->getUserIndex();
        if (ka == kSides) {
            return kb >= kLooseSphere || (kb == kTiles && b->getUserIndex2() != a->getUserIndex2());
        }
        if (kb == kSides) {
            return ka >= kLooseSphere || (ka == kTiles && a->getUserIndex2() != b->getUserIndex2());
        }
        return false;
    }
};

// A compound shape stores the child index in each leaf of its tree. Since sides are added in
// order, the number gathered here is the side's number within its ship.
struct Collect final : btDbvt::ICollide {
    explicit Collect(std::vector<int>& out) : hits(out) {}
    void Process(const btDbvtNode* leaf) override { hits.push_back(leaf->dataAsInt); }
    std::vector<int>& hits;
};

class DirectWorld {
public:
    explicit DirectWorld(int shipCount) : _world(&_dispatcher, &_broadphase, &_configuration) {
        // Set before anything is added, because adding an object can already create pairs.
        _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
        _world.setForceUpdateAllAabbs(false);
        // The loose objects are drawn from the seed before the ships, so their positions are the
        // same for every shipCount.
        const Layout layout = MakeLayout(shipCount);

        _sphere = std::make_unique<btSphereShape>(kSphereRadius);
        // Bullet takes half extents, so the 2 x 0.5 x 2 box is given as 1, 0.25, 1.
        _looseBox = std::make_unique<btBoxShape>(btVector3(1.0f, 0.25f, 1.0f));
        for (std::size_t i = 0; i < layout.loose.size(); ++i) {
            const bool sphere = static_cast<int>(i) < kLooseSpheres;
            const Vector3& p = layout.loose[i];
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(sphere ? static_cast<btCollisionShape*>(_sphere.get())
                                             : _looseBox.get());
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Kind and index must be in place before addCollisionObject, which may run the filter
            // at once.
            object->setUserIndex(sphere ? kLooseSphere : kLooseBox);
            object->setUserIndex2(static_cast<int>(i));
            _world.addCollisionObject(object.get());
            // The exact tests read positions from this copy, under the same index as user index 2.
            _loose.push_back(p);
            _objects.push_back(std::move(object));
        }

        _tileShape = std::make_unique<btBoxShape>(btVector3(1.0f, 0.25f, 1.0f));
        // These halves must agree with _sideHalves: the tree search uses the shapes, the exact
        // tests use the vector, and a side too small here would lose overlaps.
        _sideShapes[0] = std::make_unique<btBoxShape>(btVector3(0.15f, 0.25f, 0.8f));
        _sideShapes[1] = std::make_unique<btBoxShape>(btVector3(0.8f, 0.25f, 0.15f));
        for (int t = 0; t < kTilesPerShip; ++t) {
            _tileOffsets.push_back(TileOffset(t));
            for (int s = 0; s < 4; ++s) {
                // Side number is t * 4 + s. Side 13 is tile 3, s = 1: tile offset (-1, 0, 2) plus
                // (-1, 0, 0) gives (-2, 0, 2).
                _sideOffsets.push_back(TileOffset(t) + SideOffset(s));
                _sideHalves.push_back(0.5f * SideSize(s));
            }
        }
        for (int i = 0; i < shipCount; ++i) {
            ShipObjects ship;
            ship.motion = layout.ships[static_cast<std::size_t>(i)];
            ship.tileShape = std::make_unique<btCompoundShape>();
            ship.sideShape = std::make_unique<btCompoundShape>();
            for (int t = 0; t < kTilesPerShip; ++t) {
                const Vector3 o = _tileOffsets[static_cast<std::size_t>(t)];
                ship.tileShape->addChildShape(
                    btTransform(btQuaternion::getIdentity(), btVector3(o.x, o.y, o.z)), _tileShape.get());
            }
            for (int s = 0; s < kSidesPerShip; ++s) {
                const Vector3 o = _sideOffsets[static_cast<std::size_t>(s)];
                // The choice by s % 4 follows SideSize: sides 0 and 1 are thin in x, 2 and 3 thin
                // in z.
                ship.sideShape->addChildShape(
                    btTransform(btQuaternion::getIdentity(), btVector3(o.x, o.y, o.z)),
                    _sideShapes[(s % 4) < 2 ? 0 : 1].get());
            }
            ship.tiles = MakeShipObject(ship.tileShape.get(), kTiles, i);
            ship.sides = MakeShipObject(ship.sideShape.get(), kSides, i);
            _ships.push_back(std::move(ship));
        }
        // MakeShipObject adds its objects at the origin; this moves them to their drawn starting
        // positions.
        for (ShipObjects& ship : _ships) {
            Place(ship);
        }
    }

    // One step: move the ships, update the broadphase, find the overlaps, report the begins.
    template <class OnBegin>
    void Step(OnBegin&& onBegin) {
        for (ShipObjects& ship : _ships) {
            // The position is not clamped at the edge; only the velocity turns. From x = 99.95 at
            // speed 5 along x, the ship reaches 100.05, turns, and is back at 99.95 a step later.
            ship.motion.position += kStep * ship.motion.velocity;
            ship.motion.velocity = Bounce(ship.motion.position, ship.motion.velocity);
            Place(ship);
        }
        // Must follow every Place, since pairs are found from the bounds stored there. A cached
        // pair is only a candidate; the exact tests below decide.
        _broadphase.calculateOverlappingPairs(&_dispatcher);
        _touching.clear();
        const btBroadphasePairArray& pairs = _broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            // The cache may hold the two objects in either order; after the swap a is always the
            // sides.
            if (a->getUserIndex() != kSides) {
                std::swap(a, b);
            }
            if (b->getUserIndex() == kTiles) {
                SidesAgainstTiles(a->getUserIndex2(), b->getUserIndex2());
            } else {
                SidesAgainstLoose(a->getUserIndex2(), b->getUserIndex2(), b->getUserIndex() == kLooseSphere);
            }
        }
        // Both lists must be sorted for the single forward pass below. With previous {5, 9} and
        // touching {5, 7, 9}, only 7 is reported. A pair that parts and later meets again counts
        // as a new begin.
        std::sort(_touching.begin(), _touching.end());
        std::size_t j = 0;
        for (const std::uint64_t key : _touching) {
            while (j < _previous.size() && _previous[j] < key) {
                ++j;
            }
            if (j == _previous.size() || _previous[j] != key) {
                onBegin(static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFFu));
            }
        }
        // This step's sorted keys become the next step's reference, and the old buffer is reused
        // after being cleared.
        std::swap(_touching, _previous);
    }

    // Also the first tile id: ids 0 to 399 are loose objects, tiles start at 400.
    static int LooseCount() { return kLooseSpheres + kLooseBoxes; }

private:
    // Owns its two shapes, while the collision objects belong to _objects. The raw pointers stay
    // valid when either vector grows, as the objects themselves do not move.
    struct ShipObjects {
        Ship motion;
        std::unique_ptr<btCompoundShape> tileShape;
        std::unique_ptr<btCompoundShape> sideShape;
        btCollisionObject* tiles = nullptr;
        btCollisionObject* sides = nullptr;
    };

    btCollisionObject* MakeShipObject(btCompoundShape* shape, int kind, int ship) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        object->setUserIndex(kind);
        object->setUserIndex2(ship);
        object->forceActivationState(DISABLE_DEACTIVATION);
        btCollisionObject* raw = object.get();
        _world.addCollisionObject(raw);
        _objects.push_back(std::move(object));
        return raw;
    }

    // Setting a transform does not move the broadphase bounds, so each object needs its own
    // updateSingleAabb, or pairs would be found at the old position.
    void Place(ShipObjects& ship) {
        const Vector3& p = ship.motion.position;
        const btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        ship.tiles->setWorldTransform(t);
        ship.sides->setWorldTransform(t);
        _world.updateSingleAabb(ship.tiles);
        _world.updateSingleAabb(ship.sides);
    }

    // The sides of `ship` whose bounds meet a box (ship-local centre and half extents).
    void SidesNear(int ship, const Vector3& centre, const Vector3& half) {
        const btDbvt* tree = _ships[static_cast<std::size_t>(ship)].sideShape->getDynamicAabbTree();
        // _hits is shared and overwritten by each search, so a caller must finish reading it
        // before searching again.
        _hits.clear();
        Collect collect(_hits);
        tree->collideTV(
            tree->m_root,
            btDbvtVolume::FromCE(btVector3(centre.x, centre.y, centre.z), btVector3(half.x, half.y, half.z)),
            collect);
    }

    void SidesAgainstLoose(int ship, int loose, bool sphere) {
        const Vector3& shipPos = _ships[static_cast<std::size_t>(ship)].motion.position;
        const Vector3 c = _loose[static_cast<std::size_t>(loose)];
        const Vector3 reach = sphere ? Vector3(kSphereRadius) : 0.5f * kLooseBoxSize;
        // The tree is built around the ship's origin, so the object's centre is shifted into that
        // frame; the exact test then works in world coordinates.
        SidesNear(ship, c - shipPos, reach);
        for (const int side : _hits) {
            const Vector3 sc = shipPos + _sideOffsets[static_cast<std::size_t>(side)];
            const Vector3& h = _sideHalves[static_cast<std::size_t>(side)];
            bool overlap = true;
            if (sphere) {
                // Squared distance from the sphere's centre to the box, adding only the axes on
                // which the centre lies outside. A centre 0.25 beyond a corner in both x and z
                // gives 0.125, above 0.09, so it is rejected although the box search finds it.
                float d = 0.0f;
                for (int k = 0; k < 3; ++k) {
                    const float e = std::abs(c[k] - sc[k]) - h[k];
                    d += e > 0.0f ? e * e : 0.0f;
                }
                overlap = d < kSphereRadius * kSphereRadius;
            } else {
                for (int k = 0; k < 3; ++k) {
                    // Strict comparison: boxes that merely touch do not overlap.
                    overlap = overlap && std::abs(c[k] - sc[k]) < h[k] + reach[k];
                }
            }
            if (overlap) {
                // The high half is the side's number across all ships, the low half the other
                // object's id. Side 5 of ship 2 is 2 * 40 + 5 = 85.
                _touching.push_back((std::uint64_t(ship * kSidesPerShip + side) << 32) |
                                    std::uint32_t(loose));
            }
        }
    }

    // Covers one direction only; the other ship's sides against this ship's tiles arrive as a
    // separate pair.
    void SidesAgainstTiles(int ship, int other) {
        const Vector3& shipPos = _ships[static_cast<std::size_t>(ship)].motion.position;
        const Vector3& otherPos = _ships[static_cast<std::size_t>(other)].motion.position;
        const Vector3 tileHalf = 0.5f * kTileSize;
        for (int t = 0; t < kTilesPerShip; ++t) {
            const Vector3 tc = otherPos + _tileOffsets[static_cast<std::size_t>(t)];
            SidesNear(ship, tc - shipPos, tileHalf);
            for (const int side : _hits) {
                const Vector3 sc = shipPos + _sideOffsets[static_cast<std::size_t>(side)];
                const Vector3& h = _sideHalves[static_cast<std::size_t>(side)];
                if (std::abs(tc.x - sc.x) < h.x + tileHalf.x && std::abs(tc.y - sc.y) < h.y + tileHalf.y &&
                    std::abs(tc.z - sc.z) < h.z + tileHalf.z) {
                    // Tile 4 of ship 3 gets 400 + 3 * 10 + 4 = 434, clear of the loose ids.
                    const auto id = static_cast<std::uint32_t>(LooseCount() + other * kTilesPerShip + t);
                    _touching.push_back((std::uint64_t(ship * kSidesPerShip + side) << 32) | id);
                }
            }
        }
    }

    // Declaration order matters: the dispatcher is built from the configuration, and the world
    // from all three members above it.
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher{&_configuration};
    btDbvtBroadphase _broadphase;
    btCollisionWorld _world;
    Filter _filter;
    std::unique_ptr<btSphereShape> _sphere;
    std::unique_ptr<btBoxShape> _looseBox;
    std::unique_ptr<btBoxShape> _tileShape;
    std::unique_ptr<btBoxShape> _sideShapes[2];
    std::vector<std::unique_ptr<btCollisionObject>> _objects;
    std::vector<ShipObjects> _ships;
    std::vector<Vector3> _loose;
    std::vector<Vector3> _tileOffsets;
    std::vector<Vector3> _sideOffsets;  // from the ship's origin
    std::vector<Vector3> _sideHalves;
    std::vector<int> _hits;
    std::vector<std::uint64_t> _touching;
    // Sorted, and empty before the first step, so overlaps present at the start are reported as
    // begins then.
    std::vector<std::uint64_t> _previous;
};

}  // namespace

RunResult RunDirectBullet(int ships) {
    DirectWorld world(ships);
    RunResult result;
    bool counting = false;
    const auto onBegin = [&](int /*side*/, int other) {
        if (!counting) {
            return;
        }
        if (other < DirectWorld::LooseCount()) {
            ++result.looseEvents;
        } else {
            ++result.tileEvents;
        }
    };
    // These begins are discarded, but the steps still fill _previous, so an overlap carried into
    // the first timed step is not counted as new.
    for (int i = 0; i < kWarmUp; ++i) {
        world.Step(onBegin);
    }
    counting = true;
    // Building the world and warming up stay outside the measured time; the counting callback is
    // inside it.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimed; ++i) {
        world.Step(onBegin);
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace engine::trigger_workload
