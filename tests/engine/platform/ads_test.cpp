#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

namespace {

using engine::AdError;
using engine::AdState;

constexpr const char* kUnit = "2a2f796790addcf8";
// Frame counts below read as time at 60 to the second: 60 frames cover the one-second load delay,
// 300 are five seconds.
constexpr float kFrame = 1.0f / 60.0f;

// A stand-in platform whose advert callbacks are written down, in order, as "what:unit[:detail]".
class StandInAdsTest : public ::testing::Test {
protected:
    // May be called again within a test to change the options. That replaces the platform and
    // subscribes the recorders afresh, but leaves the entries already in events.
    void Build(engine::PlatformOptions options) {
        platform = std::make_unique<engine::StandInPlatform>(options, std::filesystem::path());
        auto& ads = platform->ads();
        ads.OnInitialized.Add([this] { events.push_back("initialized"); });
        ads.OnRewardedLoaded.Add([this](const std::string& id) { events.push_back("loaded:" + id); });
        ads.OnRewardedLoadFailed.Add([this](const std::string& id, const AdError& error) {
            // The code's name goes into the entry, so a test can tell apart failures that come
            // through the same callback.
            events.push_back("load failed:" + id + ":" + std::string(engine::AdErrorCodeName(error.code)));
        });
        ads.OnRewardedDisplayed.Add([this](const std::string& id) { events.push_back("displayed:" + id); });
        ads.OnRewardedDisplayFailed.Add([this](const std::string& id, const AdError& error) {
            events.push_back("display failed:" + id + ":" + std::string(engine::AdErrorCodeName(error.code)));
        });
        ads.OnRewardedClicked.Add([this](const std::string& id) { events.push_back("clicked:" + id); });
        ads.OnRewardedHidden.Add([this](const std::string& id) { events.push_back("hidden:" + id); });
        ads.OnRewardedRewardReceived.Add([this](const std::string& id, const engine::AdReward& reward) {
            events.push_back("reward:" + id + ":" + reward.label + "x" + std::to_string(reward.amount));
        });
    }

    void SetUp() override {
        engine::PlatformOptions options;
        options.adShowSeconds = 0.0f;  // adverts stay on screen until a test closes them
        Build(options);
    }

    engine::StandInAds& ads() { return platform->ads(); }
    // Time passes for the platform only here, so a test decides exactly which frame a callback
    // falls in.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->Tick(kFrame);
        }
    }
    // Initialises the SDK and loads the unit to Ready, then forgets the events so far.
    void StartAndLoad() {
        ads().SetSdkKey("key");
        ads().Initialize();
        Frames(1);
        ads().LoadRewardedAd(kUnit);
        Frames(60);
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(ads().IsRewardedAdReady(kUnit));
        events.clear();
    }

    std::unique_ptr<engine::StandInPlatform> platform;
    std::vector<std::string> events;
};

TEST_F(StandInAdsTest, InitialisesOnTheNextTickAndLoadsAfterItsDelay) {
    ads().SetSdkKey("key");
    ads().Initialize();
    // Initialize only asks for the start. The state changes in the tick that follows, which is
    // also when the callback is recorded.
    EXPECT_FALSE(ads().isInitialized());
    Frames(1);
    EXPECT_TRUE(ads().isInitialized());
    EXPECT_EQ(events, (std::vector<std::string>{"initialized"}));

    ads().LoadRewardedAd(kUnit);
    EXPECT_EQ(ads().state(), AdState::Loading);
    Frames(59);
    EXPECT_FALSE(ads().IsRewardedAdReady(kUnit));
    ads().LoadRewardedAd(kUnit);  // asking again while loading neither restarts nor doubles the load
    // This is the 60th frame since the first request. Had the second request restarted the delay,
    // 59 more frames would be needed; had it doubled the load, the list below would hold two
    // loaded entries.
    Frames(1);
    EXPECT_TRUE(ads().IsRewardedAdReady(kUnit));
    // Readiness belongs to the unit asked about, so a different id is not ready even now.
    EXPECT_FALSE(ads().IsRewardedAdReady("ffffffffffffffff"));
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", std::string("loaded:") + kUnit}));
}

TEST_F(StandInAdsTest, ShowRunsDisplayedThenClickRewardAndHiddenInOrder) {
    StartAndLoad();
    ads().ShowRewardedAd(kUnit);
    EXPECT_TRUE(events.empty());  // the display arrives on the next frame, like a real SDK's
    Frames(1);
    EXPECT_EQ(ads().state(), AdState::Showing);
    EXPECT_FALSE(ads().IsRewardedAdReady(kUnit));
    Frames(600);  // without a show time it stays on screen

    // Click, Reward and Close report whether they applied, which is why the repeated Reward and
    // the Close after the advert has gone return false.
    EXPECT_TRUE(ads().Click());
    EXPECT_TRUE(ads().Reward());
    EXPECT_FALSE(ads().Reward());  // one reward per advert
    EXPECT_TRUE(ads().Close());
    const std::string u = kUnit;
    EXPECT_EQ(events, (std::vector<std::string>{"displayed:" + u, "clicked:" + u, "reward:" + u + ":Rewardx1",
                                                "hidden:" + u}));
    EXPECT_EQ(ads().state(), AdState::Empty);  // used up until the next load
    EXPECT_FALSE(ads().Close());
}

TEST_F(StandInAdsTest, AnAdvertOnScreenClosesItselfWithItsRewardAfterTheShowTime) {
    engine::PlatformOptions options;
    options.adShowSeconds = 5.0f;
    // Replaces the platform from SetUp, whose show time of zero would keep the advert open.
    Build(options);
    StartAndLoad();
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    // The advert appeared in the frame before, so 299 of its 300 frames are now spent and one
    // frame, about 0.0167 seconds, is left. The tolerance takes up the rounding of repeated float
    // steps.
    Frames(299);
    EXPECT_EQ(ads().state(), AdState::Showing);
    EXPECT_NEAR(ads().showTimeLeft(), kFrame, 1e-4);
    Frames(1);
    const std::string u = kUnit;
    EXPECT_EQ(events,
              (std::vector<std::string>{"displayed:" + u, "reward:" + u + ":Rewardx1", "hidden:" + u}));
}

TEST_F(StandInAdsTest, FailuresArriveThroughTheirCallbacks) {
    struct Case {
        const char* name;
        const char* adsMode;
        bool offline;
        bool showWithoutLoad;
        std::string expected;
    };
    const std::string u = kUnit;
    // The first two cases fail while loading. The third loads normally and fails when shown, and
    // the last asks for a show with nothing loaded.
    const Case cases[] = {
        {"no fill", "nofill", false, false, "load failed:" + u + ":NoFill"},
        {"offline", "fill", true, false, "load failed:" + u + ":NetworkError"},
        {"display fails", "fail", false, false, "display failed:" + u + ":DisplayFailed"},
        {"not ready", "fill", false, true, "display failed:" + u + ":NotReady"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PlatformOptions options;
        options.adsMode = c.adsMode;
        options.offline = c.offline;
        Build(options);
        // No key has been set here, and initialisation still goes through.
        ads().Initialize();
        Frames(1);
        if (!c.showWithoutLoad) {
            ads().LoadRewardedAd(kUnit);
            Frames(60);
        }
        // The show is requested even after a failed load, so the list may hold more than the
        // expected entry. The check therefore searches for that entry instead of comparing the
        // whole list.
        ads().ShowRewardedAd(kUnit);
        Frames(1);
        EXPECT_NE(std::find(events.begin(), events.end(), c.expected), events.end());
        // Matches the start of each entry: "displayed:" counts, "display failed:" does not.
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.rfind("displayed", 0) == 0; }),
                  0);
        EXPECT_EQ(ads().state(), AdState::Empty);
        // Build keeps old entries, so without this one case's events would be searched in the
        // next.
        events.clear();
    }
}

TEST_F(StandInAdsTest, ALoadBeforeInitialisationFails) {
    ads().LoadRewardedAd(kUnit);
    Frames(60);
    EXPECT_EQ(events, (std::vector<std::string>{std::string("load failed:") + kUnit + ":NotInitialized"}));
}

TEST_F(StandInAdsTest, HandlersMayCallBackIntoTheSdk) {
    // The game's close procedure preloads the next advert from inside the hidden callback.
    ads().OnRewardedHidden.Add([this](const std::string& id) { ads().LoadRewardedAd(id); });
    StartAndLoad();
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    ads().Close();
    // The load started inside the hidden handler must survive Close. If Close set the state to
    // Empty after calling the handlers, that load would be lost.
    EXPECT_EQ(ads().state(), AdState::Loading);
    Frames(60);
    EXPECT_TRUE(ads().IsRewardedAdReady(kUnit));
}

TEST_F(StandInAdsTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    ads().OnRewardedLoaded.Assign(
        [](const std::string&) { throw engine::Error("Loading screen is missing"); });
    // Registered after the handler that throws, so "second" is recorded only if the remaining
    // handlers are still called.
    ads().OnRewardedLoaded.Add([this](const std::string&) { events.push_back("second"); });
    engine::LogCapture log;
    ads().Initialize();
    Frames(1);
    ads().LoadRewardedAd(kUnit);
    Frames(60);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Loading screen is missing"));
    EXPECT_EQ(events.back(), "second");
    EXPECT_TRUE(ads().IsRewardedAdReady(kUnit));
}

TEST_F(StandInAdsTest, HarnessWordsDriveTheLastUsedUnit) {
    std::string error;
    EXPECT_FALSE(ads().Drive("show", &error));
    EXPECT_EQ(error, "ad show: no advert unit has been loaded or shown yet");
    // No unit has been used yet, but the message is about the word: an unknown action is reported
    // ahead of a missing unit.
    EXPECT_FALSE(ads().Drive("skip", &error));
    EXPECT_EQ(error,
              "unknown ad action \"skip\" (expected load, show, close, click, reward, fail or finish)");

    ads().Initialize();
    Frames(1);
    ads().LoadRewardedAd(kUnit);
    // What fail reports depends on the state: NoFill while loading, as here, and DisplayFailed
    // once the advert is showing, as at the end of this test.
    EXPECT_TRUE(ads().Drive("fail"));  // a load under way fails now
    EXPECT_TRUE(ads().Drive("load"));  // and a forced load fills at once
    EXPECT_FALSE(ads().Drive("close", &error));
    EXPECT_EQ(error, "ad close: not possible while the advert is Ready");
    // No tick runs between these words, yet the displayed entry is expected, unlike
    // ShowRewardedAd, which needs a frame.
    EXPECT_TRUE(ads().Drive("show"));
    EXPECT_TRUE(ads().Drive("reward"));
    EXPECT_TRUE(ads().Drive("fail"));  // an advert on screen can still fail
    const std::string u = kUnit;
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "load failed:" + u + ":NoFill", "loaded:" + u,
                                                "displayed:" + u, "reward:" + u + ":Rewardx1",
                                                "display failed:" + u + ":DisplayFailed"}));
}

// `ad finish` watches the advert to its end: the reward it has not yet granted, then hidden.
TEST_F(StandInAdsTest, FinishGrantsTheRewardOnceAndCloses) {
    const std::string u = kUnit;
    // Both passes use the same platform, so the second one also starts from an advert that has
    // been used up.
    for (const bool rewardedFirst : {false, true}) {
        events.clear();
        ads().Initialize();
        Frames(1);
        ads().LoadRewardedAd(kUnit);
        ASSERT_TRUE(ads().Drive("load"));
        ASSERT_TRUE(ads().Drive("show"));
        if (rewardedFirst) {
            ASSERT_TRUE(ads().Drive("reward"));
        }
        EXPECT_TRUE(ads().Drive("finish"));
        EXPECT_EQ(ads().state(), AdState::Empty);
        // Only the last two entries matter here; those from starting, loading and showing come
        // before them.
        const std::vector<std::string> tail(events.end() - 2, events.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"reward:" + u + ":Rewardx1", "hidden:" + u}));
        EXPECT_FALSE(ads().Drive("finish"));  // nothing on screen any more
    }
}

// An advert the script has touched is the script's: it stays on screen past its show time until the
// script ends it; the next advert plays by itself again.
TEST_F(StandInAdsTest, AScriptedAdvertDoesNotCloseItself) {
    engine::PlatformOptions options;
    options.adShowSeconds = 3.0f;
    Build(options);
    StartAndLoad();
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    ASSERT_TRUE(ads().Drive("click"));
    EXPECT_TRUE(ads().scripted());
    // Ten seconds, well past the three-second show time, so only the script's click can be holding
    // the advert open.
    Frames(600);
    EXPECT_EQ(ads().state(), AdState::Showing);
    ASSERT_TRUE(ads().Drive("close"));
    EXPECT_FALSE(ads().scripted());

    ads().LoadRewardedAd(kUnit);
    // One frame more than the load delay needs.
    Frames(61);
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    Frames(180);  // three seconds on screen
    EXPECT_EQ(ads().state(), AdState::Empty);
    const std::string u = kUnit;
    const std::vector<std::string> tail(events.end() - 2, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reward:" + u + ":Rewardx1", "hidden:" + u}));

    // A failure the script forces ends its advert; the load a handler starts in its place is not
    // the script's, so that advert plays by itself.
    ads().OnRewardedDisplayFailed.Add(
        [this](const std::string& id, const AdError&) { ads().LoadRewardedAd(id); });
    ads().LoadRewardedAd(kUnit);
    Frames(61);
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    ASSERT_TRUE(ads().Drive("fail"));
    EXPECT_EQ(ads().state(), AdState::Loading);
    // The handler's load began during Drive itself, so the script's mark must not be left on, or
    // put back, once the handlers have run.
    EXPECT_FALSE(ads().scripted());
}

TEST(StandInAdsOptions, AnUnknownModeIsASetupError) {
    engine::PlatformOptions options;
    options.adsMode = "sometimes";
    // The mode is checked when the platform is created, so a misspelt one fails at once and not at
    // the first load.
    EXPECT_THROW(engine::CreateStandInPlatform(options, {}), engine::Error);
}

}  // namespace
