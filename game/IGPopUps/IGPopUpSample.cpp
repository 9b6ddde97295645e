/*
 * Flies one pop-up widget across the screen and hides it when the flight ends. ResetForNewCall
 * places and dresses the widget, then one of the Animate overloads starts a routine that moves,
 * scales and fades it once a frame. Both routines go through SetPosition and ApplyLook, and they
 * share _position, the busy flag and the routine handle. ResetForNewCall has to come before
 * Animate, since a flight takes its start or its depth from _position.
 */
#include "game/IGPopUps/IGPopUpSample.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/IGPopUps/Curve.h"
#include "game/IGPopUps/IGPopUpPreset.h"

namespace Kesto::PopUps {

void IGPopUpSample::Awake() {
    _myRect = GetComponent<engine::ui::RectTransform>();
    _mainCam = engine::Camera::main();
}

// A flight that ends by itself clears the busy flag before it hides the widget, so this returns
// early then and acts only on flights that were interrupted.
void IGPopUpSample::OnDisable() {
    if (!_busy) {
        return;
    }
    _busy = false;
    _runnigRoutine = {};
    // Still active in itself means that something above it was switched off. Hiding it here keeps
    // the widget from reappearing when that parent comes back on.
    if (gameObject().activeSelf()) {
        Hide();
    }
}

engine::Camera* IGPopUpSample::MainCamera() {
    // A widget made before the scene's camera woke takes it on first use.
    if (!_mainCam) {
        _mainCam = engine::Camera::main();
    }
    return _mainCam.get();
}

void IGPopUpSample::Show() {
    gameObject().SetActive(true);
}

void IGPopUpSample::Hide() {
    gameObject().SetActive(false);
}

void IGPopUpSample::SetPosition(engine::Vector3 screenPosition) {
    // Recorded even without a rectangle, because screenPosition() and the next flight read it. The
    // depth is kept only here: the rectangle receives just x and y.
    _position = screenPosition;
    engine::ui::RectTransform* rect = _myRect.get();
    if (rect == nullptr) {
        return;
    }
    // The pool's object spans the canvas, so the pixel is found in its rectangle.
    const engine::Transform* parent = transform().parent();
    const auto* parentRect =
        parent != nullptr ? parent->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    const engine::Vector2 pixel(screenPosition.x, screenPosition.y);
    // Without a parent rectangle the pixel is converted through the widget's own.
    rect->SetLocalPosition(parentRect != nullptr ? parentRect->ScreenToLocal(pixel)
                                                 : rect->ScreenToLocal(pixel));
}

void IGPopUpSample::ResetForNewCall(engine::Vector3 screenPosition, const PopUpIcon& icon,
                                    std::string_view text, engine::Vector3 customIconRotation) {
    SetPosition(screenPosition);
    if (engine::ui::Image* image = _iconRenderer.get()) {
        image->gameObject().SetActive(icon.present);
        if (icon.present) {
            // The sprite is set only when it differs from the one shown, while shape, colour,
            // radius and rotation are written on every call, so nothing of the previous icon
            // remains.
            if (image->sprite() != icon.sprite) {
                image->SetSprite(icon.sprite);
            }
            image->SetShape(icon.shape);
            image->SetColor(icon.color);
            image->SetCornerRadius(icon.cornerRadius);
            image->transform().SetLocalRotation(engine::math::Euler(customIconRotation));
        }
    }
    if (engine::ui::Text* label = _textRenderer.get()) {
        // Pop-up texts are short ("+ 12"): they fit the string's own buffer and cost no allocation.
        if (label->text() != text) {
            label->SetText(std::string(text));
        }
    }
    Show();
}

// A stopped routine does not reach its closing lines, so the busy flag stays as it was until the
// next flight sets it.
void IGPopUpSample::StopFlight() {
    if (_runnigRoutine) {
        StopRoutine(_runnigRoutine);
        _runnigRoutine = {};
    }
}

void IGPopUpSample::Animate(float duration, engine::Vector2 animationArea, const Curve& vertical,
                            const Curve& horizontal, const Curve& size, const Curve& alpha) {
    // A widget reused in mid-flight must lose its old routine first, or two routines would move it
    // in the same frames.
    StopFlight();
    _runnigRoutine =
        StartRoutine(FlyLocalRoutine(duration, animationArea, vertical, horizontal, size, alpha));
}

void IGPopUpSample::Animate(engine::Vector3 worldOriginPosition, float duration,
                            engine::Vector2 animationArea, const Curve& vertical, const Curve& horizontal,
                            const Curve& size, const Curve& alpha) {
    StopFlight();
    _runnigRoutine = StartRoutine(
        FlyWorldRoutine(worldOriginPosition, duration, animationArea, vertical, horizontal, size, alpha));
}

// The size curve gives one factor for both x and y, which scale() reads back from x. Without a
// canvas group the alpha curve has no effect.
void IGPopUpSample::ApplyLook(float t, const Curve& size, const Curve& alpha) {
    const float s = size.Evaluate(t);
    transform().SetLocalScale(engine::Vector3(s, s, 0.0f));
    if (engine::ui::CanvasGroup* group = _group.get()) {
        group->SetAlpha(alpha.Evaluate(t));
    }
}

engine::Routine IGPopUpSample::FlyLocalRoutine(float duration, engine::Vector2 animationArea,
                                               const Curve& vertical, const Curve& horizontal,
                                               const Curve& size, const Curve& alpha) {
    _busy = true;
    float t = 0.0f;
    const engine::Vector3 start = _position;
    do {
        // Time advances before the first placement, so the flight does not begin at exactly 0, and
        // the last step may pass 1. With a duration of 1 and frames of 0.4 seconds, t runs 0.4,
        // 0.8, 1.2; the curves hold their end values beyond their last key.
        t += time().deltaTime / duration;
        const engine::Vector3 offset(animationArea.x * horizontal.Evaluate(t),
                                     animationArea.y * vertical.Evaluate(t), start.z);
        SetPosition(start + offset);
        ApplyLook(t, size, alpha);
        co_await engine::NextFrame();
    } while (t < 1.0f);
    // The flag and the handle are cleared before Hide, so that OnDisable finds no flight to clean
    // up and a later StopFlight has nothing to stop.
    _busy = false;
    _runnigRoutine = {};
    Hide();
}

engine::Routine IGPopUpSample::FlyWorldRoutine(engine::Vector3 worldOriginPosition, float duration,
                                               engine::Vector2 animationArea, const Curve& vertical,
                                               const Curve& horizontal, const Curve& size,
                                               const Curve& alpha) {
    _busy = true;
    float t = 0.0f;
    // The starting depth is kept apart because the projected point is computed anew each frame,
    // and it is added back to every position.
    const engine::Vector3 startDepth(0.0f, 0.0f, _position.z);
    const engine::Vector3 fallback = _position;
    do {
        t += time().deltaTime / duration;
        // Without a camera the widget stays where it started.
        engine::Camera* camera = MainCamera();
        // The fallback already contains the starting depth, so it is taken off here to keep the
        // sum below from counting it twice.
        const engine::Vector3 projected =
            camera != nullptr ? camera->WorldToScreenPoint(worldOriginPosition) : fallback - startDepth;
        const engine::Vector3 offset(animationArea.x * horizontal.Evaluate(t),
                                     animationArea.y * vertical.Evaluate(t), 0.0f);
        // The offset is in pixels and added after projection, so the rise looks the same at any
        // distance from the camera. With an area height of 50 and a vertical curve value of 0.5,
        // the widget sits 25 pixels above the projected point.
        SetPosition(projected + offset + startDepth);
        ApplyLook(t, size, alpha);
        co_await engine::NextFrame();
    } while (t < 1.0f);
    _busy = false;
    _runnigRoutine = {};
    Hide();
}

float IGPopUpSample::scale() const {
    return transform().localScale().x;
}

float IGPopUpSample::alpha() const {
    const engine::ui::CanvasGroup* group = _group.get();
    // Without a group nothing fades the widget, so it counts as fully opaque.
    return group != nullptr ? group->alpha() : 1.0f;
}

void IGPopUpSample::Fields(engine::Fields<IGPopUpSample>& f) {
    f.Field("_group", &IGPopUpSample::_group);
    f.Field("_iconRenderer", &IGPopUpSample::_iconRenderer);
    f.Field("_textRenderer", &IGPopUpSample::_textRenderer);
}

}  // namespace Kesto::PopUps
