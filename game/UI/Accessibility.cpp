/*
 * Keeps the text size and reduced motion choices in the stored preferences and tells listeners
 * when one is set. Canvases answer by changing their reference resolution, and the size button by
 * changing its label; both read the choice back from the store instead of keeping a copy. A
 * separate hint appears at a stage start for a player still at level 0, and is marked as shown so
 * that it does not return.
 */
#include "game/UI/Accessibility.h"

#include <algorithm>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/persistence/Prefs.h"
#include "engine/presentation/Particles.h"
#include "engine/ui/UI.h"
#include "game/Balance/LevelManager.h"

namespace Kesto::UI {

namespace {

// Null when no engine is running; readers then fall back to defaults and setters skip the write.
engine::Prefs* Store() {
    return engine::Engine::HasCurrent() ? &engine::Engine::Current().prefs() : nullptr;
}

}  // namespace

// --- Accessibility ---

int Accessibility::TextSizeStep() {
    engine::Prefs* prefs = Store();
    const int stored = prefs != nullptr ? prefs->GetInt(UIScaleKey, 0) : 0;
    // A stored number outside the range, such as -1, is pulled to the nearest valid step.
    return std::clamp(stored, 0, TextSizeSteps - 1);
}

float Accessibility::ScaleOfStep(int step) {
    // Each step adds a tenth: step 0 gives 1.0 and step 2 gives 1.2.
    return 1.0f + 0.1f * static_cast<float>(std::clamp(step, 0, TextSizeSteps - 1));
}

float Accessibility::UIScale() {
    return ScaleOfStep(TextSizeStep());
}

bool Accessibility::ReduceMotion() {
    engine::Prefs* prefs = Store();
    return prefs != nullptr && prefs->GetInt(ReduceMotionKey, 0) == 1;
}

void Accessibility::SetTextSizeStep(int step) {
    if (engine::Prefs* prefs = Store()) {
        prefs->SetInt(UIScaleKey, std::clamp(step, 0, TextSizeSteps - 1));
    }
    // Raised after the write, because listeners read the new step from the store. It is raised
    // even when the step is unchanged.
    OnChanged.Raise();
}

void Accessibility::NextTextSize() {
    // The remainder wraps the last step round to 0, so one button reaches all sizes.
    SetTextSizeStep((TextSizeStep() + 1) % TextSizeSteps);
}

void Accessibility::SetReduceMotion(bool on) {
    if (engine::Prefs* prefs = Store()) {
        prefs->SetInt(ReduceMotionKey, on ? 1 : 0);
    }
    // The camera shake and the particle bursts read the engine's switch every time they play, so the
    // choice takes effect at once rather than at the next scene.
    engine::MotionSettings::reduceMotion = on;
    OnChanged.Raise();
}

// --- CanvasTextScale ---

void CanvasTextScale::Awake() {
    if (auto* canvas = GetComponent<engine::ui::Canvas>()) {
        // The authored resolution is kept once, so every later scale starts from it and repeated
        // changes do not pile up.
        _reference = canvas->referenceResolution();
    }
    _token = Accessibility::OnChanged.Add([self = engine::Ref<CanvasTextScale>(this)] {
        if (self) {
            self->Apply();
        }
    });
    Apply();
}

void CanvasTextScale::OnDestroy() {
    Accessibility::OnChanged.Remove(_token);
}

void CanvasTextScale::Apply() {
    auto* canvas = GetComponent<engine::ui::Canvas>();
    if (canvas == nullptr || _reference.x <= 0.0f || _reference.y <= 0.0f) {
        return;
    }
    // A smaller reference makes everything on the canvas larger: 1920 by 1080 at scale 1.2 becomes
    // 1600 by 900.
    const engine::Vector2 scaled = _reference / Accessibility::UIScale();
    if (canvas->referenceResolution() != scaled) {
        canvas->SetReferenceResolution(scaled);
    }
}

// --- TextSizeButton ---

const char* TextSizeButton::StepName(int step) {
    static const char* const names[Accessibility::TextSizeSteps] = {"A", "A+", "A++"};
    return names[std::clamp(step, 0, Accessibility::TextSizeSteps - 1)];
}

void TextSizeButton::Fields(engine::Fields<TextSizeButton>& f) {
    f.Field("_value", &TextSizeButton::_value);
}

void TextSizeButton::Awake() {
    _token = Accessibility::OnChanged.Add([self = engine::Ref<TextSizeButton>(this)] {
        if (self) {
            self->Show();
        }
    });
    // Shows the stored step at once, since the event reports later changes only.
    Show();
}

void TextSizeButton::OnDestroy() {
    Accessibility::OnChanged.Remove(_token);
}

void TextSizeButton::Next() {
    Accessibility::NextTextSize();
}

void TextSizeButton::Show() {
    if (_value) {
        _value->SetText(StepName(Accessibility::TextSizeStep()));
    }
}

// --- LabelHint ---

void LabelHint::Start() {
    engine::Prefs* prefs = Store();
    // Due while the stored level is 0 or unset and the hint has not been marked as shown.
    const bool due = prefs != nullptr && prefs->GetInt("Level", 0) == 0 && prefs->GetInt(ShownKey, 0) != 1;
    Balance::LevelManager* manager = Balance::LevelManager::Instance();
    if (due && manager != nullptr) {
        _token = manager->OnStageStart.Add([self = engine::Ref<LabelHint>(this)] {
            if (self) {
                self->Show();
            }
        });
        _endToken = manager->OnStageEnd.Add([self = engine::Ref<LabelHint>(this)] {
            if (self) {
                self->Hide();
            }
        });
        _subscribed = true;
    }
    // Hidden after subscribing, so the stage start event can still bring it back. When the hint is
    // not due, nothing here will show it again.
    gameObject().SetActive(false);
}

void LabelHint::Show() {
    // Checked again because the subscription stays: a second stage start finds the mark and does
    // nothing.
    if (engine::Prefs* prefs = Store(); prefs != nullptr && prefs->GetInt(ShownKey, 0) != 1) {
        prefs->SetInt(ShownKey, 1);
        _shownFor = 0.0f;
        gameObject().SetActive(true);
    }
}

void LabelHint::Update() {
    if (_shownFor < 0.0f) {
        return;
    }
    // Unscaled time keeps the hint's clock running when the game is slowed or paused.
    _shownFor += time().unscaledDeltaTime;
    // The first second ignores presses, so a tap already under way does not close it: a press at
    // 0.5 seconds is ignored, one at 2 closes it, and without any it goes after 8.
    if (_shownFor > 8.0f || (_shownFor > 1.0f && engine().input().pointerPressedThisFrame())) {
        Hide();
    }
}

void LabelHint::Hide() {
    // A negative time marks the hint as not showing, which makes Update return early.
    _shownFor = -1.0f;
    gameObject().SetActive(false);
}

void LabelHint::OnDestroy() {
    if (_subscribed) {
        // The manager is looked up again because it may be gone by now, and then there is nothing
        // to unsubscribe from.
        if (Balance::LevelManager* manager = Balance::LevelManager::Instance()) {
            manager->OnStageStart.Remove(_token);
            manager->OnStageEnd.Remove(_endToken);
        }
    }
}

void RegisterAccessibility(engine::Content& content) {
    content.RegisterComponent<LabelHint>("LabelHint");
    content.RegisterComponent<CanvasTextScale>("CanvasTextScale");
    content.RegisterComponent<TextSizeButton>("TextSizeButton");
    // Registers the click action by name, so that content can refer to it as text.
    engine::ui::Actions(content).Register("TextSizeButton.Next", &TextSizeButton::Next);
}

}  // namespace Kesto::UI
