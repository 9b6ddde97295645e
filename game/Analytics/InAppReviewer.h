#pragma once

// Offers the store's in-app review dialogue: asks the review service for a review flow, then
// launches it. The service answers asynchronously; a failure of either step is logged as a
// warning and otherwise ignored, as the game never waits for the review.
//
//     Ads::InAppReviewer::OfferToReview(scene);  // the developer console's review command

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Review.h"

namespace engine {
class Scene;
}

namespace Kesto::Ads {

class InAppReviewer : public engine::Behaviour {
public:
    // The name of the object a reviewer made on first use lives on.
    static constexpr const char* ObjectName = "Google_InAppReviewer";

    // Takes the platform's review service and becomes the instance unless there is one.
    void Awake() override;
    void OnDestroy() override;

    // The instance; else the first reviewer in the scene; else a new one on a new object.
    static InAppReviewer& Instance(engine::Scene& scene);
    // Starts the review routine on the instance.
    static void OfferToReview(engine::Scene& scene);
    // Stops the instance's review routine, if there is an instance.
    static void StopReviewOperationImmediately();
    void StopReviewOperation();

    // The ticket of the last successful request, kept until its launch succeeds.
    engine::ReviewTicket reviewInfo() const { return _reviewInfo; }
    bool reviewing() const;

private:
    engine::Routine OfferReview();

    static inline engine::Ref<InAppReviewer> _instance;
    engine::ReviewService* _reviewManager = nullptr;  // the platform's, which outlives every scene
    engine::ReviewTicket _reviewInfo;
    engine::RoutineHandle _currentReviewOperation;
    // The service's answers the routine waits on.
    std::shared_ptr<const engine::ReviewOperation> _request;
    std::shared_ptr<const engine::ReviewOperation> _launch;
};

}  // namespace Kesto::Ads
