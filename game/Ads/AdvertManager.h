#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/Ads.h"

namespace Kesto::Ads {

// The placement names the game's offers pass to ShowRewardAd (they reach the advert funnel's
// "placement" parameter as written).
namespace Placements {
inline constexpr const char* CallHpUpgrade = "call_hp_upgrade";  // end-of-stage upgrades
inline constexpr const char* CallDpUpgrade = "call_dp_upgrade";
inline constexpr const char* CallMoreUnit = "call_more_unit";
inline constexpr const char* RevivePlayerByAd = "revive_player_by_ad";         // revive after a loss
inline constexpr const char* MoreMoneyOnEndStage = "more_money_on_end_stage";  // money after stage five
inline constexpr const char* UnlockSkinAds = "unlock_skin_ads";                // skin on the start screen
inline constexpr const char* ReinforcementOnStart = "reinforcement_on_start";  // help before the level
inline constexpr const char* CallBuildingUnlock = "call_building_unlock";      // a building type early
inline constexpr std::array<const char*, 8> All = {CallHpUpgrade,        CallDpUpgrade,       CallMoreUnit,
                                                   RevivePlayerByAd,     MoreMoneyOnEndStage, UnlockSkinAds,
                                                   ReinforcementOnStart, CallBuildingUnlock};
}  // namespace Placements

// The game's one gateway to the ad-mediation SDK, for rewarded adverts. A static class: its state
// lives for the whole run, across scene reloads.
//
// An offer registers its one-shot handlers first (OnReward, OnClose), then calls ShowRewardAd. A
// loaded advert shows at once; otherwise the waiting screen is raised (OnLoadScreenStateChange
// true) until the advert loads and shows, fails, or the player closes the waiting screen
// (CloseWaitingAd). When the advert closes without failure OnClose and then OnReward run once, with
// no regard to whether the SDK granted its reward: a player who closes early is paid too.
//
// When an advert fails to load or to display, the handlers of that request are dropped unpaid and
// the waiting screen goes away; the offer stays where it is, so the player can simply try again
// (a new request asks the SDK for a load when none is under way). Without any network an advert
// that is not loaded fails at once instead of waiting; offers that need the network check
// isConnect() before they are offered.
//
// Every SDK callback arrives on the main thread, as every other call does; there are no locks.
class AdvertManager {
public:
    using RewardCallback = engine::Event<const engine::AdReward&>;

    // Kind and placement of the advert last requested, and the status of the current advert:
    // "watched", "clicked", "rewarded" or "fail"; empty before the first SDK callback. The status is
    // not reset by a new request: it carries over until the next callback changes it.
    static inline std::string CurrentAdType;
    static inline std::string CurrentAdPlacement;
    static inline std::optional<std::string> CurrentAdStatus;

    static inline RewardCallback OnReward;  // run once at a close without failure, then cleared
    static inline engine::Event<> OnLoad;   // run once when the SDK reports a loaded advert, then cleared
    static inline engine::Event<> OnClose;  // run once at a close without failure or CloseWaitingAd
    // true: show the advert-loading (waiting) screen; false: hide it. The interface keeps one listener
    // that switches its overlay (Canvas/AdLoading); isLoadScreenShown() says what was asked last.
    static inline engine::Event<bool> OnLoadScreenStateChange;

    // The deployment's settings (content/config.json).
    static std::string SdkKey();
    static std::string RewardedAdID();
    // The device has any network reachability.
    static bool isConnect();
    static bool isLoadScreenShown() { return s_loadScreenShown; }

    // Registers every SDK callback, sets the SDK key and initialises the SDK (the boot scene, once).
    static void StartSdk();
    // Asks the SDK for a rewarded advert unless one is loaded.
    static void InitRewardAd();
    static void ShowRewardAd(const std::string& placement);
    // "success" when the SDK has a loaded rewarded advert for that unit, else "not_available".
    static std::string AdStatus(const std::string& adId);
    // The player gives up waiting (the waiting screen's close control): OnClose runs, nothing is paid.
    static void CloseWaitingAd();

    // Forgets every callback and status and the SDK it was started on: a fresh run (tests).
    static void ResetState();

private:
    static void OnInitialized();
    static void OnLoaded(const std::string& adUnitId);
    static void OnLoadFailed(const std::string& adUnitId, const engine::AdError& error);
    static void OnDisplayFailed(const std::string& adUnitId, const engine::AdError& error);
    static void OnDisplayed(const std::string& adUnitId);
    static void OnClicked(const std::string& adUnitId);
    static void OnRewardReceived(const std::string& adUnitId, const engine::AdReward& reward);
    static void Failed(const std::string& adUnitId, const std::string& errorCode);
    static void CloseProcedure();
    static void SetLoadScreen(bool shown);
    static engine::AdMediation& Sdk();

    static inline bool s_loadScreenShown = false;
    static inline const engine::AdMediation* s_startedOn = nullptr;
};

// The developer console's "show.merd": opens the mediation SDK's test page.
class ShowMERD {
public:
    static void Show();
};

}  // namespace Kesto::Ads
