#include "engine/StandInScreens.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/StandIns.h"
#include "engine/ui/UI.h"

namespace engine {

namespace {

// Equal anchors pin the rect to one point and make size its actual size; anchors from 0 to 1
// stretch it with the parent, so size is then only an addition to the parent's size.
ui::RectTransform& AddRect(Scene& scene, GameObject& parent, const std::string& name, Vector2 anchorMin,
                           Vector2 anchorMax, Vector2 position, Vector2 size) {
    GameObject& object = scene.CreateGameObject(name, &parent.transform());
    auto& rect = object.AddComponent<ui::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

ui::Text& AddText(Scene& scene, GameObject& parent, const std::string& name, Vector2 position, Vector2 size,
                  float fontSize, const std::string& text) {
    GameObject& object =
        AddRect(scene, parent, name, Vector2(0.5f), Vector2(0.5f), position, size).gameObject();
    auto& label = object.AddComponent<ui::Text>();
    label.SetFontSize(fontSize);
    label.SetAlignment(ui::TextAnchor::MiddleCenter);
    label.SetColor(Color{1.0f});
    label.SetText(text);
    return label;
}

// A full-screen canvas above the game, with a backdrop that takes every press meant for the game.
GameObject& AddOverlay(Scene& scene, const char* name, Color backdrop) {
    GameObject& root = scene.CreateGameObject(name);
    // A scene load destroys every object not kept, and an advert or test page may be up when one
    // happens.
    DontDestroyOnLoad(root);
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.SetSortingOrder(StandInAdScreens::SortingOrder);
    GameObject& back =
        AddRect(scene, root, "Backdrop", Vector2(0.0f), Vector2(1.0f), Vector2(0.0f), Vector2(0.0f))
            .gameObject();
    back.AddComponent<ui::Image>().SetColor(backdrop);
    return root;
}

// Radius and font size both follow the height: a 140 x 140 button gets radius 70 and becomes a
// circle, a 420 x 130 one gets radius 65 and becomes a capsule.
ui::Button& AddButton(Scene& scene, GameObject& parent, const std::string& name, Vector2 anchor,
                      Vector2 position, Vector2 size, const std::string& text) {
    GameObject& object = AddRect(scene, parent, name, anchor, anchor, position, size).gameObject();
    auto& image = object.AddComponent<ui::Image>();
    image.SetShape(ui::ImageShape::RoundedRect);
    image.SetCornerRadius(size.y * 0.5f);
    image.SetColor(Color{0.96f, 0.97f, 0.98f, 1.0f});
    auto& button = object.AddComponent<ui::Button>();
    ui::Text& label = AddText(scene, object, "Label", Vector2(0.0f), size, size.y * 0.5f, text);
    // Replaces the white set by AddText, which would not show on the near-white button.
    label.SetColor(Color{0.1f, 0.16f, 0.22f, 1.0f});
    return button;
}

}  // namespace

StandInAdScreens::StandInAdScreens(Engine& engine) : _engine(engine) {}

void StandInAdScreens::Update() {
    StandInPlatform* standIn = _engine.platform().standIn();
    if (standIn == nullptr) {
        return;
    }
    StandInAds& ads = standIn->ads();
    const bool showing = ads.state() == AdState::Showing;
    if (showing && !_advert) {
        ShowAdvert();
    } else if (!showing && _advert) {
        Destroy(*_advert);
        // Reset at once, so the next advert builds its own overlay. Only _advert is cleared here,
        // which is why the countdown below is reached through a test of _advert first.
        _advert.reset();
    }
    if (_advert && _countdown) {
        // Rounded up, so 4.2 s left reads as 5 and 0 appears only when the time has run out.
        const int left = static_cast<int>(std::ceil(ads.showTimeLeft()));
        if (left != _countdownShown) {
            _countdownShown = left;
            _countdown->SetText(ads.showSeconds() <= 0.0f || ads.scripted()
                                    ? std::string("Close the advert when you like")
                                    : fmt::format("The advert ends in {} s", left));
        }
    }

    // A count, not a flag: several opens between two updates, or one while the page is up, are
    // taken in together and never stack a second page.
    if (ads.testPageOpenCount() != _testPageOpens) {
        _testPageOpens = ads.testPageOpenCount();
        if (!_testPage) {
            ShowTestPage();
        }
    }
    if (_testPage) {
        RefreshTestPage();
    }
}

void StandInAdScreens::ShowAdvert() {
    Scene& scene = _engine.scene();
    GameObject& root = AddOverlay(scene, AdvertName, Color{0.08f, 0.1f, 0.16f, 1.0f});
    AddText(scene, root, "Title", Vector2(0.0f, 200.0f), Vector2(1000.0f, 200.0f), 110.0f, "Advert");
    _countdown =
        &AddText(scene, root, "Countdown", Vector2(0.0f, -20.0f), Vector2(1000.0f, 120.0f), 56.0f, "");
    // No rounded time left equals -1 while the advert runs, so the first update fills the empty
    // label.
    _countdownShown = -1;
    ui::Button& close = AddButton(scene, root, "Close", Vector2(1.0f, 1.0f), Vector2(-120.0f, -120.0f),
                                  Vector2(140.0f, 140.0f), "X");
    // Only tells the service to close; the overlay goes when Update finds the advert no longer
    // showing. The callback holds this, so the object must outlive the button.
    close.onClick.Add([this] {
        if (StandInPlatform* standIn = _engine.platform().standIn()) {
            standIn->ads().Close();
        }
    });
    _advert = &root;
}

void StandInAdScreens::ShowTestPage() {
    Scene& scene = _engine.scene();
    GameObject& root = AddOverlay(scene, TestPageName, Color{0.02f, 0.05f, 0.08f, 0.94f});
    AddText(scene, root, "Title", Vector2(0.0f, 700.0f), Vector2(1000.0f, 140.0f), 72.0f,
            "Mediation test page");
    _testPageText = &AddText(scene, root, "State", Vector2(0.0f, 0.0f), Vector2(960.0f, 1100.0f), 48.0f, "");
    _testPageText->SetAlignment(ui::TextAnchor::UpperLeft);
    _testPageText->SetWrap(true);
    // A new label starts empty. Text remembered from an earlier page could equal the new text and
    // leave the page blank.
    _testPageShown.clear();
    ui::Button& close = AddButton(scene, root, "Close", Vector2(0.5f, 0.0f), Vector2(0.0f, 180.0f),
                                  Vector2(420.0f, 130.0f), "Close");
    // No service state stands behind this page, so the button destroys it directly.
    close.onClick.Add([this] {
        if (_testPage) {
            Destroy(*_testPage);
            _testPage.reset();
        }
    });
    _testPage = &root;
}

// The page lists what a developer checks there: the SDK's key and start, the user's consent, how
// the stand-in answers, and each advert unit's state. Rewritten only when something changed.
void StandInAdScreens::RefreshTestPage() {
    StandInPlatform* standIn = _engine.platform().standIn();
    if (standIn == nullptr || !_testPageText) {
        return;
    }
    const StandInAds& ads = standIn->ads();
    // Indexed by the numeric value of the mode, so the order must match that enum and a new mode
    // needs an entry here.
    static constexpr const char* modes[] = {"fill", "nofill", "fail"};
    std::string text = fmt::format(
        "SDK key: {}\nSDK: {}\nUser consent: {}\nAnswers: {}\nNetwork: {}\n\nAdvert units:",
        ads.sdkKey().empty() ? std::string("not set")
                             : fmt::format("set ({} characters)", ads.sdkKey().size()),
        ads.isInitialized() ? "initialised" : (ads.initializing() ? "initialising" : "not started"),
        ads.userConsent() ? "given" : "not given", modes[static_cast<int>(ads.mode())],
        standIn->device().isConnected() ? "reachable" : "not reachable");
    const auto units = ads.units();
    if (units.empty()) {
        text += "\n  none asked for yet";
    }
    for (const auto& [id, state] : units) {
        text += fmt::format("\n  {}: {}", id, AdStateName(state));
    }
    if (text != _testPageShown) {
        _testPageShown = text;
        _testPageText->SetText(text);
    }
}

}  // namespace engine
