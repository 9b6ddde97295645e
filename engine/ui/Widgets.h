#pragma once

// The widgets that take the pointer: buttons, toggles, sliders, input fields and the on-screen
// joystick, on the selectable base that tints their target graphic.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Actions.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Types.h"

namespace engine::ui {

// Told of what the player does to the widgets through the pointer and the keyboard: a button or
// toggle pressed (not the harness's direct Click()), an input field's edit ended with its text.
// A replay recorder listens (`play --record`); one listener for the process, none by default.
class PlayerActionListener {
public:
    virtual ~PlayerActionListener() = default;
    virtual void Pressed(const GameObject& control) = 0;
    virtual void Edited(const GameObject& field, const std::string& text) = 0;
};
void SetPlayerActionListener(PlayerActionListener* listener);

// Where the pointer is, for the widget that owns it (screen pixels, y up).
struct PointerEvent {
    Vector2 position{0.0f};
    Vector2 pressPosition{0.0f};
};

// A component that takes the pointer: the EventSystem hands a press to the nearest one at or
// above the graphic that was hit, then drags and the release to the same one.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // False: the press is refused (not interactable); it still does not reach anything below.
    virtual bool OnPointerDown(const PointerEvent& event) = 0;
    virtual void OnPointerDrag(const PointerEvent& event) {}
    // `over`: the release happened over this handler's object.
    virtual void OnPointerUp(const PointerEvent& event, bool over) {}
    // The press ended without a release (the widget was disabled, the pointer lost).
    virtual void OnPointerCancel() {}
};

// The base of the interactive widgets: the interactable switch and the tint of the target graphic
// (its own object's graphic unless set) for the normal, pressed and disabled states.
class Selectable : public Behaviour, public PointerHandler {
public:
    static void Fields(engine::Fields<Selectable>& f);

    bool interactable() const { return _interactable; }
    void SetInteractable(bool v) { _interactable = v; }
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }
    Color normalColor() const { return _normalColor; }
    Color pressedColor() const { return _pressedColor; }
    Color disabledColor() const { return _disabledColor; }
    void SetNormalColor(Color c) { _normalColor = c; }
    void SetPressedColor(Color c) { _pressedColor = c; }
    void SetDisabledColor(Color c) { _disabledColor = c; }
    // While held, the widget's object is scaled by this about its pivot: a button gives under the
    // thumb (0.95 for buttons and toggles; 1, no change, for the others).
    float pressedScale() const { return _pressedScale; }
    void SetPressedScale(float s) { _pressedScale = s; }

    // Active, enabled, interactable and not inside a non-interactable canvas group.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }

    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event, bool over) override;
    void OnPointerCancel() override { Release(); }

    void LateUpdate() override;
    void OnDisable() override;

protected:
    // Buttons and toggles give under the thumb.
    static constexpr float PushScale = 0.95f;
    void Release();
    // "Canvas/Menu/Play (Button)", for messages.
    std::string Describe(std::string_view what) const;

private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    // The object's own graphic as last looked up, and the object's component count then: looked up
    // again only when that count changes or none was found (the tint is set every frame).
    mutable Ref<Graphic> _ownGraphic;
    mutable std::size_t _ownGraphicComponents = 0;
    // The canvas groups at and above this object, nearest first, enabled or not, as of the event
    // system's tree marks and the scene's hierarchy stamp (the interactable check runs every frame).
    bool GroupsAllowInteraction() const;
    mutable Ref<EventSystem> _events;
    mutable std::vector<const CanvasGroup*> _groups;
    mutable std::uint64_t _groupsMarks = UINT64_MAX;
    mutable std::uint64_t _groupsHierarchy = UINT64_MAX;
    Color _normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color _pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float _pressedScale = 1.0f;
    bool _scaled = false;        // the press scale is on the transform (undone on release)
    Vector3 _scaleBefore{1.0f};  // the transform's scale before the press
    bool _pressed = false;
};

// Raises onClick when pressed and released over it, or when Click() is called (the harness).
class Button : public Selectable {
public:
    Button() { SetPressedScale(PushScale); }
    static void Fields(engine::Fields<Button>& f);

    WidgetEvent<> onClick;
    // Clicks as the player would: false (and nothing happens) when not interactable.
    bool Click();

    void Awake() override;
    void OnPointerUp(const PointerEvent& event, bool over) override;

private:
    std::vector<PersistentCall> _onClickCalls;
};

// A switch: a click flips isOn; the checkmark graphic shows while on.
class Toggle : public Selectable {
public:
    Toggle() { SetPressedScale(PushScale); }
    static void Fields(engine::Fields<Toggle>& f);

    WidgetEvent<bool> onValueChanged;
    bool isOn() const { return _isOn; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const { return _graphic.get(); }
    void SetGraphic(Graphic* checkmark);
    // As a click does: flips when interactable.
    bool Click();

    void Awake() override;
    void OnPointerUp(const PointerEvent& event, bool over) override;

private:
    void UpdateVisual();
    bool _isOn = true;
    Ref<Graphic> _graphic;
    std::vector<PersistentCall> _onValueChangedCalls;
};

// A value between minValue and maxValue, shown by the fill rectangle (its anchors span the value)
// and the handle (anchored at the value); dragging across the fill area's rectangle sets it.
class Slider : public Selectable {
public:
    static void Fields(engine::Fields<Slider>& f);

    WidgetEvent<float> onValueChanged;
    float value() const { return _value; }
    // Clamped (and rounded with wholeNumbers); raises onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool v) { _wholeNumbers = v; }
    SliderDirection direction() const { return _direction; }
    void SetDirection(SliderDirection d) { _direction = d; }
    // (value - min) / (max - min), 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(_minValue + (_maxValue - _minValue) * t); }
    RectTransform* fillRect() const { return _fillRect.get(); }
    RectTransform* handleRect() const { return _handleRect.get(); }
    void SetFillRect(RectTransform* fill);
    void SetHandleRect(RectTransform* handle);

    void Awake() override;
    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;

private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vector2 screenPoint);
    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    float _value = 0.0f;
    bool _wholeNumbers = false;
    SliderDirection _direction = SliderDirection::LeftToRight;
    Ref<RectTransform> _fillRect;
    Ref<RectTransform> _handleRect;
    std::vector<PersistentCall> _onValueChangedCalls;
};

// One line of keyboard entry shown by its Text (rich text off). A click focuses it (the whole text
// is replaced by the first typing when selectAllOnFocus); typed text goes in at the caret; Backspace,
// Delete, arrows, Home and End edit; Return, a press elsewhere or DeactivateInputField end the edit
// and raise onEndEdit; a field hidden mid-edit drops the focus without it. characterLimit counts
// characters (0: no limit). The placeholder shows while the text is empty.
class InputField : public Selectable {
public:
    static void Fields(engine::Fields<InputField>& f);

    WidgetEvent<const std::string&> onValueChanged;
    WidgetEvent<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    // Cut to the character limit; raises onValueChanged when it changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    Text* textComponent() const { return _textComponent.get(); }
    void SetTextComponent(Text* text);
    Graphic* placeholder() const { return _placeholder.get(); }
    void SetPlaceholder(Graphic* placeholder);
    bool isFocused() const { return _focused; }
    int caretPosition() const { return _caret; }

    // Focuses the field for typing (false when not interactable).
    bool ActivateInputField();
    // Ends the edit: drops the focus and raises onEndEdit with the text.
    void DeactivateInputField();
    // Inserts text at the caret as typing would (only while focused).
    void InsertText(std::string_view utf8);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerUp(const PointerEvent& event, bool over) override;

private:
    void Changed();
    void UpdateVisuals();
    std::string _text;
    int _characterLimit = 0;
    float _caretBlinkRate = 0.85f;  // blinks a second
    float _caretWidth = 3.0f;       // canvas units
    Color _caretColor{0.1f, 0.1f, 0.1f, 1.0f};
    bool _selectAllOnFocus = true;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    std::vector<PersistentCall> _onValueChangedCalls;
    std::vector<PersistentCall> _onEndEditCalls;
    bool _focused = false;
    bool _allSelected = false;
    int _caret = 0;  // in characters
    std::u32string _decoded;
    double _blinkStart = 0.0;
};

// A vertical scroll view over its own rectangle (usually a RectMask2D): dragging moves `content` up
// and down by the pointer's travel. The scroll offset is the content's local position (y), kept so
// that the view's centre always lies on the content: from 0 (the content's top at the centre) to
// the content's height (its bottom there). Code may set the offset directly (SetScrollOffset), as
// a list that opens on a given entry does.
class ScrollRect : public Behaviour, public PointerHandler {
public:
    static void Fields(engine::Fields<ScrollRect>& f);

    RectTransform* content() const { return _content.get(); }
    float scrollOffset() const;
    // Clamped to the content's range.
    void SetScrollOffset(float offset);

    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event, bool over) override { _held = false; }
    void OnPointerCancel() override { _held = false; }

private:
    Ref<RectTransform> _content;
    Ref<RectTransform> _view;
    float _pressOffset = 0.0f;
    bool _held = false;
};

// The on-screen joystick: a zone (its rectangle) where a press makes the stick appear under the
// thumb. Dragging gives a two-axis direction: zero inside the dead zone, growing to length 1 at the
// maximum radius (canvas units), clamped beyond. It writes engine().input().SetJoystick only while
// it holds the pointer and writes zero once when the pointer is released (anywhere) or the widget
// is disabled, so the harness's `stick` command keeps its value otherwise.
class Joystick : public Graphic, public PointerHandler {
public:
    static void Fields(engine::Fields<Joystick>& f);

    // The direction for an offset from the stick's centre (canvas units).
    static Vector2 MapOffset(Vector2 offset, float deadZone, float maxRadius);

    Vector2 direction() const { return _direction; }
    bool isHeld() const { return _held; }
    float deadZone() const { return _deadZone; }
    float maxRadius() const { return _maxRadius; }
    void SetDeadZone(float v) { _deadZone = v; }
    void SetMaxRadius(float v) { _maxRadius = v; }
    // The stick's base (a child of the zone) and knob (a child of the base, or of the zone).
    void SetVisuals(RectTransform* background, RectTransform* handle);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Populate(detail::DrawContext& context) override {}  // drawn by its background and handle

    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerDrag(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event, bool over) override { Release(); }
    void OnPointerCancel() override { Release(); }

private:
    void Release();
    void ShowVisuals(bool shown);
    void PlaceVisuals();
    Vector2 ZoneLocal(Vector2 screenPoint) const;
    float _deadZone = 12.0f;
    float _maxRadius = 140.0f;
    bool _hideWhenReleased = true;
    Ref<RectTransform> _background;
    Ref<RectTransform> _handle;
    bool _held = false;
    Vector2 _origin{0.0f};  // zone-local centre of the stick while held
    Vector2 _offset{0.0f};
    Vector2 _direction{0.0f};
    Vector2 _restPosition{0.0f};
};

}  // namespace engine::ui
