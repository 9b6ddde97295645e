/*
 * Drives real soldiers through idle, running, attacking, dying and being thrown overboard, one
 * engine frame at a time. Tests place a soldier in a known pose, change its target, move target or
 * health, run some frames and then read its current action, animator and position. An idle soldier
 * needs a frame to pick up its next action, so many checks depend on the exact number of frames
 * run. The way a soldier dies is random, so helpers kill fresh ones until the wanted outcome turns
 * up. Derived fixtures add the sea effects that show fallen figures, and open water for the
 * overboard flights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Random.h"
#include "engine/presentation/Particles.h"
#include "engine/render/MeshRenderer.h"
#include "game/World/SeaEffects.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto::Units {
namespace {

using engine::Vector3;

// Two ships with two rafts each, 20 units apart along z, well inside a soldier's attack range. The
// scene owns them; the pointers are set again for each test.
class InfantryTest : public testing::UnitsFixture {
protected:
    void SetUp() override {
        ship = &BareShip(2);
        enemyShip = &BareShip(2, nullptr, 20.0f);
        // Lets the new ships go through a first frame before soldiers join them.
        Frames(1);
    }
    // A soldier aboard, standing still at the centre of the first raft, facing +z.
    Infantry& Standing(Core::Ship& on) {
        Infantry& soldier =
            Aboard(on, on.Rafts.front()->WorldPosition().x, on.Rafts.front()->WorldPosition().z);
        // Joining sends the soldier running to its slot, so the pose, the move target and the
        // action are all overwritten. The first raft lies at the ship's local origin, which makes
        // local x and z of zero its centre. The move target is copied from the local position and
        // so has to be set after the pose; otherwise the soldier would have somewhere to run.
        soldier.transform().SetLocalPositionAndRotation({0.0f, Infantry::StandingHeight, 0.0f},
                                                        engine::math::Identity);
        soldier.SetMoveTarget(soldier.LocalPosition());
        soldier.SetCurrentAction(soldier.IdleAction());
        return soldier;
    }
    // Kills soldiers (of `on`, fresh each time) until one of them takes the wanted way out.
    Infantry& KillUntil(bool overboard, Core::Ship& on) {
        // Each death goes either way about half the time, so 64 tries practically always give the
        // wanted one. Whether the object is still active right after its health reaches zero tells
        // the two apart: a thrown soldier stays active, a vanished one does not.
        for (int i = 0; i < 64; ++i) {
            Infantry& soldier = Standing(on);
            soldier.SetHealty(0.0f);
            const bool thrown = soldier.gameObject().activeSelf();
            if (thrown == overboard) {
                return soldier;
            }
        }
        // A non-fatal failure, so the caller still gets a valid soldier to refer to while the test
        // is reported as failed.
        ADD_FAILURE() << "no soldier went " << (overboard ? "overboard" : "under");
        return Standing(on);
    }
    Core::Ship* ship = nullptr;
    Core::Ship* enemyShip = nullptr;
};

TEST_F(InfantryTest, ASoldierStartsFromItsTemplateScores) {
    Infantry& soldier = SpawnSoldier(30, 30);
    EXPECT_EQ(soldier.Healty(), soldier.HealtyScore);
    EXPECT_GT(soldier.HealtyScore, 0.0f);
    EXPECT_EQ(soldier.Damage, soldier.DamageScore);
    // Measured in plain units: the range cases further down accept a target at 9999 and refuse one
    // at 10001.
    EXPECT_EQ(soldier.Radious(), 10000.0f);
    EXPECT_EQ(soldier.Speed, 3.0f);
    EXPECT_EQ(soldier.CurrentAction(), soldier.IdleAction());
    // It has joined no ship and nobody has called Init, so it does not act yet.
    EXPECT_FALSE(soldier.Enable);
    EXPECT_FALSE(soldier.IsInit());
}

TEST_F(InfantryTest, RunsOnlyWhenTheWayIsLongerThanATenth) {
    struct Case {
        float way;
        bool runs;
    };
    // The first two cases sit just either side of the 0.1 limit, so they catch a changed threshold
    // or a distance compared with an unsquared limit.
    for (const Case c : {Case{0.09f, false}, Case{0.11f, true}, Case{2.0f, true}}) {
        Infantry& soldier = Standing(*ship);
        soldier.SetMoveTarget(soldier.LocalPosition() + Vector3(0.0f, 0.0f, c.way));
        Frames(1);
        EXPECT_EQ(soldier.CurrentAction() == soldier.MoveAction, c.runs) << c.way;
        EXPECT_EQ(AnimatorOf(soldier).GetBool("Run"), c.runs) << c.way;
        soldier.SetHealty(0.0f);  // out of the way of the next case
    }
}

TEST_F(InfantryTest, RunsAlongItsFacingTurningAtMostTheTurnRate) {
    Infantry& soldier = Standing(*ship);
    // The target is right behind: the soldier steps forward and turns by the limit.
    soldier.SetMoveTarget(soldier.LocalPosition() + Vector3(0.0f, 0.0f, -3.0f));
    Frames(1);  // the idle step picks the move up
    const Vector3 before = soldier.LocalPosition();
    const engine::Quaternion facing = soldier.transform().localRotation();
    Frames(1);
    const float dt = 1.0f / 60.0f;
    // One frame at speed 3 covers 3 / 60 = 0.05 units.
    EXPECT_NEAR(engine::math::Distance(soldier.LocalPosition(), before), dt * 3.0f, 1e-4f);
    EXPECT_GT(soldier.LocalPosition().z, before.z) << "forward first, then the turn";
    // The limit is 450 x 3 / 60 = 22.5 degrees a frame, so turning right round takes about eight
    // frames.
    EXPECT_NEAR(engine::math::Angle(facing, soldier.transform().localRotation()), dt * 450.0f * 3.0f, 0.05f);

    // It gets there and stops, with the run animation off.
    Frames(120);
    EXPECT_EQ(soldier.CurrentAction(), soldier.IdleAction());
    EXPECT_FALSE(AnimatorOf(soldier).GetBool("Run"));
    EXPECT_LE(engine::math::SqrMagnitude(soldier.dirMove()), 0.01f);
    const Vector3 p = soldier.LocalPosition();
    // Height is left out, since only the way across the deck counts. The limit is the same tenth
    // that decides whether a soldier runs at all.
    EXPECT_LT(std::hypot(p.x - soldier.moveTarget().x, p.z - soldier.moveTarget().z), 0.1f);
}

TEST_F(InfantryTest, AJoiningSoldierRunsToItsSlot) {
    Infantry& soldier = SpawnSoldier(0.9f, -0.9f);
    ASSERT_TRUE(soldier.TryConnectTo(Roster(*ship), *ship->Rafts.front()));
    EXPECT_FLOAT_EQ(soldier.LocalPosition().y, 0.5f) << "stands on the raft";
    const Core::Container* slot = soldier.CurrentContainer();
    ASSERT_NE(slot, nullptr);
    Frames(180);
    const Vector3 p = soldier.LocalPosition();
    // The slot's offset is relative to its raft, so the raft's position is added to get a point
    // comparable with the soldier's local position.
    const Vector3 centre = slot->Offeset + ship->Rafts.front()->Position();
    // The soldier may stop 0.1 short of its goal, and the goal itself may lie up to 0.3 from the
    // slot's centre.
    EXPECT_LT(std::hypot(p.x - centre.x, p.z - centre.z), 0.3f + 0.1f + 1e-3f);
    EXPECT_EQ(soldier.CurrentAction(), soldier.IdleAction());
}

TEST_F(InfantryTest, AttackComesBeforeMoving) {
    Infantry& soldier = Standing(*ship);
    Infantry& enemy = Standing(*enemyShip);
    soldier.SetMoveTarget(soldier.LocalPosition() + Vector3(1.0f, 0.0f, 0.0f));
    // Setting the target directly leaves the soldier idle, so the idle step has to choose between
    // two actions that are both possible. SetAttackTarget would skip that choice.
    soldier.CurrentTarget = &enemy;
    Frames(1);
    EXPECT_EQ(soldier.CurrentAction(), soldier.AttackAction);
    EXPECT_TRUE(AnimatorOf(soldier).GetBool("Shoot"));

    // Once the target is gone the attack ends (target cleared, no more shooting) and the
    // wanted move is picked up again.
    enemy.SetHealty(0.0f);
    // Two separate frames are needed: the first ends the attack and returns to idle, and only the
    // next idle step starts the run.
    Frames(1);
    EXPECT_EQ(soldier.CurrentAction(), soldier.IdleAction());
    EXPECT_EQ(soldier.CurrentTarget, nullptr);
    EXPECT_FALSE(AnimatorOf(soldier).GetBool("Shoot"));
    Frames(1);
    EXPECT_EQ(soldier.CurrentAction(), soldier.MoveAction);
}

// An idle soldier asks whatever checks its records hold now, not the ones it was made with.
TEST_F(InfantryTest, AnIdleSoldierAsksTheChecksItsRecordsHoldNow) {
    Infantry& soldier = Standing(*ship);
    Infantry& enemy = Standing(*enemyShip);
    soldier.CurrentTarget = &enemy;
    // The enemy is alive and in range, so the soldier's own check would have allowed the attack;
    // only the replaced one refuses it.
    soldier.AttackAction.Predicator = [] { return false; };
    soldier.MoveAction.Predicator = [] { return true; };
    Frames(1);
    EXPECT_EQ(soldier.CurrentAction(), soldier.MoveAction) << "a target, but the attack's check says no";

    // Only an idle soldier asks these checks, so it is put back to idle first. The move check
    // still says yes, which means the attack also has to win by coming first.
    soldier.SetCurrentAction(soldier.IdleAction());
    soldier.CurrentTarget.reset();
    soldier.AttackAction.Predicator = [] { return true; };
    Frames(1);
    EXPECT_EQ(soldier.CurrentAction(), soldier.AttackAction) << "no target, but the attack's check says yes";
}

TEST_F(InfantryTest, AnAttackTakesDamageTimesThePhysicsStepEachFrameAndFacesTheTarget) {
    Infantry& soldier = Standing(*ship);
    Infantry& enemy = Standing(*enemyShip);
    soldier.Damage = 10.0f;
    enemy.SetHealty(100.0f);
    // Starts the attack at once, without an idle frame in between, so both frames below deal
    // damage.
    soldier.SetAttackTarget(enemy);
    // Frames of any length: each takes 10 x 0.02 x 0.3 = 0.06.
    engine.Frame(1.0f / 30.0f);
    // One frame is four times as long as the other. Damage scaled by frame time would differ
    // between them; here the total is 2 x 0.06 = 0.12.
    engine.Frame(1.0f / 120.0f);
    EXPECT_NEAR(enemy.Healty(), 100.0f - 2 * 0.06f, 1e-4f);
    const Vector3 towards = engine::math::Normalized(enemy.WorldPosition() - soldier.WorldPosition());
    // Both vectors have length one, so a dot product of 1 means they point the same way.
    EXPECT_NEAR(glm::dot(soldier.transform().forward(), towards), 1.0f, 1e-4f);

    // Without damage of its own (aboard a ship with battle stats) it still aims and shoots.
    soldier.Damage = 0.0f;
    Frames(3);
    EXPECT_NEAR(enemy.Healty(), 100.0f - 2 * 0.06f, 1e-4f);
    EXPECT_EQ(soldier.CurrentAction(), soldier.AttackAction);
}

// Standing still the soldier is not turned again; whatever moves, turns it or its ship, or the
// target, it faces the target once more the next frame.
TEST_F(InfantryTest, AnAttackerFacesItsTargetAgainAfterAnythingMoves) {
    Infantry& soldier = Standing(*ship);
    Infantry& enemy = Standing(*enemyShip);
    // Keeps the target's health untouched, so the attack cannot end during the cases.
    soldier.Damage = 0.0f;
    soldier.SetAttackTarget(enemy);
    // Directions are compared in world space, because a turn of the ship changes the soldier's
    // facing as well. The tolerance allows a little under one degree.
    const auto faces = [&] {
        const Vector3 towards = engine::math::Normalized(enemy.WorldPosition() - soldier.WorldPosition());
        return glm::dot(soldier.transform().forward(), towards) > 1.0f - 1e-4f;
    };
    Frames(2);
    ASSERT_TRUE(faces());
    // The changes add up: the ship stays turned by 70 degrees in the later cases. That is why
    // resetting the soldier's local rotation turns it away from the target.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"its ship turns",
         [&] {
             ship->transform().SetRotation(engine::math::Euler({0.0f, 70.0f, 0.0f}));
         }},
        {"it is turned away", [&] { soldier.transform().SetLocalRotation(engine::math::Identity); }},
        {"the target moves",
         [&] {
             enemy.transform().SetPosition(enemy.WorldPosition() + Vector3{6.0f, 0.0f, 0.0f});
         }},
        {"it moves",
         [&] {
             soldier.transform().SetLocalPosition({0.4f, Infantry::StandingHeight, -0.3f});
         }},
    };
    for (const auto& c : cases) {
        c.change();
        // A single frame has to be enough to face the target again.
        engine.Frame(1.0f / 60.0f);
        EXPECT_TRUE(faces()) << c.what;
        EXPECT_EQ(soldier.CurrentAction(), soldier.AttackAction) << c.what;
    }
}

TEST_F(InfantryTest, AttackHoldsOnlyWithHealthTargetAndRange) {
    struct Case {
        const char* name;
        float attackerHealty;
        bool target;
        float targetHealty;
        float distance;
        bool holds;
    };
    const Case cases[] = {
        {"all there", 10, true, 10, 20, true},       {"attacker dead", 0.0f, true, 10, 20, false},
        {"no target", 10, false, 10, 20, false},     {"target dead", 10, true, -1, 20, false},
        {"just in range", 10, true, 10, 9999, true}, {"out of range", 10, true, 10, 10001, false},
    };
    for (const Case& c : cases) {
        Infantry& attacker = SpawnSoldier(-30.0f, 0.0f);
        // Both share the same x, so the distance between them is just the target's z.
        Infantry& target = SpawnSoldier(-30.0f, c.distance);
        attacker.SetHealty(c.attackerHealty);
        target.SetHealty(c.targetHealty);
        if (c.target) {
            attacker.CurrentTarget = &target;
        }
        // The check is called directly, with no frames run and no ship involved, so the result
        // depends only on the two healths, the target and the distance.
        EXPECT_EQ(attacker.AttackAction.Predicator(), c.holds) << c.name;
    }
}

TEST_F(InfantryTest, TwoAttackersShareATargetAndTheAttacksEndTogether) {
    Infantry& a = Standing(*ship);
    Infantry& b = Standing(*ship);
    Infantry& target = Standing(*enemyShip);
    a.Damage = b.Damage = 10.0f;  // 0.06 a frame each
    // Enough to survive one hit but not two: 0.1 - 0.06 = 0.04, then 0.04 - 0.06 = -0.02. Health
    // is not held at zero, which lets the result show that both hits landed.
    target.SetHealty(0.1f);
    int deaths = 0;
    target.OnDie.Add([&](Unit&) { ++deaths; });
    a.SetAttackTarget(target);
    b.SetAttackTarget(target);
    Frames(1);
    EXPECT_NEAR(target.Healty(), 0.1f - 0.12f, 1e-5f) << "both took their share";
    EXPECT_EQ(deaths, 1) << "the second one brought it to zero";
    // Both attackers find their target dead in this frame and go back to idle without hitting it
    // again, so the death count stays at one.
    Frames(1);
    EXPECT_EQ(a.CurrentAction(), a.IdleAction());
    EXPECT_EQ(b.CurrentAction(), b.IdleAction());
    EXPECT_EQ(deaths, 1);
}

TEST_F(InfantryTest, HalfOfTheDeadGoOverboardTheOthersVanish) {
    int thrown = 0;
    constexpr int Soldiers = 200;
    for (int i = 0; i < Soldiers; ++i) {
        Infantry& soldier = Standing(*ship);
        soldier.SetHealty(0.0f);
        EXPECT_FALSE(soldier.Enable);
        // A dead soldier gives its slot back at once, which is what lets 200 of them pass over the
        // same raft.
        EXPECT_EQ(soldier.CurrentContainer(), nullptr);
        if (soldier.gameObject().activeSelf()) {
            ++thrown;
            EXPECT_EQ(soldier.transform().parent(), nullptr) << "thrown off the ship";
            EXPECT_TRUE(AnimatorOf(soldier).IsTriggerSet("Fall"));
        }
    }
    // Wide bounds for a random outcome: 60 to 140 out of 200. At even odds the spread is about 7
    // around 100, so a fair split practically never falls outside them.
    EXPECT_GT(thrown, Soldiers * 3 / 10);
    EXPECT_LT(thrown, Soldiers * 7 / 10);
    // The ship lists its dead whichever way they went.
    EXPECT_EQ(Roster(*ship).DeadUnits.size(), static_cast<std::size_t>(Soldiers));
}

TEST_F(InfantryTest, ADeadSoldierDiesAgainWithoutAnotherFlight) {
    Infantry& soldier = KillUntil(false, *ship);
    EXPECT_FALSE(soldier.gameObject().activeSelf());
    int raised = 0;
    // Added after the first death, so only the second one is counted. Setting zero health on a
    // dead soldier still raises the event.
    soldier.OnDie.Add([&](Unit&) { ++raised; });
    soldier.SetHealty(0.0f);
    EXPECT_EQ(raised, 1);
}

// A soldier killed where it stands is switched off by the game at once; the sea effects show a
// figure in its colours toppling over there for a moment, from a pool of fixed size.
class FallenFigureTest : public InfantryTest {
protected:
    // The ships come first, then the effects, which get a frame of their own before anything dies.
    void SetUp() override {
        InfantryTest::SetUp();
        auto& object =
            engine.content().Instantiate(engine.content().GetPrefab("prefabs/effects/sea_effects"));
        fx = object.GetComponent<World::SeaEffects>();
        Frames(1);
    }
    // The setting is static and outlives the fixture, so it is switched off again for the tests
    // that follow.
    void TearDown() override { engine::MotionSettings::reduceMotion = false; }
    // The figures now shown.
    std::vector<engine::MeshRenderer*> Shown() const {
        std::vector<engine::MeshRenderer*> shown;
        for (int i = 0; i < fx->FigureCapacity(); ++i) {
            engine::Transform* t = fx->transform().Find("Fallen" + std::to_string(i));
            EXPECT_NE(t, nullptr);
            if (t != nullptr && t->gameObject().activeInHierarchy()) {
                shown.push_back(t->gameObject().GetComponent<engine::MeshRenderer>());
            }
        }
        return shown;
    }
    // Degrees a figure leans away from upright.
    static float Lean(const engine::MeshRenderer& figure) {
        const Vector3 up = figure.transform().rotation() * engine::math::Up;
        // The y of the turned up vector is the cosine of the lean. Rounding can push it slightly
        // past 1, where acos gives NaN, hence the clamp.
        return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * engine::math::Rad2Deg;
    }
    World::SeaEffects* fx = nullptr;
};

TEST_F(FallenFigureTest, ASoldierKilledOnDeckTopplesOverInItsColoursAndIsGoneWithinASecond) {
    Infantry& soldier = KillUntil(false, *ship);
    EXPECT_FALSE(soldier.gameObject().activeSelf()) << "the game still switches it off at once";
    // The soldier is already switched off, so the search has to include inactive objects.
    const auto* look = soldier.GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(look, nullptr);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    engine::MeshRenderer& figure = *shown.front();
    EXPECT_EQ(figure.material(), look->material());
    EXPECT_LT(glm::distance(figure.transform().position(), look->transform().position()), 1e-3f);
    EXPECT_LT(Lean(figure), 1.0f);

    // The waits add up to 0.2, 0.45, 0.8 and 1.1 seconds after the death: falling, lying, fading
    // and sinking, then gone. `figure` refers to the live pooled object, so each check reads its
    // present state.
    Seconds(0.2);
    const float halfway = Lean(figure);
    EXPECT_GT(halfway, 5.0f);
    EXPECT_LT(halfway, 60.0f);
    Seconds(0.25);
    EXPECT_GT(Lean(figure), 80.0f) << "lying on the deck";
    EXPECT_EQ(Shown().size(), 1u);
    Seconds(0.35);
    EXPECT_LT(figure.tint().a, 0.9f) << "fading";
    EXPECT_LT(figure.transform().position().y, look->transform().position().y) << "sinking";
    Seconds(0.3);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(fx->FallingFigures(), 0);

    // One thrown overboard shows its own fall and leaves no figure behind.
    KillUntil(true, *ship);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FallenFigureTest, ThePoolIsBoundedAndTheOldestFigureIsTakenAgain) {
    const int capacity = fx->FigureCapacity();
    ASSERT_GT(capacity, 0);
    // Each call ends with exactly one soldier killed on deck, and thrown ones leave no figure. No
    // frames run in between, so all the figures are the same age and the last three deaths have to
    // reuse figures already falling.
    for (int i = 0; i < capacity + 3; ++i) {
        KillUntil(false, *ship);
    }
    EXPECT_EQ(static_cast<int>(Shown().size()), capacity);
    EXPECT_EQ(fx->FallingFigures(), capacity);
    Seconds(0.3);
    KillUntil(false, *ship);  // takes the oldest, which starts its fall afresh
    // The older figures are now 0.3 + 0.75 = 1.05 seconds old and gone, while the reused one is
    // only 0.75 seconds into its fall. Had it kept its old time, nothing would be shown.
    Seconds(0.75);
    EXPECT_EQ(Shown().size(), 1u) << "only the one that fell last is still shown";
    Seconds(0.5);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FallenFigureTest, ACalmerPictureLetsTheFigureLieDownSlowerAndFadeGently) {
    engine::MotionSettings::reduceMotion = true;
    KillUntil(false, *ship);
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // An ordinary figure leans more than 80 degrees by 0.45 seconds and is gone by 1.05. This one
    // is still going down at 0.4, still shown at 1.05 and gone by 2.05.
    Seconds(0.4);
    EXPECT_LT(Lean(*shown.front()), 80.0f) << "still going down";
    Seconds(0.65);
    EXPECT_EQ(Shown().size(), 1u) << "still fading after a second";
    Seconds(1.0);
    EXPECT_TRUE(Shown().empty());
}

// Where a thrown-out soldier lands: one step beyond the last spot it tested for free water.
class OverboardTest : public InfantryTest {
protected:
    // A lone acting soldier at `start`, shot from the -x side so that it flies along +x.
    Infantry& Victim(Vector3 start) {
        for (int i = 0; i < 64; ++i) {
            Infantry& soldier = SpawnSoldier(start.x, start.z);
            // Spawning takes only x and z, so the height is set here.
            soldier.transform().SetPosition(start);
            // Makes the soldier act without a ship, so that its death is handled like that of one
            // in play.
            soldier.Init();
            Infantry& shooter = SpawnSoldier(start.x - 5.0f, start.z);
            shooter.transform().SetPosition(start - Vector3(5.0f, 0.0f, 0.0f));
            // The shooter is linked to the soldier only as its current target, and the flight
            // leads away from it. It has to exist until the health reaches zero and can go
            // straight after.
            soldier.CurrentTarget = &shooter;
            soldier.SetHealty(0.0f);
            engine::Destroy(shooter.gameObject());
            if (soldier.gameObject().activeSelf()) {
                return soldier;
            }
        }
        ADD_FAILURE() << "no soldier went overboard";
        return SpawnSoldier(0, 0);
    }
    // Puts a bare sphere in the water. The layer decides whether it counts: the cases treat "Unit"
    // and "Raft" as occupied and "Default" as free.
    engine::GameObject& Occupier(Vector3 at, float radius, const char* layer) {
        auto& object = engine.scene().CreateGameObject("Occupied");
        object.SetLayer(Layer(layer));
        object.transform().SetPosition(at);
        auto& sphere = object.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(radius);
        sphere.SetIsTrigger(true);  // triggers count as occupied water too
        return object;
    }
    // The collider is off during the flight and comes back on landing, so it marks the end. The
    // limit of 600 frames keeps a flight that never ends from hanging the test; the position
    // checks that follow would then fail.
    void Land(Infantry& soldier) {
        for (int i = 0; i < 600 && !soldier.collider()->enabled(); ++i) {
            Frames(1);
        }
    }
};

TEST_F(OverboardTest, LandsOneStepBeyondTheLastSpotTested) {
    const Vector3 start{-40.0f, 0.5f, -40.0f};
    struct Case {
        const char* name;
        std::function<void()> occupy;
        float steps;
    };
    // Spots are tested one unit apart from the start outwards. Free water ends the search at spot
    // 0, so the landing is at 1. The small float blocks 0 to 2, spot 3 is free, and the landing is
    // at 4. With everything taken the search gives up after spot 9 and the landing is at 10.
    const Case cases[] = {
        {"free water at once", [] {}, 1.0f},
        {"water of another layer is free", [&] { Occupier(start, 0.5f, "Default"); }, 1.0f},
        // A small float at the start reaches the spots 0, 1 and 2 (radius 2 + 0.1).
        {"crowded start", [&] { Occupier(start, 0.1f, "Unit"); }, 4.0f},
        {"every spot taken", [&] { Occupier(start + Vector3(5.0f, 0.0f, 0.0f), 12.0f, "Raft"); }, 10.0f},
    };
    for (const Case& c : cases) {
        c.occupy();
        Infantry& soldier = Victim(start);
        Frames(1);
        // The flight is an action with a check of its own that holds while the soldier is in the
        // air. Testing that the check is set first avoids calling an empty function.
        EXPECT_EQ(soldier.CurrentAction().Predicator && soldier.CurrentAction().Predicator(), true) << c.name;
        Land(soldier);
        // The landing is at water level, y = 0, although the start is half a unit above it.
        const Vector3 expected{start.x + c.steps, 0.0f, start.z};
        EXPECT_LT(engine::math::Distance(soldier.WorldPosition(), expected), 1e-4f) << c.name;
        EXPECT_EQ(soldier.transform().rotation(), engine::math::Identity) << c.name;
        // Landing restores full health, but the soldier stays disabled until a ship takes it
        // aboard.
        EXPECT_EQ(soldier.Healty(), soldier.HealtyScore) << c.name;
        EXPECT_FALSE(soldier.Enable) << c.name;
        const auto& animator = AnimatorOf(soldier);
        EXPECT_FALSE(animator.IsTriggerSet("Onboat")) << c.name;
        EXPECT_EQ(animator.currentState(), "DummyAnimation") << c.name;
        // Clear the sea for the next case.
        for (auto* object : engine.scene().FindGameObjectsWithTag("Untagged")) {
            if (object->name() == "Occupied" || object->GetComponent<Infantry>() != nullptr) {
                engine::Destroy(*object);
            }
        }
        Frames(1);
    }
}

TEST_F(OverboardTest, TheFlightArcsAndTheSoldierFloatsUntilAShipPicksItUp) {
    const Vector3 start{-40.0f, 0.5f, 30.0f};
    Occupier(start + Vector3(5.0f, 0.0f, 0.0f), 12.0f, "Raft");  // a long flight: 10 units
    Infantry& soldier = Victim(start);
    float highest = 0.0f;
    // Waits for the landing like Land, but also records the highest point on the way.
    for (int i = 0; i < 600 && !soldier.collider()->enabled(); ++i) {
        Frames(1);
        highest = std::max(highest, soldier.WorldPosition().y);
    }
    // The flight starts at 0.5 and ends at 0, so a height above 1 can only come from an arc.
    EXPECT_GT(highest, 1.0f);
    ASSERT_TRUE(soldier.collider()->enabled());
    EXPECT_EQ(soldier.transform().parent(), nullptr);

    // A ship's raft under the floating soldier: it climbs aboard and acts again.
    engine::Destroy(*engine.scene().Find("Occupied"));
    // Built well away and given a frame first, then moved so that its only raft, at the ship's
    // origin, lies under the soldier. The following frames let the contact turn into a join.
    Core::Ship& rescuer = BareShip(1, nullptr, 60.0f);
    Frames(1);
    rescuer.transform().SetPosition(soldier.WorldPosition());
    Frames(3);
    EXPECT_TRUE(soldier.Enable);
    EXPECT_EQ(soldier.transform().parent(), &rescuer.transform());
    // The rescued soldier is on the new ship's roster, not merely attached to its transform.
    EXPECT_EQ(Roster(rescuer).Units.size(), 1u);
}

}  // namespace
}  // namespace Kesto::Units
