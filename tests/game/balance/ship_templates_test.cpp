// The enemy and boss templates the generator grows its islands from: what the assembly and the
// level flow rely on, and what tells the boss from every other island: its larger start and its
// standard.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/ConnectSystem.h"
#include "game/Core/Raft.h"
#include "game/Skins/SkinSystem.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/World/DeathSystems.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::testing {
namespace {

class ShipTemplatesTest : public GameFixture {
protected:
    ShipTemplatesTest() { Spawn("prefabs/skins/skin_collector", 0, 0); }

    // The renderers of the ship's objects that draw `mesh`.
    static std::vector<engine::MeshRenderer*> Drawing(const Core::Ship& ship, const std::string& mesh) {
        std::vector<engine::MeshRenderer*> found;
        for (engine::MeshFilter* filter : ship.GetComponentsInChildren<engine::MeshFilter>()) {
            if (filter->meshName() == mesh) {
                found.push_back(filter->GetComponent<engine::MeshRenderer>());
            }
        }
        return found;
    }
    static engine::Vector3 InShipPoint(const Core::Ship& ship, engine::Vector3 world) {
        engine::Vector3 local = ship.transform().InverseTransformPoint(world);
        local.y = 0.0f;
        return local;
    }
};

TEST_F(ShipTemplatesTest, EnemyAndBossCarryWhatTheAssemblyAndTheLevelFlowUse) {
    const struct {
        const char* prefab;
        bool boss;
    } cases[] = {{"prefabs/ships/enemy", false}, {"prefabs/ships/boss", true}};
    float z = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefab);
        Core::Ship& ship = SpawnShip(c.prefab, 0.0f, z += 20.0f);
        Frames(1);
        // Grown by ray casts and joined through its own connect system; a body the assembly
        // moves; the modifiers the enemy modificator raises.
        EXPECT_TRUE(ship.HasSystem<Core::ConnectSystem>());
        EXPECT_TRUE(ship.HasSystem<Battle::IUpgradable>());
        EXPECT_NE(ship.GetComponent<engine::Rigidbody>(), nullptr);
        // Sinking the boss wins the stage through its death event.
        EXPECT_NE(ship.GetComponentInChildren<World::DeathEventSystem>(), nullptr);

        const auto standard = Drawing(ship, "BossStandard");
        if (!c.boss) {
            EXPECT_EQ(ship.Rafts.size(), 1u);
            EXPECT_TRUE(standard.empty());
            continue;
        }
        // One standard, its hems in the island's own colour, its cloth and crowns fixed.
        ASSERT_EQ(standard.size(), 1u);
        ASSERT_EQ(standard[0]->materials().size(), 2u);
        EXPECT_EQ(standard[0]->materials()[0], Skins::ShipSkin::GetSkin(ship).RaftMaterial);
        EXPECT_EQ(standard[0]->materials()[1], engine.content().GetNamed<engine::Material>("Detail"));
    }
}

// The boss starts as a cross of five rafts on the lattice, the standard on the middle one: one
// island whose sides between its rafts are closed as joins close them (no rail, no trigger), every
// outer side open for the rafts the assembly adds; a raft it lets go in sinking is whole again.
TEST_F(ShipTemplatesTest, TheBossStartsAsACrossOfFiveRaftsOpenOnlyRoundTheOutside) {
    Core::Ship& boss = SpawnShip("prefabs/ships/boss", 0.0f, 0.0f);
    Frames(1);
    const std::vector<engine::Vector3> cross{{0, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {0, 0, 2}, {0, 0, -2}};
    ASSERT_EQ(boss.Rafts.size(), cross.size());
    const auto inCross = [&](engine::Vector3 p) {
        return std::any_of(cross.begin(), cross.end(),
                           [&](engine::Vector3 q) { return engine::math::SqrMagnitude(p - q) < 1e-4f; });
    };
    int outer = 0;
    for (std::size_t i = 0; i < cross.size(); ++i) {
        const Core::Raft& raft = *boss.Rafts[i];
        EXPECT_LT(engine::math::SqrMagnitude(InShip(boss, raft) - cross[i]), 1e-4f) << "raft " << i;
        for (const auto& side : raft.sides()) {
            SCOPED_TRACE(::testing::Message() << "raft " << i << " side " << side->gameObject().name());
            const bool inner = inCross(InShip(boss, raft) + 2.0f * side->LocalPosition);
            EXPECT_EQ(SideOpen(raft, side->LocalPosition), !inner);
            EXPECT_EQ(side->SideMeshRenderer->isActiveAndEnabled(), !inner) << "a rail only outside";
            outer += inner ? 0 : 1;
        }
    }
    EXPECT_EQ(outer, 12);
    const auto standard = Drawing(boss, "BossStandard");
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_LT(engine::math::SqrMagnitude(InShipPoint(boss, standard[0]->transform().position())), 1e-4f);

    // A raft that drifts off when the boss sinks is let go as loose: all four sides and rails back.
    for (const auto& raft : boss.Rafts) {
        raft->Inactivate(true);
        for (const auto& side : raft->sides()) {
            EXPECT_TRUE(side->gameObject().activeSelf());
            EXPECT_TRUE(side->SideMeshRenderer->isActiveAndEnabled());
        }
    }
}

}  // namespace
}  // namespace Kesto::testing
