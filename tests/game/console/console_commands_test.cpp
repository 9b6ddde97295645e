// The developer console in the game scene: the unlock name showing and hiding it, the player's
// ship's commands and the help listing every command with its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Config.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "game/Console/SecretName.h"
#include "game/Core/MovementSystem.h"
#include "game/UI/UpgradeEndStage.h"
#include "game/Upgrades/IUpgradable.h"
#include "tests/game/core/GameFixture.h"

namespace Kesto::Console {
namespace {

class ConsoleCommandsTest : public testing::GameFixture {
protected:
    ConsoleCommandsTest() {
        engine.content().BuildScene("scenes/game");
        Frames(2);
    }
    engine::DebugConsole& console() { return engine.platform().console(); }
    Core::Ship& player() {
        for (Core::Ship* ship : engine.scene().FindObjectsOfType<Core::Ship>()) {
            if (ship->CompareTag("Player")) {
                return *ship;
            }
        }
        throw engine::Error("no player ship");
    }
    Battle::IUpgradable& stats() { return player().GetSystem<Battle::IUpgradable>(); }

    engine::LogCapture log;
};

TEST_F(ConsoleCommandsTest, OnlyTheExactUnlockNameShowsTheConsole) {
    auto* secret = engine.scene().FindObjectOfType<SecretName>();
    ASSERT_NE(secret, nullptr);
    // The unlock name comes from the configuration; without one, no name shows the console.
    EXPECT_EQ(secret->secretName(), engine.platform().config().consoleUnlockName);
    secret->CheckName(secret->secretName());
    EXPECT_EQ(console().visible(), !secret->secretName().empty());

    const std::string name = "Tidewatch42";
    secret->SetSecretName(name);
    secret->CheckName("other");
    EXPECT_FALSE(console().visible());

    std::string lower = name;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Step {
        std::string typed;
        bool shown;
    };
    const Step steps[] = {
        {name, true},
        {name + " ", false},  // anything else hides it again
        {name, true},
        {lower, false},  // letter case counts
        {name.substr(0, 10), false},
        {"", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("typed '" + step.typed + "'");
        secret->CheckName(step.typed);
        EXPECT_EQ(console().visible(), step.shown);
    }
}

TEST_F(ConsoleCommandsTest, PlayerCommandsChangeTheShipsStats) {
    stats().SetHealtyMod(1.5f);
    stats().SetDamageMod(1.0f);
    const float health = stats().Healty();
    const float damage = stats().Damage();

    ASSERT_TRUE(console().Run("player.set.healty.mod 2"));
    EXPECT_FLOAT_EQ(stats().HealtyMod(), 2.0f);  // set, not multiplied by the bought 1.5
    ASSERT_TRUE(console().Run("player.set.damage.mod 3"));
    EXPECT_FLOAT_EQ(stats().DamageMod(), 3.0f);
    EXPECT_FLOAT_EQ(stats().Damage(), damage * 3.0f);

    const float scaledHealth = stats().Healty();
    EXPECT_FLOAT_EQ(scaledHealth, health / 1.5f * 2.0f);
    ASSERT_TRUE(console().Run("player.add.healty 25"));
    EXPECT_NEAR(stats().Healty(), scaledHealth + 25.0f, 1e-3f);
    ASSERT_TRUE(console().Run("player.add.damage 6"));
    EXPECT_NEAR(stats().Damage(), damage * 3.0f + 6.0f, 1e-3f);

    // Commands without their number, or with one where none is taken, change nothing.
    EXPECT_FALSE(console().Run("player.add.healty"));
    EXPECT_FALSE(console().Run("player.get.move.status 1"));
    EXPECT_FLOAT_EQ(stats().HealtyMod(), 2.0f);
}

// The console's multiplier holds only until the next health upgrade, which sets its own value.
TEST_F(ConsoleCommandsTest, TheNextHealthUpgradeSetsItsOwnMultiplier) {
    UI::MoreHpDeal deal;
    deal.Init();
    deal.Counter = 2;  // the third purchase
    deal.DealAction(&player());
    const float ownValue = stats().HealtyMod();
    ASSERT_GT(ownValue, 1.0f);
    ASSERT_TRUE(console().Run("player.set.healty.mod 2"));
    EXPECT_FLOAT_EQ(stats().HealtyMod(), 2.0f);
    deal.Counter = 2;
    deal.DealAction(&player());
    EXPECT_FLOAT_EQ(stats().HealtyMod(), ownValue);  // not 2, and not 2 raised by the upgrade
}

TEST_F(ConsoleCommandsTest, MoveStatusLogsTheMovementFlag) {
    auto& movement = player().GetSystem<Core::MovementSystem>();
    for (const bool enabled : {true, false}) {
        movement.Enable = enabled;
        log.Clear();
        ASSERT_TRUE(console().Run("player.get.move.status"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                                 std::string("Player movement enabled: ") + (enabled ? "true" : "false")));
    }
}

TEST_F(ConsoleCommandsTest, TheCommandsGoWithThePlayersShip) {
    engine.scene().Destroy(player().gameObject());
    Frames(1);
    for (const char* name : {"player.add.healty", "player.add.damage", "player.set.healty.mod",
                             "player.set.damage.mod", "player.get.move.status"}) {
        EXPECT_FALSE(console().HasCommand(name)) << name;
    }
    EXPECT_TRUE(console().HasCommand("call.gpreview"));
}

// Every command of the game with its description, as the help lists them. The unlock store's
// command comes with the store, which this scene has not made yet: it is checked when present.
TEST_F(ConsoleCommandsTest, HelpListsEveryCommandWithItsDescription) {
    struct Expected {
        const char* name;
        const char* description;
        bool always;  // registered once the game scene runs
    };
    const Expected table[] = {
        {"call.boss", "Call boss", true},
        {"call.units", "Call 4 units to help", true},
        {"call.help", "Help on start", true},
        {"call.win", "End stage, and call win state", true},
        {"call.lose", "End stage, and call lose state", true},
        {"call.levelwin", "call win level", true},
        {"revive.player", "Revive", true},
        {"call.gpreview", "Calling in game google play review sdk.", true},
        {"player.add.healty", "", true},
        {"player.add.damage", "", true},
        {"player.set.healty.mod", "", true},
        {"player.set.damage.mod", "", true},
        {"player.get.move.status", "", true},
        {"call.showsave", "Show cashed save", false},  // once the unlock store exists
        {"show.merd", "Show test ads page", true},
    };
    const auto commands = console().Commands();
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        const auto it =
            std::find_if(commands.begin(), commands.end(),
                         [&](const engine::DebugConsole::Command& c) { return c.name == e.name; });
        if (it == commands.end()) {
            EXPECT_FALSE(e.always) << "not registered";
            continue;
        }
        EXPECT_EQ(it->description, e.description);
    }
    const auto help = console().Run("help");
    ASSERT_TRUE(help);
    EXPECT_NE(help.message.find("call.gpreview - Calling in game google play review sdk."),
              std::string::npos);
}

}  // namespace
}  // namespace Kesto::Console
