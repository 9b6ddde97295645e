#pragma once

// Small pieces of the game scene's interface: the terms consent panel shown on first launch, the
// phone's back key, the scrolled level path list, the tap-to-play hint, the first-level upgrade
// hint and a day-count aid.

#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Content;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Button;
class RectTransform;
}  // namespace engine::ui

namespace Kesto::UI {

// The consent panel: shown until the player answers once. The answer goes to the advert SDK at
// every launch after that.
class TermsService : public engine::Behaviour {
public:
    static inline const std::string ShowKey = "TermsServiceShow";
    static inline const std::string AcceptKey = "TermsServiceAccept";

    // The service of the running scene, or null.
    static TermsService* Instance() { return _instance.get(); }

    void Awake() override { _instance = this; }
    void Start() override;
    void Accept();
    // The panel stays open: the player may still accept, or simply play on.
    void Deny();
    // Opens the privacy policy (content/config.json's privacyPolicyUrl) in the browser.
    void TermsofService();

    bool panelShown() const;
    static void Fields(engine::Fields<TermsService>& f);

private:
    static inline engine::Ref<TermsService> _instance;
    engine::Ref<engine::GameObject> TargetObject;
};

// Logs the whole days since the rate prompt last opened (a developer aid).
class NewTerms : public engine::Behaviour {
public:
    void Time();
    static void Fields(engine::Fields<NewTerms>& f) {}
};

// A button the back key can press: the button on its own object.
class PRB_CallReciever : public engine::Behaviour {
public:
    void Awake() override;
    // Presses the button when its object is shown and the button is interactable.
    bool TryInvoke();
    static void Fields(engine::Fields<PRB_CallReciever>& f) {}

private:
    engine::Ref<engine::ui::Button> _button;
};

// The back key (Escape) presses the button of the topmost open panel: the receivers are listed
// topmost first and the first one that can act takes the key. With no panel open, a first press
// shows a short "press again to quit" notice and a second one while it shows saves and quits, so
// one stray press never ends the game.
class PRB_Observer : public engine::Behaviour {
public:
    // The observer of the running scene, or null.
    static PRB_Observer* Instance() { return _instance.get(); }
    void Awake() override { _instance = this; }
    void Update() override;
    // What one press of the back key does now (also what the key in Update calls).
    void EscapePressed();
    bool quitNoticeShown() const;
    static void Fields(engine::Fields<PRB_Observer>& f);

private:
    static inline engine::Ref<PRB_Observer> _instance;
    std::vector<engine::Ref<PRB_CallReciever>> OnEscapePressed;
    engine::Ref<engine::GameObject> _quitNotice;
    float _quitWindow = 2.0f;  // unscaled seconds the notice shows and a second press quits
    double _noticeUntil = -1.0;
};

// The plain back-key handling: Home, Escape or Menu quits at once; a few other keys are logged.
class PhoneRealButtonsObserver : public engine::Behaviour {
public:
    void Update() override;
    static void Fields(engine::Fields<PhoneRealButtonsObserver>& f) {}
};

// A vertical list of twelve entries (0 at the top) scrolled by its content's offset: entry 11
// shows at offset 0, entry 0 at the content's full height.
class ShopScreenDelta : public engine::Behaviour {
public:
    static constexpr int LastEntry = 11;
    // The content's offset that shows `position` (clamped to 0..11) for a content this tall.
    static float Offset(float contentHeight, int position);

    void SetPos(int position);
    void SetPositionViaButton() { SetPos(_position); }
    // Entry 5 during the first six levels, then the stored level's entry.
    void StandartView();
    static void Fields(engine::Fields<ShopScreenDelta>& f);

private:
    engine::Ref<engine::ui::RectTransform> _content;
    int _position = 0;
};

// The tap-to-play hint: goes away at the first press.
class LoopObj : public engine::Behaviour {
public:
    void Update() override;
    static void Fields(engine::Fields<LoopObj>& f) {}
};

// The upgrade hint shows only during the first level.
class UpgradeTutorial : public engine::Behaviour {
public:
    void Start() override;
    static void Fields(engine::Fields<UpgradeTutorial>& f) {}
};

// The names of the interface panels shown now, for the harness: "settings", "resetConfirm",
// "adLoading", "terms", "quitNotice", "shop", "towerOffer".
std::vector<std::string> ActiveScreens();

void RegisterSmallScreens(engine::Content& content);

}  // namespace Kesto::UI
