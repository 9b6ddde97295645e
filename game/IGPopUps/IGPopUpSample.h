#pragma once

#include <string_view>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Kesto::PopUps {

struct Curve;
struct PopUpIcon;

// One pop-up widget of the pool: an icon and a text in a canvas group, flown across the screen by
// its own routine. Positions are screen pixels (y up) with a depth: the widget sits at that pixel
// of the overlay, whatever canvas scale the screen has.
class IGPopUpSample : public engine::Behaviour {
public:
    bool Busy() const { return _busy; }

    void Show();
    void Hide();
    // Puts the widget at `screenPosition` with this icon, text and icon rotation, and shows it.
    void ResetForNewCall(engine::Vector3 screenPosition, const PopUpIcon& icon, std::string_view text,
                         engine::Vector3 customIconRotation);
    // The screen-space flight from where the widget is. The curves are read every frame of the
    // flight: pass curves that outlive it (a preset's).
    void Animate(float duration, engine::Vector2 animationArea, const Curve& vertical,
                 const Curve& horizontal, const Curve& size, const Curve& alpha);
    // The world-following flight: the start is `worldOriginPosition`, projected again every frame.
    void Animate(engine::Vector3 worldOriginPosition, float duration, engine::Vector2 animationArea,
                 const Curve& vertical, const Curve& horizontal, const Curve& size, const Curve& alpha);

    // Where the widget is (screen pixels and depth), its scale factor and its opacity.
    engine::Vector3 screenPosition() const { return _position; }
    float scale() const;
    float alpha() const;
    engine::ui::Image* iconRenderer() const { return _iconRenderer.get(); }
    engine::ui::Text* textRenderer() const { return _textRenderer.get(); }

    void Awake() override;
    // A flight cut short by something else switching the widget off (the canvas hidden, the scene
    // ending) frees the widget and leaves it hidden, rather than frozen mid-flight.
    void OnDisable() override;

    static void Fields(engine::Fields<IGPopUpSample>& f);

private:
    engine::Routine FlyLocalRoutine(float duration, engine::Vector2 animationArea, const Curve& vertical,
                                    const Curve& horizontal, const Curve& size, const Curve& alpha);
    engine::Routine FlyWorldRoutine(engine::Vector3 worldOriginPosition, float duration,
                                    engine::Vector2 animationArea, const Curve& vertical,
                                    const Curve& horizontal, const Curve& size, const Curve& alpha);
    // One step's scale and opacity at normalised time t.
    void ApplyLook(float t, const Curve& size, const Curve& alpha);
    void StopFlight();
    void SetPosition(engine::Vector3 screenPosition);
    engine::Camera* MainCamera();

    engine::Ref<engine::ui::CanvasGroup> _group;
    engine::Ref<engine::ui::Image> _iconRenderer;
    engine::Ref<engine::ui::Text> _textRenderer;
    engine::Ref<engine::ui::RectTransform> _myRect;
    engine::Ref<engine::Camera> _mainCam;
    bool _busy = false;
    engine::RoutineHandle _runnigRoutine;
    engine::Vector3 _position{0.0f};
};

}  // namespace Kesto::PopUps
