// The player's camera group: joined rafts fade in, an enemy joins it for its battle, radii close
// in while the ship fights; and the plain follow camera.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraRig.h"
#include "game/World/BattleCamera.h"
#include "game/World/CameraLook.h"
#include "game/World/CameraSystem.h"
#include "tests/game/battle/BattleFixture.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::World {
namespace {

// Each member of the group by its object's name ("<gone>" once destroyed): {weight, radius},
// to a thousandth.
std::map<std::string, std::pair<float, float>> Members(const engine::CameraTargetGroup& group) {
    auto round = [](float v) { return std::round(v * 1000.0f) / 1000.0f; };
    std::map<std::string, std::pair<float, float>> out;
    for (const engine::CameraTarget& t : group.targets) {
        out[t.target ? t.target->gameObject().name() : "<gone>"] = {round(t.weight), round(t.radius)};
    }
    return out;
}

// The real player template on a scene with a target group.
class PlayerCameraTest : public Kesto::testing::GameFixture {
protected:
    PlayerCameraTest() {
        group = &engine.scene().CreateGameObject("TargetGroup").AddComponent<engine::CameraTargetGroup>();
    }
    engine::CameraTargetGroup* group = nullptr;
};

TEST_F(PlayerCameraTest, TheTemplateTellsBattleCameraBeforeCameraSystem) {
    Core::Ship& ship = SpawnShip();
    int battleCamera = -1, cameraSystem = -1, index = 0;
    for (Core::IShipSystem* system : ship.systems()) {
        if (dynamic_cast<BattleCamera*>(system) != nullptr) {
            battleCamera = index;
        }
        if (dynamic_cast<CameraSystem*>(system) != nullptr) {
            cameraSystem = index;
        }
        ++index;
    }
    ASSERT_GE(battleCamera, 0);
    ASSERT_GE(cameraSystem, 0);
    // So a battle's radius 1 reaches the members present, and the enemy then joins with its 3.
    EXPECT_LT(battleCamera, cameraSystem);
    EXPECT_EQ(ship.GetSystem<CameraSystem>().GetGroup(), group);
}

// A raft that joins enters with weight 0 and gains 2 x 0.02 each physics step until it counts fully.
TEST_F(PlayerCameraTest, AJoinedRaftFadesInByAPhysicsStepAtATime) {
    Core::Ship& ship = SpawnShip();
    Frames(1);
    Core::Raft& raft = SpawnRaft(2.1f, 0.0f);
    int steps = 0;
    while (group->FindMember(raft.transform()) < 0 && steps < 20) {
        support::Frames(engine, 1, 0.02f);  // one physics step a frame
        ++steps;
    }
    ASSERT_GE(group->FindMember(raft.transform()), 0) << "the raft joined";
    ASSERT_EQ(ship.Rafts.size(), 2u);
    auto weight = [&] {
        return group->targets[static_cast<std::size_t>(group->FindMember(raft.transform()))].weight;
    };
    const float first = weight();
    EXPECT_LE(first, 0.04f + 1e-6f) << "weight 0, or one step on when the join came before the step's update";
    EXPECT_EQ(group->targets[static_cast<std::size_t>(group->FindMember(raft.transform()))].radius, 5.0f);
    float previous = first;
    int stepsToFull = 0;
    while (weight() < 1.0f && stepsToFull < 40) {
        support::Frames(engine, 1, 0.02f);
        EXPECT_NEAR(weight() - previous, 0.04f, 1e-5f) << "step " << stepsToFull;
        previous = weight();
        ++stepsToFull;
    }
    EXPECT_NEAR(static_cast<float>(stepsToFull) * 0.04f + first, weight(), 1e-4f);
    EXPECT_LE(weight(), 1.04f) << "the last step may pass 1 a little";
    EXPECT_GE(stepsToFull, 24);
    EXPECT_LE(stepsToFull, 26) << "about half a second";
    support::Frames(engine, 10, 0.02f);
    EXPECT_EQ(weight(), previous) << "and stops there";
    // A frame without a physics step changes nothing.
    support::Frames(engine, 1, 0.001f);
    EXPECT_EQ(weight(), previous);
}

TEST_F(PlayerCameraTest, WithoutATargetGroupTheCameraSystemsDoNothing) {
    engine::Scene& scene = engine.scene();
    scene.Destroy(group->gameObject());
    Frames(1);
    Core::Ship& ship = SpawnShip();
    Frames(1);
    SpawnRaft(2.1f, 0.0f);
    Frames(30);
    EXPECT_EQ(ship.Rafts.size(), 2u) << "the join itself went on";
    EXPECT_EQ(ship.GetSystem<CameraSystem>().GetGroup(), nullptr);
}

// Fighting ships built in code, the player's with the template's two camera systems in its order.
class BattleCameraTest : public Battle::testing::BattleFixture {
protected:
    BattleCameraTest() {
        group = &engine.scene().CreateGameObject("TargetGroup").AddComponent<engine::CameraTargetGroup>();
        player = MakeFighter("Player", 2, /*aggressor=*/true);
        player.ship->AddSystem<BattleCamera>();
        camera = &player.ship->AddSystem<CameraSystem>();
        for (const auto& raft : player.ship->Rafts) {
            camera->ConnectRaftAction(*player.ship->Rafts.front(), *raft);
        }
        for (auto& m : group->targets) {
            m.weight = 1.0f;
        }
        Crew(player, 4);
    }
    Battle::testing::Fighter Enemy(const std::string& name, float x) {
        Battle::testing::Fighter enemy = MakeFighter(name, 1, /*aggressor=*/false, x, 10.0f);
        Crew(enemy, 1);
        return enemy;
    }

    engine::CameraTargetGroup* group = nullptr;
    CameraSystem* camera = nullptr;
    Battle::testing::Fighter player;
};

// Radii through two overlapping battles: 1 while any battle goes on, the enemy joining with 3
// after that was set, 5 again only after the last battle; each enemy leaves at its battle's end.
TEST_F(BattleCameraTest, RadiiCloseInForTheBattlesAndOpenAfterTheLast) {
    Battle::testing::Fighter a = Enemy("EnemyA", -10.0f);
    Battle::testing::Fighter b = Enemy("EnemyB", 10.0f);
    using Expected = std::map<std::string, std::pair<float, float>>;
    struct Step {
        const char* what;
        std::function<void()> act;
        Expected members;
    };
    const Step steps[] = {
        {"before", [] {}, {{"Raft", {1, 5}}}},
        {"A met", [&] { player.battle->StartBattle(*a.battle); }, {{"Raft", {1, 1}}, {"EnemyA", {0, 3}}}},
        {"B met too",
         [&] { player.battle->StartBattle(*b.battle); },
         {{"Raft", {1, 1}}, {"EnemyA", {0, 1}}, {"EnemyB", {0, 3}}}},
        {"A's battle over",
         [&] { player.battle->EndBattle(*a.battle); },
         {{"Raft", {1, 1}}, {"EnemyB", {0, 3}}}},
        {"B's battle over", [&] { player.battle->EndBattle(*b.battle); }, {{"Raft", {1, 5}}}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Members(*group), step.members) << step.what;
    }
}

TEST_F(BattleCameraTest, AnEnemyFadesInDuringItsBattle) {
    Battle::testing::Fighter a = Enemy("EnemyA", -10.0f);
    player.battle->StartBattle(*a.battle);
    support::Frames(engine, 10, 0.02f);
    EXPECT_NEAR(Members(*group)["EnemyA"].first, 0.4f, 1e-4f);
}

// An enemy destroyed before its battle ended (a stage cleared mid-fight): the battle's end has
// nothing to remove and the radii still open up; the dead entry counts for nothing and goes
// when the next member joins.
TEST_F(BattleCameraTest, AnEnemyGoneBeforeItsBattleEnded) {
    Battle::testing::Fighter a = Enemy("EnemyA", -10.0f);
    player.battle->StartBattle(*a.battle);
    support::Frames(engine, 10, 0.02f);  // half faded in
    const Battle::BattleRef stale = a.battle->Handle();
    engine.scene().Destroy(a.ship->gameObject());
    Frames(1);
    player.battle->EndBattle(stale);
    EXPECT_TRUE(player.battle->BattleList.empty());
    EXPECT_EQ(Members(*group),
              (std::map<std::string, std::pair<float, float>>{{"Raft", {1, 5}}, {"<gone>", {0.4f, 5}}}));
    EXPECT_FALSE(group->IsEmpty());
    Frames(10);

    Core::Raft& raft = SpawnRaft(50.0f, 50.0f);
    camera->ConnectRaftAction(*player.ship->Rafts.front(), raft);
    EXPECT_EQ(Members(*group).count("<gone>"), 0u);
    EXPECT_EQ(group->targets.size(), 3u);
}

TEST(CameraLookTest, FollowsItsTargetOrEasesToTheBattlePoint) {
    engine::Engine engine{support::BareConfig()};
    engine::Transform& target = engine.scene().CreateGameObject("Ship").transform();
    engine::Transform& cam = engine.scene().CreateGameObject("Camera").transform();
    auto& look = engine.scene().CreateGameObject("Look").AddComponent<CameraLook>();
    look.lookTarget = &target;
    look.cameraTransform = &cam;
    look.angle = {50.0f, 0.0f, 0.0f};
    look.lookOffset = {0.0f, 20.0f, -20.0f};
    target.SetPosition({10.0f, 0.0f, 0.0f});
    support::Frames(engine, 1, 0.02f);  // starts, then one physics step
    EXPECT_EQ(look.BaseLookOffset, engine::Vector3(0.0f, 20.0f, -20.0f));
    // 15% of the way to (10, 20, -20).
    EXPECT_NEAR(cam.position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(cam.position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(cam.position().z, -3.0f, 1e-4f);
    EXPECT_NEAR(cam.eulerAngles().x, 50.0f, 1e-3f);

    // In battle mode: 5% of the way to the battle point plus the offset the component started
    // with (a later change of lookOffset does not count), the rotation left alone.
    look.isBattle = true;
    look.battleTarget = {0.0f, 0.0f, 40.0f};
    look.lookOffset = {0.0f, 99.0f, 0.0f};
    cam.SetEulerAngles({10.0f, 0.0f, 0.0f});
    const engine::Vector3 p = cam.position();
    support::Frames(engine, 1, 0.02f);
    const engine::Vector3 t{0.0f, 20.0f, 20.0f};
    EXPECT_NEAR(cam.position().x, p.x + (t.x - p.x) * 0.05f, 1e-4f);
    EXPECT_NEAR(cam.position().y, p.y + (t.y - p.y) * 0.05f, 1e-4f);
    EXPECT_NEAR(cam.position().z, p.z + (t.z - p.z) * 0.05f, 1e-4f);
    EXPECT_NEAR(cam.eulerAngles().x, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace Kesto::World
