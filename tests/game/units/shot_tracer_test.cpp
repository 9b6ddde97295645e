// The visible shots of attacking units: tracer lines from the gun to the target's chest, spaced
// and jittered, and without any effect on the fight.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Tracer.h"
#include "game/Units/ShotTracer.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Units {
namespace {

using engine::Vector3;

class ShotTracerTest : public testing::UnitsFixture {
protected:
    void SetUp() override {
        ship = &BareShip(1);
        enemyShip = &BareShip(1, nullptr, 20.0f);
        Frames(1);
        target = &Aboard(*enemyShip, 0.0f, 20.0f);
        Frames(90);               // in its slot, standing still
        target->SetHealty(1e6f);  // and standing through every test
    }

    struct Shot {
        double time;
        Vector3 from, to;
    };
    // Runs `frames` frames, noting each new line the shooter's tracer lays.
    std::vector<Shot> Watch(const Unit& shooter, int frames) {
        std::vector<Shot> shots;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            const engine::Tracer* tracer = shooter.GetComponent<engine::Tracer>();
            const double now = engine.time().time;
            if (tracer != nullptr && tracer->FadeAt(now) == 0.0f) {
                shots.push_back({now, tracer->from(), tracer->to()});
            }
        }
        return shots;
    }

    Vector3 Chest(const Unit& unit) const {
        return unit.WorldPosition() + engine::math::Up * ShotTracer::TargetChestHeight;
    }

    Core::Ship* ship = nullptr;
    Core::Ship* enemyShip = nullptr;
    Infantry* target = nullptr;
};

TEST_F(ShotTracerTest, AnAttackingSoldierTracesEveryShotFromItsRifleToTheTargetsChest) {
    Infantry& soldier = Aboard(*ship);
    Frames(1);
    soldier.SetAttackTarget(*target);
    const std::vector<Shot> shots = Watch(soldier, 240);  // 4 s

    ASSERT_GE(shots.size(), 9u);
    ASSERT_LE(shots.size(), 17u);
    const engine::Tracer& tracer = *soldier.GetComponent<engine::Tracer>();
    EXPECT_FLOAT_EQ(tracer.fadeTime, ShotTracer::FadeTime);
    bool jittered = false;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Shot& s = shots[i];
        EXPECT_NEAR(glm::distance(s.to, Chest(*target)), 0.0f, 1e-4f);
        // From the rifle: ahead of the soldier, towards the target, above its waist.
        const Vector3 local = soldier.transform().InverseTransformPoint(s.from);
        EXPECT_GT(local.z, 0.4f);
        EXPECT_GT(local.y, 0.2f);
        EXPECT_LT(glm::length(local), 1.0f);
        if (i > 0) {
            const double gap = s.time - shots[i - 1].time;
            EXPECT_GE(gap, ShotTracer::MinGap - 1e-6);
            EXPECT_LE(gap, ShotTracer::MaxGap + 1.0 / 60.0 + 1e-6);
            jittered = jittered || std::abs(gap - (shots[1].time - shots[0].time)) > 1e-6;
        }
    }
    EXPECT_TRUE(jittered) << "the gaps vary, so that a ship's guns do not fire in step";

    // The attack over, the line fades and no new one comes.
    soldier.SetCurrentAction(soldier.IdleAction());
    EXPECT_TRUE(Watch(soldier, 60).empty());
    EXPECT_FALSE(tracer.IsShowing(engine.time().time));
}

TEST_F(ShotTracerTest, ATurretTracesFromTheMouthOfItsTurningBarrel) {
    StaticUnit& turret = SpawnTurret(0.0f, 0.0f);
    ASSERT_TRUE(turret.TryConnectTo(Roster(*ship), *ship->Rafts.front()));
    Frames(1);
    turret.SetAttackTarget(*target);
    const std::vector<Shot> shots = Watch(turret, 120);
    ASSERT_GE(shots.size(), 4u);
    const engine::Transform& head = *turret.transform().Find("Head");
    for (const Shot& s : shots) {
        EXPECT_NEAR(glm::distance(s.to, Chest(*target)), 0.0f, 1e-4f);
        // On the barrel's line, ahead of the head and above its pivot.
        const Vector3 local = head.InverseTransformPoint(s.from);
        EXPECT_NEAR(local.x, 0.0f, 1e-4f);
        EXPECT_GT(local.y, 0.1f);
        EXPECT_GT(local.z, 0.8f);
    }
}

TEST_F(ShotTracerTest, ShowingShotsLeavesTheSharedRandomSourceAlone) {
    Infantry& soldier = Aboard(*ship);
    StaticUnit& turret = SpawnTurret(2.0f, 0.0f);
    ASSERT_TRUE(turret.TryConnectTo(Roster(*ship), *ship->Rafts.front()));
    Frames(30);  // placed and standing
    soldier.SetAttackTarget(*target);
    turret.SetAttackTarget(*target);
    const engine::Random before = engine.random();
    const std::vector<Shot> shots = Watch(soldier, 60);
    ASSERT_FALSE(shots.empty());
    engine::Random expected = before;
    EXPECT_EQ(engine.random().NextUInt32(), expected.NextUInt32())
        << "the battle's own draws (who falls overboard, whom to shoot) stay as they were";
}

}  // namespace
}  // namespace Kesto::Units
