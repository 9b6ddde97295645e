#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/Battle/IBattleStats.h"
#include "game/Game.h"
#include "game/Upgrades/IUpgradable.h"
#include "tests/game/units/UnitsFixture.h"

namespace Kesto {
namespace {

// The game's part of the harness dump, read against the ship it describes.
class GameDumpTest : public Units::testing::UnitsFixture {
protected:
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
        const auto player = DumpNow()["player"];
        EXPECT_EQ(player["units"], 2);
        EXPECT_EQ(player["deadUnits"], 1);
    }
}

}  // namespace
}  // namespace Kesto
