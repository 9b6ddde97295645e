#pragma once

// The two accessibility settings: the text size (three steps, stored under "UIScale") and reduce
// motion (stored under "ReduceMotion", 1 when on: no camera shake, fewer particles, no flashing).
// Anything in the game asks the two static queries; the settings panel changes them.

#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace engine {
class Content;
}
namespace engine::ui {
class Canvas;
class Text;
}  // namespace engine::ui

namespace Kesto::UI {

class Accessibility {
public:
    static inline const std::string UIScaleKey = "UIScale";
    static inline const std::string ReduceMotionKey = "ReduceMotion";
    static constexpr int TextSizeSteps = 3;

    // The stored text size step, 0 (normal), 1 (large) or 2 (largest); anything else stored reads as
    // the nearest step.
    static int TextSizeStep();
    // How much larger the interface draws at the stored step: 1, 1.1 or 1.2. The largest step still
    // fits the widest panel (860 of 1080 units) across a 9:16 screen.
    static float UIScale();
    static float ScaleOfStep(int step);
    // True while the player asked for less motion.
    static bool ReduceMotion();

    // Stores the next step (after the largest comes the normal size again) and tells the scene.
    static void NextTextSize();
    static void SetTextSizeStep(int step);
    static void SetReduceMotion(bool on);

    // Raised after either setting changed.
    static inline engine::Event<> OnChanged;
};

// On a root canvas: scales the whole canvas by the stored text size, by shrinking its reference
// resolution. Anchors stay fractions of the screen, so the safe-area fit keeps working.
class CanvasTextScale : public engine::Behaviour {
public:
    void Awake() override;
    void OnDestroy() override;
    void Apply();
    static void Fields(engine::Fields<CanvasTextScale>& f) {}

private:
    engine::Vector2 _reference{0.0f};
    engine::EventToken _token{};
};

// The settings panel's text size row: shows the stored step ("A", "A+", "A++") and moves to the
// next step when pressed.
class TextSizeButton : public engine::Behaviour {
public:
    static const char* StepName(int step);
    void Awake() override;
    void OnDestroy() override;
    void Next();
    static void Fields(engine::Fields<TextSizeButton>& f);

private:
    void Show();
    engine::Ref<engine::ui::Text> _value;
    engine::EventToken _token{};
};

// The first level's hint about the labels' heart (health) and sword (damage): it shows once, when
// the first stage of the first level starts (not over the start screen), and goes at the first tap
// after a second, or after eight seconds, or when the stage ends (never over the score menu).
// "LabelHint" stores that it was shown.
class LabelHint : public engine::Behaviour {
public:
    static inline const std::string ShownKey = "LabelHint";
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Fields(engine::Fields<LabelHint>& f) {}

private:
    void Show();
    void Hide();
    float _shownFor = -1.0f;
    engine::EventToken _token{};
    engine::EventToken _endToken{};
    bool _subscribed = false;
};

void RegisterAccessibility(engine::Content& content);

}  // namespace Kesto::UI
