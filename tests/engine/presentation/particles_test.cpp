#include <gtest/gtest.h>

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
    Engine engine(contenttest::ConfigFor(dir.root()));
    auto& effect =
        engine.content().InstantiateAs<ParticleSystem>(engine.content().GetPrefab("prefabs/muzzle"));
    EXPECT_FALSE(effect.isPlaying());

    ParticleSystem::MainModule main = effect.main();
    EXPECT_FLOAT_EQ(main.startLifetime(), 0.05f);
    EXPECT_FLOAT_EQ(main.startLifetimeMultiplier(), 1.0f);
    main.SetStartLifetimeMultiplier(12.5f);
    EXPECT_FLOAT_EQ(effect.main().startLifetimeMultiplier(), 12.5f) << "every handle sees one effect";

    effect.Play();
    EXPECT_TRUE(effect.isPlaying());
    effect.gameObject().SetActive(false);
    EXPECT_FALSE(effect.isPlaying()) << "an inactive effect shows nothing";
}

TEST(ParticlesTest, AHandleOutlivesItsEffectHarmlessly) {
    Engine engine(testing::BareConfig());
    auto& object = engine.scene().CreateGameObject("Muzzle");
    auto& effect = object.AddComponent<ParticleSystem>();
    EXPECT_TRUE(effect.isPlaying()) << "plays on waking by default";
    ParticleSystem::MainModule main = effect.main();
    Destroy(object);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(main.valid());
    main.SetStartLifetimeMultiplier(3.0f);
    EXPECT_EQ(main.startLifetimeMultiplier(), 0.0f);
    EXPECT_FALSE(ParticleSystem::MainModule().valid());
}

}  // namespace
}  // namespace engine
