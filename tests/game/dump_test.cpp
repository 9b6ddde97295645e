/*
 * Reads the JSON written by Dump back against scenes built for the purpose: a ship with its crew,
 * a camera group, and a world with money, pickups and unlocked buildings. The tests change the
 * game through its own calls, run frames where a change needs them, and take a new dump, because
 * an earlier one is a snapshot that does not follow. Things that do not exist are expected as
 * null.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/persistence/Prefs.h"
#include "engine/render/CameraRig.h"
#include "game/Balance/PPSave.h"
#include "game/Battle/IBattleStats.h"
#include "game/Game.h"
#include "game/Upgrades/IUpgradable.h"
#include "game/World/Pickups.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto {
namespace {

// The game's part of the harness dump, read against the ship it describes.
class GameDumpTest : public Units::testing::UnitsFixture {
protected:
    // Objects in ordered_json compare by the order of their names too, so an expected literal has
    // to list its names in the order Dump writes them, as target, weight, radius below.
    nlohmann::ordered_json DumpNow() {
        nlohmann::ordered_json dump;
        Dump(engine, dump);
        return dump;
    }
};

TEST_F(GameDumpTest, ShipFieldsFollowTheShip) {
    Core::Ship& ship = SpawnShip();
    Frames(1);
    Units::Unit& first = Aboard(ship);
    Aboard(ship);
    Aboard(ship);
    auto& stats = ship.GetSystem<Battle::IBattleStats>();
    {
        // Three soldiers at 10 health and 2 damage each give 30 and 6 while both factors are 1.
        const auto player = DumpNow()["player"];
        EXPECT_EQ(player["units"], 3);
        EXPECT_EQ(player["deadUnits"], 0);
        EXPECT_EQ(player["healthMod"], 1.0);
        EXPECT_EQ(player["damageMod"], 1.0);
        EXPECT_EQ(player["health"], 30.0);
        EXPECT_EQ(player["damage"], 6.0);
    }

    // Upgrades scale what the ship counts.
    auto& upgradable = ship.GetSystem<Battle::IUpgradable>();
    // 30 * 1.5 = 45 and 6 * 2.25 = 13.5; both factors are exact in binary, so plain equality holds
    // between float and double.
    upgradable.SetHealtyMod(1.5f);
    upgradable.SetDamageMod(2.25f);
    {
        const auto player = DumpNow()["player"];
        EXPECT_EQ(player["healthMod"], 1.5);
        EXPECT_EQ(player["damageMod"], 2.25);
        EXPECT_EQ(player["health"], 45.0);
        EXPECT_EQ(player["damage"], 13.5);
        EXPECT_DOUBLE_EQ(player["health"].get<double>(), stats.Healty());
    }

    // A soldier falls: it leaves the roster and is counted among the dead.
    first.SetHealty(0.0f);
    {
        // No frame runs after the blow, so both counts must already be right for this dump.
        const auto player = DumpNow()["player"];
        EXPECT_EQ(player["units"], 2);
        EXPECT_EQ(player["deadUnits"], 1);
    }
}

// The camera group as the rig sees it: members in order, a member whose object is gone named
// null, and no group at all as null.
TEST_F(GameDumpTest, CameraListsTheGroupsMembers) {
    EXPECT_TRUE(DumpNow()["camera"].is_null());
    auto& group = engine.scene().CreateGameObject("TargetGroup").AddComponent<engine::CameraTargetGroup>();
    engine::GameObject& a = engine.scene().CreateGameObject("Near");
    engine::GameObject& b = engine.scene().CreateGameObject("Far");
    group.AddMember(a.transform(), 0.25f, 5.0f);
    group.AddMember(b.transform(), 1.0f, 3.0f);
    // The object goes at the end of the frame, hence the frame before the dump; its entry in the
    // group stays, with its radius.
    engine.scene().Destroy(b);
    Frames(1);
    const auto camera = DumpNow()["camera"];
    ASSERT_EQ(camera["members"].size(), 2u);
    EXPECT_EQ(camera["members"][0],
              (nlohmann::ordered_json{{"target", "Near"}, {"weight", 0.25}, {"radius", 5.0}}));
    EXPECT_TRUE(camera["members"][1]["target"].is_null());
    EXPECT_EQ(camera["members"][1]["radius"], 3.0);
    EXPECT_TRUE(camera["position"].is_null()) << "no rig in this scene";
}

TEST_F(GameDumpTest, MoneyPickupsAndUnlockedBuildings) {
    engine.prefs().SetInt("Money", 70);
    Spawn("prefabs/world/chest", 10.0f, 0.0f);
    Spawn("prefabs/world/chest", 20.0f, 0.0f);
    Spawn("prefabs/world/barrel", 30.0f, 0.0f);
    Frames(1);
    {
        const auto dump = DumpNow();
        EXPECT_EQ(dump["money"], 70);
        EXPECT_EQ(dump["pickups"], nlohmann::ordered_json({{"chests", 2}, {"barrels", 1}}));
        EXPECT_TRUE(dump["unlocked"].is_null()) << "no unlock store was opened this run";
    }

    // A touched chest is on its way out: no longer counted, though it floats two seconds more.
    Core::Ship& ship = BareShip(1);
    ship.gameObject().SetName("Player");
    ship.transform().SetPosition({10.0f, 0.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(DumpNow()["pickups"]["chests"], 1);
    // The touched chest paid 25: 70 + 25 = 95.
    EXPECT_EQ(DumpNow()["money"], 95);

    std::vector<engine::AssetRef<Balance::UnlockableBuilding>> order;
    std::vector<std::shared_ptr<Balance::UnlockableBuilding>> buildings;
    for (const char* name : {"tower", "fan", "magnet"}) {
        buildings.push_back(std::make_shared<Balance::UnlockableBuilding>());
        buildings.back()->name = name;
        order.emplace_back(buildings.back());
    }
    Balance::PPSave& save = Balance::PPSave::Instance(order);
    // The player gets magnet, then tower through All; the enemies get only tower. The list has
    // tower first, so the expected order can come only from the unlocking.
    save.UnlockBuilding(Balance::Personality::Player, *buildings[2]);
    save.UnlockBuilding(Balance::Personality::All, *buildings[0]);
    const auto unlocked = DumpNow()["unlocked"];
    // Dropped after the dump is taken, since without a store "unlocked" is null, and before the
    // test ends, so that no later test finds this store open.
    Balance::PPSave::Forget();
    EXPECT_EQ(unlocked["player"], nlohmann::ordered_json::array({"magnet", "tower"})) << "in unlock order";
    EXPECT_EQ(unlocked["enemies"], nlohmann::ordered_json::array({"tower"}));
}

}  // namespace
}  // namespace Kesto
