#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/StandInScreens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/StandIns.h"
#include "engine/ui/UI.h"
#include "tests/support/Engine.h"

namespace {

using engine::AdState;
using engine::StandInAdScreens;

// Loading and showing must name the same unit; the test page prints this string in front of the
// unit's load state.
constexpr const char* kUnit = "2a2f796790addcf8";

// The window's picture of the advert stand-in, driven frame by frame as the window's loop does.
class StandInScreensTest : public ::testing::Test {
protected:
    static engine::EngineConfig Config() {
        engine::EngineConfig config = support::BareConfig();
        config.platform.adShowSeconds = 3.0f;
        return config;
    }
    // Declared before the screens, which are built from it and so are also destroyed before it.
    engine::Engine engine{Config()};
    StandInAdScreens screens{engine};
    engine::StandInAds& ads() { return engine.platform().standIn()->ads(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The screens look at the advert state before the engine advances it, so what the last
            // iteration's engine frame changed is picked up here in the next one.
            screens.Update();
            engine.Frame(support::FrameSeconds);
        }
    }
    std::string TextAt(const std::string& path) {
        engine::GameObject* object = engine.scene().Find(path);
        auto* text = object != nullptr ? object->GetComponent<engine::ui::Text>() : nullptr;
        // A missing object or component gives a marker with the path instead of a null
        // dereference, so a failed comparison shows which lookup went wrong.
        return text != nullptr ? text->text() : "<none at " + path + ">";
    }
    void ShowAnAdvert() {
        ads().SetSdkKey("key");
        ads().Initialize();
        Frames(1);
        ads().LoadRewardedAd(kUnit);
        // Loading takes time in frames; showing is asked for only after about a second of them,
        // when the unit is ready.
        Frames(61);
        ads().ShowRewardedAd(kUnit);
        Frames(2);  // displayed, then the overlay comes up
    }
};

TEST_F(StandInScreensTest, AShownAdvertCoversTheScreenCountsDownAndCanBeClosedEarly) {
    ShowAnAdvert();
    ASSERT_TRUE(screens.advertShown());
    const std::string root = StandInAdScreens::AdvertName;
    EXPECT_EQ(TextAt(root + "/Countdown"), "The advert ends in 3 s");
    Frames(60);
    EXPECT_EQ(TextAt(root + "/Countdown"), "The advert ends in 2 s");

    int hidden = 0;
    // Added once the advert is up, so the count covers just the closing. The click raises the
    // event before it returns, which is why it is checked without running a frame.
    ads().OnRewardedHidden.Add([&](const std::string&) { ++hidden; });
    engine::GameObject* close = engine.scene().Find(root + "/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->GetComponent<engine::ui::Button>()->Click());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(ads().state(), AdState::Empty);
    Frames(2);
    EXPECT_FALSE(screens.advertShown());
    EXPECT_EQ(engine.scene().Find(root), nullptr);
}

TEST_F(StandInScreensTest, AnAdvertThatEndsByItselfTakesItsOverlayAlong) {
    ShowAnAdvert();
    ASSERT_TRUE(screens.advertShown());
    // 180 frames cover the three seconds set in Config; the one extra frame below lets the screens
    // notice the end.
    Frames(180);
    EXPECT_EQ(ads().state(), AdState::Empty);
    Frames(1);
    EXPECT_FALSE(screens.advertShown());
}

TEST_F(StandInScreensTest, TheTestPageListsTheSdkState) {
    // The page opens before any key or initialisation, so its first text has to describe an SDK
    // that has not started and has no units.
    ads().ShowMediationTestPage();
    Frames(1);
    ASSERT_TRUE(screens.testPageShown());
    const std::string state = std::string(StandInAdScreens::TestPageName) + "/State";
    EXPECT_NE(TextAt(state).find("SDK: not started"), std::string::npos) << TextAt(state);
    EXPECT_NE(TextAt(state).find("none asked for yet"), std::string::npos);

    ads().SetSdkKey("key");
    ads().Initialize();
    Frames(1);
    ads().LoadRewardedAd(kUnit);
    Frames(1);
    EXPECT_NE(TextAt(state).find("SDK: initialised"), std::string::npos) << TextAt(state);
    EXPECT_NE(TextAt(state).find(std::string(kUnit) + ": Loading"), std::string::npos) << TextAt(state);
    Frames(60);
    EXPECT_NE(TextAt(state).find(std::string(kUnit) + ": Ready"), std::string::npos) << TextAt(state);

    engine::GameObject* close = engine.scene().Find(std::string(StandInAdScreens::TestPageName) + "/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->GetComponent<engine::ui::Button>()->Click());
    Frames(1);
    EXPECT_FALSE(screens.testPageShown());
}

}  // namespace
