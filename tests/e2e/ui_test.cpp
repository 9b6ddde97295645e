/*
 * Drives a scene's widgets from scripts and judges the result by the JSON dumps the run prints.
 * Each test gives Sim a script and an empty TempDir, then reads the dumps in script order, so
 * adding or removing a `dump` line shifts the indexes checked below it. Widgets are named by their
 * path in the scene. One test covers clicks and typing that work, one the stick command beside an
 * idle joystick widget, and one the commands that end a script early.
 */
#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;

// content/scenes/uitest: the sandbox's player ship under a screen whose widgets are wired to it
// (rename, show/hide, name entry), next to a locked button, a closed menu and the joystick.
constexpr const char* Scene = "--scene uitest";

TEST(UiHarnessTest, ClickAndTypeActThroughTheWidgets) {
    TempDir dir;
    const auto result =
        Sim("dump\n"
            "click Canvas/Safe/Panel/Rename\n"
            "dump\n"
            "type Canvas/Safe/Panel/Name   Nova  Raiders of the sea  # cut to 12 characters\n"
            "dump\n"
            "click Canvas/Safe/Panel/ShowShip  # a toggle: the ship hides\n"
            "dump\n"
            "click Canvas/Safe/Panel/ShowShip\n"
            "dump\n",
            dir, Scene);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 5u);
    // The blanks between the path and the text are dropped while the double blank inside it
    // counts: "Nova  Raider" is exactly 12 characters, so the "s" of "Raiders" is the first one
    // cut.
    EXPECT_EQ(dumps[0]["player"]["name"], "Player");
    EXPECT_EQ(dumps[1]["player"]["name"], "Raider");
    EXPECT_EQ(dumps[2]["player"]["name"], "Nova  Raider");
    EXPECT_TRUE(dumps[3]["player"].is_null());
    // Hiding the ship must not lose the typed name, so the last dump repeats the one before the
    // toggle.
    EXPECT_EQ(dumps[4]["player"]["name"], "Nova  Raider");
}

TEST(UiHarnessTest, TheJoystickWidgetLeavesTheStickCommandAlone) {
    TempDir dir;
    const auto result = Sim("stick 1 0\nwait 1\ndump\nstick 0 0\nwait 0.5\ndump\n", dir, Scene);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["player"]["direction"], nlohmann::json::array({1.0, 0.0}));
    EXPECT_GT(dumps[0]["player"]["position"][0].get<double>(), 1.0) << "no finger is on the joystick widget";
    EXPECT_EQ(dumps[1]["player"]["direction"], nlohmann::json::array({0.0, 0.0}));
}

TEST(UiHarnessTest, WidgetsThatCannotBeUsedStopTheScriptWithStatusTwo) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"click Canvas/Safe/Nothing", "click: no object at 'Canvas/Safe/Nothing'"},
        {"click Canvas/Safe/Menu/Close", "click: 'Canvas/Safe/Menu/Close' is inactive"},
        {"click Canvas/Safe/Panel/Locked",
         "click: the Button at 'Canvas/Safe/Panel/Locked' is not interactable"},
        {"click Canvas/Safe/Title", "click: no Button at 'Canvas/Safe/Title'"},
        {"type Canvas/Safe/Panel/Rename Bob", "type: no InputField at 'Canvas/Safe/Panel/Rename'"},
        {"type Canvas/Safe/Panel/Name", "usage: type PATH TEXT"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = Sim(std::string("dump\n") + c.line + "\ndump\n", dir, Scene);
        EXPECT_EQ(result.status, 2) << c.line;
        EXPECT_NE(result.err.find(std::string("script line 2: '") + c.line + "': " + c.expected),
                  std::string::npos)
            << c.line << " gave: " << result.err;
        // Only the dump before the bad command is there: the script stops at the error instead of
        // skipping it.
        EXPECT_EQ(result.Dumps().size(), 1u) << c.line;
    }
}

}  // namespace
