/*
 * Checks the pool that hands out ready-made explosion effects. The pool clones its effects as
 * switched-off children when it starts; a static call switches the next one on, and the effect
 * switches itself off after its lifetime, which frees it for a later turn. The tests follow that
 * cycle, then the edges: a pool with nothing free, no pool at all, and a destroyed pool.
 */
#include <set>

#include "engine/core/Log.h"
#include "game/Utility/ExplosionEffect.h"
#include "tests/game/world/WorldFixture.h"

namespace Kesto::World::testing {
namespace {

using Utility::ExplosivePool;

class ExplosivePoolTest : public WorldFixture {};

TEST_F(ExplosivePoolTest, MakesSixtySwitchedOffEffectsUnderItself) {
    ExplosivePool& pool = Pool();
    EXPECT_EQ(ExplosivePool::instance(), &pool);
    ASSERT_EQ(pool.transform().childCount(), 60);
    for (engine::Transform* child : pool.transform().children()) {
        EXPECT_FALSE(child->gameObject().activeSelf());
        EXPECT_NE(child->gameObject().GetComponent<Utility::ExplosionEffect>(), nullptr)
            << "each clone is the \"Effects/Explosion\" template";
    }
    EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST_F(ExplosivePoolTest, HandsOutInRotationStartingAtTheSecondEffect) {
    ExplosivePool& pool = Pool();
    const auto& children = pool.transform().children();
    engine::GameObject* first = ExplosivePool::GetExplosive();
    engine::GameObject* second = ExplosivePool::GetExplosive();
    ASSERT_NE(first, nullptr);
    // The rotation begins at index 1, so the child at index 0 is reached on the sixtieth call.
    EXPECT_EQ(first, &children[1]->gameObject());
    EXPECT_EQ(second, &children[2]->gameObject());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(pool.ActiveCount(), 2);
}

TEST_F(ExplosivePoolTest, AnEffectSwitchesItselfOffAndComesBackIntoRotation) {
    ExplosivePool& pool = Pool();
    engine::GameObject* effect = ExplosivePool::GetExplosive();
    ASSERT_NE(effect, nullptr);
    const float lifetime = effect->GetComponent<Utility::ExplosionEffect>()->lifetime();
    Seconds(lifetime - 0.1f);
    EXPECT_TRUE(effect->activeSelf()) << "still playing";
    Seconds(0.2f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_EQ(pool.ActiveCount(), 0);

    // A full turn of the rotation later the same effect is handed out again, and plays afresh.
    for (int i = 0; i < 59; ++i) {
        ASSERT_NE(ExplosivePool::GetExplosive(), nullptr);
    }
    EXPECT_EQ(ExplosivePool::GetExplosive(), effect);
    EXPECT_FLOAT_EQ(effect->GetComponent<Utility::ExplosionEffect>()->age(), 0.0f);
}

TEST_F(ExplosivePoolTest, AnEffectSwitchedOffEarlyLivesItsFullTimeWhenSwitchedOnAgain) {
    Pool();
    engine::GameObject* effect = ExplosivePool::GetExplosive();
    ASSERT_NE(effect, nullptr);
    const float lifetime = effect->GetComponent<Utility::ExplosionEffect>()->lifetime();
    Seconds(lifetime * 0.5f);
    effect->SetActive(false);
    effect->SetActive(true);
    // Now 0.1 seconds past the first lifetime but just over half into the second: a switch-off
    // left over from the first would have struck by now.
    Seconds(lifetime * 0.5f + 0.1f);
    EXPECT_TRUE(effect->activeSelf()) << "the call pending from the first time went with it";
    Seconds(lifetime * 0.5f);
    EXPECT_FALSE(effect->activeSelf());
}

TEST_F(ExplosivePoolTest, TheSixtyFirstLiveExplosionIsRefusedAndNothingElseChanges) {
    ExplosivePool& pool = Pool();
    std::set<engine::GameObject*> handedOut;
    for (int i = 0; i < 60; ++i) {
        handedOut.insert(ExplosivePool::GetExplosive());
    }
    // A set drops repeats, so a size of 60 means sixty different effects.
    EXPECT_EQ(handedOut.size(), 60u);
    EXPECT_EQ(handedOut.count(nullptr), 0u);

    engine::LogCapture log;
    EXPECT_EQ(ExplosivePool::GetExplosive(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Out of Explosive"));
    EXPECT_EQ(pool.ActiveCount(), 60);

    // Once they have played, the pool serves again.
    Seconds(2.0f);
    // The wait has to outlast an effect's lifetime.
    EXPECT_NE(ExplosivePool::GetExplosive(), nullptr);
}

TEST_F(ExplosivePoolTest, WithoutAPoolInTheSceneThereIsNoExplosion) {
    engine::LogCapture log;
    EXPECT_EQ(ExplosivePool::GetExplosive(), nullptr);
    // Having no pool is a quiet case, unlike an exhausted one, which logs an error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ExplosivePoolTest, ADestroyedPoolIsForgotten) {
    ExplosivePool& pool = Pool();
    engine.scene().Destroy(pool.gameObject());
    Frames(1);
    // The instance is static and would otherwise dangle after its object is gone.
    EXPECT_EQ(ExplosivePool::instance(), nullptr);
    EXPECT_EQ(ExplosivePool::GetExplosive(), nullptr);
}

}  // namespace
}  // namespace Kesto::World::testing
