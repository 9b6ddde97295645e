// The in-app review offer over the review stand-in, in each of the outcomes the harness can choose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/StandIns.h"
#include "game/Analytics/InAppReviewer.h"
#include "tests/support/Engine.h"

namespace Kesto::Ads {
namespace {

// Runs the review offer frame by frame and reads its progress from the captured log, since the
// steps show up there as messages.
class ReviewTest : public ::testing::Test {
protected:
    engine::StandInReview& review() { return engine.platform().standIn()->review(); }
    // The info messages the offer leaves, in order ("1", "2", ..., "review succesfully finished").
    std::vector<std::string> Trail() const {
        // Info messages containing "Review flow" are left out, so the trail holds the offer's own
        // steps and can be compared line for line.
        std::vector<std::string> out;
        for (const auto& entry : log.entries()) {
            if (entry.level == engine::LogLevel::Info &&
                entry.message.find("Review flow") == std::string::npos) {
                out.push_back(entry.message);
            }
        }
        return out;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& entry : log.entries()) {
            if (entry.level == engine::LogLevel::Warning) {
                out.push_back(entry.message);
            }
        }
        return out;
    }

    // Declared before the engine, so it is built first and destroyed last, and is there for the
    // engine's whole life.
    engine::LogCapture log;
    engine::Engine engine{support::BareConfig()};
};

TEST_F(ReviewTest, EachOutcomeLogsItsStepsAndItsOwnWarning) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* mode;
        Lines trail;
        Lines warnings;
        int launches;  // dialogues shown
        bool keepsTicket;
    };
    // Success and a failed launch both go through all eight steps; only the closing line, the
    // warning, the launch count and the ticket tell them apart.
    const Lines all = {"1", "2", "3", "4", "5", "6", "7", "8"};
    Lines finished = all;
    finished.push_back("review succesfully finished");
    const Case cases[] = {
        {"success", finished, {}, 1, false},
        // The request fails: its own code, and the flow is never launched.
        {"requestError",
         {"1", "2", "3", "4", "5"},
         {"Can't offer google play in game review. Error code - NetworkError"},
         0,
         false},
        // The launch fails: its own code; the ticket stays.
        {"launchError",
         all,
         {"Can't finish google play in game review. Error code - InternalError"},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new engine for each case starts the request and launch counts at zero. The fixture's
        // review() would answer for the other engine, so the service is taken from this one.
        engine::Engine local{support::BareConfig()};
        engine::StandInReview& service = local.platform().standIn()->review();
        const auto mode = engine::ParseReviewMode(c.mode);
        ASSERT_TRUE(mode.has_value());
        service.SetMode(*mode);
        // The log is shared by all cases. Clearing it after the engine is built drops both the
        // earlier case's lines and any from start-up.
        log.Clear();
        InAppReviewer::OfferToReview(local.scene());
        InAppReviewer& reviewer = InAppReviewer::Instance(local.scene());
        // No frame has run yet: the first four steps are logged inside the offer call itself, and
        // the rest need frames.
        EXPECT_EQ(Trail(), (Lines{"1", "2", "3", "4"})) << "the request is under way";
        EXPECT_TRUE(reviewer.reviewing());
        support::Frames(local, 5);
        EXPECT_FALSE(reviewer.reviewing());
        EXPECT_EQ(Trail(), c.trail);
        EXPECT_EQ(Warnings(), c.warnings);
        EXPECT_EQ(service.requestCount(), 1);
        EXPECT_EQ(service.launchCount(), c.launches);
        // The ticket is gone after a success and absent after a failed request; only a failed
        // launch leaves it with the reviewer.
        EXPECT_EQ(static_cast<bool>(reviewer.reviewInfo()), c.keepsTicket);
        // The reviewer is destroyed, and a frame run, while its scene still exists, so the next
        // case begins by making its own.
        local.scene().Destroy(reviewer.gameObject());
        support::Frames(local, 1);
    }
    // An unknown word gives an empty result rather than some default mode.
    EXPECT_FALSE(engine::ParseReviewMode("fail").has_value());
}

TEST_F(ReviewTest, TheFirstOfferMakesTheReviewerOnceAndLaterOffersReuseIt) {
    // Searches the scene anew at each call, so the same lambda serves before and after the offers.
    auto reviewers = [&] { return engine.scene().FindObjectsOfType<InAppReviewer>().size(); };
    EXPECT_EQ(reviewers(), 0u);
    InAppReviewer::OfferToReview(engine.scene());
    ASSERT_EQ(reviewers(), 1u);
    InAppReviewer& first = InAppReviewer::Instance(engine.scene());
    EXPECT_EQ(first.gameObject().name(), "Google_InAppReviewer");
    // Lets the first offer finish before the second is made; both then reach the service, giving
    // two requests and two launches.
    support::Frames(engine, 5);
    InAppReviewer::OfferToReview(engine.scene());
    EXPECT_EQ(reviewers(), 1u);
    EXPECT_EQ(&InAppReviewer::Instance(engine.scene()), &first);
    support::Frames(engine, 5);
    EXPECT_EQ(review().requestCount(), 2);
    EXPECT_EQ(review().launchCount(), 2);
    engine.scene().Destroy(first.gameObject());
    support::Frames(engine, 1);
}

// The reviewer is found by its component, not by its object's name: "Reviewer" is used as it is
// and no second one is made.
TEST_F(ReviewTest, AReviewerPlacedInTheSceneIsTheOneUsed) {
    auto& placed = engine.scene().CreateGameObject("Reviewer").AddComponent<InAppReviewer>();
    InAppReviewer::OfferToReview(engine.scene());
    EXPECT_EQ(&InAppReviewer::Instance(engine.scene()), &placed);
    EXPECT_EQ(engine.scene().FindObjectsOfType<InAppReviewer>().size(), 1u);

    // Stopped while the request is out: nothing further happens, and the game never waited.
    InAppReviewer::StopReviewOperationImmediately();
    // Five frames are enough for an offer to finish in the tests above, so a trail that still ends
    // at "4" shows that the stop took hold.
    support::Frames(engine, 5);
    EXPECT_EQ(Trail(), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(review().launchCount(), 0);

    // Once it is gone, the next offer makes a new one.
    engine.scene().Destroy(placed.gameObject());
    // The frame lets the removal take effect before the next offer looks for a reviewer. The
    // default name then shows that a new one was made.
    support::Frames(engine, 1);
    InAppReviewer::OfferToReview(engine.scene());
    EXPECT_EQ(InAppReviewer::Instance(engine.scene()).gameObject().name(), "Google_InAppReviewer");
    engine.scene().Destroy(InAppReviewer::Instance(engine.scene()).gameObject());
    support::Frames(engine, 1);
}

}  // namespace
}  // namespace Kesto::Ads
