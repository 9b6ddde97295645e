/*
 * Gives the screens their shared movement and fitting: entrance animations, overlays that vanish
 * under open menus, a picture stretched to the screen's edges, and layouts shrunk to a limited
 * height. The components work independently on their own objects and meet only where two of them
 * set the same scale. Entrance takes its poses from the pure function PoseAt, while the fitting
 * parts recompute their result from the current layout on each call. Position, size and scale are
 * written only when they differ from the present value. RegisterScreenStyle makes the components
 * available to content by name.
 */
#include "game/UI/ScreenStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/presentation/Particles.h"
#include "engine/ui/UI.h"

namespace Kesto::UI {

namespace {

// Fast at first and slow at the end: 0 gives 0, 0.5 gives 0.875 and 1 gives 1.
float EaseOutCubic(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// Overshoots by about 6% before settling: a pop, not a bounce.
float EaseOutBack(float t) {
    // Because c3 is c1 + 1, the curve starts at exactly 0 (1 - 2.2 + 1.2) and ends at exactly 1.
    // Change c1 alone and both ends still hold; only the overshoot changes.
    constexpr float c1 = 1.2f;
    constexpr float c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

}  // namespace

// --- Entrance ---

void Entrance::Fields(engine::Fields<Entrance>& f) {
    f.Field("kind", &Entrance::_kind);
    f.Field("duration", &Entrance::_duration);
    f.Field("delay", &Entrance::_delay);
    f.Field("distance", &Entrance::_distance);
    f.Field("playOnEnable", &Entrance::_playOnEnable);
}

// Depends on its arguments alone, so a pose can be worked out for any moment. Halfway through a
// Rise of distance 100 the object is 12.5 below its rest position with alpha 0.8. A duration of 0
// counts as finished, which also avoids the division.
Entrance::Pose Entrance::PoseAt(EntranceKind kind, float t, float duration, float distance,
                                bool reduceMotion) {
    Pose pose;
    const float k = duration > 0.0f ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    // The fade is quicker than the motion, so the panel is readable while it settles.
    pose.alpha = std::min(1.0f, k * 1.6f);
    // With reduced motion the fade is kept and the movement and scaling are left out, whatever the
    // kind.
    if (reduceMotion) {
        return pose;
    }
    const float eased = EaseOutCubic(k);
    switch (kind) {
        case EntranceKind::Rise:
            pose.offset.y = -distance * (1.0f - eased);
            break;
        case EntranceKind::Drop:
            pose.offset.y = distance * (1.0f - eased);
            break;
        case EntranceKind::Pop:
            // Runs from 0.82 to 1 and peaks at about 1.01 near k = 0.64.
            pose.scale = 0.82f + 0.18f * EaseOutBack(k);
            break;
        case EntranceKind::Fade:
            break;
    }
    return pose;
}

// Stores the resting position and scale once, and later poses are offsets from them. If other code
// moves the object after this, the next Apply puts it back at the stored position.
void Entrance::Awake() {
    _rect = GetComponent<engine::ui::RectTransform>();
    _group = GetComponent<engine::ui::CanvasGroup>();
    if (_rect) {
        _restPosition = _rect->anchoredPosition();
    }
    _restScale = transform().localScale();
}

void Entrance::OnEnable() {
    if (_playOnEnable) {
        Play();
    }
}

// An object switched off in mid-animation is set to its rest pose, so it does not come back half
// faded or displaced when it is enabled without a new Play.
void Entrance::OnDisable() {
    if (playing()) {
        Finish();
    }
}

// The first pose is applied at once rather than at the next Update, so the object is not seen at
// rest before it starts to move. Calling this during a run starts it over.
void Entrance::Play() {
    _elapsed = 0.0f;
    Apply(PoseAt(_kind, 0.0f, _duration, _distance, engine::MotionSettings::reduceMotion));
}

void Entrance::Update() {
    if (!playing()) {
        return;
    }
    // Unscaled time keeps the animation going while the game is paused with a time scale of 0, as
    // after a lost stage.
    _elapsed += time().unscaledDeltaTime;
    // Negative during the delay; the clamp to 0 further down holds the first pose until it is
    // over. A delay of 0.2 and a duration of 0.3 finish at 0.5 seconds.
    const float t = _elapsed - _delay;
    if (t >= _duration) {
        Finish();
        return;
    }
    Apply(PoseAt(_kind, std::max(t, 0.0f), _duration, _distance, engine::MotionSettings::reduceMotion));
}

void Entrance::Apply(const Pose& pose) {
    if (engine::ui::RectTransform* rect = _rect.get()) {
        const engine::Vector2 position = _restPosition + pose.offset;
        if (rect->anchoredPosition() != position) {
            rect->SetAnchoredPosition(position);
        }
    }
    // Only a pop scales: the other kinds leave the scale to whoever sets it (FitToHeight).
    if (_kind == EntranceKind::Pop) {
        const engine::Vector3 scale = _restScale * pose.scale;
        if (transform().localScale() != scale) {
            transform().SetLocalScale(scale);
        }
    }
    if (engine::ui::CanvasGroup* group = _group.get()) {
        group->SetAlpha(pose.alpha);
    }
}

void Entrance::Finish() {
    _elapsed = -1.0f;
    Apply(Pose{});
}

// --- HiddenUnderMenus ---

void HiddenUnderMenus::Fields(engine::Fields<HiddenUnderMenus>& f) {
    f.Field("overlays", &HiddenUnderMenus::_overlays);
    f.Field("menus", &HiddenUnderMenus::_menus);
}

// Collects one CanvasGroup per overlay and adds it where it is missing, since Show works through
// these groups. The direct LateUpdate call hides the overlays at once if a menu is already open;
// if none is, their alpha is left untouched.
void HiddenUnderMenus::Start() {
    _groups.clear();
    for (const engine::Ref<engine::GameObject>& overlay : _overlays) {
        if (engine::GameObject* object = overlay.get()) {
            auto* group = object->GetComponent<engine::ui::CanvasGroup>();
            _groups.emplace_back(group != nullptr ? group : &object->AddComponent<engine::ui::CanvasGroup>());
        }
    }
    _covered = false;
    LateUpdate();
}

void HiddenUnderMenus::LateUpdate() {
    bool covered = false;
    for (const engine::Ref<engine::GameObject>& menu : _menus) {
        if (const engine::GameObject* object = menu.get(); object != nullptr && object->activeInHierarchy()) {
            covered = true;
            break;
        }
    }
    // Acts only on a change, so the overlays' alpha is free for other code to set in between.
    if (covered != _covered) {
        _covered = covered;
        Show(!covered);
    }
}

void HiddenUnderMenus::Show(bool shown) {
    for (const engine::Ref<engine::ui::CanvasGroup>& ref : _groups) {
        if (engine::ui::CanvasGroup* group = ref.get()) {
            group->SetAlpha(shown ? 1.0f : 0.0f);
            // An invisible group would still catch presses, so its raycasts go off with its alpha.
            // The objects stay active and their components keep running.
            group->SetBlocksRaycasts(shown);
        }
    }
}

// --- CoverScreen ---

void CoverScreen::Fit() {
    // The parent is looked up only together with the rect, so an object moved to another parent
    // later would still be measured against the first one.
    if (!_rect) {
        _rect = GetComponent<engine::ui::RectTransform>();
        if (const engine::Transform* parent = transform().parent()) {
            _parent = parent->gameObject().GetComponent<engine::ui::RectTransform>();
        }
    }
    engine::ui::RectTransform* rect = _rect.get();
    engine::ui::RectTransform* parent = _parent.get();
    engine::ui::Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
    if (rect == nullptr || parent == nullptr || canvas == nullptr) {
        return;
    }
    const engine::Vector2 screen = engine().input().screenSize();
    const engine::ui::Rect inner = parent->ScreenRect(screen);
    // Pixels per unit of the parent's space: the canvas's scale times any scale above (a screen
    // shrunk to fit its height).
    const float units = parent->rect().width();
    // A parent without width cannot give a ratio, so the canvas's own factor stands in for it.
    const float scale = units > 0.0f ? inner.width() / units : canvas->ScaleFactor(screen);
    // The margins from the parent's edges to the screen's, in canvas units.
    const float left = inner.min.x / scale;
    // With scale 2 on a screen 2000 pixels high, a parent from y = 100 to y = 1960 leaves 50 units
    // below and 20 above. The height grows by 70 and the centre moves by (20 - 50) / 2 = -15,
    // which meets both edges.
    const float bottom = inner.min.y / scale;
    const float right = (screen.x - inner.max.x) / scale;
    const float top = (screen.y - inner.max.y) / scale;
    const engine::Vector2 size{left + right, bottom + top};
    const engine::Vector2 position{(right - left) * 0.5f, (top - bottom) * 0.5f};
    // The size is an addition to the parent's only with fully stretched anchors, and the position
    // moves the centre only with a centred pivot; the sums above rely on both.
    if (rect->anchorMin() != engine::Vector2(0.0f) || rect->anchorMax() != engine::Vector2(1.0f)) {
        rect->SetAnchors(engine::Vector2(0.0f), engine::Vector2(1.0f));
        rect->SetPivot(engine::Vector2(0.5f));
    }
    if (rect->sizeDelta() != size) {
        rect->SetSizeDelta(size);
    }
    if (rect->anchoredPosition() != position) {
        rect->SetAnchoredPosition(position);
    }
}

// --- FitToHeight ---

void FitToHeight::Fields(engine::Fields<FitToHeight>& f) {
    f.Field("height", &FitToHeight::_height);
    f.Field("width", &FitToHeight::_width);
}

void FitToHeight::LateUpdate() {
    if (!_rect) {
        _rect = GetComponent<engine::ui::RectTransform>();
    }
    engine::ui::RectTransform* rect = _rect.get();
    if (rect == nullptr || _height <= 0.0f) {
        return;
    }
    // The span the anchors give (the safe area, for a fitted screen): the screen is made 1/scale
    // times as large as it and scaled back by `scale`, so it still covers the span exactly while
    // its own height is the one it was laid out for.
    const engine::Vector2 span = rect->rect().size() - rect->sizeDelta();
    // `span` leaves out the sizeDelta written by the previous pass, so the correction does not
    // build up from frame to frame. An empty span would lead to a scale of 0 and a division by it.
    if (span.x <= 0.0f || span.y <= 0.0f) {
        return;
    }
    // For a height of 2000 in a span of 1000 x 1600 the scale is 0.8 and the size grows by 250 x
    // 400; 1250 x 2000 scaled by 0.8 is the span again. The scale is capped at 1, so a taller span
    // is not enlarged.
    float scale = std::min(1.0f, span.y / _height);
    // A width of 0 or less switches this limit off; otherwise the tighter of the two limits wins.
    if (_width > 0.0f) {
        scale = std::min(scale, span.x / _width);
    }
    const engine::Vector2 size = span / scale - span;
    if (rect->sizeDelta() != size) {
        rect->SetSizeDelta(size);
    }
    const engine::Vector3 wanted{scale, scale, 1.0f};
    // The scale is set outright, without regard to an earlier one, so a Pop entrance on the same
    // object would compete with it.
    if (transform().localScale() != wanted) {
        transform().SetLocalScale(wanted);
    }
}

// These strings are the names content has to use, so renaming one means changing the content that
// refers to it.
void RegisterScreenStyle(engine::Content& content) {
    content.RegisterComponent<FitToHeight>("FitToHeight");
    content.RegisterComponent<CoverScreen>("CoverScreen");
    content.RegisterComponent<Entrance>("Entrance");
    content.RegisterComponent<HiddenUnderMenus>("HiddenUnderMenus");
}

}  // namespace Kesto::UI
