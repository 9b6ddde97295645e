/*
 * Checks a system that lets a disabled ship go down to a fixed depth, freezes it there and brings
 * it back up on request. The sinking tests start the descent with Disable and the ascent with
 * UndrowShip, step time with Frames or Seconds, then read height, body constraints and flags.
 * IsInit and sinking together tell the phase: both true on the way down, sinking alone once at the
 * bottom, IsInit alone when afloat. The waits are chosen around a descent of about 2.7 s, so
 * changing either speed or the depth means redoing them.
 */
#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "game/Utility/SinkSystem.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/Errors.h"

namespace Kesto::World::testing {
namespace {

using Utility::SinkSystem;

class SinkTest : public WorldFixture {
protected:
    // A started, floating ship of `rafts` tiles with a sink system, and the scene's pool.
    Core::Ship& SinkableShip(int rafts = 3) {
        Core::Ship& ship = FloatingShip(rafts);
        _sink = &ship.AddSystem<SinkSystem>();
        _probe = &ship.AddSystem<EnableProbe>();
        _pool = &Pool();  // also runs the ship's first frame
        return ship;
    }
    static engine::Rigidbody& Body(const Core::Ship& ship) { return *ship.GetComponent<engine::Rigidbody>(); }
    static Core::MovementSystem& Movement(const Core::Ship& ship) {
        return ship.GetSystem<Core::MovementSystem>();
    }

    // These three point at objects owned elsewhere and stay null until SinkableShip runs; a second
    // call would repoint them to the newer ship.
    SinkSystem* _sink = nullptr;
    EnableProbe* _probe = nullptr;
    Utility::ExplosivePool* _pool = nullptr;
};

TEST_F(SinkTest, InitLoadsTheExplosionAndFloats) {
    SinkableShip();
    EXPECT_TRUE(_sink->IsInit());
    EXPECT_TRUE(static_cast<bool>(_sink->Explosion));
    EXPECT_EQ(engine::PrefabPath(_sink->Explosion), "prefabs/effects/explosion");
    EXPECT_FALSE(_sink->sinking());
}

TEST_F(SinkTest, AShipWithoutMovementCannotSink) {
    auto& object = engine.scene().CreateGameObject("Hulk");
    auto& ship = object.AddComponent<Core::Ship>();
    // The throw comes out of AddSystem itself, so the missing movement system shows when the sink
    // system is added, not later when the ship is disabled.
    EXPECT_THAT([&] { ship.AddSystem<SinkSystem>(); }, support::ThrowsExactly("No such system in ship"));
}

TEST_F(SinkTest, SinksAtOneUnitASecondToTheBottomAndFreezesThere) {
    Core::Ship& ship = SinkableShip();
    ship.Disable();
    EXPECT_TRUE(_sink->sinking());
    EXPECT_EQ(Body(ship).constraints(), engine::RigidbodyConstraints::FreezeRotation)
        << "position free, rotation still frozen";
    EXPECT_FALSE(Movement(ship).Enable);

    Seconds(1.0f);
    EXPECT_NEAR(Height(ship), -1.0f, 0.05f);
    EXPECT_TRUE(_sink->IsInit()) << "still going down";

    // 2.6 s in all puts the hull near -2.6, just short of the bottom; the 0.2 s that follow carry
    // it across.
    Seconds(1.6f);
    EXPECT_GT(Height(ship), SinkSystem::SunkHeight);
    EXPECT_TRUE(_sink->IsInit());

    Seconds(0.2f);
    EXPECT_LE(Height(ship), SinkSystem::SunkHeight);
    EXPECT_GT(Height(ship), SinkSystem::SunkHeight - 0.05f);
    EXPECT_FALSE(_sink->IsInit()) << "sunk";
    EXPECT_TRUE(_sink->sinking());
    EXPECT_EQ(Body(ship).constraints(), engine::RigidbodyConstraints::FreezeAll);

    const float bottom = Height(ship);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Height(ship), bottom) << "the routine has ended";
}

TEST_F(SinkTest, NothingSteersASinkingHull) {
    Core::Ship& ship = SinkableShip();
    ship.Disable();
    Frames(10);
    // One frame is enough for the flag to drop again, so the sink system must clear it repeatedly
    // during the descent, not just once at Disable.
    Movement(ship).Enable = true;  // another system switching it back on
    Frames(1);
    EXPECT_FALSE(Movement(ship).Enable);
}

TEST_F(SinkTest, ExplosionsGoOffOverItsRaftsWhileItSinks) {
    Core::Ship& ship = SinkableShip(4);
    // No tile under the hull's centre, so an explosion put over the hull itself shows.
    for (const auto& raft : ship.Rafts) {
        raft->transform().SetLocalPosition(raft->transform().localPosition() +
                                           engine::Vector3(1.0f, 0.0f, 3.0f));
    }
    ship.Disable();
    // Every effect that went off during the whole way down (each stays where it was put).
    std::set<engine::Transform*> used;
    for (int frame = 0; frame < 170; ++frame) {
        Frames(1);
        // Looked at after each frame because an effect may be inactive again by the end; the set
        // counts a transform once, however many frames it is seen in.
        for (engine::Transform* child : _pool->transform().children()) {
            if (child->gameObject().activeSelf()) {
                used.insert(child);
            }
        }
    }
    // The gap between two explosions is drawn from 0.5 to 1.5 s: 2.7 s of sinking see 1 to 5.
    EXPECT_GE(used.size(), 1u);
    // With the shortest gaps, 2.7 / 0.5 = 5.4, so a sixth explosion cannot fit.
    EXPECT_LE(used.size(), 5u);
    for (engine::Transform* effect : used) {
        const engine::Vector3 at = effect->position();
        bool overARaft = false;
        for (const auto& raft : ship.Rafts) {
            const engine::Vector3 r = raft->WorldPosition();
            // Only x and z are compared, since the rafts have sunk further since the effect was
            // placed.
            overARaft = overARaft || (std::abs(at.x - r.x) < 1e-4f && std::abs(at.z - r.z) < 1e-4f);
        }
        EXPECT_TRUE(overARaft) << "at " << at.x << ", " << at.z;
        // One unit above the raft at the moment it went off, somewhere on the way down.
        EXPECT_GE(at.y, SinkSystem::SunkHeight + 1.0f - 0.02f);
        EXPECT_LE(at.y, 1.0f);
    }
}

TEST_F(SinkTest, AnExhaustedPoolSkipsTheExplosionAndTheShipSinksOn) {
    Core::Ship& ship = SinkableShip();
    for (int i = 0; i < 60; ++i) {
        Utility::ExplosivePool::GetExplosive();
    }
    // Capturing starts after the pool is drained, so the error must come from the sinking ship's
    // own request. The longest gap is 1.5 s, so 1.6 s is sure to include one.
    engine::LogCapture log;
    ship.Disable();
    Seconds(1.6f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Out of Explosive"));
    Seconds(1.2f);
    EXPECT_FALSE(_sink->IsInit()) << "sunk all the same";
}

TEST_F(SinkTest, RisesAtThreeUnitsASecondAndIsEnabledOnceAtTheSurface) {
    Core::Ship& ship = SinkableShip();
    ship.Disable();
    Seconds(3.0f);
    ASSERT_FALSE(_sink->IsInit());

    _sink->UndrowShip();
    EXPECT_FALSE(_sink->sinking());
    EXPECT_TRUE(_sink->rising());
    Seconds(0.5f);
    EXPECT_NEAR(Height(ship), SinkSystem::SunkHeight + 1.5f, 0.1f);
    EXPECT_FALSE(Movement(ship).Enable) << "held while rising";
    EXPECT_EQ(_probe->enables, 0);
    EXPECT_FALSE(ship.isEnable);

    // One second at 3 units a second would cover 3.0, more than the depth, so an exact 0 shows
    // that the rise stops at the surface.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Height(ship), 0.0f);
    EXPECT_TRUE(_sink->IsInit());
    EXPECT_TRUE(Movement(ship).Enable);
    EXPECT_TRUE(ship.isEnable);
    EXPECT_EQ(_probe->enables, 1);
    EXPECT_EQ(Body(ship).constraints(), engine::RigidbodyConstraints::FreezeRotation);

    Seconds(0.5f);
    EXPECT_EQ(_probe->enables, 1);
    EXPECT_FLOAT_EQ(Height(ship), 0.0f);
}

TEST_F(SinkTest, ARevivalHalfwayDownStopsTheSinking) {
    Core::Ship& ship = SinkableShip();
    ship.Disable();
    // About one unit down, so the rise takes roughly a third of a second and the next wait covers
    // it. The last wait would expose a descent still running.
    Seconds(1.0f);
    _sink->UndrowShip();
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Height(ship), 0.0f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Height(ship), 0.0f) << "the sinking does not pull it down again";
    EXPECT_TRUE(Movement(ship).Enable);
    EXPECT_EQ(_probe->enables, 1);
}

}  // namespace
}  // namespace Kesto::World::testing
