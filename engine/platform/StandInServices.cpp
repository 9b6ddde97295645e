/*
 * Stands in for three services that need no real device or store. Haptics are recorded as names
 * when they are played, while the review and social services queue their work and answer it from
 * their own Tick, so a caller never sees a result inside the call that asked for it. A review runs
 * in two rounds: a request yields a ticket, and a launch spends it.
 */
#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/platform/StandIns.h"

// The small stand-ins: haptics, the review service and the social SDK.

namespace engine {

std::string_view HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return "Selection";
        case HapticType::Success:
            return "Success";
        case HapticType::Warning:
            return "Warning";
        case HapticType::Failure:
            return "Failure";
        case HapticType::LightImpact:
            return "LightImpact";
        case HapticType::RigidImpact:
            return "RigidImpact";
        case HapticType::SoftImpact:
            return "SoftImpact";
    }
    return "Unknown";
}

std::string_view ReviewErrorName(ReviewError error) {
    switch (error) {
        case ReviewError::NoError:
            return "NoError";
        case ReviewError::ServiceUnavailable:
            return "ServiceUnavailable";
        case ReviewError::NetworkError:
            return "NetworkError";
        case ReviewError::InvalidRequest:
            return "InvalidRequest";
        case ReviewError::InternalError:
            return "InternalError";
    }
    return "Unknown";
}

// --- Haptics ---

void StandInHaptics::Play(HapticType type) {
    if (!_supported) {
        // A device without the library plays nothing for a typed haptic.
        return;
    }
    Log::Info("Haptic: {}", HapticTypeName(type));
    _played.Push(HapticTypeName(type));
}

// Unlike Play, this does not look at _supported, so a plain vibration is recorded even where typed
// haptics are dropped.
void StandInHaptics::Vibrate() {
    Log::Info("Haptic: Vibrate");
    _played.Push(std::string_view("Vibrate"));
}

std::vector<std::string> StandInHaptics::played() const {
    std::vector<std::string> out;
    out.reserve(_played.size());
    for (std::size_t i = 0; i < _played.size(); ++i) {
        out.emplace_back(_played[i]);
    }
    return out;
}

// --- Review service ---

std::shared_ptr<const ReviewOperation> StandInReview::RequestReviewFlow() {
    auto operation = std::make_shared<ReviewOperation>();
    _pending.push_back({operation, false, {}, _tick});
    return operation;
}

std::shared_ptr<const ReviewOperation> StandInReview::LaunchReviewFlow(ReviewTicket ticket) {
    auto operation = std::make_shared<ReviewOperation>();
    _pending.push_back({operation, true, ticket, _tick});
    return operation;
}

std::optional<ReviewMode> ParseReviewMode(std::string_view text) {
    if (text == "success") {
        return ReviewMode::Success;
    }
    if (text == "requestError") {
        return ReviewMode::RequestError;
    }
    if (text == "launchError") {
        return ReviewMode::LaunchError;
    }
    return std::nullopt;
}

// Each call sets both results, so one mode replaces the other completely. They are read when an
// operation finishes, so a change also reaches operations already waiting.
void StandInReview::SetMode(ReviewMode mode) {
    _requestResult = mode == ReviewMode::RequestError ? ReviewError::NetworkError : ReviewError::NoError;
    _launchResult = mode == ReviewMode::LaunchError ? ReviewError::InternalError : ReviewError::NoError;
}

void StandInReview::Tick() {
    ++_tick;
    // Operations started during this Tick's own processing wait for the next one.
    std::vector<Pending> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->startedTick < _tick) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& pending : due) {
        ReviewOperation& operation = *pending.operation;
        if (!pending.isLaunch) {
            ++_requestCount;
            // The ticket is issued only on success; a failed request leaves it at id 0, which a
            // launch rejects as InvalidRequest.
            operation.error = _requestResult;
            if (operation.error == ReviewError::NoError) {
                operation.ticket = ReviewTicket{++_nextTicket};
                _issued.push_back(operation.ticket);
            }
            Log::Info("Review flow request finished: {}", ReviewErrorName(operation.error));
        } else {
            // Only a ticket still in _issued can be launched. Two launches with one ticket in the
            // same frame end as NoError and then InvalidRequest, because the first removes it. A
            // launch that ends in InternalError keeps the ticket, so it can be tried again after
            // SetMode(Success).
            const auto issued = std::find(_issued.begin(), _issued.end(), pending.ticket);
            if (!pending.ticket || issued == _issued.end()) {
                operation.error = ReviewError::InvalidRequest;
            } else {
                operation.error = _launchResult;
                if (operation.error == ReviewError::NoError) {
                    // A ticket shows the dialogue once.
                    _issued.erase(issued);
                    ++_launchCount;
                }
            }
            Log::Info("Review flow launch finished: {}", ReviewErrorName(operation.error));
        }
        // Set last, once error and ticket have their final values, because the caller polls this
        // flag to know when to read them. The queue shares ownership, so the operation completes
        // even if the caller has dropped it.
        operation.isDone = true;
    }
}

// --- Social SDK ---

void StandInSocial::Initialize(InitializedCallback onInitialized, VisibilityCallback onVisibility) {
    _onInitialized = std::move(onInitialized);
    _onVisibility = std::move(onVisibility);
    _initializing = true;  // answers on the next Tick, also when already up
}

void StandInSocial::ActivateApp() {
    ++_activations;
    Log::Info("Social SDK: app activated");
}

void StandInSocial::Tick() {
    if (!_initializing) {
        return;
    }
    // Cleared before the callback runs, so one Initialize gives one answer and later Ticks return
    // early.
    _initializing = false;
    _initialized = true;
    Log::Info("Social SDK initialised");
    if (_onInitialized) {
        Guarded(_onInitialized);
    }
}

// Only a change is reported: hiding twice calls back once. The callback takes "shown", the
// opposite of this argument, so SetHidden(true) passes false. Before Initialize has supplied a
// callback the state is still stored, but nobody is told.
void StandInSocial::SetHidden(bool hidden) {
    if (hidden == _hidden) {
        return;
    }
    _hidden = hidden;
    if (_onVisibility) {
        Guarded([&] { _onVisibility(!hidden); });
    }
}

}  // namespace engine
