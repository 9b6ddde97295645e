/*
 * Takes turrets through starting, joining a raft, attacking and dying, with a soldier on a second
 * ship as the usual target. A turret gets its health and damage in its first frame, not on
 * creation, so the tests step frames by hand and the order of joining and starting matters. Attack
 * and death are partly immediate, which is checked before the next frame, and partly spread over
 * later frames. The last test builds its own ship in an engine with separate content.
 */
#include <gtest/gtest.h>

#include "tests/game/units/UnitsFixture.h"
#include "tests/support/Engine.h"

namespace Kesto::Units {
namespace {

using engine::Vector3;

class StaticUnitTest : public testing::UnitsFixture {
protected:
    void SetUp() override {
        ship = &BareShip(1);
        // Added before any turret joins and kept in a field, so that a test can set its flag ahead
        // of the join.
        stats = &ship->AddSystem<testing::JoinProbe>();
        enemyShip = &BareShip(1, nullptr, 20.0f);
        Frames(1);
        target = &Aboard(*enemyShip, 0.0f, 20.0f);
    }
    // The turret joins first and starts in the frame that follows, so it comes back aboard with
    // its health already at 5. The join is checked with EXPECT because the fatal ASSERT form
    // cannot be used in a function that returns a value.
    StaticUnit& MountedTurret() {
        StaticUnit& turret = SpawnTurret(0.0f, 0.0f);
        EXPECT_TRUE(turret.TryConnectTo(Roster(*ship), *ship->Rafts.front()));
        Frames(1);
        return turret;
    }
    Core::Ship* ship = nullptr;
    Core::Ship* enemyShip = nullptr;
    testing::JoinProbe* stats = nullptr;
    Infantry* target = nullptr;
};

TEST_F(StaticUnitTest, HealthAndDamageAreFiveWhateverTheScoresAndSetWhenItStarts) {
    StaticUnit& turret = SpawnTurret(30.0f, 30.0f);
    // Scores far from 5, and different from each other, would show up in the results if either
    // were used.
    turret.HealtyScore = 50.0f;
    turret.DamageScore = 7.0f;
    EXPECT_EQ(turret.Healty(), 0.0f) << "nothing is set on creation";
    Frames(1);
    EXPECT_EQ(turret.Healty(), 5.0f);
    EXPECT_EQ(turret.Damage, 5.0f);
    EXPECT_EQ(turret.Radious(), 10000.0f);
    EXPECT_EQ(turret.CurrentAction(), UnitAction{});
}

// Both orders write the damage twice, and the later write wins. Started first, the turret sets 5
// and the join then turns it to 0; joined first, the join's 0 is overwritten by 5 when the turret
// starts. Health ends at 5 either way.
TEST_F(StaticUnitTest, TheStatsTakeTheDamageOfATurretThatStartedBeforeJoining) {
    stats->zeroDamage = true;
    struct Case {
        bool startedFirst;
        float damage;
    };
    for (const Case c : {Case{true, 0.0f}, Case{false, 5.0f}}) {
        StaticUnit& turret = SpawnTurret(0.0f, 0.0f);
        if (c.startedFirst) {
            Frames(1);
        }
        ASSERT_TRUE(turret.TryConnectTo(Roster(*ship), *ship->Rafts.front()));
        Frames(1);
        EXPECT_EQ(turret.Damage, c.damage) << c.startedFirst;
        EXPECT_EQ(turret.Healty(), 5.0f);
        EXPECT_TRUE(AnimatorOf(turret).IsTriggerSet("Onboat"));
    }
}

TEST_F(StaticUnitTest, ATurretNeverMoves) {
    StaticUnit& turret = MountedTurret();
    const Vector3 where = turret.WorldPosition();
    // Half a second is run after the order, so even a slow drift would show in the exact
    // comparison of positions.
    turret.SetMoveTarget(where + Vector3(3.0f, 0.0f, 0.0f));
    Frames(30);
    EXPECT_EQ(turret.WorldPosition(), where);
    EXPECT_EQ(turret.MoveAction, UnitAction{});
    EXPECT_EQ(turret.CurrentAction(), turret.IdleAction());
}

TEST_F(StaticUnitTest, ItTurnsItsHeadAndShootsUntilTheTargetFalls) {
    StaticUnit& turret = MountedTurret();
    std::vector<Unit*> starts;
    std::vector<Unit*> ends;
    turret.OnAtackStarts.Add([&](Unit* u) { starts.push_back(u); });
    turret.OnAttackEnds.Add([&](Unit* u) { ends.push_back(u); });
    // One point of health keeps the fight short: the first frame takes 5 * 0.02 * 0.3 = 0.03 and
    // leaves 0.97.
    target->SetHealty(1.0f);
    const engine::Quaternion body = turret.transform().rotation();

    turret.SetAttackTarget(*target);
    EXPECT_EQ(starts, std::vector<Unit*>{target});
    EXPECT_TRUE(AnimatorOf(turret).GetBool("Shoot"));
    const float distance = engine::math::Distance(turret.WorldPosition(), target->WorldPosition());
    const auto& handler = turret.bulletParticleHandler();
    // The particle lifetime is set at once by the attack order and grows with distance: a target
    // 20 away gives 20 times oneMeterLifetime.
    EXPECT_NEAR(handler._mainPSModule.startLifetimeMultiplier(), distance * handler.oneMeterLifetime, 1e-4f);

    Frames(1);
    EXPECT_NEAR(target->Healty(), 1.0f - 5.0f * 0.02f * 0.3f, 1e-5f);
    const engine::Transform& head = *turret.transform().Find("Head");
    const Vector3 aim = engine::math::Normalized(target->WorldPosition() - head.position());
    EXPECT_NEAR(glm::dot(head.forward(), aim), 1.0f, 1e-4f);
    EXPECT_EQ(turret.transform().rotation(), body) << "only the head turns";

    // Told again while attacking: the target is the same action's, nothing restarts.
    turret.SetAttackTarget(*target);
    EXPECT_EQ(starts.size(), 1u);

    // After the first hit 0.97 is left, and 0.97 / 0.03 is just over 32, so 36 frames leave a
    // small margin.
    Frames(36);  // 0.03 a frame: down within 33 more frames
    EXPECT_LE(target->Healty(), 0.0f);
    EXPECT_EQ(ends, std::vector<Unit*>{target});
    EXPECT_EQ(turret.CurrentTarget, nullptr);
    EXPECT_FALSE(AnimatorOf(turret).GetBool("Shoot"));
    EXPECT_EQ(turret.CurrentAction(), turret.IdleAction());
}

// The callback, the trigger, the freed slot and the emptied roster are all checked before a frame
// runs, so they must happen inside SetHealty itself. Just the switching off of the object is
// delayed: it is still active after 114 frames and gone by 126, which is 2.1 s.
TEST_F(StaticUnitTest, ADeadTurretIsRemovedTwoSecondsLater) {
    StaticUnit& turret = MountedTurret();
    int raised = 0;
    turret.OnDie.Add([&](Unit&) { ++raised; });
    turret.SetHealty(0.0f);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(AnimatorOf(turret).IsTriggerSet("Death"));
    EXPECT_TRUE(ship->Rafts.front()->HasEnoughPlace(4)) << "its slot is free";
    EXPECT_TRUE(Roster(*ship).Units.empty());
    Frames(114);  // 1.9 s
    EXPECT_TRUE(turret.gameObject().activeSelf());
    Frames(12);
    EXPECT_FALSE(turret.gameObject().activeSelf());
}

// A turret whose template names no animation: it joins, shoots and dies without a single call.
class QuietTurretTest : public ::testing::Test {
protected:
    // The engine is a member, so it is already built when this body runs, and the game is
    // registered before a test asks for a prefab.
    QuietTurretTest() { RegisterGame(engine.content()); }

    engine::Engine engine{support::ContentConfig(std::filesystem::path(DRIFTHOLM_SOURCE_DIR) /
                                                 "tests/game/units/fixtures/content")};
};

TEST_F(QuietTurretTest, EmptyAnimationNamesLeaveTheAnimatorAlone) {
    auto& shipObject = engine.scene().CreateGameObject("Ship");
    auto& ship = shipObject.AddComponent<Core::Ship>();
    ship.AddSystem<UnitSystem>();
    ship.AddSystem<testing::QuietListener>();
    auto& raft = engine.scene().CreateGameObject("Raft", &shipObject.transform()).AddComponent<Core::Raft>();
    raft.SetContainerAsDefault();
    ship.Rafts.emplace_back(&raft);
    auto& turret =
        engine.content().InstantiateAs<StaticUnit>(engine.content().GetPrefab("prefabs/quiet_turret"));
    auto& other =
        engine.content().InstantiateAs<StaticUnit>(engine.content().GetPrefab("prefabs/quiet_turret"),
                                                   Vector3(0.0f, 0.0f, 10.0f), engine::math::Identity);
    // Both turrets start in this frame and get their health of 5, which the later check of a hit
    // compares against.
    engine.Frame(1.0f / 60.0f);

    auto& animator = *turret.animator();
    ASSERT_TRUE(turret.TryConnectTo(ship.GetSystem<UnitSystem>(), raft));
    animator.ClearCalls();  // joining itself still says "Onboat"
    turret.SetAttackTarget(other);
    engine.Frame(1.0f / 60.0f);
    EXPECT_LT(other.Healty(), 5.0f);
    other.SetHealty(0.0f);
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(turret.CurrentAction(), UnitAction{});
    turret.SetHealty(0.0f);
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(animator.calls().empty()) << animator.calls().front();
}

}  // namespace
}  // namespace Kesto::Units
