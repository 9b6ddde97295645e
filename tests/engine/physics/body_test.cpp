#include "tests/engine/physics/PhysicsTestSupport.h"

namespace engine {
namespace {

class BodyTest : public physics_test::PhysicsFixture {
protected:
    // A dynamic unit box at `position`, moving at `velocity`.
    Rigidbody& Crate(const std::string& name, const Vector3& position, const Vector3& velocity,
                     const Vector3& size = Vector3(1.0f)) {
        return Body(Box(name, position, size), false, velocity);
    }
};

TEST_F(BodyTest, DynamicBodyStopsAtAStaticWallButPassesThroughATrigger) {
    Rigidbody& stopped = Crate("Stopped", {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    Box("Wall", {3.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    Rigidbody& passing = Crate("Passing", {0.0f, 0.0f, 10.0f}, {5.0f, 0.0f, 0.0f});
    Box("Mist", {3.0f, 0.0f, 10.0f}, {1.0f, 4.0f, 4.0f}, true);
    Step(60);
    // The wall's face is at 2.5, so the crate's centre stops near 2.
    EXPECT_LT(stopped.position().x, 2.05f);
    EXPECT_GT(stopped.position().x, 1.8f);
    EXPECT_LT(std::abs(stopped.velocity().x), 0.5f);
    EXPECT_NEAR(passing.position().x, 6.0f, 1e-3f);
    EXPECT_EQ(passing.velocity(), Vector3(5.0f, 0.0f, 0.0f));
}

TEST_F(BodyTest, DynamicBodiesPushEachOtherApart) {
    Rigidbody& a = Crate("A", {0.0f, 0.0f, 0.0f}, Vector3(0.0f));
    Rigidbody& b = Crate("B", {0.6f, 0.0f, 0.0f}, Vector3(0.0f));
    Step(30);
    EXPECT_GT(b.position().x - a.position().x, 0.95f);
    EXPECT_LT(a.position().x, 0.0f);  // both moved
    EXPECT_GT(b.position().x, 0.6f);
}

TEST_F(BodyTest, KinematicBodyPushesAndIsNeverPushed) {
    Rigidbody& pusher = Body(Box("Pusher", {0.0f, 0.0f, 0.0f}), true, {2.0f, 0.0f, 0.0f});
    Rigidbody& crate = Crate("Crate", {2.0f, 0.0f, 0.0f}, Vector3(0.0f));
    Step(60);
    EXPECT_NEAR(pusher.position().x, 2.4f, 1e-4f);
    EXPECT_GT(crate.position().x, pusher.position().x + 0.9f);
    EXPECT_EQ(pusher.velocity(), Vector3(2.0f, 0.0f, 0.0f));
}

TEST_F(BodyTest, FrozenRotationStaysFrozenUnderContact) {
    // Long crates strike a post with one end: the free one turns, the frozen one does not.
    Rigidbody& free = Crate("Free", {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 3.0f});
    Box("Post", {2.0f, 0.0f, 1.2f});
    Rigidbody& frozen = Crate("Frozen", {0.0f, 0.0f, 20.0f}, {5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 3.0f});
    frozen.SetConstraints(RigidbodyConstraints::FreezeRotation);
    frozen.SetAngularVelocity({0.0f, 3.0f, 0.0f});  // ignored while frozen
    Box("Post2", {2.0f, 0.0f, 21.2f});
    Step(40);
    EXPECT_GT(math::Angle(free.rotation(), math::Identity), 5.0f);
    EXPECT_EQ(frozen.rotation(), math::Identity);
    EXPECT_EQ(frozen.angularVelocity(), Vector3(0.0f));
    EXPECT_LT(frozen.position().x, 1.1f);  // stopped by the post all the same
}

TEST_F(BodyTest, ATurnFollowsTheSpinAndTheRotationOfTheMoment) {
    // The step keeps the turn it worked out for a rotation and a spin: a new spin, or a rotation
    // set by game code, must each give a new one.
    Rigidbody& top = Crate("Top", {0.0f, 0.0f, 0.0f}, Vector3(0.0f));
    Step(5);
    EXPECT_EQ(top.rotation(), math::Identity);
    top.SetAngularVelocity({0.0f, 1.0f, 0.0f});
    Step(10);  // 0.2 radians
    EXPECT_NEAR(math::Angle(top.rotation(), math::Identity), 11.46f, 0.05f);
    top.SetAngularVelocity(Vector3(0.0f));
    const Quaternion set = math::Euler({60.0f, 0.0f, 0.0f});
    top.SetRotation(set);
    Step(5);
    EXPECT_LT(math::Angle(top.rotation(), set), 0.01f);
    top.SetAngularVelocity({0.0f, 0.0f, 2.0f});
    Step(5);
    EXPECT_NEAR(math::Angle(top.rotation(), set), 11.46f, 0.05f);
}

TEST_F(BodyTest, UprightBodiesStillMeetWallsAndEachOther) {
    // With no body free to turn in the world, a step with nothing to resolve skips the solver:
    // the steps that have contacts must still resolve them.
    Rigidbody& stopped = Crate("Stopped", {-5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    Box("Wall", {3.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    Rigidbody& a = Crate("A", {0.0f, 0.0f, 10.0f}, Vector3(0.0f));
    Rigidbody& b = Crate("B", {0.6f, 0.0f, 10.0f}, Vector3(0.0f));
    for (Rigidbody* body : {&stopped, &a, &b}) {
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    }
    Step(100);
    EXPECT_LT(stopped.position().x, 2.05f);
    EXPECT_GT(stopped.position().x, 1.8f);
    EXPECT_GT(b.position().x - a.position().x, 0.95f);
    EXPECT_EQ(stopped.rotation(), math::Identity);
}

TEST_F(BodyTest, ACrateStopsAgainAtTheNextWallAfterTheFirstIsGone) {
    // Bullet's narrow phase is passed over while no pair of solid objects is in the broadphase:
    // the pairs that go with a destroyed wall must leave the count right for the next wall.
    Rigidbody& crate = Crate("Crate", {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    crate.SetConstraints(RigidbodyConstraints::FreezeRotation);
    GameObject& first = Box("First", {3.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    Box("Second", {10.0f, 0.0f, 0.0f}, {1.0f, 4.0f, 4.0f});
    Step(40);
    EXPECT_NEAR(crate.position().x, 2.0f, 0.1f);
    scene.Destroy(first);
    Step();
    crate.SetVelocity({5.0f, 0.0f, 0.0f});
    Step(80);
    EXPECT_NEAR(crate.position().x, 9.0f, 0.1f);
}

TEST_F(BodyTest, MoreTouchingPairsThanBulletsPoolsHoldAreAllResolved) {
    // A packed square of crates, each overlapping its neighbours: some five hundred touching
    // pairs at once, beyond the contacts Bullet keeps ready, and every one still pushes.
    constexpr int side = 17;
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < side * side; ++i) {
        crates.push_back(&Crate(
            "Crate" + std::to_string(i),
            {0.9f * static_cast<float>(i % side), 0.0f, 0.9f * static_cast<float>(i / side)}, Vector3(0.0f)));
    }
    Step(5);
    for (int row = 0; row < side; ++row) {
        const Rigidbody& first = *crates[static_cast<std::size_t>(row * side)];
        const Rigidbody& last = *crates[static_cast<std::size_t>(row * side + side - 1)];
        EXPECT_LT(first.position().x, -0.01f) << "row " << row;
        EXPECT_GT(last.position().x, 0.9f * (side - 1) + 0.01f) << "row " << row;
    }
}

TEST_F(BodyTest, FreezeAllDoesNotMoveEvenWhenPushed) {
    Rigidbody& held = Crate("Held", {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f});
    held.SetConstraints(RigidbodyConstraints::FreezeAll);
    Rigidbody& ram = Crate("Ram", {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    Step(40);
    EXPECT_EQ(held.position(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(held.rotation(), math::Identity);
    EXPECT_LT(ram.position().x, 1.05f);
    // Game code can still move a frozen body by its transform.
    held.SetPosition({2.0f, -3.0f, 0.0f});
    Step();
    EXPECT_EQ(held.position(), Vector3(2.0f, -3.0f, 0.0f));
}

TEST_F(BodyTest, VelocityPositionAndDrag) {
    Rigidbody& body = Body(Object("Ship", {0.0f, 0.0f, 0.0f}), false);  // a body with no collider
    body.SetVelocity({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(body.velocity(), Vector3(3.0f, 0.0f, 0.0f));
    Step(10);
    EXPECT_NEAR(body.position().x, 0.6f, 1e-5f);
    EXPECT_NEAR(body.transform().position().x, 0.6f, 1e-5f);

    body.SetDrag(1.0f);
    Step();
    EXPECT_NEAR(body.velocity().x, 3.0f / 1.02f, 1e-5f);

    // A teleport keeps the velocity.
    body.SetPosition({10.0f, 0.0f, 0.0f});
    EXPECT_EQ(body.transform().position(), Vector3(10.0f, 0.0f, 0.0f));
    const float v = body.velocity().x;
    Step();
    EXPECT_NEAR(body.position().x, 10.0f + v / 1.02f * 0.02f, 1e-5f);

    // A velocity written by game code is taken as it is for the next step; drag damps it from
    // the step after on. Written before every step (a steered ship), it is never cut.
    body.SetVelocity({4.0f, 0.0f, 0.0f});
    Step();
    EXPECT_FLOAT_EQ(body.velocity().x, 4.0f);
    EXPECT_NEAR(body.position().x, 10.0f + v / 1.02f * 0.02f + 0.08f, 1e-5f);
    Step();
    EXPECT_NEAR(body.velocity().x, 4.0f / 1.02f, 1e-5f);
    for (int i = 0; i < 50; ++i) {
        body.SetVelocity({0.0f, 0.0f, 2.0f});
        Step();
    }
    EXPECT_FLOAT_EQ(body.velocity().z, 2.0f);
}

TEST_F(BodyTest, VelocitySurvivesKinematicSwitchesAndDisabling) {
    Rigidbody& body = Body(Box("Ship", {0.0f, 0.0f, 0.0f}), false, {0.0f, 0.0f, 2.0f});
    body.SetIsKinematic(true);
    EXPECT_EQ(body.velocity(), Vector3(0.0f, 0.0f, 2.0f));
    Step(5);
    EXPECT_NEAR(body.position().z, 0.2f, 1e-5f);
    body.SetEnabled(false);  // an inert transform from now on
    EXPECT_EQ(body.velocity(), Vector3(0.0f, 0.0f, 2.0f));
    Step(5);
    EXPECT_NEAR(body.position().z, 0.2f, 1e-5f);
    body.SetEnabled(true);
    body.SetIsKinematic(false);
    Step(5);
    EXPECT_NEAR(body.position().z, 0.4f, 1e-5f);
}

TEST_F(BodyTest, GravityIsOffUntilTheWorldIsGivenOne) {
    Rigidbody& body = Body(Box("Stone", {0.0f, 0.0f, 0.0f}), false);
    Step(10);
    EXPECT_EQ(body.position(), Vector3(0.0f));
    world.SetGravity({0.0f, -10.0f, 0.0f});
    Step(10);
    // Semi-implicit Euler: each step adds g dt to the velocity, then moves by it.
    EXPECT_NEAR(body.position().y, -10.0f * 0.02f * 0.02f * 55.0f, 1e-4f);
}

TEST_F(BodyTest, ChildCollidersFollowTheirBodyAndStayWhenItGoes) {
    GameObject& ship = Object("Ship", {0.0f, 0.0f, 0.0f});
    Rigidbody& body = Body(ship, true, {5.0f, 0.0f, 0.0f});
    GameObject& tile = Box("Tile", {0.0f, 0.0f, 0.0f}, Vector3(2.0f), false, &ship.transform());
    tile.transform().SetLocalPosition({0.0f, 0.0f, 4.0f});
    EXPECT_EQ(tile.GetComponent<Collider>()->attachedRigidbody(), &body);
    Step(10);
    auto hit = Physics::Raycast({1.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider.get(), tile.GetComponent<Collider>());
    EXPECT_NEAR(hit->point.z, 5.0f, 1e-5f);

    body.SetEnabled(false);  // the tile is static where it stands
    EXPECT_EQ(tile.GetComponent<Collider>()->attachedRigidbody(), nullptr);
    Step(10);
    EXPECT_NEAR(ship.transform().position().x, 1.0f, 1e-5f);
    EXPECT_TRUE(Physics::Raycast({1.9f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}).has_value());
    EXPECT_FALSE(Physics::Raycast({2.1f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}).has_value());
}

}  // namespace
}  // namespace engine
