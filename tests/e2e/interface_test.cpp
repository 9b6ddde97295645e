// The game scene's interface through the harness: settings that outlive a restart, the reset that
// asks first, the back key, and the interface fitted to a phone's safe area at three screen shapes
// (pictures taken when this machine can render offscreen).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/e2e/Run.h"

namespace {

using e2e::Sim;
using e2e::TempDir;
using nlohmann::json;
using Strings = std::vector<std::string>;

// The game scene (boot scene first, as `play` and a phone start), the terms already answered.
constexpr const char* Accept = "wait 0.5\nclick Canvas/Terms/Accept\n";

TEST(InterfaceRunTest, SettingsTogglesKeepTheirStateAcrossARestart) {
    TempDir dir;
    const auto first = Sim(std::string(Accept) +
                               "click Canvas/HUD/Settings\n"
                               "click Canvas/Settings/Sound\n"
                               "click Canvas/Settings/Vibro\n"
                               "click Canvas/Settings/Water\n"
                               "dump\n"
                               "click Canvas/Settings/Close\n"
                               "dump\n",
                           dir);
    ASSERT_EQ(first.status, 0) << first.err;
    auto dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["settings"],
              json({{"sound", 1}, {"vibro", 1}, {"water", 1}, {"uiScale", 0}, {"reduceMotion", 0}}));
    EXPECT_EQ(dumps[0]["screens"], json(Strings{"settings"}));
    EXPECT_EQ(dumps[0]["timeScale"], 0.0) << "the open panel pauses the game";
    EXPECT_EQ(dumps[1]["timeScale"], 1.0);
    EXPECT_EQ(dumps[1]["screens"], json::array());

    // The same player starts again: everything stays off, the terms are not asked again, and one tap
    // on each toggle switches its feature back on.
    const auto second =
        Sim("wait 0.5\ndump\n"
            "click Canvas/HUD/Settings\n"
            "click Canvas/Settings/Sound\n"
            "click Canvas/Settings/Vibro\n"
            "click Canvas/Settings/Water\n"
            "dump\n",
            dir);
    ASSERT_EQ(second.status, 0) << second.err;
    dumps = second.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["settings"],
              json({{"sound", 1}, {"vibro", 1}, {"water", 1}, {"uiScale", 0}, {"reduceMotion", 0}}));
    EXPECT_EQ(dumps[0]["screens"], json::array());
    EXPECT_EQ(dumps[0]["volume"], 0.0);
    EXPECT_EQ(dumps[1]["settings"],
              json({{"sound", 0}, {"vibro", 0}, {"water", 0}, {"uiScale", 0}, {"reduceMotion", 0}}));
    EXPECT_EQ(dumps[1]["volume"], 1.0);
}

// Text size steps through three sizes and back to the first; reduce motion switches on and off;
// both outlive a restart, and the text size shows on the button and in the stored prefs.
TEST(InterfaceRunTest, TextSizeAndReduceMotionPersistAndCycle) {
    TempDir dir;
    const auto first = Sim(std::string(Accept) +
                               "click Canvas/HUD/Settings\n"
                               "click Canvas/Settings/TextSize\n"
                               "dump\n"
                               "click Canvas/Settings/TextSize\n"
                               "click Canvas/Settings/ReduceMotion\n"
                               "dump\n",
                           dir);
    ASSERT_EQ(first.status, 0) << first.err;
    auto dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["settings"]["uiScale"], 1);
    EXPECT_EQ(dumps[0]["settings"]["reduceMotion"], 0);
    EXPECT_EQ(dumps[1]["settings"]["uiScale"], 2);
    EXPECT_EQ(dumps[1]["settings"]["reduceMotion"], 1);
    EXPECT_EQ(dumps[1]["prefs"]["UIScale"], 2);
    EXPECT_EQ(dumps[1]["prefs"]["ReduceMotion"], 1);

    const auto second =
        Sim("wait 0.5\ndump\n"
            "click Canvas/HUD/Settings\n"
            "click Canvas/Settings/TextSize\n"
            "click Canvas/Settings/ReduceMotion\n"
            "dump\n",
            dir);
    ASSERT_EQ(second.status, 0) << second.err;
    dumps = second.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["settings"]["uiScale"], 2) << "kept across the restart";
    EXPECT_EQ(dumps[0]["settings"]["reduceMotion"], 1);
    EXPECT_EQ(dumps[1]["settings"]["uiScale"], 0) << "after the largest comes the normal size";
    EXPECT_EQ(dumps[1]["settings"]["reduceMotion"], 0);
}

TEST(InterfaceRunTest, ResetAsksFirstAndThenClearsTheStore) {
    TempDir dir;
    const auto result = Sim(std::string("pref Money 120\npref Level 3\npref Name Nova\n") + Accept +
                                "click Canvas/HUD/Settings\n"
                                "click Canvas/Settings/Reset\n"
                                "dump\n"
                                "click Canvas/ResetConfirm/No\n"
                                "dump\n"
                                "click Canvas/Settings/Reset\n"
                                "click Canvas/ResetConfirm/Yes\n"
                                "wait 0.5\n"
                                "dump\n",
                            dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["screens"], json(Strings{"settings", "resetConfirm"}));
    EXPECT_EQ(dumps[0]["prefs"]["Money"], 120) << "asking wipes nothing";
    EXPECT_EQ(dumps[1]["screens"], json(Strings{"settings"}));
    EXPECT_EQ(dumps[1]["prefs"]["Level"], 3);
    // The store holds only what a fresh install's start screen writes: a new island name, skin 0
    // unlocked, no extra money; progress, money and settings are gone.
    json fresh = dumps[2]["prefs"];
    EXPECT_EQ(fresh.value("ExtraMoney", -1), 0);
    EXPECT_EQ(fresh.value("UnlockedSkin0", 0), 1);
    EXPECT_EQ(fresh.value("Name", "").substr(0, 6), "Player");
    for (const char* written : {"ExtraMoney", "Name", "UnlockedSkin0"}) {
        fresh.erase(written);
    }
    EXPECT_EQ(fresh, json::object()) << "the store is as on a fresh install";
    EXPECT_EQ(dumps[2]["screens"], json(Strings{"terms"})) << "the reloaded scene asks for the terms again";
    EXPECT_EQ(dumps[2]["timeScale"], 1.0);
}

TEST(InterfaceRunTest, TheBackKeyClosesPanelsThenQuitsOnASecondPress) {
    TempDir dir;
    const auto result = Sim(std::string(Accept) +
                                "click Canvas/HUD/Settings\n"
                                "key Escape\nframes 1\ndump\n"
                                "key Escape\nframes 1\ndump\n"
                                "key Escape\nframes 1\n"
                                "dump\n",
                            dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto dumps = result.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << "the second press with no panel open quit before the last dump";
    EXPECT_EQ(dumps[0]["screens"], json::array());
    EXPECT_EQ(dumps[1]["screens"], json(Strings{"quitNotice"}));
    // Saved before quitting: the next run does not ask for the terms.
    const auto again = Sim("wait 0.2\ndump\n", dir);
    ASSERT_EQ(again.Dumps().size(), 1u);
    EXPECT_EQ(again.Dumps()[0]["screens"], json::array());
}

TEST(InterfaceRunTest, BadSafeAreasAndScreensAreRefusedWithStatusTwo) {
    struct Case {
        const char* options;
        const char* expected;
    };
    const Case cases[] = {
        {"--safe-area 0,0,1080", "X,Y,W,H"},
        {"--safe-area 0,0,-5,100", "X,Y,W,H"},
        {"--safe-area 0,0,0,100", "above 0"},
        {"--safe-area 0,100,1080,1900", "does not lie on the 1080x1920 screen"},
        {"--screen 1080", "WxH"},
        {"--screen 1080x2400 --safe-area 0,0,1200,2400", "does not lie on the 1080x2400 screen"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto result = Sim("quit\n", dir, c.options);
        EXPECT_EQ(result.status, 2) << c.options;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << c.options << ": " << result.err;
    }
}

// A picture as rows of RGB, or empty when it cannot be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Brightness (0..765) of the pixel at x, y counted from the top-left corner.
    int Brightness(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return rgb[at] + rgb[at + 1] + rgb[at + 2];
    }
};

Picture Load(const std::filesystem::path& png) {
    Picture picture;
    int channels = 0;
    std::uint8_t* data = stbi_load(png.string().c_str(), &picture.width, &picture.height, &channels, 3);
    if (data != nullptr) {
        picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 3);
        stbi_image_free(data);
    }
    return picture;
}

// The HUD and the settings panel at the reference phone, a tall phone with a notch (132 px on top,
// a 102 px gesture bar below) and a tablet. The controls' rectangles are checked against the safe area
// in tests/game/ui; here the pictures show it: nothing of the HUD draws into the notch.
TEST(InterfaceRunTest, TheInterfaceFitsTheSafeAreaAtThreeScreenShapes) {
    struct Shape {
        const char* name;
        const char* options;
        int width;
        int height;
    };
    const Shape shapes[] = {
        {"phone", "--screen 1080x1920", 1080, 1920},
        {"notch", "--screen 1080x2400 --safe-area 0,102,1080,2166", 1080, 2400},
        {"tablet", "--screen 1536x2048", 1536, 2048},
    };
    TempDir dir;
    std::vector<Picture> huds;
    for (const Shape& shape : shapes) {
        const auto hud = dir.path() / (std::string(shape.name) + "_hud.png");
        const auto settings = dir.path() / (std::string(shape.name) + "_settings.png");
        TempDir data;
        const auto result =
            Sim(std::string(Accept) + "wait 0.5\nscreenshot " + hud.string() +
                    "\nclick Canvas/HUD/Settings\nframes 2\nscreenshot " + settings.string() + "\n",
                data, shape.options);
        if (result.status != 0 && result.err.find("no offscreen") != std::string::npos) {
            GTEST_SKIP() << result.err;
        }
        ASSERT_EQ(result.status, 0) << shape.name << ": " << result.err;
        const Picture picture = Load(hud);
        ASSERT_EQ(picture.width, shape.width) << shape.name;
        ASSERT_EQ(picture.height, shape.height) << shape.name;
        EXPECT_EQ(Load(settings).width, shape.width);
        huds.push_back(picture);
    }
    // On the notched phone the strip above the safe area (132 px) shows the bright sea; the money
    // pill, dark over it, starts below the strip (36 px below: 32 canvas units at its scale).
    const Picture& notch = huds[1];
    int strip = 0;
    int pill = 0;
    for (int x = 60; x < 280; x += 20) {
        strip += notch.Brightness(x, 90);
        pill += notch.Brightness(x, 226);
    }
    EXPECT_LT(pill, strip * 8 / 10) << "the pill lies below the notch, not in it";
}

}  // namespace
