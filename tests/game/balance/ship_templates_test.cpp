// The enemy and boss templates the generator grows its islands from: what the assembly and the
// level flow rely on, and the boss's standard, the mark that tells it from every other island.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/Core/ConnectSystem.h"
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
};

TEST_F(ShipTemplatesTest, EnemyAndBossCarryWhatTheAssemblyAndTheLevelFlowUse) {
    const struct {
        const char* prefab;
        bool standard;  // the boss's mark
    } cases[] = {{"prefabs/ships/enemy", false}, {"prefabs/ships/boss", true}};
    float z = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefab);
        Core::Ship& ship = SpawnShip(c.prefab, 0.0f, z += 20.0f);
        Frames(1);
        // Grown from one raft by ray casts and joined through its own connect system; a body the
        // assembly moves; the modifiers the enemy modificator raises.
        ASSERT_EQ(ship.Rafts.size(), 1u);
        EXPECT_TRUE(ship.HasSystem<Core::ConnectSystem>());
        EXPECT_TRUE(ship.HasSystem<Battle::IUpgradable>());
        EXPECT_NE(ship.GetComponent<engine::Rigidbody>(), nullptr);
        // Sinking the boss wins the stage through its death event.
        EXPECT_NE(ship.GetComponentInChildren<World::DeathEventSystem>(), nullptr);

        const auto standard = Drawing(ship, "BossStandard");
        if (!c.standard) {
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

}  // namespace
}  // namespace Kesto::testing
