/*
 * Runs one review flow at a time through a shared instance, found or created on demand by the
 * static entry points. Offering starts a routine that waits for the request, passes its ticket to
 * the launch and waits again. The stored routine handle links this flow to the stop and status
 * methods.
 */
#include "game/Analytics/InAppReviewer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"

namespace Kesto::Ads {

void InAppReviewer::Awake() {
    _reviewManager = &engine().platform().review();
    if (!_instance) {
        _instance = this;
    }
}

void InAppReviewer::OnDestroy() {
    // A duplicate reviewer never became the instance, so its destruction must leave the reference
    // alone.
    if (_instance.get() == this) {
        _instance.reset();
    }
}

InAppReviewer& InAppReviewer::Instance(engine::Scene& scene) {
    if (!_instance) {
        _instance = scene.FindObjectOfType<InAppReviewer>();
    }
    if (!_instance) {
        // Its Awake makes it the instance.
        scene.CreateGameObject(ObjectName).AddComponent<InAppReviewer>();
    }
    return *_instance;
}

void InAppReviewer::OfferToReview(engine::Scene& scene) {
    engine::Log::Info("1");
    InAppReviewer& reviewer = Instance(scene);
    engine::Log::Info("2");
    reviewer._currentReviewOperation = reviewer.StartRoutine(reviewer.OfferReview());
}

// Tests the reference directly rather than calling Instance, so stopping never creates a reviewer.
void InAppReviewer::StopReviewOperationImmediately() {
    if (_instance) {
        _instance->StopReviewOperation();
    }
}

void InAppReviewer::StopReviewOperation() {
    if (_currentReviewOperation) {
        StopRoutine(_currentReviewOperation);
        // With the handle cleared, a second stop does nothing.
        _currentReviewOperation = {};
    }
}

bool InAppReviewer::reviewing() const {
    // A routine that ends by itself leaves its handle set, so the scene must be asked too.
    return _currentReviewOperation && scene().IsRunning(_currentReviewOperation);
}

// The operations are members and the wait conditions capture only `this`: a lambda temporary
// holding a shared pointer inside a co_await is destroyed twice by this compiler (GCC 12).
engine::Routine InAppReviewer::OfferReview() {
    // The numbers show how far a flow got: a log ending at 4 is still waiting for the request, one
    // ending at 7 for the launch.
    engine::Log::Info("3");
    _request = _reviewManager->RequestReviewFlow();
    engine::Log::Info("4");
    co_await engine::WaitUntil([this] { return _request->isDone; });
    engine::Log::Info("5");
    if (_request->error != engine::ReviewError::NoError) {
        engine::Log::Warning("Can't offer google play in game review. Error code - {0}",
                             engine::ReviewErrorName(_request->error));
        // Leaves before the ticket is assigned, so one kept from an earlier failed launch remains.
        co_return;
    }
    _reviewInfo = _request->ticket;
    engine::Log::Info("6");
    _launch = _reviewManager->LaunchReviewFlow(_reviewInfo);
    engine::Log::Info("7");
    co_await engine::WaitUntil([this] { return _launch->isDone; });
    engine::Log::Info("8");
    if (_launch->error != engine::ReviewError::NoError) {
        engine::Log::Warning("Can't finish google play in game review. Error code - {0}",
                             engine::ReviewErrorName(_launch->error));
        co_return;
    }
    _reviewInfo = {};
    engine::Log::Info("review succesfully finished");
}

}  // namespace Kesto::Ads
