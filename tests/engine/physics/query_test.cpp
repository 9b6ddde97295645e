/*
 * Tests rays, sphere overlaps and collider bounds against a small set of placed colliders. Every
 * test starts from the same six objects, and most ask their questions without stepping the engine,
 * so the answers must come from the transforms as they stand. Results are compared by object name,
 * which also checks the order of overlap lists. Touching counts as found in these sphere queries,
 * unlike in the strict overlap test between two shapes.
 */
#include <array>
#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine {
namespace {

// A fixed little world for the queries:
//   Near    unit box at (5, 0, 0), layer Default
//   Far     2-unit box at (10, 0, 0), layer "Far"
//   Ball    sphere of radius 1 at (0, 0, 6)
//   Zone    trigger box of 2 at (0, 0, -5)
//   Pill    upright capsule (radius 0.5, height 3) at (-5, 0, 0)
//   Tilted  2-unit box at (0, 0, 15) turned 30 degrees about y
class QueryTest : public physics_test::PhysicsFixture {
protected:
    // The order of creation matters: overlap lists are expected in the order in which colliders
    // were enabled.
    void SetUp() override {
        // Named before any test asks for the mask of "Far", which is looked up by name.
        engine.layers().SetName(8, "Far");
        Box("Near", {5.0f, 0.0f, 0.0f});
        Box("Far", {10.0f, 0.0f, 0.0f}, Vector3(2.0f)).SetLayer(8);
        Object("Ball", {0.0f, 0.0f, 6.0f}).AddComponent<SphereCollider>().SetRadius(1.0f);
        Box("Zone", {0.0f, 0.0f, -5.0f}, Vector3(2.0f), true);
        auto& pill = Object("Pill", {-5.0f, 0.0f, 0.0f}).AddComponent<CapsuleCollider>();
        pill.SetRadius(0.5f);
        // The height includes both caps: the pill ends at y = 1.5, where the ray from above is
        // expected to land.
        pill.SetHeight(3.0f);
        GameObject& tilted = Box("Tilted", {0.0f, 0.0f, 15.0f}, Vector3(2.0f));
        tilted.transform().SetRotation(math::Euler({0.0f, 30.0f, 0.0f}));
    }

    // Gives "none" both when nothing was hit and when the hit's collider reference is empty.
    static std::string NameOf(const std::optional<RaycastHit>& hit) {
        return hit && hit->collider ? hit->collider->gameObject().name() : "none";
    }
    // Keeps the order of the query, so comparing the names also compares the order.
    static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> names;
        for (const Collider* c : colliders) {
            names.push_back(c->gameObject().name());
        }
        return names;
    }
};

// The point and normal are not looked at when the expected name is "none", so those rows leave
// them empty.
struct RayCase {
    const char* what;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    bool allLayers;  // otherwise only "Far"
    bool hitTriggers;
    const char* expected;
    Vector3 point;
    Vector3 normal;
};

TEST_F(QueryTest, RaycastFindsTheFirstHitWithItsPointAndNormal) {
    const float inf = Physics::Infinity;
    const float cos30 = std::cos(30.0f * math::Deg2Rad);
    const float sin30 = std::sin(30.0f * math::Deg2Rad);
    // Distances are in world units whatever the direction's length: with direction (0, 0, -3) and
    // a limit of 4.5, Zone's face 4 away is hit at distance 4. The off-centre ray passes Ball at x
    // = 0.5, where the surface lies sqrt(1 - 0.25) = 0.866 before the centre, at z = 5.134.
    // Tilted's face is met 1 / cos 30 = 1.155 before its centre, at z = 13.845.
    const RayCase cases[] = {
        {"nearest of several", {0, 0, 0}, {1, 0, 0}, inf, true, true, "Near", {4.5f, 0, 0}, {-1, 0, 0}},
        {"layer mask skips the nearer", {0, 0, 0}, {1, 0, 0}, inf, false, true, "Far", {9, 0, 0}, {-1, 0, 0}},
        {"starts inside a collider", {5, 0, 0}, {1, 0, 0}, inf, true, true, "Far", {9, 0, 0}, {-1, 0, 0}},
        {"too short", {0, 0, 0}, {1, 0, 0}, 4.0f, true, true, "none", {}, {}},
        {"misses everything", {0, 0, 0}, {0, 1, 0}, inf, true, true, "none", {}, {}},
        {"sphere, off centre",
         {0.5f, 0, 0},
         {0, 0, 1},
         inf,
         true,
         true,
         "Ball",
         {0.5f, 0, 6.0f - std::sqrt(0.75f)},
         {0.5f, 0, -std::sqrt(0.75f)}},
        {"trigger", {0, 0, 0}, {0, 0, -1}, inf, true, true, "Zone", {0, 0, -4}, {0, 0, 1}},
        {"trigger skipped", {0, 0, 0}, {0, 0, -1}, inf, true, false, "none", {}, {}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, -3}, 4.5f, true, true, "Zone", {0, 0, -4}, {0, 0, 1}},
        {"capsule side", {0, 1, 0}, {-1, 0, 0}, inf, true, true, "Pill", {-4.5f, 1, 0}, {1, 0, 0}},
        {"capsule cap", {-5, 10, 0}, {0, -1, 0}, inf, true, true, "Pill", {-5, 1.5f, 0}, {0, 1, 0}},
        {"turned box",
         {0, 0, 10},
         {0, 0, 1},
         inf,
         true,
         true,
         "Tilted",
         {0, 0, 15.0f - 1.0f / cos30},
         {-sin30, 0, -cos30}},
    };
    const LayerMask far = engine.layers().GetMask({"Far"});
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto hit = Physics::Raycast(c.origin, c.direction, c.maxDistance,
                                          c.allLayers ? LayerMask::All() : far, c.hitTriggers);
        // Ends the test at a wrong name, since the point and normal of another collider would only
        // add noise.
        ASSERT_EQ(NameOf(hit), c.expected);
        if (hit) {
            EXPECT_NEAR(glm::distance(hit->point, c.point), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-4f);
            EXPECT_NEAR(hit->distance, glm::distance(c.origin, c.point), 1e-4f);
        }
    }
}

TEST_F(QueryTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    Step();
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {1, 0, 0})), "Near");  // its shape is made here
    GameObject* near = scene.Find("Near");
    near->transform().SetPosition({5.0f, 0.0f, 3.0f});
    // Near now spans z from 2.5 to 3.5, so the ray along z = 0 passes it and reaches Far with no
    // step in between.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {1, 0, 0})), "Far");
    EXPECT_EQ(Names(Physics::OverlapSphere({5.0f, 0.0f, 3.0f}, 0.1f)), (std::vector<std::string>{"Near"}));

    // Switched-off colliders and inactive objects are not found.
    near->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapSphere({5.0f, 0.0f, 3.0f}, 0.1f).empty());
    scene.Find("Far")->SetActive(false);
    // Near is switched off and Far inactive, which leaves nothing on this ray.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {1, 0, 0})), "none");

    // A body's collider after the body itself was moved by a write.
    GameObject& ship = Object("Ship", {0.0f, 20.0f, 0.0f});
    Rigidbody& body = Body(ship, true);
    // The collider sits on a child, so moving the body has to carry the child's shape along as
    // well.
    Box("Hull", {0.0f, 20.0f, 0.0f}, Vector3(1.0f), false, &ship.transform());
    EXPECT_EQ(NameOf(Physics::Raycast({0, 30, 0}, {0, -1, 0})), "Hull");
    body.SetPosition({40.0f, 20.0f, 0.0f});
    // Nothing else stands on the line x = 0, z = 0, so a hit here could only be Hull at its old
    // place.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 30, 0}, {0, -1, 0})), "none");
    EXPECT_EQ(NameOf(Physics::Raycast({40, 30, 0}, {0, -1, 0})), "Hull");
}

TEST_F(QueryTest, OverlapSphereByRadiusMaskAndTriggers) {
    struct Case {
        const char* what;
        Vector3 centre;
        float radius;
        bool allLayers;
        bool triggers;
        std::vector<std::string> expected;
    };
    // The nearest surfaces from the origin are Zone at 4, Near and Pill at 4.5, Ball at 5 and Far
    // at 9. That is why 4.4 finds Zone alone and 9.0 with the mask just touches Far. For the last
    // two rows the centres are 2.5 apart: radii 1 + 1.4 fall short, 1 + 1.5 touch.
    const Case cases[] = {
        {"only the zone within 4.4", {0, 0, 0}, 4.4f, true, true, {"Zone"}},
        // Touching counts: Near's face and Pill's side are exactly 4.5 away.
        {"touching counts", {0, 0, 0}, 4.5f, true, true, {"Near", "Zone", "Pill"}},
        {"triggers left out", {0, 0, 0}, 4.5f, true, false, {"Near", "Pill"}},
        {"mask", {0, 0, 0}, 4.5f, false, true, {}},
        {"mask, wide", {0, 0, 0}, 9.0f, false, true, {"Far"}},
        {"everything, in the order enabled",
         {0, 0, 0},
         20.0f,
         true,
         true,
         {"Near", "Far", "Ball", "Zone", "Pill", "Tilted"}},
        {"sphere against sphere", {0, 0, 8.5f}, 1.4f, true, true, {}},
        {"sphere against sphere, touching", {0, 0, 8.5f}, 1.5f, true, true, {"Ball"}},
    };
    const LayerMask far = engine.layers().GetMask({"Far"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Names(Physics::OverlapSphere(c.centre, c.radius, c.allLayers ? LayerMask::All() : far,
                                               c.triggers)),
                  c.expected);
    }
    std::array<Collider*, 2> two{};
    // All six colliders are in range, but this overload fills the caller's array and stops at its
    // size; the return value is the number written.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 20.0f, two), 2);
    EXPECT_EQ(two[0]->gameObject().name(), "Near");
    EXPECT_EQ(two[1]->gameObject().name(), "Far");
}

TEST_F(QueryTest, OverlapSphereFindsCollidersOfBodies) {
    GameObject& ship = Object("Ship", {0.0f, 0.0f, -30.0f});
    Body(ship, false);
    Box("Tile", {3.0f, 0.0f, -30.0f}, Vector3(2.0f), false, &ship.transform());
    Box("Side", {4.0f, 0.0f, -30.0f}, {0.3f, 0.5f, 1.6f}, true, &ship.transform());
    // Tile spans x from 2 to 4, so a reach of 2.05 gets just inside it, while Side begins at 3.85.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, -30}, 2.05f)), (std::vector<std::string>{"Tile"}));
    // Reaching back from 6 to 4 touches Tile's far face. Side's face at 4.15 is nearer, yet Tile
    // comes first: the list is not sorted by distance.
    EXPECT_EQ(Names(Physics::OverlapSphere({6, 0, -30}, 2.0f)), (std::vector<std::string>{"Tile", "Side"}));
}

TEST_F(QueryTest, BoundsFollowRotationScaleAndShape) {
    GameObject& parent = Object("Scaled", {0.0f, 0.0f, 0.0f});
    parent.transform().SetLocalScale(Vector3(2.0f));
    GameObject& box = Box("Plank", {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 4.0f}, false, &parent.transform());
    box.transform().SetRotation(math::Euler({0.0f, 90.0f, 0.0f}));
    const Bounds b = box.GetComponent<Collider>()->bounds();
    EXPECT_NEAR(glm::distance(b.center, Vector3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    // The size (2, 1, 4) doubles to (4, 2, 8) under the parent's scale, and the quarter turn then
    // swaps x and z.
    EXPECT_NEAR(glm::distance(b.size(), Vector3(8.0f, 2.0f, 4.0f)), 0.0f, 1e-4f);

    auto& capsule = Object("Pole", {0.0f, 0.0f, 0.0f}).AddComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z, so the height of 4 shows up as the z size; x and y
    // show the diameter from the default radius of 0.5.
    capsule.SetDirection(2);
    capsule.SetHeight(4.0f);
    capsule.SetCenter({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(glm::distance(capsule.bounds().size(), Vector3(1.0f, 1.0f, 4.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(capsule.bounds().center, Vector3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-5f);

    GameObject& egg = Object("Egg", {0.0f, 0.0f, 0.0f});
    egg.transform().SetLocalScale({1.0f, 3.0f, 1.0f});
    // A sphere stays round under uneven scale by taking the largest axis: 0.5 times 3 gives 1.5
    // even along x, where the scale is 1.
    EXPECT_NEAR(egg.AddComponent<SphereCollider>().bounds().extents.x, 1.5f, 1e-6f);
}

}  // namespace
}  // namespace engine
