/*
 * Holds several small, independent behaviours: the consent panel, the handling of the back and
 * other hardware keys, the shop list's scroll position and two hints that hide themselves. The
 * consent answer is kept in the preferences and handed to the adverts platform again on later
 * starts. For the back key, PRB_Observer offers the press to its receivers in turn and falls back
 * to quitting on a second press. ActiveScreens gathers the names of the screens now shown, and the
 * registration at the end makes the components and actions available to content.
 */
#include "game/UI/Terms.h"

#include "game/UI/NewTowerMenu.h"
#include "game/UI/TowerUnlockList.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/persistence/Prefs.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Device.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "game/UI/InGameUI.h"
#include "game/UI/NewTowerMenu.h"
#include "game/UI/TowerUnlockList.h"

namespace Kesto::UI {

namespace {

engine::Prefs& Store() {
    return engine::Engine::Current().prefs();
}

engine::Platform& PlatformOf() {
    return engine::Engine::Current().platform();
}

}  // namespace

// --- TermsService ---

void TermsService::Fields(engine::Fields<TermsService>& f) {
    f.Field("TargetObject", &TermsService::TargetObject);
}

void TermsService::Start() {
    engine::Prefs& prefs = Store();
    // It is the presence of this key, not its value, that means the player has answered. Until
    // then the panel is shown and no consent value is passed on from here.
    if (!prefs.HasKey(ShowKey)) {
        if (TargetObject) {
            TargetObject->SetActive(true);
        }
        return;
    }
    if (TargetObject) {
        TargetObject->SetActive(false);
    }
    // The platform is told the stored answer again on each start; a missing answer counts as no
    // consent.
    PlatformOf().ads().SetUserConsent(prefs.GetInt(AcceptKey, 0) == 1);
}

void TermsService::Accept() {
    PlatformOf().ads().SetUserConsent(true);
    engine::Prefs& prefs = Store();
    prefs.SetInt(AcceptKey, 1);
    prefs.SetInt(ShowKey, 1);
    if (TargetObject) {
        TargetObject->SetActive(false);
    }
}

// A refusal is an answer too: the show key is written as for Accept, so the next Start passes on
// the stored 0 instead of asking again.
void TermsService::Deny() {
    PlatformOf().ads().SetUserConsent(false);
    engine::Prefs& prefs = Store();
    prefs.SetInt(AcceptKey, 0);
    prefs.SetInt(ShowKey, 1);
}

void TermsService::TermsofService() {
    PlatformOf().device().OpenURL(PlatformOf().config().privacyPolicyUrl);
}

bool TermsService::panelShown() const {
    // Tests the whole hierarchy, so a panel that is on under a switched-off parent does not count
    // as shown.
    return TargetObject && TargetObject->activeInHierarchy();
}

// --- NewTerms ---

void NewTerms::Time() {
    engine::Prefs& prefs = Store();
    if (!prefs.HasKey("LastOpen")) {
        return;
    }
    const auto last = engine::DateTime::Parse(prefs.GetString("LastOpen", ""));
    if (!last) {
        return;
    }
    const engine::DateTime now = PlatformOf().device().Now();
    // Whole days of 86400 seconds, with the rest cut off: 80000 seconds give 0 and 100000 give 1.
    const long long days = (now.SecondsSinceEpoch() - last->SecondsSinceEpoch()) / 86400;
    engine::Log::Info("days1 {0}", days);
    engine::Log::Info("days1 ");
}

// --- the back key ---

void PRB_CallReciever::Awake() {
    _button = GetComponent<engine::ui::Button>();
}

// Returns whether the back press was used up. False lets PRB_Observer go on to the next receiver,
// so a hidden or disabled button does not swallow the key.
bool PRB_CallReciever::TryInvoke() {
    engine::ui::Button* button = _button.get();
    if (!gameObject().activeInHierarchy() || button == nullptr || !button->interactable()) {
        return false;
    }
    engine::Log::Info("{0}", gameObject().name());
    return button->Click();
}

void PRB_Observer::Fields(engine::Fields<PRB_Observer>& f) {
    f.Field("OnEscapePressed", &PRB_Observer::OnEscapePressed);
    f.Field("_quitNotice", &PRB_Observer::_quitNotice);
    f.Field("_quitWindow", &PRB_Observer::_quitWindow);
}

void PRB_Observer::Update() {
    // Uses unscaled time, so the notice also runs out while the game is paused.
    if (_quitNotice && _quitNotice->activeSelf() && engine().time().unscaledTime > _noticeUntil) {
        _quitNotice->SetActive(false);
    }
    if (engine().input().GetKeyDown("Escape")) {
        EscapePressed();
    }
}

void PRB_Observer::EscapePressed() {
    // The first receiver that accepts the press ends the search, so the order of the list is the
    // order of priority.
    for (const auto& receiver : OnEscapePressed) {
        if (receiver && receiver->TryInvoke()) {
            return;
        }
    }
    const double now = engine().time().unscaledTime;
    // A negative time means no notice has been shown yet. With a window of 2 seconds, a press at
    // 10 allows quitting up to and including 12: a press at 11.5 quits, while one at 12.5 opens a
    // new window until 14.5.
    if (_noticeUntil >= 0.0 && now <= _noticeUntil) {
        // The second press while the notice shows: keep what was stored, then leave.
        engine().prefs().Save();
        engine().platform().device().Quit();
        return;
    }
    _noticeUntil = now + _quitWindow;
    if (_quitNotice) {
        _quitNotice->SetActive(true);
    }
}

bool PRB_Observer::quitNoticeShown() const {
    return _quitNotice && _quitNotice->activeInHierarchy();
}

void PhoneRealButtonsObserver::Update() {
    const engine::Input& input = engine().input();
    // Unlike PRB_Observer, this leaves on the first press, without a notice. The preferences are
    // saved first because nothing runs here after the quit.
    if (input.GetKeyDown("Home") || input.GetKeyDown("Escape") || input.GetKeyDown("Menu")) {
        engine().prefs().Save();
        engine().platform().device().Quit();
        return;
    }
    struct Logged {
        const char* key;
        const char* message;
    };
    static constexpr Logged Keys[] = {
        {"Return", "Return button pressed."},
        {"Help", "HELP button pressed."},
        {"LeftCommand", "LEFTAPPLE button pressed."},
        {"Pause", "PAUSE button pressed."},
        {"RightCommand", "RIGHTAPPLE button pressed."},
        {"RightCommand", "RIGHTCOMMAND button pressed."},
        {"RightControl", "RIGHTCONTROL button pressed."},
        {"Tab", "TAB button pressed."},
    };
    // These keys have no effect beyond their log line.
    for (const Logged& logged : Keys) {
        if (input.GetKeyDown(logged.key)) {
            engine::Log::Info("{0}", logged.message);
        }
    }
}

// --- ShopScreenDelta ---

void ShopScreenDelta::Fields(engine::Fields<ShopScreenDelta>& f) {
    f.Field("_content", &ShopScreenDelta::_content);
    f.Field("_position", &ShopScreenDelta::_position);
}

// Maps an entry linearly to an offset: entry 0 gives the full content height, LastEntry gives 0
// and the middle gives half. Positions outside that range are clamped to its ends.
float ShopScreenDelta::Offset(float contentHeight, int position) {
    const int clamped = std::clamp(position, 0, LastEntry);
    return contentHeight * static_cast<float>(LastEntry - clamped) / static_cast<float>(LastEntry);
}

void ShopScreenDelta::SetPos(int position) {
    engine::ui::RectTransform* content = _content.get();
    if (content == nullptr) {
        return;
    }
    // The height read below comes from the layout, so it is rebuilt first; otherwise entries
    // changed this frame could leave an old height.
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    content->SetLocalPosition({0.0f, Offset(content->rect().height(), position)});
}

void ShopScreenDelta::StandartView() {
    const int level = Store().GetInt("Level", 0);
    // Levels 0 to 5 all open at entry 5, level 6 opens at 6, and high levels stop at LastEntry.
    SetPos(level < 6 ? 5 : std::min(level, LastEntry));
}

// --- LoopObj, UpgradeTutorial ---

void LoopObj::Update() {
    // A press anywhere on the screen hides this object, not just one on it.
    if (engine().input().pointerPressedThisFrame()) {
        gameObject().SetActive(false);
    }
}

void UpgradeTutorial::Start() {
    // Checked once at the start: the tutorial stays only while the stored level is 0, which is
    // also what a fresh install reads.
    if (Store().GetInt("Level", 0) != 0) {
        gameObject().SetActive(false);
    }
}

// --- the harness's view ---

std::vector<std::string> ActiveScreens() {
    std::vector<std::string> screens;
    // Every source may be absent from the scene and is then skipped. The in-game interface adds
    // its names first, so they lead the list.
    if (const InGameUI* ui = InGameUI::Instance()) {
        ui->ActiveScreens(screens);
    }
    if (const TermsService* terms = TermsService::Instance(); terms != nullptr && terms->panelShown()) {
        screens.emplace_back("terms");
    }
    if (const PRB_Observer* back = PRB_Observer::Instance(); back != nullptr && back->quitNoticeShown()) {
        screens.emplace_back("quitNotice");
    }
    if (ShopScreen::Shown() != nullptr) {
        screens.emplace_back("shop");
    }
    if (NewTowerMenu::Shown() != nullptr) {
        screens.emplace_back("towerOffer");
    }
    return screens;
}

void RegisterSmallScreens(engine::Content& content) {
    content.RegisterComponent<TermsService>("TermsService");
    content.RegisterComponent<NewTerms>("NewTerms");
    content.RegisterComponent<PRB_CallReciever>("PRB_CallReciever");
    content.RegisterComponent<PRB_Observer>("PRB_Observer");
    content.RegisterComponent<PhoneRealButtonsObserver>("PhoneRealButtonsObserver");
    content.RegisterComponent<ShopScreenDelta>("ShopScreenDelta");
    content.RegisterComponent<LoopObj>("LoopObj");
    content.RegisterComponent<UpgradeTutorial>("UpgradeTutorial");

    engine::ui::ActionTable& actions = engine::ui::Actions(content);
    actions.Register("TermsService.Accept", &TermsService::Accept);
    actions.Register("TermsService.Deny", &TermsService::Deny);
    actions.Register("TermsService.TermsofService", &TermsService::TermsofService);
    actions.Register("NewTerms.Time", &NewTerms::Time);
    actions.Register("ShopScreenDelta.SetPos", &ShopScreenDelta::SetPos);
    actions.Register("ShopScreenDelta.SetPositionViaButton", &ShopScreenDelta::SetPositionViaButton);
    actions.Register("ShopScreenDelta.StandartView", &ShopScreenDelta::StandartView);
}

}  // namespace Kesto::UI
