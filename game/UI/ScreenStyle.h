#pragma once

// What every screen of the game shares beyond its widgets' looks (the palette and type sizes are the
// named styles of content/ui_text_styles.json and content/ui_panel_styles.json): how a panel comes
// on screen, and which in-game overlays step aside while a menu covers the game.
//
//     {"type": "Entrance", "kind": "Rise", "duration": 0.35, "delay": 0.1}

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Content;
class GameObject;
}  // namespace engine
namespace engine::ui {
class CanvasGroup;
class RectTransform;
}  // namespace engine::ui

namespace Kesto::UI {

// How a panel arrives. Rise comes up from below, Drop down from above, Pop grows from a little
// smaller with a slight overshoot; all of them fade in through the object's canvas group when it
// has one, and Fade only fades.
enum class EntranceKind { Rise, Drop, Pop, Fade };

// Plays its arrival each time its object is switched on (or when Play is called, with playOnEnable
// off). It runs on unscaled time, so a panel opened over a paused game (the settings, the lost
// stage) still arrives. Under reduce motion nothing slides or bounces: the panel only fades in.
// The rest pose is the one the object had when it woke; while the entrance runs it owns the
// object's anchored position, scale and canvas-group alpha.
class Entrance : public engine::Behaviour {
public:
    static void Fields(engine::Fields<Entrance>& f);

    void Play();
    bool playing() const { return _elapsed >= 0.0f; }
    // The pose at `t` seconds into the entrance (public for tests): offset from the rest position
    // in canvas units, scale factor and alpha.
    struct Pose {
        engine::Vector2 offset{0.0f};
        float scale = 1.0f;
        float alpha = 1.0f;
    };
    static Pose PoseAt(EntranceKind kind, float t, float duration, float distance, bool reduceMotion);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Apply(const Pose& pose);
    void Finish();
    EntranceKind _kind = EntranceKind::Pop;
    float _duration = 0.3f;   // seconds
    float _delay = 0.0f;      // seconds before it starts moving (held at its first pose)
    float _distance = 90.0f;  // canvas units travelled by Rise and Drop
    bool _playOnEnable = true;
    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Ref<engine::ui::CanvasGroup> _group;
    engine::Vector2 _restPosition{0.0f};
    engine::Vector3 _restScale{1.0f};
    float _elapsed = -1.0f;  // negative: not playing
};

// The in-game overlays (the steering hint, the boss bar, the labels' hint) must never show through
// a menu: while any of `menus` is shown, each of `overlays` is hidden by its canvas group (one is
// added where it has none) and lets presses through; once the menus are all gone they show again
// as they were. One per scene, in the scene file, where both lists can name any object:
//     {"type": "HiddenUnderMenus", "overlays": ["GeneratorCanvas", "Canvas/InGameHints"],
//      "menus": ["Canvas/StartScreen", "Canvas/ScoreMenu", "Canvas/Settings"]}
class HiddenUnderMenus : public engine::Behaviour {
public:
    static void Fields(engine::Fields<HiddenUnderMenus>& f);

    bool covered() const { return _covered; }

    void Start() override;
    void LateUpdate() override;

private:
    void Show(bool shown);
    std::vector<engine::Ref<engine::GameObject>> _overlays;
    std::vector<engine::Ref<engine::GameObject>> _menus;
    std::vector<engine::Ref<engine::ui::CanvasGroup>> _groups;
    bool _covered = false;
};

// A menu's backdrop dims the whole screen, the notch and the gesture bar included, although the
// menu itself is fitted to the safe area: its rectangle reaches past its parent's to the screen's
// edges. Nothing else of a screen is drawn outside the safe area (the gallery checks it).
class CoverScreen : public engine::Behaviour {
public:
    static void Fields(engine::Fields<CoverScreen>& f) {}
    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    void Fit();
    engine::Ref<engine::ui::RectTransform> _rect;
    engine::Ref<engine::ui::RectTransform> _parent;
};

// A screen laid out for `height` canvas units (its top and bottom blocks with room between them)
// that would overlap itself on a shorter canvas (the largest text size shrinks the canvas, a
// landscape window is short): it is scaled down about its centre until that height fits, and the
// `width` it needs (0: any) too, so its side margins stay. At the phone's reference size and on
// taller screens it stays as laid out.
class FitToHeight : public engine::Behaviour {
public:
    static void Fields(engine::Fields<FitToHeight>& f);
    void LateUpdate() override;

private:
    float _height = 1800.0f;  // canvas units
    float _width = 0.0f;
    engine::Ref<engine::ui::RectTransform> _rect;
};

void RegisterScreenStyle(engine::Content& content);

}  // namespace Kesto::UI

template <>
struct engine::EnumNames<Kesto::UI::EntranceKind> {
    using K = Kesto::UI::EntranceKind;
    static constexpr std::array<std::pair<K, std::string_view>, 4> values{{
        {K::Rise, "Rise"},
        {K::Drop, "Drop"},
        {K::Pop, "Pop"},
        {K::Fade, "Fade"},
    }};
};
