/*
 * Tests the particle effect from three sides: the handle to its main module, the curves and births
 * of its particles, and when their motion is worked out. Most tests step one effect directly with
 * Simulate, while the idle test lets engine frames drive it, because the order of objects within a
 * frame matters there. Effects that must burst on waking are set up on an inactive object and then
 * activated. The reduced-motion switch is shared by all effects, so the test that sets it also
 * puts it back.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/presentation/Particles.h"
#include "tests/engine/content/ContentTest.h"
#include "tests/engine/core/TestEngine.h"

namespace engine {
namespace {

TEST(ParticlesTest, TheMainModuleWritesThroughToItsEffect) {
    contenttest::ContentDir dir;
    dir.Write("prefabs/muzzle.json",
              R"({"components": [{"type": "ParticleSystem", "startLifetime": 0.05, "playOnAwake": false}]})");
    Engine engine(support::ContentConfig(dir.root()));
    auto& effect =
        engine.content().InstantiateAs<ParticleSystem>(engine.content().GetPrefab("prefabs/muzzle"));
    EXPECT_FALSE(effect.isPlaying());

    ParticleSystem::MainModule main = effect.main();
    EXPECT_FLOAT_EQ(main.startLifetime(), 0.05f);
    EXPECT_FLOAT_EQ(main.startLifetimeMultiplier(), 1.0f);
    main.SetStartLifetimeMultiplier(12.5f);
    // The value is written through one handle and read through a newly fetched one, so a handle
    // that held its own copy would fail here.
    EXPECT_FLOAT_EQ(effect.main().startLifetimeMultiplier(), 12.5f) << "every handle sees one effect";

    effect.Play();
    EXPECT_TRUE(effect.isPlaying());
    effect.gameObject().SetActive(false);
    EXPECT_FALSE(effect.isPlaying()) << "an inactive effect shows nothing";
}

TEST(ParticlesTest, AHandleOutlivesItsEffectHarmlessly) {
    Engine engine(support::BareConfig());
    auto& object = engine.scene().CreateGameObject("Muzzle");
    auto& effect = object.AddComponent<ParticleSystem>();
    EXPECT_TRUE(effect.isPlaying()) << "plays on waking by default";
    ParticleSystem::MainModule main = effect.main();
    Destroy(object);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(main.valid());
    // Writing through a handle whose effect is gone is dropped, and reading gives 0, neither the 3
    // just written nor the usual 1.
    main.SetStartLifetimeMultiplier(3.0f);
    EXPECT_EQ(main.startLifetimeMultiplier(), 0.0f);
    EXPECT_FALSE(ParticleSystem::MainModule().valid());
}

TEST(ParticlesTest, SizeAndColourFollowTheirThreeKeysOverLife) {
    struct Case {
        float t;
        float size;
        float red;
        float alpha;
    };
    Engine engine(support::BareConfig());
    auto& effect = engine.scene().CreateGameObject("Blast").AddComponent<ParticleSystem>();
    effect.sizeOverLife = Vector3(0.5f, 1.5f, 2.0f);
    effect.colorStart = Color{1.0f, 1.0f, 1.0f, 1.0f};
    effect.colorMid = Color{0.5f, 0.5f, 0.5f, 0.8f};
    effect.colorEnd = Color{0.0f, 0.0f, 0.0f, 0.0f};
    // Keys sit at 0, 0.5 and 1 with straight lines between them. At 0.25 the size is halfway from
    // 0.5 to 1.5, so 1.0, and alpha halfway from 1 to 0.8, so 0.9. Times outside 0 to 1 hold the
    // nearest end key, as -1 and 3 show.
    for (const Case& c :
         {Case{-1.0f, 0.5f, 1.0f, 1.0f}, Case{0.0f, 0.5f, 1.0f, 1.0f}, Case{0.25f, 1.0f, 0.75f, 0.9f},
          Case{0.5f, 1.5f, 0.5f, 0.8f}, Case{0.75f, 1.75f, 0.25f, 0.4f}, Case{1.0f, 2.0f, 0.0f, 0.0f},
          Case{3.0f, 2.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(effect.SizeAt(c.t), c.size, 1e-5f);
        EXPECT_NEAR(effect.ColorAt(c.t).r, c.red, 1e-5f);
        EXPECT_NEAR(effect.ColorAt(c.t).a, c.alpha, 1e-5f);
    }
}

// The pool of particles never grows: a burst beyond it is cut, and the particles live in the same
// storage however often the effect plays.
TEST(ParticlesTest, BurstsAndStreamsFillAFixedPoolAndAgeOut) {
    struct Case {
        const char* name;
        int burst, pool;
        float rate, duration, delay;
        bool reduceMotion;
        int atOnce, afterDelay, afterStream;
    };
    // Expected counts are taken on waking, after 0.125 s and after 0.375 s. The stream starts with
    // its burst of 2 and gains 40 * 0.125 = 5 in the first step, making 7. It ends at 12, the
    // burst plus two steps' worth, so the step that crosses the 0.3 s end adds none. Half of 7 is
    // 3.5, which rounds up to 4.
    const Case cases[] = {
        {"a burst within the pool", 6, 8, 0.0f, 0.0f, 0.0f, false, 6, 6, 6},
        {"a burst beyond the pool is cut", 12, 4, 0.0f, 0.0f, 0.0f, false, 4, 4, 4},
        {"a late burst waits", 5, 8, 0.0f, 0.0f, 0.1f, false, 0, 5, 5},
        {"a stream adds its rate for its duration", 2, 16, 40.0f, 0.3f, 0.0f, false, 2, 7, 12},
        {"reduced motion halves a burst", 7, 8, 0.0f, 0.0f, 0.0f, true, 4, 4, 4},
    };
    Engine engine(support::BareConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionSettings::reduceMotion = c.reduceMotion;
        auto& object = engine.scene().CreateGameObject("Blast");
        // An effect plays on waking by default, so the object stays inactive until burst, delay
        // and pool size are set. Activated earlier, it would start with the default values.
        object.SetActive(false);
        auto& effect = object.AddComponent<ParticleSystem>();
        effect.burstCount = c.burst;
        effect.rate = c.rate;
        effect.duration = c.duration;
        effect.delay = c.delay;
        effect.main().SetStartLifetimeMultiplier(1.0f);
        effect.SetCapacity(c.pool);
        object.SetActive(true);
        const Particle* storage = effect.particles().data();
        // Read before any Simulate: a burst without delay is born during activation itself.
        EXPECT_EQ(static_cast<int>(effect.particles().size()), c.atOnce);
        effect.Simulate(0.125f);
        EXPECT_EQ(static_cast<int>(effect.particles().size()), c.afterDelay);
        effect.Simulate(0.125f);
        effect.Simulate(0.125f);
        EXPECT_EQ(static_cast<int>(effect.particles().size()), c.afterStream);
        effect.Simulate(2.0f);
        EXPECT_TRUE(effect.particles().empty()) << "every particle lives its lifetime, then goes";
        effect.Play();
        effect.Simulate(0.2f);
        EXPECT_EQ(effect.particles().data(), storage) << "played again in the same storage";
        // The switch outlives this engine, so it is cleared for the next case and for later tests.
        // EXPECT failures do not leave the loop, but an ASSERT added above would skip this line.
        MotionSettings::reduceMotion = false;
        Destroy(object);
    }
}

TEST(ParticlesTest, DebrisFallsOntoTheFloorAndStaysThere) {
    Engine engine(support::BareConfig());
    auto& object = engine.scene().CreateGameObject("Planks");
    object.SetActive(false);
    auto& effect = object.AddComponent<ParticleSystem>();
    effect.burstCount = 4;
    effect.startSpeed = Vector2(3.0f, 5.0f);
    effect.shape = ParticleShape::Hemisphere;
    effect.gravity = 20.0f;
    effect.floor = 0.05f;
    object.transform().SetPosition({0.0f, 1.0f, 0.0f});
    object.SetActive(true);
    // Without this check an effect that threw nothing would pass the floor checks below, since
    // their loops would have no particles to look at.
    ASSERT_EQ(effect.particles().size(), 4u);
    bool rose = false;
    // Fifty steps make 0.8 s, enough to land: a piece going straight up at 5 against gravity 20
    // climbs 25 / 40 = 0.625 in 0.25 s, then drops 1.575 to the floor in about 0.4 s.
    for (int i = 0; i < 50; ++i) {
        effect.Simulate(0.016f);
        for (const Particle& p : effect.particles()) {
            rose = rose || p.position.y > 1.0f;
            EXPECT_GE(p.position.y, 0.05f);
        }
    }
    EXPECT_TRUE(rose) << "thrown upwards first";
    for (const Particle& p : effect.particles()) {
        EXPECT_FLOAT_EQ(p.position.y, 0.05f) << "afloat on the water once down";
    }
}

// A run that draws nothing never asks where the particles are, so their motion waits until they
// are looked at and is then replayed frame by frame. The particles of an effect looked at every
// frame and of one looked at only now and then must be the same to the bit: uneven steps, frames
// that stand still, particles born on different frames, and more frames waiting than the effect
// keeps steps for. A ring thrown without spread makes every particle's height the same in both.
TEST(ParticlesTest, MotionWorkedOutWhenLookedAtMatchesSteppingEveryFrame) {
    Engine engine(support::BareConfig());
    auto make = [&](const char* name) -> ParticleSystem& {
        auto& object = engine.scene().CreateGameObject(name);
        object.SetActive(false);
        auto& effect = object.AddComponent<ParticleSystem>();
        effect.SetCapacity(64);
        effect.main().SetStartLifetimeMultiplier(6.0f);
        effect.burstCount = 3;
        effect.rate = 20.0f;
        // The 900 frames add up to about 14 s, so the stream is still giving birth when the last
        // comparison is made.
        effect.duration = 100.0f;
        effect.shape = ParticleShape::Ring;
        effect.startSpeed = Vector2(1.0f, 2.0f);
        effect.lift = 4.0f;
        effect.gravity = 9.8f;
        effect.drag = 0.3f;
        effect.floor = 0.2f;
        object.transform().SetPosition({0.0f, 1.0f, 0.0f});
        object.SetActive(true);
        return effect;
    };
    ParticleSystem& watched = make("Watched");
    ParticleSystem& unwatched = make("Unwatched");
    auto expectSame = [&](int frame) {
        SCOPED_TRACE(frame);
        const auto a = watched.particles();
        const auto b = unwatched.particles();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // EXPECT_EQ compares floats exactly. A tolerance would hide a replay that merges or
            // reorders steps and so rounds differently.
            EXPECT_EQ(a[i].age, b[i].age);
            EXPECT_EQ(a[i].position.y, b[i].position.y);
            EXPECT_EQ(a[i].velocity.y, b[i].velocity.y);
        }
    };
    bool landed = false;
    for (int frame = 1; frame <= 900; ++frame) {
        // Steps run from 0.01 to 0.022 s in a cycle of seven, and every fiftieth frame has length
        // zero.
        const float dt = frame % 50 == 0 ? 0.0f : 0.01f + 0.002f * static_cast<float>(frame % 7);
        watched.Simulate(dt);
        unwatched.Simulate(dt);
        // This loop also does the looking that sets the two effects apart: it asks for the watched
        // particles each frame. The other effect is asked at frames 40, 700 and 900, so up to 660
        // frames wait to be replayed.
        for (const Particle& p : watched.particles()) {
            landed = landed || p.position.y == 0.2f;
        }
        if (frame == 40 || frame == 700) {
            expectSame(frame);
        }
    }
    expectSame(900);
    EXPECT_TRUE(landed) << "the particles rose and fell back onto the floor";
    EXPECT_GT(unwatched.liveCount(), 20);
}

// An effect with nothing to do rests off the frame's pass. Particles handed to it from ahead of it
// in the frame are aged in that frame, from behind it in the next, and a Play wakes it too: each
// comes out as old as in an effect that never rested.
TEST(ParticlesTest, AnIdleEffectWakesForParticlesHandedToIt) {
    struct Thrower : Behaviour {
        ParticleSystem* effect = nullptr;
        bool armed = false;
        void Update() override {
            // The exchange disarms the thrower as it fires, so one arming gives one throw of two
            // particles however many frames follow.
            if (std::exchange(armed, false)) {
                effect->EmitAt(Vector3(0.0f), 2);
            }
        }
    };
    Engine engine(support::BareConfig());
    Scene& scene = engine.scene();
    // Creation order matters: the three objects are made in the order their updates are expected
    // to run, with the effect between the two throwers.
    Thrower& ahead = scene.CreateGameObject("Ahead").AddComponent<Thrower>();
    auto& effect = scene.CreateGameObject("Effect").AddComponent<ParticleSystem>();
    Thrower& behind = scene.CreateGameObject("Behind").AddComponent<Thrower>();
    ahead.effect = behind.effect = &effect;
    effect.main().SetStartLifetimeMultiplier(0.1f);
    // Set after the effect has already woken, so this burst of one is first seen at the Play near
    // the end.
    effect.burstCount = 1;
    effect.Stop();
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(0.01f);
        }
    };
    // Adds the step n times instead of multiplying, because repeated float addition rounds
    // differently from n * 0.01 and the ages are compared exactly.
    const auto agedFor = [](int n) {
        float age = 0.0f;
        for (int i = 0; i < n; ++i) {
            age += 0.01f;
        }
        return age;
    };
    const auto expectAges = [&](std::size_t count, int framesAged) {
        ASSERT_EQ(effect.particles().size(), count);
        for (const Particle& p : effect.particles()) {
            EXPECT_EQ(p.age, agedFor(framesAged));
        }
    };
    frames(3);
    ASSERT_EQ(effect.liveCount(), 0);

    ahead.armed = true;
    frames(1);
    // The throw came before the effect's turn, so the particles already have one step of age when
    // the frame ends.
    expectAges(2, 1);
    frames(2);
    expectAges(2, 3);
    frames(20);
    ASSERT_EQ(effect.liveCount(), 0) << "they lived their time";

    behind.armed = true;
    frames(1);
    // Thrown after the effect's turn, they end the frame at age 0, and four more frames make them
    // four steps old.
    expectAges(2, 0);
    frames(4);
    expectAges(2, 4);
    frames(20);
    ASSERT_EQ(effect.liveCount(), 0);

    effect.Play();
    // Play gives birth to the burst at once, before a frame runs, so its particle starts at age 0.
    expectAges(1, 0);
    frames(5);
    expectAges(1, 5);
}

}  // namespace
}  // namespace engine
