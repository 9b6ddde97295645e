#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/physics/Physics.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::Core {
namespace {

using engine::Vector3;

class MovementTest : public testing::GameFixture {
protected:
    void SetUp() override {
        ship = &SpawnShip();
        body = ship->GetComponent<engine::Rigidbody>();
        movement = &ship->GetSystem<MovementSystem>();
        waterDrag = body->drag();
        body->SetDrag(0.0f);                          // the movement rule alone, without the water's drag
        engine.time().fixedDeltaTime = 1.0f / 60.0f;  // one physics step per frame
        Frames(1);
    }
    void Place(Vector3 p) {
        body->SetPosition(p);
        body->SetVelocity({});
    }
    Ship* ship = nullptr;
    engine::Rigidbody* body = nullptr;
    MovementSystem* movement = nullptr;
    float waterDrag = 0.0f;  // the ship template's
};

TEST_F(MovementTest, DirectionIsClampedToUnitLengthTimesSpeed) {
    EXPECT_EQ(movement->Speed, 5.0f);
    struct Case {
        Vector3 direction;
        float speed;
    };
    for (const Case& c : {Case{{0.3f, 0, 0.4f}, 2.5f}, Case{{3, 0, 4}, 5.0f}, Case{{0, 0, 0}, 0.0f}}) {
        movement->Direction = c.direction;
        Frames(1);
        EXPECT_NEAR(engine::math::Magnitude(body->velocity()), c.speed, 1e-4f);
    }
}

TEST_F(MovementTest, TheSeaIsASquareAndLeavingItTurnsTheShipHome) {
    const float edge = MovementSystem::AreaSize;
    Place({edge - 1, 0, edge - 1});  // inside the square though outside the circle
    movement->Direction = {1, 0, 0};
    Frames(1);
    EXPECT_NEAR(body->velocity().x, 5.0f, 1e-4f);

    Place({edge + 0.1f, 0, 0});
    Frames(1);
    EXPECT_NEAR(body->velocity().x, -5.0f, 1e-3f);
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-3f);
}

TEST_F(MovementTest, LockAndDisableKeepWhateverVelocityTheBodyHas) {
    movement->Direction = {1, 0, 0};
    MovementSystem::GlobalLock = true;
    Frames(10);
    EXPECT_EQ(body->velocity(), Vector3(0.0f));

    MovementSystem::GlobalLock = false;
    movement->Enable = false;
    movement->SetVelocity({0, 0, 3});
    const Vector3 start = body->position();
    Frames(60);
    EXPECT_NEAR(body->position().z - start.z, 3.0f, 0.1f);
    EXPECT_NEAR(body->velocity().z, 3.0f, 1e-4f);
}

// The water's drag slows what a ship was left with (a bounced ship comes to rest) but never the
// velocity its movement sets: a steered ship moves at exactly its speed, bonuses included.
TEST_F(MovementTest, TheWatersDragSlowsABouncedShipButNeverASteeredOne) {
    ASSERT_GT(waterDrag, 0.0f);
    body->SetDrag(waterDrag);
    for (const float speed : {5.0f, 7.5f}) {
        SCOPED_TRACE(speed);
        movement->Speed = speed;
        engine.input().SetJoystick({0.0f, 1.0f});  // the player's stick pushed fully up
        Frames(2);
        const Vector3 start = body->position();
        Frames(60);
        EXPECT_FLOAT_EQ(engine::math::Magnitude(body->velocity()), speed);
        EXPECT_NEAR(body->position().z - start.z, speed, 1e-3f) << "a second at full speed";
    }

    // Two ships meeting bounce apart while the battle holds their movement.
    engine.input().SetJoystick({0.0f, 0.0f});
    for (const bool globalLock : {true, false}) {
        SCOPED_TRACE(globalLock ? "the battle's lock" : "movement switched off");
        MovementSystem::GlobalLock = globalLock;
        movement->Enable = globalLock;
        Place({0, 0, 0});
        movement->SetVelocity({3, 0, 0});
        Frames(1);
        EXPECT_NEAR(body->position().x, 3.0f / 60.0f, 1e-5f) << "the push itself is not cut";
        Frames(600);
        EXPECT_LT(engine::math::Magnitude(body->velocity()), 1e-3f);
        // Each later step keeps 1 / (1 + drag * dt) of the velocity: a geometric series.
        const float keep = 1.0f / (1.0f + waterDrag / 60.0f);
        EXPECT_NEAR(body->position().x, 3.0f / 60.0f / (1.0f - keep), 1e-2f);
        const float rest = body->position().x;
        Frames(60);
        EXPECT_NEAR(body->position().x, rest, 1e-4f) << "and stays where it came to rest";
    }
    MovementSystem::GlobalLock = false;
}

TEST_F(MovementTest, JoystickAndWanderSetTheDirection) {
    engine.input().SetJoystick({0.5f, -1.0f});
    Frames(1);
    EXPECT_EQ(movement->Direction, Vector3(0.5f, 0, -1.0f));

    Ship& enemy = SpawnShip("prefabs/ships/enemy", 10, 10);
    Frames(1);
    auto& wander = enemy.GetSystem<MovementSystem>();
    const Vector3 first = wander.Direction;
    EXPECT_LE(engine::math::Magnitude(first), 1.0f);
    EXPECT_EQ(first.y, 0.0f);
    Frames(60);
    EXPECT_EQ(wander.Direction, first);  // holds for two seconds
    Frames(61);
    EXPECT_NE(wander.Direction, first);
}

}  // namespace
}  // namespace Kesto::Core
