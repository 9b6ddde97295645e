#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/Golden.h"

namespace engine {
namespace {

struct Outcome {
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<std::string> contacts;

    // Every float to the last bit (nine significant digits give a float back exactly), one crate
    // a line, then the contacts in their order.
    std::string Text() const {
        std::string text;
        char line[160];
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const Vector3& p = positions[i];
            const Quaternion& q = rotations[i];
            std::snprintf(line, sizeof line, "%zu %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", i, p.x, p.y, p.z,
                          q.w, q.x, q.y, q.z);
            text += line;
        }
        for (const std::string& contact : contacts) {
            text += contact + "\n";
        }
        return text;
    }
};

// The pen's outcome as this engine and Bullet compute it today. To store a meant change: run
// `build/tests/engine/physics/engine_physics_test --gtest_filter='*Stored*'` and paste the hash
// its failure prints here.
constexpr std::uint64_t PenGolden = 0x8d11ae0499e43db3;
constexpr std::uint64_t UprightPenGolden = 0x207e4680338f752e;

// Crates thrown together in a walled pen with trigger posts in it: bodies collide with each
// other, with the walls and pass the posts, so contacts and pushes both take part. Upright, the
// crates never turn, as ships do, and there are fewer of them: many steps then have no contact
// at all.
Outcome RunPen(bool upright = false) {
    Engine engine(support::BareConfig());
    Scene& scene = engine.scene();
    Outcome out;
    int step = 0;
    const auto box = [&](const std::string& name, const Vector3& at, const Vector3& size,
                         bool trigger) -> GameObject& {
        GameObject& go = scene.CreateGameObject(name);
        go.transform().SetPosition(at);
        auto& collider = go.AddComponent<BoxCollider>();
        collider.SetSize(size);
        collider.SetIsTrigger(trigger);
        return go;
    };
    box("North", {0, 0, 8}, {18, 2, 1}, false);
    box("South", {0, 0, -8}, {18, 2, 1}, false);
    box("East", {8, 0, 0}, {1, 2, 18}, false);
    box("West", {-8, 0, 0}, {1, 2, 18}, false);
    for (int i = 0; i < 12; ++i) {
        const Vector3 at{-4.5f + 3.0f * static_cast<float>(i % 4), 0,
                         -3.0f + 3.0f * static_cast<float>(i / 4)};
        box("Post" + std::to_string(i), at, {0.6f, 2, 0.6f}, true)
            .AddComponent<physics_test::ContactLog>(out.contacts, step);
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < (upright ? 6 : 24); ++i) {
        const float a = 0.7f * static_cast<float>(i);
        GameObject& crate =
            box("Crate" + std::to_string(i),
                {-6.0f + static_cast<float>(i % 6) * 2.4f, 0, -6.0f + static_cast<float>(i / 6) * 3.0f},
                {0.8f + 0.05f * static_cast<float>(i % 3), 1, 0.8f}, false);
        auto& body = crate.AddComponent<Rigidbody>();
        body.SetVelocity({6.0f * std::cos(a), 0, 6.0f * std::sin(a)});
        if (upright || i % 4 == 0) {
            body.SetConstraints(RigidbodyConstraints::FreezeRotation);
        }
        bodies.push_back(&body);
    }
    for (step = 1; step <= 300; ++step) {
        engine.Frame(engine.time().fixedDeltaTime);
    }
    for (const Rigidbody* body : bodies) {
        out.positions.push_back(body->position());
        out.rotations.push_back(body->rotation());
    }
    return out;
}

TEST(DeterminismTest, TwoIdenticalRunsGiveTheSamePositionsAndContactOrder) {
    const Outcome first = RunPen();
    const Outcome second = RunPen();
    ASSERT_GT(first.contacts.size(), 20u);  // the run does exercise contacts
    EXPECT_EQ(first.contacts, second.contacts);
    ASSERT_EQ(first.positions.size(), second.positions.size());
    for (std::size_t i = 0; i < first.positions.size(); ++i) {
        // Bit for bit: the same floats, not merely close ones.
        EXPECT_EQ(first.positions[i], second.positions[i]) << "crate " << i;
        EXPECT_EQ(first.rotations[i], second.rotations[i]) << "crate " << i;
    }
    // The crates stay in their pen.
    for (const Vector3& p : first.positions) {
        EXPECT_LT(std::abs(p.x), 7.6f);
        EXPECT_LT(std::abs(p.z), 7.6f);
    }
}

// Not only repeatable but the same as stored: a change to the physics step, the contact order or
// the way bodies are set up shows here even when it is deterministic.
TEST(DeterminismTest, ThePenEndsAsStored) {
    EXPECT_TRUE(support::MatchesGolden(RunPen().Text(), PenGolden,
                                       "PenGolden in tests/engine/physics/determinism_test.cpp", "pen"));
    EXPECT_TRUE(support::MatchesGolden(RunPen(true).Text(), UprightPenGolden,
                                       "UprightPenGolden in tests/engine/physics/determinism_test.cpp",
                                       "upright pen"));
}

}  // namespace
}  // namespace engine
