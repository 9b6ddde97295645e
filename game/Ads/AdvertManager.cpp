#include "game/Ads/AdvertManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/Analytics/AnalyticsEvents.h"

namespace Kesto::Ads {

namespace {

constexpr const char* kRewarded = "rewarded";
constexpr const char* kFail = "fail";

engine::Platform& CurrentPlatform() {
    return engine::Engine::Current().platform();
}

}  // namespace

engine::AdMediation& AdvertManager::Sdk() {
    return CurrentPlatform().ads();
}

std::string AdvertManager::SdkKey() {
    return CurrentPlatform().config().adSdkKey;
}

std::string AdvertManager::RewardedAdID() {
    return CurrentPlatform().config().rewardedAdUnitId;
}

bool AdvertManager::isConnect() {
    return CurrentPlatform().device().isConnected();
}

void AdvertManager::StartSdk() {
    engine::AdMediation& sdk = Sdk();
    // The SDK's callback lists belong to the SDK: subscribe once per SDK, however often the game
    // starts it.
    if (s_startedOn != &sdk) {
        s_startedOn = &sdk;
        sdk.OnInitialized.Add([] { OnInitialized(); });
        sdk.OnRewardedLoaded.Add([](const std::string& id) { OnLoaded(id); });
        sdk.OnRewardedLoadFailed.Add(
            [](const std::string& id, const engine::AdError& error) { OnLoadFailed(id, error); });
        sdk.OnRewardedDisplayFailed.Add(
            [](const std::string& id, const engine::AdError& error) { OnDisplayFailed(id, error); });
        sdk.OnRewardedDisplayed.Add([](const std::string& id) { OnDisplayed(id); });
        sdk.OnRewardedClicked.Add([](const std::string& id) { OnClicked(id); });
        sdk.OnRewardedHidden.Add([](const std::string&) { CloseProcedure(); });
        sdk.OnRewardedRewardReceived.Add([](const std::string& id, const engine::AdReward&) {
            engine::Log::Info("Revive reward by: {}", id);
        });
        sdk.OnRewardedRewardReceived.Add(
            [](const std::string& id, const engine::AdReward& reward) { OnRewardReceived(id, reward); });
    }
    sdk.SetSdkKey(SdkKey());
    sdk.Initialize();
}

void AdvertManager::InitRewardAd() {
    const std::string unit = RewardedAdID();
    if (!Sdk().IsRewardedAdReady(unit)) {
        Sdk().LoadRewardedAd(unit);
    }
}

std::string AdvertManager::AdStatus(const std::string& adId) {
    return Sdk().IsRewardedAdReady(adId) ? "success" : "not_available";
}

void AdvertManager::ShowRewardAd(const std::string& placement) {
    CurrentAdType = kRewarded;
    CurrentAdPlacement = placement;
    const std::string unit = RewardedAdID();
    if (Sdk().IsRewardedAdReady(unit)) {
        Sdk().ShowRewardedAd(unit);
        AnalyticsEvents::VideoAdsStarted(CurrentAdType, CurrentAdPlacement);
        return;
    }
    if (!isConnect()) {
        // No advert can arrive without a network: rather than a waiting screen that only the
        // player's close would end, the request fails at once and pays nothing.
        engine::Log::Info("No network: the advert at {} cannot load", placement);
        Failed(unit, "NetworkError");
        return;
    }
    SetLoadScreen(true);
    OnLoad.Assign([] { AnalyticsEvents::VideoAdsAvailable(CurrentAdType, CurrentAdPlacement, "waited"); });
    OnLoad.Add([placement] { ShowRewardAd(placement); });
    // After a failed load nothing else asks for one: the player's new request does.
    InitRewardAd();
}

void AdvertManager::CloseWaitingAd() {
    SetLoadScreen(false);
    OnClose.Raise();
    OnClose.Clear();
    OnLoad.Clear();
    OnReward.Clear();
}

void AdvertManager::ResetState() {
    CurrentAdType.clear();
    CurrentAdPlacement.clear();
    CurrentAdStatus.reset();
    OnReward.Clear();
    OnLoad.Clear();
    OnClose.Clear();
    OnLoadScreenStateChange.Clear();
    s_loadScreenShown = false;
    s_startedOn = nullptr;
}

// --- SDK callbacks ---

void AdvertManager::OnInitialized() {
    engine::Log::Info("Advert SDK initialised");
    InitRewardAd();
}

void AdvertManager::OnLoaded(const std::string& adUnitId) {
    engine::Log::Info("Load:{}", adUnitId);
    OnLoad.Raise();
    OnLoad.Clear();  // also a new OnLoad that a waiting show's retry registered just now
}

void AdvertManager::OnLoadFailed(const std::string& adUnitId, const engine::AdError& error) {
    Failed(adUnitId, std::string(engine::AdErrorCodeName(error.code)));
}

void AdvertManager::OnDisplayFailed(const std::string& adUnitId, const engine::AdError& error) {
    Failed(adUnitId, std::string(engine::AdErrorCodeName(error.code)));
    // The failed advert is used up: have the next one ready for the player's next try.
    InitRewardAd();
}

void AdvertManager::Failed(const std::string& adUnitId, const std::string& errorCode) {
    engine::Log::Info("{} with: {}", adUnitId, errorCode);
    CurrentAdStatus = kFail;
    CloseProcedure();
}

void AdvertManager::OnDisplayed(const std::string& adUnitId) {
    engine::Log::Info("Show:{}", adUnitId);
    CurrentAdStatus = "watched";
}

void AdvertManager::OnClicked(const std::string&) {
    CurrentAdStatus = "clicked";
}

void AdvertManager::OnRewardReceived(const std::string&, const engine::AdReward&) {
    if (CurrentAdStatus != "clicked") {
        CurrentAdStatus = "rewarded";
    }
}

// The advert is gone: hidden after showing, or failed to load or display.
void AdvertManager::CloseProcedure() {
    SetLoadScreen(false);
    if (CurrentAdStatus == kFail) {
        // The request that failed is over: its handlers go unpaid now, or the next advert that
        // closes (another offer's, perhaps much later) would pay them too.
        OnClose.Clear();
        OnReward.Clear();
        OnLoad.Clear();
        return;
    }
    engine::Log::Info("Ad status: {}", CurrentAdStatus.value_or(""));
    if (CurrentAdStatus == "rewarded") {
        CurrentAdStatus = "watched";
    }
    OnClose.Raise();
    OnClose.Clear();
    OnReward.Raise(engine::AdReward{});  // the reward does not wait for the SDK's own reward callback
    OnReward.Clear();
    AnalyticsEvents::VideoAdsWatch(CurrentAdType, CurrentAdPlacement, CurrentAdStatus.value_or(""));
    if (CurrentAdType == kRewarded) {
        InitRewardAd();
    }
}

void AdvertManager::SetLoadScreen(bool shown) {
    s_loadScreenShown = shown;
    OnLoadScreenStateChange.Raise(shown);
}

void ShowMERD::Show() {
    CurrentPlatform().ads().ShowMediationTestPage();
    engine::Log::Info("Show MediationDebugger");
}

}  // namespace Kesto::Ads
