#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/StandIns.h"
#include "game/Ads/AdvertManager.h"
#include "game/Game.h"
#include "tests/support/Engine.h"

namespace Kesto::Ads {
namespace {

constexpr const char* kUnit = "2a2f796790addcf8";

// One engine with the advert stand-in, the manager started on it, and the game's side of an offer
// written down: how often each offer's reward and close handlers ran, and what the waiting screen
// was told.
class AdvertManagerTest : public ::testing::Test {
protected:
    struct Offer {
        int rewards = 0;
        int closes = 0;
    };

    void Build(const std::string& mode = "fill", float showSeconds = 0.0f) {
        AdvertManager::ResetState();
        _engine.reset();  // the engine before makes way: only one is current
        engine::EngineConfig config = support::BareConfig();
        config.platform.adsMode = mode;
        config.platform.adShowSeconds = showSeconds;  // 0: on screen until the test closes it
        config.platform.config.adSdkKey = "key";
        config.platform.config.rewardedAdUnitId = kUnit;
        _engine = std::make_unique<engine::Engine>(std::move(config));
        AdvertManager::OnLoadScreenStateChange.Add([this](bool shown) { screen.push_back(shown); });
        AdvertManager::StartSdk();
        Frames(1);  // the SDK initialises and asks for the first advert
    }
    void SetUp() override { Build(); }
    void TearDown() override {
        AdvertManager::ResetState();
        _engine.reset();
    }

    engine::Engine& engine() { return *_engine; }
    engine::StandInPlatform& platform() { return *engine().platform().standIn(); }
    engine::StandInAds& ads() { return platform().ads(); }
    void Frames(int n) { support::Frames(engine(), n); }
    void Seconds(double s) { support::Seconds(engine(), s); }
    void LoadFirst() {
        Seconds(1.0);
        ASSERT_TRUE(ads().IsRewardedAdReady(kUnit));
    }

    // An offer as the game's offers make one: handlers first (added to the lists), then the show.
    void Request(Offer& offer, const std::string& placement) {
        AdvertManager::OnReward.Add([&offer](const engine::AdReward&) { ++offer.rewards; });
        AdvertManager::OnClose.Add([&offer] { ++offer.closes; });
        AdvertManager::ShowRewardAd(placement);
    }

    // The advert funnel so far, "event:result" in order.
    std::vector<std::string> Funnel() {
        std::vector<std::string> funnel;
        for (const auto& record : platform().analytics().records()) {
            if (record.contains("name")) {
                funnel.push_back(record["name"].get<std::string>() + ":" +
                                 record["params"]["result"].get<std::string>());
            }
        }
        return funnel;
    }

    std::vector<bool> screen;  // every OnLoadScreenStateChange, in order

private:
    std::unique_ptr<engine::Engine> _engine;
};

// What the player does once the offer has been made.
enum class Player { CloseEarly, ClickThenClose, WatchToTheEnd, GiveUpWaiting, Nothing };

// The funnel from the request to the end, for an advert that was loaded, waited for, failed or
// abandoned.
TEST_F(AdvertManagerTest, TheAdvertFunnel) {
    struct Case {
        const char* name;
        const char* mode;
        bool loadedFirst;  // the advert was loaded before the request
        Player player;
        std::vector<std::string> funnel;
        int rewards, closes;
        std::optional<std::string> status;
        std::vector<bool> screen;
    };
    const std::vector<Case> cases = {
        {"loaded, closed early: still paid",
         "fill",
         true,
         Player::CloseEarly,
         {"video_ads_started:start", "video_ads_watch:watched"},
         1,
         1,
         "watched",
         {false}},
        {"loaded, clicked",
         "fill",
         true,
         Player::ClickThenClose,
         {"video_ads_started:start", "video_ads_watch:clicked"},
         1,
         1,
         "clicked",
         {false}},
        {"loaded, watched to the end (reward, then hidden)",
         "fill",
         true,
         Player::WatchToTheEnd,
         {"video_ads_started:start", "video_ads_watch:watched"},
         1,
         1,
         "watched",
         {false}},
        {"waited for",
         "fill",
         false,
         Player::CloseEarly,
         {"video_ads_available:waited", "video_ads_started:start", "video_ads_watch:watched"},
         1,
         1,
         "watched",
         {true, false}},
        {"waiting abandoned", "fill", false, Player::GiveUpWaiting, {}, 0, 1, std::nullopt, {true, false}},
        {"failed to display",
         "fail",
         true,
         Player::Nothing,
         {"video_ads_started:start"},
         0,
         0,
         "fail",
         {false}},
        {"waited for, failed to display",
         "fail",
         false,
         Player::Nothing,
         {"video_ads_available:waited", "video_ads_started:start"},
         0,
         0,
         "fail",
         {true, false}},
        {"waited for, never loads", "nofill", false, Player::Nothing, {}, 0, 0, "fail", {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.mode);
        if (c.loadedFirst) {
            LoadFirst();
        } else if (std::string(c.mode) == "nofill") {
            Seconds(1.0);  // the first load has failed already: the request asks again
        }
        screen.clear();
        Offer offer;
        Request(offer, Placements::RevivePlayerByAd);
        EXPECT_EQ(AdvertManager::isLoadScreenShown(), !c.loadedFirst);
        if (c.player == Player::GiveUpWaiting) {
            AdvertManager::CloseWaitingAd();
        }
        Seconds(1.1);  // loaded (if it was not), displayed or failed
        if (ads().state() == engine::AdState::Showing) {
            switch (c.player) {
                case Player::ClickThenClose:
                    ads().Click();
                    [[fallthrough]];
                case Player::CloseEarly:
                    ads().Close();
                    break;
                case Player::WatchToTheEnd:
                    ads().Reward();
                    ads().Close();
                    break;
                default:
                    break;
            }
        }
        Frames(2);
        EXPECT_EQ(Funnel(), c.funnel);
        EXPECT_EQ(offer.rewards, c.rewards);
        EXPECT_EQ(offer.closes, c.closes);
        EXPECT_EQ(AdvertManager::CurrentAdStatus, c.status);
        EXPECT_EQ(screen, c.screen);
        EXPECT_FALSE(AdvertManager::isLoadScreenShown()) << "nothing is left waiting";
        EXPECT_EQ(AdvertManager::CurrentAdPlacement, Placements::RevivePlayerByAd);
        EXPECT_EQ(AdvertManager::CurrentAdType, "rewarded");
    }
}

// The status follows the SDK's callbacks; a reward after a click leaves it "clicked", and
// "rewarded" reads "watched" by the time the close reports it.
TEST_F(AdvertManagerTest, TheStatusMachine) {
    struct Case {
        std::vector<std::string> controls;  // harness words, after the advert is on screen
        const char* whileShowing;
        const char* reported;
    };
    const std::vector<Case> cases = {
        {{}, "watched", "watched"},
        {{"reward"}, "rewarded", "watched"},
        {{"click"}, "clicked", "clicked"},
        {{"click", "reward"}, "clicked", "clicked"},
        {{"reward", "click"}, "clicked", "clicked"},
    };
    for (const Case& c : cases) {
        Build();
        LoadFirst();
        Offer offer;
        Request(offer, Placements::CallHpUpgrade);
        Frames(1);
        for (const std::string& control : c.controls) {
            ASSERT_TRUE(ads().Drive(control)) << control;
        }
        EXPECT_EQ(AdvertManager::CurrentAdStatus, c.whileShowing) << testing::PrintToString(c.controls);
        ads().Close();
        EXPECT_EQ(Funnel().back(), std::string("video_ads_watch:") + c.reported);
        EXPECT_EQ(offer.rewards, 1);
    }
    // A new request does not reset the status: it carries over until the next callback.
    Offer next;
    Seconds(1.1);
    Request(next, Placements::CallDpUpgrade);
    EXPECT_EQ(AdvertManager::CurrentAdStatus, "clicked");
    Frames(1);
    EXPECT_EQ(AdvertManager::CurrentAdStatus, "watched");  // displayed
}

TEST_F(AdvertManagerTest, HandlersRunOnceAndAreThenGone) {
    LoadFirst();
    Offer first;
    Request(first, Placements::CallMoreUnit);
    Frames(1);
    ads().Close();
    EXPECT_EQ(first.rewards, 1);
    EXPECT_EQ(first.closes, 1);

    // The next advert, asked for without new handlers, pays nobody.
    Seconds(1.1);
    AdvertManager::ShowRewardAd(Placements::MoreMoneyOnEndStage);
    Frames(1);
    ads().Close();
    EXPECT_EQ(first.rewards, 1);
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(Funnel().back(), "video_ads_watch:watched");
}

TEST_F(AdvertManagerTest, TheLoadCallbackIsClearedAfterItRanEvenWhenItRegisteredAnother) {
    int runs = 0;
    int late = 0;
    AdvertManager::OnLoad.Add([&] {
        ++runs;
        AdvertManager::OnLoad.Add([&] { ++late; });
    });
    Seconds(1.0);  // loaded
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(AdvertManager::OnLoad.Empty());
    ads().ShowRewardedAd(kUnit);
    Frames(1);
    ads().Close();
    Seconds(1.1);  // the next advert loads
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(late, 0);
}

// A failed advert's handlers are dropped: a later advert of another offer pays only its own.
TEST_F(AdvertManagerTest, AFailedAdvertsHandlersAreNotPaidByALaterOne) {
    struct Case {
        const char* name;
        bool waiting;  // the failed request was waiting for a load
    };
    for (const Case& c : {Case{"display failed", false}, Case{"load failed while waiting", true}}) {
        SCOPED_TRACE(c.name);
        Build();
        if (!c.waiting) {
            LoadFirst();
        }
        Offer skin;
        AdvertManager::OnReward.Assign([&skin](const engine::AdReward&) { ++skin.rewards; });
        AdvertManager::ShowRewardAd(Placements::UnlockSkinAds);
        ASSERT_TRUE(ads().Fail());  // the load under way, or the display
        Frames(1);
        EXPECT_EQ(AdvertManager::CurrentAdStatus, "fail");
        EXPECT_FALSE(AdvertManager::isLoadScreenShown());
        EXPECT_TRUE(AdvertManager::OnReward.Empty());
        EXPECT_TRUE(AdvertManager::OnClose.Empty());
        EXPECT_TRUE(AdvertManager::OnLoad.Empty());

        Offer revive;
        Request(revive, Placements::RevivePlayerByAd);  // waits for the reload if need be
        Seconds(1.1);
        ads().Close();
        EXPECT_EQ(revive.rewards, 1);
        EXPECT_EQ(skin.rewards, 0) << "the failed skin advert must not unlock the skin now";

        // The skin offer is still there to try again, and pays when it works.
        Seconds(1.1);
        AdvertManager::OnReward.Assign([&skin](const engine::AdReward&) { ++skin.rewards; });
        AdvertManager::ShowRewardAd(Placements::UnlockSkinAds);
        Frames(1);
        ads().Close();
        EXPECT_EQ(skin.rewards, 1);
        EXPECT_EQ(revive.rewards, 1);
    }
}

// Without a network nothing waits: an advert that is not loaded fails at once and pays nothing.
TEST_F(AdvertManagerTest, OfflineNothingWaits) {
    platform().device().SetOffline(true);
    EXPECT_FALSE(AdvertManager::isConnect());
    Seconds(1.0);  // the first load fails for want of a network
    EXPECT_EQ(AdvertManager::AdStatus(kUnit), "not_available");
    screen.clear();
    Offer offer;
    Request(offer, Placements::CallBuildingUnlock);
    EXPECT_FALSE(AdvertManager::isLoadScreenShown());
    Seconds(3.0);
    EXPECT_EQ(offer.rewards, 0);
    EXPECT_EQ(offer.closes, 0);
    EXPECT_TRUE(screen == std::vector<bool>{false}) << "the waiting screen never showed";
    EXPECT_EQ(AdvertManager::CurrentAdStatus, "fail");

    // Back online, the next request waits for its advert as usual.
    platform().device().SetOffline(false);
    EXPECT_TRUE(AdvertManager::isConnect());
    Request(offer, Placements::CallBuildingUnlock);
    EXPECT_TRUE(AdvertManager::isLoadScreenShown());
    Seconds(1.1);
    ads().Close();
    EXPECT_EQ(offer.rewards, 1);
}

TEST_F(AdvertManagerTest, StartingAgainSubscribesOnce) {
    AdvertManager::StartSdk();  // a second boot on the same SDK
    Frames(1);
    LoadFirst();
    Offer offer;
    Request(offer, Placements::ReinforcementOnStart);
    Frames(1);
    ads().Close();
    EXPECT_EQ(offer.rewards, 1);
    EXPECT_EQ(Funnel(), (std::vector<std::string>{"video_ads_started:start", "video_ads_watch:watched"}));
}

// The harness's dump carries the status (null before the first advert) and the waiting screen.
TEST_F(AdvertManagerTest, TheDumpShowsTheStatusAndTheWaitingScreen) {
    const auto dump = [this] {
        nlohmann::ordered_json out;
        Kesto::Dump(engine(), out);
        return out;
    };
    EXPECT_TRUE(dump()["adStatus"].is_null());
    EXPECT_EQ(dump()["adWaiting"], false);
    AdvertManager::ShowRewardAd(Placements::CallMoreUnit);  // not loaded yet: waits
    EXPECT_EQ(dump()["adWaiting"], true);
    ASSERT_TRUE(ads().Fail());
    EXPECT_EQ(dump()["adStatus"], "fail");
    EXPECT_EQ(dump()["adWaiting"], false);
}

// The lose screen stops game time; the advert offered there still plays its seconds and pays.
TEST_F(AdvertManagerTest, AnAdvertPlaysInUnscaledTimeWhileTheGameStandsStill) {
    Build("fill", 3.0f);
    LoadFirst();
    engine().time().timeScale = 0.0f;
    Offer offer;
    Request(offer, Placements::RevivePlayerByAd);
    Frames(1);
    Seconds(2.9);
    EXPECT_EQ(offer.rewards, 0);
    Seconds(0.2);
    EXPECT_EQ(offer.rewards, 1);
    EXPECT_EQ(Funnel().back(), "video_ads_watch:watched");
}

TEST_F(AdvertManagerTest, EveryPlacementReachesTheFunnelAsWritten) {
    for (const char* placement : Placements::All) {
        Seconds(1.1);
        AdvertManager::ShowRewardAd(placement);
        Frames(1);
        ads().Close();
        const auto& last = platform().analytics().records().back();
        EXPECT_EQ(last["params"]["placement"], placement);
    }
    EXPECT_EQ(Funnel().size(), 2 * Placements::All.size());
}

}  // namespace
}  // namespace Kesto::Ads
