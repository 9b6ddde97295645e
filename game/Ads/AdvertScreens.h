#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Content;
class DebugConsole;
}  // namespace engine

namespace Kesto::Ads {

// The close control of the advert-loading (waiting) screen: content wires its button's onClick to
// "CloseAdScreenButton.CloseAd".
class CloseAdScreenButton : public engine::Behaviour {
public:
    void CloseAd();

    static void Fields(engine::Fields<CloseAdScreenButton>&) {}
};

// A developer aid for the `adverts` scene: two rewarded offers (a skin-style one that replaces the
// reward handlers and a revive-style one that adds to them, with a "video_ads_available" report
// first, as the real offers do), each paying one into the store key "AdTest_<placement>"; the
// waiting screen switched by the advert manager's load-screen event (as the in-game interface does);
// and a status line with the advert status, the waiting flag and what was paid.
class AdvertTestPanel : public engine::Behaviour {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Fields(engine::Fields<AdvertTestPanel>& f);
    static std::string RewardKey(const std::string& placement) { return "AdTest_" + placement; }

private:
    void Offer(const std::string& placement, bool replaceHandlers);
    void Refresh();

    engine::Ref<engine::GameObject> _loadingScreen;
    engine::Ref<engine::ui::Button> _skinOffer;
    engine::Ref<engine::ui::Button> _reviveOffer;
    engine::Ref<engine::ui::Text> _status;
    engine::EventToken _loadScreenListener;
    int _shownStamp = -1;  // what the status line shows, so that it is rebuilt only on a change
};

// The component types and interface actions of the advert screens, and the console's "show.merd".
void RegisterAdverts(engine::Content& content, engine::DebugConsole& console);

}  // namespace Kesto::Ads
