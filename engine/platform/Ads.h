#pragma once

#include <string>
#include <string_view>

#include "engine/platform/SdkEvent.h"

namespace engine {

// Why an advert failed to load or to display.
enum class AdErrorCode { NoFill, NetworkError, NotInitialized, NotReady, DisplayFailed, Unknown };

std::string_view AdErrorCodeName(AdErrorCode code);  // "NoFill", "NotReady", ...

struct AdError {
    AdErrorCode code = AdErrorCode::Unknown;
    std::string message;
    std::string ToString() const;  // "NoFill (no advert available for this unit)"
};

// What the SDK says a watched rewarded advert is worth.
struct AdReward {
    std::string label;
    int amount = 0;
};

// The ad-mediation SDK, rewarded adverts only. Every operation returns at once; its outcome
// arrives through the callbacks below, always on the main thread. Callbacks carry the advert
// unit id they concern.
//
// A unit's life: LoadRewardedAd -> loaded (or load failed); ShowRewardedAd -> displayed (or
// failed to display) -> any of clicked / reward received -> hidden. After hidden or a failure the
// unit has no advert until the next load.
class AdMediation {
public:
    virtual ~AdMediation() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void Initialize() = 0;  // raises OnInitialized when ready
    virtual bool isInitialized() const = 0;
    virtual void SetUserConsent(bool consent) = 0;
    virtual bool userConsent() const = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // Opens the mediation SDK's test page (a developer aid listing the ad networks and their state).
    virtual void ShowMediationTestPage() = 0;

    SdkEvent<> OnInitialized;
    SdkEvent<const std::string&> OnRewardedLoaded;
    SdkEvent<const std::string&, const AdError&> OnRewardedLoadFailed;
    SdkEvent<const std::string&> OnRewardedDisplayed;
    SdkEvent<const std::string&, const AdError&> OnRewardedDisplayFailed;
    SdkEvent<const std::string&> OnRewardedClicked;
    SdkEvent<const std::string&> OnRewardedHidden;
    SdkEvent<const std::string&, const AdReward&> OnRewardedRewardReceived;
};

}  // namespace engine
