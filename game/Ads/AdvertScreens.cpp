/*
 * Drives the advert flow from a developer scene. A click on an offer registers a handler that adds
 * one to a stored counter, then asks the advert manager for an advert; the counter goes up when
 * that advert closes without failure. The panel polls the counters and the manager's static state
 * each frame and redraws its status line from them, while the waiting screen follows the manager's
 * load-screen event. RegisterAdverts makes the components, the close action and the console
 * command known by name.
 */
#include "game/Ads/AdvertScreens.h"

#include <fmt/format.h>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/DebugConsole.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Actions.h"
#include "game/Ads/AdvertManager.h"
#include "game/Analytics/AnalyticsEvents.h"

namespace Kesto::Ads {

namespace {

// Turns the status into one digit for Refresh's stamp: 0 for no status yet, 1 to 4 by place in the
// list, 5 for other text.
int StatusIndex() {
    static constexpr const char* statuses[] = {"watched", "clicked", "rewarded", "fail"};
    if (!AdvertManager::CurrentAdStatus) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (*AdvertManager::CurrentAdStatus == statuses[i]) {
            return i + 1;
        }
    }
    return 5;
}

}  // namespace

void CloseAdScreenButton::CloseAd() {
    AdvertManager::CloseWaitingAd();
}

void AdvertTestPanel::Fields(engine::Fields<AdvertTestPanel>& f) {
    f.Field("_loadingScreen", &AdvertTestPanel::_loadingScreen);
    f.Field("_skinOffer", &AdvertTestPanel::_skinOffer);
    f.Field("_reviveOffer", &AdvertTestPanel::_reviveOffer);
    f.Field("_status", &AdvertTestPanel::_status);
}

void AdvertTestPanel::Awake() {
    // Opened without the boot scene, the scene starts the advert SDK itself.
    if (!engine().platform().ads().isInitialized()) {
        AdvertManager::StartSdk();
    }
    // The load-screen event outlives the scene: the listener of an earlier scene goes first.
    AdvertManager::OnLoadScreenStateChange.Clear();
    // The listener captures this, so its token is kept for OnDestroy to remove it before the panel
    // is gone.
    _loadScreenListener = AdvertManager::OnLoadScreenStateChange.Add([this](bool shown) {
        if (_loadingScreen) {
            _loadingScreen->SetActive(shown);
        }
    });
    // The event reports only later switches; a wait already under way is picked up here.
    if (_loadingScreen) {
        _loadingScreen->SetActive(AdvertManager::isLoadScreenShown());
    }
    if (_skinOffer) {
        _skinOffer->onClick.Add([this] { Offer(Placements::UnlockSkinAds, /*replaceHandlers=*/true); });
    }
    if (_reviveOffer) {
        _reviveOffer->onClick.Add([this] { Offer(Placements::RevivePlayerByAd, /*replaceHandlers=*/false); });
    }
    Refresh();
}

void AdvertTestPanel::OnDestroy() {
    AdvertManager::OnLoadScreenStateChange.Remove(_loadScreenListener);
}

void AdvertTestPanel::Offer(const std::string& placement, bool replaceHandlers) {
    const std::string key = RewardKey(placement);
    // Captures the key by value and not the panel, because the manager's handlers can outlive this
    // scene.
    auto pay = [key](const engine::AdReward&) {
        engine::Prefs& prefs = engine::Engine::Current().prefs();
        prefs.SetInt(key, prefs.GetInt(key, 0) + 1);
    };
    if (replaceHandlers) {
        AdvertManager::OnReward.Assign(pay);
    } else {
        AnalyticsEvents::VideoAdsAvailable("rewarded", placement,
                                           AdvertManager::AdStatus(AdvertManager::RewardedAdID()));
        AdvertManager::OnReward.Add(pay);
    }
    AdvertManager::ShowRewardAd(placement);
}

void AdvertTestPanel::Update() {
    Refresh();
}

// The status line, rebuilt only when something it shows has changed.
void AdvertTestPanel::Refresh() {
    static const std::string skinKey = RewardKey(Placements::UnlockSkinAds);
    static const std::string reviveKey = RewardKey(Placements::RevivePlayerByAd);
    engine::Prefs& prefs = engine().prefs();
    const int skin = prefs.GetInt(skinKey, 0);
    const int revive = prefs.GetInt(reviveKey, 0);
    // Packs all that the line shows into one number: "watched", not waiting, skin 2 and revive 3
    // give ((1 * 2 + 0) * 1000 + 2) * 1000 + 3 = 2002003. The remainders keep each count to three
    // digits, so the largest stamp, 11999999, fits an int.
    const int stamp =
        ((StatusIndex() * 2 + (AdvertManager::isLoadScreenShown() ? 1 : 0)) * 1000 + skin % 1000) * 1000 +
        revive % 1000;
    if (stamp == _shownStamp || !_status) {
        return;
    }
    _shownStamp = stamp;
    _status->SetText(fmt::format("advert: {}   waiting: {}\nskin paid: {}   revive paid: {}",
                                 AdvertManager::CurrentAdStatus.value_or("none"),
                                 AdvertManager::isLoadScreenShown() ? "yes" : "no", skin, revive));
}

void RegisterAdverts(engine::Content& content, engine::DebugConsole& console) {
    content.RegisterComponent<CloseAdScreenButton>("CloseAdScreenButton");
    content.RegisterComponent<AdvertTestPanel>("AdvertTestPanel");
    engine::ui::Actions(content).Register("CloseAdScreenButton.CloseAd", &CloseAdScreenButton::CloseAd);
    console.RegisterCommand("show.merd", "Show test ads page", [] { ShowMERD::Show(); });
}

}  // namespace Kesto::Ads
