/*
 * Tests what battles do to a ship while they last: its movement is held and explosions go off over
 * its rafts. Each test writes BattleList by hand and then reports the change through BattleStart
 * or BattleEnd, so a system sees the list as it stands after the change. Both effects must last
 * while the list still holds a battle and stop when it is empty.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/Utility/ExplosivePool.h"
#include "tests/game/battle/BattleFixture.h"

namespace Kesto::Battle::testing {
namespace {

using engine::Vector3;

class BattleEffectsTest : public BattleFixture {
protected:
    void SetUp() override {
        self = MakeFighter("Self", 3, true);
        first = MakeFighter("First", 1, false, 0.0f, 10.0f);
        second = MakeFighter("Second", 1, false, 0.0f, -10.0f);
    }

    Fighter self;
    Fighter first;
    Fighter second;
};

TEST_F(BattleEffectsTest, TheMoveLockHoldsUntilTheShipsLastBattleEnds) {
    auto& lock = self.ship->GetSystem<BattleMoveLock>();
    Core::MovementSystem::GlobalLock = false;
    // Two battles are listed but only one start is reported, so a lock that counted starts against
    // ends would let go at the first end.
    self.battle->BattleList = {first.battle->Handle(), second.battle->Handle()};
    lock.BattleStart(*self.battle, *first.battle);
    EXPECT_FALSE(self.movement().Enable);
    EXPECT_TRUE(Core::MovementSystem::GlobalLock);

    self.battle->BattleList = {second.battle->Handle()};
    lock.BattleEnd(*self.battle, first.battle);
    EXPECT_FALSE(self.movement().Enable) << "the second battle goes on";
    EXPECT_TRUE(Core::MovementSystem::GlobalLock);

    self.battle->BattleList.clear();
    lock.BattleEnd(*self.battle, second.battle);
    EXPECT_TRUE(self.movement().Enable);
    EXPECT_FALSE(Core::MovementSystem::GlobalLock);
}

class BattleExplosionsTest : public BattleEffectsTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, since the explosions are added to the ship it makes.
        BattleEffectsTest::SetUp();
        pool = &engine.scene().CreateGameObject("Pool").AddComponent<Utility::ExplosivePool>();
        explosions = &self.ship->AddSystem<BattleExplosions>();
        Frames(1);  // the pool fills
    }

    // Whether every playing effect hangs 1 unit above one of the ship's rafts.
    bool AllAboveRafts() const {
        for (engine::Transform* child : pool->transform().children()) {
            // Inactive children are idle pool entries. With nothing playing the result is true, so
            // the test also has to check that some effect was seen.
            if (!child->gameObject().activeSelf()) {
                continue;
            }
            bool found = false;
            for (const auto& raft : self.ship->Rafts) {
                found = found || engine::math::Distance(child->position(),
                                                        raft->WorldPosition() + Vector3(0, 1, 0)) < 1e-4f;
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }

    Utility::ExplosivePool* pool = nullptr;
    BattleExplosions* explosions = nullptr;
};

TEST_F(BattleExplosionsTest, ExplosionsGoOffOverTheRaftsFromAMomentAfterTheStart) {
    self.battle->BattleList = {first.battle->Handle()};
    explosions->BattleStart(*self.battle, *first.battle);
    ASSERT_TRUE(explosions->running());
    Seconds(1.25f);
    EXPECT_EQ(pool->ActiveCount(), 0) << "nothing in the first 1.3 s";

    int seen = 0;
    // These 40 steps cover 4 s. An effect plays 1.2 s, so looking every 0.1 s cannot miss one.
    for (int i = 0; i < 40; ++i) {
        Seconds(0.1f);
        seen = std::max(seen, pool->ActiveCount());
        EXPECT_TRUE(AllAboveRafts());
    }
    EXPECT_GT(seen, 0);
    // Starts at 0, 0.5 and 1.0 s can overlap within 1.2 s, which makes three at once; the limit of
    // 4 leaves one to spare.
    EXPECT_LE(seen, 4) << "one every 0.5 to 1.5 s, each playing 1.2 s";
}

TEST_F(BattleExplosionsTest, OneRoutineLivesFromTheFirstStartToTheLastEnd) {
    self.battle->BattleList = {first.battle->Handle(), second.battle->Handle()};
    explosions->BattleStart(*self.battle, *first.battle);
    // The second start arrives while the routine is running and must not add another that the last
    // end would leave behind.
    explosions->BattleStart(*self.battle, *second.battle);

    self.battle->BattleList = {second.battle->Handle()};
    explosions->BattleEnd(*self.battle, first.battle);
    EXPECT_TRUE(explosions->running()) << "the second battle goes on";

    self.battle->BattleList.clear();
    explosions->BattleEnd(*self.battle, second.battle);
    EXPECT_FALSE(explosions->running());
    // 5 s is longer than the widest gap of 1.5 s plus the 1.2 s an effect plays, so an effect
    // still active here would have been started after the last end.
    Seconds(5.0f);
    EXPECT_EQ(pool->ActiveCount(), 0);

    self.battle->BattleList = {first.battle->Handle()};
    explosions->BattleStart(*self.battle, *first.battle);
    EXPECT_TRUE(explosions->running()) << "a later battle starts a new one";
}

}  // namespace
}  // namespace Kesto::Battle::testing
