#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

namespace {

using engine::ReviewError;

TEST(StandInReview, RequestThenLaunchEachCompleteOnTheNextTick) {
    engine::StandInPlatform platform({}, {});
    auto& review = platform.review();

    const auto request = review.RequestReviewFlow();
    EXPECT_FALSE(request->isDone);
    platform.Tick(0.0f);  // a paused game still hears back
    ASSERT_TRUE(request->isDone);
    EXPECT_EQ(request->error, ReviewError::NoError);
    ASSERT_TRUE(request->ticket);

    // The launch needs the ticket from the finished request, so the two steps can't share a tick.
    const auto launch = review.LaunchReviewFlow(request->ticket);
    EXPECT_FALSE(launch->isDone);
    platform.Tick(0.0f);
    ASSERT_TRUE(launch->isDone);
    EXPECT_EQ(launch->error, ReviewError::NoError);
    EXPECT_EQ(review.launchCount(), 1);

    // A ticket shows the dialogue once; one never handed out is refused.
    const auto again = review.LaunchReviewFlow(request->ticket);
    const auto forged = review.LaunchReviewFlow(engine::ReviewTicket{999});
    // Both launches are waiting, and one tick completes them together. A refusal also arrives this
    // way, as an error on a finished operation.
    platform.Tick(0.0f);
    EXPECT_EQ(again->error, ReviewError::InvalidRequest);
    EXPECT_EQ(forged->error, ReviewError::InvalidRequest);
    EXPECT_EQ(review.launchCount(), 1);
}

TEST(StandInReview, ForcedFailuresCarryTheirOwnCodes) {
    engine::StandInPlatform platform({}, {});
    auto& review = platform.review();

    review.SetRequestResult(ReviewError::NetworkError);
    const auto failedRequest = review.RequestReviewFlow();
    platform.Tick(0.0f);
    EXPECT_EQ(failedRequest->error, ReviewError::NetworkError);
    // A failed request hands out no ticket, so there is nothing to launch with.
    EXPECT_FALSE(failedRequest->ticket);

    // Set back first, because a forced launch failure can be reached only with a ticket from a
    // request that succeeds.
    review.SetRequestResult(ReviewError::NoError);
    review.SetLaunchResult(ReviewError::ServiceUnavailable);
    const auto request = review.RequestReviewFlow();
    platform.Tick(0.0f);
    const auto launch = review.LaunchReviewFlow(request->ticket);
    platform.Tick(0.0f);
    EXPECT_TRUE(launch->isDone);
    EXPECT_EQ(launch->error, ReviewError::ServiceUnavailable);
    EXPECT_EQ(engine::ReviewErrorName(launch->error), "ServiceUnavailable");
    // Counts dialogues that were shown, not attempts.
    EXPECT_EQ(review.launchCount(), 0);
}

TEST(StandInSocial, InitialisesOnTheNextTickAndReportsVisibilityChanges) {
    engine::StandInPlatform platform({}, {});
    auto& social = platform.social();
    int initialised = 0;
    std::vector<bool> shown;
    social.Initialize([&] { ++initialised; }, [&](bool isShown) { shown.push_back(isShown); });
    EXPECT_FALSE(social.isInitialized());
    platform.Tick(1.0f / 60.0f);
    // A second tick shows that the callback isn't repeated: the count has to stay at 1.
    platform.Tick(1.0f / 60.0f);
    EXPECT_TRUE(social.isInitialized());
    EXPECT_EQ(initialised, 1);

    social.SetHidden(true);
    social.SetHidden(true);  // no change, no call
    social.SetHidden(false);
    // The callback is told whether the game is shown, the opposite of the argument to SetHidden.
    // Hiding therefore gives false, and the game starts out visible.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(StandInHaptics, RecordsTypedHapticsOnlyWhereSupported) {
    engine::LogCapture log;
    engine::StandInPlatform platform({}, {});
    auto& haptics = platform.haptics();
    haptics.Play(engine::HapticType::RigidImpact);
    haptics.Vibrate();
    haptics.SetSupported(false);
    // Dropped without a trace, so it is missing from the list here and from the dropped count
    // further down.
    haptics.Play(engine::HapticType::Selection);
    EXPECT_EQ(haptics.played(), (std::vector<std::string>{"RigidImpact", "Vibrate"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Haptic: RigidImpact"));

    // Nobody reads it: the record keeps the latest and stays the same size.
    haptics.SetSupported(true);
    // Two names are already in the record. Filling it to capacity pushes both out, and the Warning
    // after the loop pushes out one LightImpact, which makes the 3 dropped.
    for (std::size_t i = 0; i < engine::StandInHaptics::PlayedCapacity; ++i) {
        haptics.Play(engine::HapticType::LightImpact);
    }
    haptics.Play(engine::HapticType::Warning);
    EXPECT_EQ(haptics.played().size(), engine::StandInHaptics::PlayedCapacity);
    EXPECT_EQ(haptics.played().back(), "Warning");
    EXPECT_EQ(haptics.record().dropped(), 3u);
    haptics.ClearPlayed();
    EXPECT_TRUE(haptics.played().empty());
}

}  // namespace
