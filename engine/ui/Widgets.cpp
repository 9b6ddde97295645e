// The interactive widgets: buttons, toggles, sliders and input fields; and the on-screen joystick,
// the one widget that drives the engine's input.

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/MotionSettings.h"
#include "engine/core/Scene.h"
#include "engine/ui/Actions.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/detail/Frame.h"
#include "engine/ui/detail/TextLayout.h"

namespace engine::ui {

// --- Selectable ---

void Selectable::Fields(engine::Fields<Selectable>& f) {
    f.Field("interactable", &Selectable::_interactable);
    f.Field("targetGraphic", &Selectable::_targetGraphic);
    f.Field("normalColor", &Selectable::_normalColor);
    f.Field("pressedColor", &Selectable::_pressedColor);
    f.Field("disabledColor", &Selectable::_disabledColor);
    f.Field("pressedScale", &Selectable::_pressedScale);
}

Graphic* Selectable::targetGraphic() const {
    // An explicitly set graphic wins; the lookup below serves widgets that tint the graphic on
    // their own object.
    if (_targetGraphic) {
        return _targetGraphic.get();
    }
    const std::size_t components = gameObject().components().size();
    if (!_ownGraphic || components != _ownGraphicComponents) {
        _ownGraphic = GetComponent<Graphic>();
        _ownGraphicComponents = components;
    }
    return _ownGraphic.get();
}

// The switch and the active state are tested first, so the canvas groups are consulted only when
// both already allow interaction.
bool Selectable::IsInteractable() const {
    return _interactable && isActiveAndEnabled() && GroupsAllowInteraction();
}

// Works from a cached list of groups, not a cached answer: enabled, interactable and
// ignoreParentGroups are read afresh on each call, so flipping one of them takes effect without a
// rebuild.
bool Selectable::GroupsAllowInteraction() const {
    if (!_events) {
        _events = EventSystem::Find(scene());
        // Marks taken from one event system mean nothing against another's, so a newly found
        // system forces a rebuild of the list.
        _groupsMarks = UINT64_MAX;
    }
    const EventSystem* events = _events.get();
    if (events == nullptr) {
        return detail::GroupStateOf(gameObject()).interactable;
    }
    const std::uint64_t hierarchy = scene().hierarchyStamp();
    // The list holds bare pointers to the groups, so it relies on one of these two stamps changing
    // whenever a group or an ancestor comes or goes.
    if (_groupsMarks != events->treeMarks() || _groupsHierarchy != hierarchy) {
        _groupsMarks = events->treeMarks();
        _groupsHierarchy = hierarchy;
        _groups.clear();
        for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
            if (const auto* group = t->gameObject().GetComponent<CanvasGroup>()) {
                _groups.push_back(group);
            }
        }
    }
    // As detail::GroupStateOf combines them: every enabled group up to the nearest that ignores
    // its parents.
    for (const CanvasGroup* group : _groups) {
        // A disabled group is skipped whole, its ignoreParentGroups included. For an enabled one
        // the order of the tests matters: a non-interactable group that ignores its parents still
        // blocks, because its own switch is read before the walk stops.
        if (!group->enabled()) {
            continue;
        }
        if (!group->interactable()) {
            return false;
        }
        if (group->ignoreParentGroups()) {
            break;
        }
    }
    return true;
}

bool Selectable::OnPointerDown(const PointerEvent& event) {
    if (!IsInteractable()) {
        return false;
    }
    _pressed = true;
    // A scale of 1 or of zero and below leaves the transform alone. The _scaled test keeps a
    // second press without a release from shrinking twice (0.95, then 0.9025) and from saving the
    // shrunken scale as the one to restore.
    if (_pressedScale != 1.0f && _pressedScale > 0.0f && !_scaled) {
        _scaled = true;
        _scaleBefore = transform().localScale();
        transform().SetLocalScale(_scaleBefore * _pressedScale);
    }
    return true;
}

void Selectable::OnPointerUp(const PointerEvent& event, bool over) {
    Release();
}

// Reached from the release, the cancel and OnDisable, so it may run with nothing pressed; _scaled
// makes the second of two calls leave the transform alone.
void Selectable::Release() {
    _pressed = false;
    if (_scaled) {
        _scaled = false;
        // Put back only what the press did: a scale someone else set meanwhile (a panel's
        // entrance) stays as they left it.
        if (transform().localScale() == _scaleBefore * _pressedScale) {
            transform().SetLocalScale(_scaleBefore);
        }
    }
}

// The tint is worked out from the current state on each run, so the colour and interactable
// setters need not push anything to the graphic. Disabled takes precedence over pressed. An
// override has to call this one to keep the tint, as InputField does.
void Selectable::LateUpdate() {
    if (Graphic* graphic = targetGraphic()) {
        graphic->SetStateTint(!IsInteractable() ? _disabledColor : (_pressed ? _pressedColor : _normalColor));
    }
}

// A widget switched off while held would otherwise come back pressed and shrunken.
void Selectable::OnDisable() {
    Release();
}

std::string Selectable::Describe(std::string_view what) const {
    return ScenePath(gameObject()) + " (" + std::string(what) + ")";
}

namespace {
// A bare pointer that this code does not own: the listener has to stay alive until another one, or
// null, is set in its place.
PlayerActionListener* g_playerActions = nullptr;
}  // namespace

void SetPlayerActionListener(PlayerActionListener* listener) {
    g_playerActions = listener;
}

// --- Button ---

void Button::Fields(engine::Fields<Button>& f) {
    f.Base<Selectable>();
    f.Field("onClick", &Button::_onClickCalls);
}

void Button::Awake() {
    Actions(engine().content()).Check(_onClickCalls, Describe("Button.onClick"));
}

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    const std::string owner = Describe("Button.onClick");
    // The calls wired in content run first, in their listed order, and the listeners added from
    // code after them. A click carries no value, hence the monostate.
    for (const PersistentCall& call : _onClickCalls) {
        Actions(engine().content()).Invoke(call, std::monostate{}, owner);
    }
    onClick.Raise();
    return true;
}

void Button::OnPointerUp(const PointerEvent& event, bool over) {
    // The base goes first so that the press state and the scale are already undone when the
    // click's handlers run.
    Selectable::OnPointerUp(event, over);
    // A release elsewhere abandons the click. Interactability is tested again here and in Click(),
    // so a button that was switched off between press and release neither reports nor fires.
    if (over) {
        // Told before the click runs: what the click does (a scene loading, another press) comes after.
        if (IsInteractable() && g_playerActions != nullptr) {
            g_playerActions->Pressed(gameObject());
        }
        Click();
    }
}

// --- Toggle ---

void Toggle::Fields(engine::Fields<Toggle>& f) {
    f.Base<Selectable>();
    f.Field("isOn", &Toggle::_isOn);
    f.Field("graphic", &Toggle::_graphic);
    f.Field("onValueChanged", &Toggle::_onValueChangedCalls);
}

void Toggle::Awake() {
    // Content fills _isOn through the field binding, without passing SetIsOn, so the checkmark is
    // first matched to it here.
    UpdateVisual();
    Actions(engine().content()).Check(_onValueChangedCalls, Describe("Toggle.onValueChanged"));
}

void Toggle::SetIsOn(bool on) {
    // Setting the present value raises nothing, which also lets a listener write the value back
    // without starting a loop.
    if (on == _isOn) {
        return;
    }
    // The value and the checkmark change before anyone is notified, so a handler that reads isOn()
    // sees the new state.
    _isOn = on;
    UpdateVisual();
    const std::string owner = Describe("Toggle.onValueChanged");
    for (const PersistentCall& call : _onValueChangedCalls) {
        Actions(engine().content()).Invoke(call, on, owner);
    }
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    UpdateVisual();
}

bool Toggle::Click() {
    if (!IsInteractable()) {
        return false;
    }
    SetIsOn(!_isOn);
    return true;
}

void Toggle::OnPointerUp(const PointerEvent& event, bool over) {
    Selectable::OnPointerUp(event, over);
    if (over) {
        // The listener is told before the flip: isOn() still gives the old value at this point.
        if (IsInteractable() && g_playerActions != nullptr) {
            g_playerActions->Pressed(gameObject());
        }
        Click();
    }
}

void Toggle::SetGraphic(Graphic* checkmark) {
    _graphic = checkmark;
    UpdateVisual();
}

void Toggle::UpdateVisual() {
    if (Graphic* checkmark = _graphic.get()) {
        // Switches the graphic component, not its object, so other components and children there
        // are untouched.
        checkmark->SetEnabled(_isOn);
    }
}

// --- Slider ---

void Slider::Fields(engine::Fields<Slider>& f) {
    f.Base<Selectable>();
    f.Field("minValue", &Slider::_minValue);
    f.Field("maxValue", &Slider::_maxValue);
    f.Field("value", &Slider::_value);
    f.Field("wholeNumbers", &Slider::_wholeNumbers);
    f.Field("direction", &Slider::_direction);
    f.Field("fillRect", &Slider::_fillRect);
    f.Field("handleRect", &Slider::_handleRect);
    f.Field("onValueChanged", &Slider::_onValueChangedCalls);
}

void Slider::Awake() {
    // Content may give a value outside the range; it is corrected here without raising
    // onValueChanged.
    _value = Clamp(_value);
    UpdateVisuals();
    Actions(engine().content()).Check(_onValueChangedCalls, Describe("Slider.onValueChanged"));
}

float Slider::Clamp(float v) const {
    // std::clamp needs its low bound first, so the bounds are sorted: a slider running from 10
    // down to 0 still clamps to 0..10.
    v = std::clamp(v, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
    return _wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value) {
    value = Clamp(value);
    // Compared after clamping and rounding: with whole numbers, a drag from 3.2 to 3.4 gives 3
    // both times and raises nothing.
    if (value == _value) {
        return;
    }
    _value = value;
    UpdateVisuals();
    const std::string owner = Describe("Slider.onValueChanged");
    for (const PersistentCall& call : _onValueChangedCalls) {
        Actions(engine().content()).Invoke(call, value, owner);
    }
    onValueChanged.Raise(value);
}

void Slider::SetValueWithoutNotify(float value) {
    _value = Clamp(value);
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    _minValue = v;
    // Fits the current value into the new range, raising onValueChanged if it has to move: a value
    // of 2 under a new minimum of 5 becomes 5.
    SetValue(_value);
    // SetValue returns early when the value still fits, yet its place in the range has shifted: 5
    // in 0..10 sits at 0.5, but in 4..10 at about 0.17.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    _maxValue = v;
    SetValue(_value);
    // Needed for the same reason as in SetMinValue: 5 in 0..10 sits at 0.5, but in 0..20 at 0.25.
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    const float range = _maxValue - _minValue;
    // An empty range would divide by zero. A descending range passes, since both signs cancel:
    // from 10 to 0, a value of 8 gives -2 / -10 = 0.2.
    if (std::abs(range) < 1e-6f) {
        return 0.0f;
    }
    return math::Clamp01((_value - _minValue) / range);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reversed =
        _direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom;
    const bool vertical =
        _direction == SliderDirection::BottomToTop || _direction == SliderDirection::TopToBottom;
    // The span [from, to] of the value along the slider's axis, from its start.
    const float from = reversed ? 1.0f - t : 0.0f;
    const float to = reversed ? 1.0f : t;
    const float at = reversed ? 1.0f - t : t;
    if (RectTransform* fill = _fillRect.get()) {
        if (vertical) {
            fill->SetAnchors({0.0f, from}, {1.0f, to});
        } else {
            fill->SetAnchors({from, 0.0f}, {to, 1.0f});
        }
    }
    if (RectTransform* handle = _handleRect.get()) {
        if (vertical) {
            // Both anchors share one point along the axis, so the handle moves with the value
            // without being stretched by it; across the axis they span the whole parent.
            handle->SetAnchors({0.0f, at}, {1.0f, at});
        } else {
            handle->SetAnchors({at, 0.0f}, {at, 1.0f});
        }
    }
}

void Slider::SetFillRect(RectTransform* fill) {
    _fillRect = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    _handleRect = handle;
    UpdateVisuals();
}

bool Slider::OnPointerDown(const PointerEvent& event) {
    if (!Selectable::OnPointerDown(event)) {
        return false;
    }
    // The value jumps to the pointer at the press itself, without waiting for a drag.
    SetFromPointer(event.position);
    return true;
}

void Slider::OnPointerDrag(const PointerEvent& event) {
    // Release() clears the pressed state when the slider is disabled mid-drag, so later drags no
    // longer change the value.
    if (isPressed()) {
        SetFromPointer(event.position);
    }
}

void Slider::SetFromPointer(Vector2 screenPoint) {
    // The value follows the pointer across the rectangle the fill (or the handle) moves in.
    const RectTransform* area = nullptr;
    // The parent is measured because the fill itself changes size with the value. The fill's
    // parent is preferred, then the handle's if the first gave no rectangle, and finally the
    // slider's own.
    for (const RectTransform* part : {_fillRect.get(), _handleRect.get()}) {
        if (area == nullptr && part != nullptr && part->transform().parent() != nullptr) {
            area = part->transform().parent()->gameObject().GetComponent<RectTransform>();
        }
    }
    if (area == nullptr) {
        area = GetComponent<RectTransform>();
    }
    if (area == nullptr) {
        return;
    }
    const Vector2 local = area->ScreenToLocal(screenPoint);
    const Rect box = area->rect();
    const bool vertical =
        _direction == SliderDirection::BottomToTop || _direction == SliderDirection::TopToBottom;
    const float length = vertical ? box.height() : box.width();
    if (length <= 0.0f) {
        return;
    }
    // The fraction of the way from the rectangle's lower edge. With min.x = -200 and a width of
    // 400, a local x of 100 gives 0.75; RightToLeft then turns it into 0.25.
    float t = vertical ? (local.y - box.min.y) / length : (local.x - box.min.x) / length;
    if (_direction == SliderDirection::RightToLeft || _direction == SliderDirection::TopToBottom) {
        t = 1.0f - t;
    }
    // Clamped so that dragging past an end holds the value there. From here it goes through
    // SetValue, which applies whole numbers and raises the event.
    SetNormalizedValue(math::Clamp01(t));
}

// --- InputField ---

void InputField::Fields(engine::Fields<InputField>& f) {
    f.Base<Selectable>();
    f.Field("text", &InputField::_text);
    f.Field("characterLimit", &InputField::_characterLimit);
    f.Field("caretBlinkRate", &InputField::_caretBlinkRate);
    f.Field("caretWidth", &InputField::_caretWidth);
    f.Field("caretColor", &InputField::_caretColor);
    f.Field("selectAllOnFocus", &InputField::_selectAllOnFocus);
    f.Field("textComponent", &InputField::_textComponent);
    f.Field("placeholder", &InputField::_placeholder);
    f.Field("onValueChanged", &InputField::_onValueChangedCalls);
    f.Field("onEndEdit", &InputField::_onEndEditCalls);
}

namespace {

// The text cut to `limit` characters (0: no limit), single line.
std::u32string Limited(std::u32string text, int limit) {
    // Control characters go first, line breaks and tabs included, so they do not use up the limit:
    // "a\nbcd" cut to 3 gives "abc".
    text.erase(std::remove_if(text.begin(), text.end(), [](char32_t c) { return c < 0x20 || c == 0x7F; }),
               text.end());
    if (limit > 0 && text.size() > static_cast<std::size_t>(limit)) {
        text.resize(static_cast<std::size_t>(limit));
    }
    return text;
}

}  // namespace

void InputField::Awake() {
    if (Text* shown = _textComponent.get()) {
        shown->SetRichText(false);  // what the player types is shown as typed
    }
    // Puts the text from content through the same filter and limit as later text, without raising
    // an event.
    SetTextWithoutNotify(_text);
    Actions(engine().content()).Check(_onValueChangedCalls, Describe("InputField.onValueChanged"));
    Actions(engine().content()).Check(_onEndEditCalls, Describe("InputField.onEndEdit"));
}

void InputField::SetTextComponent(Text* text) {
    _textComponent = text;
    if (text != nullptr) {
        text->SetRichText(false);
    }
    UpdateVisuals();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    UpdateVisuals();
}

void InputField::SetText(std::string text) {
    // Decoded first so that the limit counts code points and not UTF-8 bytes: "é" counts as one
    // although it takes two bytes.
    const std::string limited = detail::EncodeUtf8(Limited(detail::DecodeUtf8(text), _characterLimit));
    if (limited == _text) {
        return;
    }
    _text = limited;
    // Shorter text would leave the caret beyond its end; otherwise the caret stays where it was.
    _caret = std::min(_caret, static_cast<int>(detail::DecodeUtf8(_text).size()));
    Changed();
}

void InputField::SetTextWithoutNotify(std::string text) {
    _text = detail::EncodeUtf8(Limited(detail::DecodeUtf8(text), _characterLimit));
    _caret = std::min(_caret, static_cast<int>(detail::DecodeUtf8(_text).size()));
    UpdateVisuals();
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(0, limit);
    // Applies the new limit to the text already there, raising onValueChanged if that cuts it.
    SetText(_text);
}

void InputField::Changed() {
    // The shown text is brought up to date before the handlers run.
    UpdateVisuals();
    const std::string owner = Describe("InputField.onValueChanged");
    for (const PersistentCall& call : _onValueChangedCalls) {
        Actions(engine().content()).Invoke(call, _text, owner);
    }
    onValueChanged.Raise(_text);
}

bool InputField::ActivateInputField() {
    if (!IsInteractable()) {
        return false;
    }
    // A click on a field already being edited keeps its caret and selection.
    if (_focused) {
        return true;
    }
    _focused = true;
    // Empty text has nothing to select, so the caret simply waits at 0.
    _allSelected = _selectAllOnFocus && !_text.empty();
    _caret = static_cast<int>(detail::DecodeUtf8(_text).size());
    _blinkStart = engine().time().unscaledTime;
    EventSystem::Of(scene()).SetFocus(this);
    UpdateVisuals();
    return true;
}

void InputField::DeactivateInputField() {
    if (!_focused) {
        return;
    }
    // Cleared before anything is notified: a handler that calls this method again returns at the
    // top, and onEndEdit is not raised twice for one edit.
    _focused = false;
    _allSelected = false;
    // The focus may already belong to another field, which must not lose it here.
    if (EventSystem* events = EventSystem::Find(scene()); events != nullptr && events->focused() == this) {
        events->SetFocus(nullptr);
    }
    UpdateVisuals();
    if (g_playerActions != nullptr) {
        g_playerActions->Edited(gameObject(), _text);
    }
    const std::string owner = Describe("InputField.onEndEdit");
    for (const PersistentCall& call : _onEndEditCalls) {
        Actions(engine().content()).Invoke(call, _text, owner);
    }
    onEndEdit.Raise(_text);
}

void InputField::InsertText(std::string_view utf8) {
    if (!_focused) {
        return;
    }
    std::u32string text = detail::DecodeUtf8(_text);
    // A limit of 0 here only strips control characters; the length is cut below, against the room
    // that is left.
    std::u32string typed = Limited(detail::DecodeUtf8(utf8), 0);
    // Clearing the selected text before measuring the room lets a field at its limit be typed
    // over.
    if (_allSelected) {
        text.clear();
        _caret = 0;
        _allSelected = false;
    }
    // With a limit of 5 and 3 characters present, 4 typed ones are cut to 2. Text already over the
    // limit leaves a room of 0, not a negative one.
    if (_characterLimit > 0) {
        const auto room =
            static_cast<std::size_t>(std::max(0, _characterLimit - static_cast<int>(text.size())));
        typed.resize(std::min(typed.size(), room));
    }
    _caret = std::clamp(_caret, 0, static_cast<int>(text.size()));
    text.insert(static_cast<std::size_t>(_caret), typed);
    _caret += static_cast<int>(typed.size());
    _blinkStart = engine().time().unscaledTime;
    const std::string result = detail::EncodeUtf8(text);
    // The text can come out the same, as when there is no room or the selection is retyped
    // identically. That is no change for the listeners, but the caret and blink still need
    // showing.
    if (result != _text) {
        _text = result;
        Changed();
    } else {
        UpdateVisuals();
    }
}

void InputField::Update() {
    if (!_focused) {
        return;
    }
    // Made non-interactable while still running, for example by a canvas group: the edit ends in
    // the normal way, with onEndEdit, unlike in OnDisable.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const Input& input = engine().input();
    // Typed text goes in before the editing keys of the same frame are handled.
    if (!input.typedText().empty()) {
        InsertText(input.typedText());
    }
    std::u32string& text = _decoded;  // kept: a focused field decodes its text every frame
    // Decoded after the insertion, because InsertText and its listeners may have changed _text;
    // the caret is clamped again for the same reason.
    detail::DecodeUtf8(_text, text);
    const int length = static_cast<int>(text.size());
    _caret = std::clamp(_caret, 0, length);
    bool edited = false;
    bool moved = false;
    // Backspace at the start, or Delete at the end, with nothing selected does not count as an
    // edit, so no event follows.
    if (input.GetKeyDown("Backspace") && (_allSelected || _caret > 0)) {
        if (_allSelected) {
            text.clear();
            _caret = 0;
        } else {
            text.erase(static_cast<std::size_t>(_caret - 1), 1);
            --_caret;
        }
        edited = true;
    }
    if (input.GetKeyDown("Delete") && (_allSelected || _caret < static_cast<int>(text.size()))) {
        if (_allSelected) {
            text.clear();
            _caret = 0;
        } else {
            text.erase(static_cast<std::size_t>(_caret), 1);
        }
        edited = true;
    }
    if (input.GetKeyDown("LeftArrow")) {
        // From a full selection the left arrow goes to the start. The right arrow needs no such
        // case, as the caret already waits at the end.
        _caret = _allSelected ? 0 : std::max(0, _caret - 1);
        moved = true;
    }
    if (input.GetKeyDown("RightArrow")) {
        _caret = std::min(static_cast<int>(text.size()), _caret + 1);
        moved = true;
    }
    if (input.GetKeyDown("Home")) {
        _caret = 0;
        moved = true;
    }
    if (input.GetKeyDown("End")) {
        _caret = static_cast<int>(text.size());
        moved = true;
    }
    // The selection is dropped only after all the keys were looked at, so they see the same
    // selection within a frame. Restarting the blink keeps the caret lit while it moves.
    if (edited || moved) {
        _allSelected = false;
        _blinkStart = engine().time().unscaledTime;
    }
    // Several keys in one frame are written back together and raise a single onValueChanged.
    if (edited) {
        _text = detail::EncodeUtf8(text);
        Changed();
    }
    // Last, so that onEndEdit carries this frame's edits. Escape ends the edit just as Return
    // does: the text is kept, not reverted.
    if (input.GetKeyDown("Return") || input.GetKeyDown("KeypadEnter") || input.GetKeyDown("Escape")) {
        DeactivateInputField();
    }
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Runs each frame because the caret's blink depends on the time.
    UpdateVisuals();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Hidden mid-edit (a panel closed, the scene unloading): the focus goes quietly, without
    // onEndEdit, since what it would call may already be gone.
    if (_focused) {
        _focused = false;
        _allSelected = false;
        if (EventSystem* events = EventSystem::Find(scene());
            events != nullptr && events->focused() == this) {
            events->SetFocus(nullptr);
        }
        UpdateVisuals();
    }
}

void InputField::OnPointerUp(const PointerEvent& event, bool over) {
    Selectable::OnPointerUp(event, over);
    // The focus comes with the release over the field, not with the press.
    if (over) {
        ActivateInputField();
    }
}

void InputField::UpdateVisuals() {
    Text* shown = _textComponent.get();
    // This runs every frame, so the text component is written to only when its text differs.
    if (shown != nullptr && shown->text() != _text) {
        shown->SetText(_text);
    }
    // Handled before the return below, so the placeholder works even without a text component.
    if (Graphic* placeholder = _placeholder.get()) {
        placeholder->SetEnabled(_text.empty());
    }
    if (shown == nullptr) {
        return;
    }
    bool caretOn = _focused;
    // A blinking caret is a flashing light: under reduce motion it stays lit.
    if (caretOn && _caretBlinkRate > 0.0f && !MotionSettings::reduceMotion) {
        // At 0.85 blinks a second the period is about 1.18 s, and the caret is lit for the first
        // half of it. Setting _blinkStart to the current time therefore shows the caret at once.
        const double period = 1.0 / _caretBlinkRate;
        const double phase = std::fmod(engine().time().unscaledTime - _blinkStart, period);
        caretOn = phase < period * 0.5;
    }
    // With the whole text selected the caret waits at its end: the first key replaces it all.
    shown->SetCaret(caretOn ? _caret : -1, _caretColor, _caretWidth);
}

// --- Joystick ---

void Joystick::Fields(engine::Fields<Joystick>& f) {
    f.Base<Graphic>();
    f.Field("deadZone", &Joystick::_deadZone);
    f.Field("maxRadius", &Joystick::_maxRadius);
    f.Field("hideWhenReleased", &Joystick::_hideWhenReleased);
    f.Field("background", &Joystick::_background);
    f.Field("handle", &Joystick::_handle);
}

Vector2 Joystick::MapOffset(Vector2 offset, float deadZone, float maxRadius) {
    const float length = glm::length(offset);
    // The second test guards the division by length below when the dead zone is 0.
    if (length <= deadZone || length < 1e-6f) {
        return Vector2(0.0f);
    }
    // From 0 at the dead zone's edge to 1 at the maximum radius, so the stick starts gently.
    const float range = maxRadius - deadZone;
    // With a dead zone of 12 and a radius of 140, a length of 76 gives 64 / 128 = 0.5. If the
    // radius does not exceed the dead zone, there is no ramp: just past the dead zone the stick is
    // at full tilt.
    const float magnitude = range > 0.0f ? std::min(1.0f, (length - deadZone) / range) : 1.0f;
    const Vector2 direction = offset / length * magnitude;
    return glm::clamp(direction, Vector2(-1.0f), Vector2(1.0f));
}

void Joystick::Awake() {
    // Passing the content's own references through SetVisuals records the rest position and sets
    // the first visibility.
    SetVisuals(_background.get(), _handle.get());
}

void Joystick::SetVisuals(RectTransform* background, RectTransform* handle) {
    _background = background;
    _handle = handle;
    if (background != nullptr) {
        // Taken from where the background stands at this call, so it should be at rest then:
        // Release() puts it back here.
        _restPosition = background->anchoredPosition();
    }
    ShowVisuals(_held || !_hideWhenReleased);
}

void Joystick::OnEnable() {
    ShowVisuals(_held || !_hideWhenReleased);
}

void Joystick::OnDisable() {
    Release();
}

Vector2 Joystick::ZoneLocal(Vector2 screenPoint) const {
    detail::Frame frame;
    detail::FrameOf(gameObject(), engine().input().screenSize(), frame);
    // In the zone's own units rather than pixels, so the dead zone and radius feel the same at
    // different screen sizes.
    return frame.ToLocal(screenPoint);
}

bool Joystick::OnPointerDown(const PointerEvent& event) {
    if (!isActiveAndEnabled()) {
        return false;
    }
    _held = true;
    // The stick's centre is where the thumb lands, so a press by itself gives no direction until
    // it is dragged.
    _origin = ZoneLocal(event.position);
    _offset = Vector2(0.0f);
    _direction = Vector2(0.0f);
    engine().input().SetJoystick(_direction);
    ShowVisuals(true);
    PlaceVisuals();
    return true;
}

void Joystick::OnPointerDrag(const PointerEvent& event) {
    if (!_held) {
        return;
    }
    // The offset keeps its full length; MapOffset limits the direction and PlaceVisuals limits the
    // knob.
    _offset = ZoneLocal(event.position) - _origin;
    _direction = MapOffset(_offset, _deadZone, _maxRadius);
    engine().input().SetJoystick(_direction);
    PlaceVisuals();
}

void Joystick::Release() {
    // Also called on disable and cancel; without a hold it must not write to the input.
    if (!_held) {
        return;
    }
    _held = false;
    _offset = Vector2(0.0f);
    _direction = Vector2(0.0f);
    engine().input().SetJoystick(_direction);  // once: a harness `stick` keeps its value afterwards
    if (RectTransform* background = _background.get()) {
        background->SetAnchoredPosition(_restPosition);
    }
    if (RectTransform* handle = _handle.get()) {
        handle->SetAnchoredPosition(Vector2(0.0f));
    }
    if (_hideWhenReleased) {
        ShowVisuals(false);
    }
}

void Joystick::ShowVisuals(bool shown) {
    // With a background, its object is what gets switched, and a handle parented to it follows.
    // The handle is switched itself only when there is no background.
    RectTransform* visual = _background ? _background.get() : _handle.get();
    // If the visual sits on the joystick's own object, hiding it would deactivate the joystick
    // too, and no press could bring it back.
    if (visual != nullptr && &visual->gameObject() != &gameObject()) {
        visual->gameObject().SetActive(shown);
    }
}

void Joystick::PlaceVisuals() {
    const float length = glm::length(_offset);
    // The knob stops at the radius while the thumb goes on: an offset of (210, 0) with a radius of
    // 140 puts it at (140, 0).
    const Vector2 knob = length > _maxRadius && length > 0.0f ? _offset * (_maxRadius / length) : _offset;
    RectTransform* background = _background.get();
    if (background != nullptr) {
        background->SetLocalPosition(_origin);
    }
    if (RectTransform* handle = _handle.get()) {
        // A handle under the background already moves with it and needs only the knob's offset.
        // One in the zone needs the centre added: (50, 80) plus (30, 0) gives (80, 80).
        const bool onBackground =
            background != nullptr && handle->transform().parent() == &background->transform();
        handle->SetLocalPosition(onBackground ? knob : _origin + knob);
    }
}

// --- ScrollRect ---

void ScrollRect::Fields(engine::Fields<ScrollRect>& f) {
    f.Field("content", &ScrollRect::_content);
}

float ScrollRect::scrollOffset() const {
    const RectTransform* content = _content.get();
    // The inverse of SetScrollOffset, so reading back gives the clamped offset that was set;
    // without content it reads 0.
    return content != nullptr ? content->localPosition().y - content->rect().max.y : 0.0f;
}

void ScrollRect::SetScrollOffset(float offset) {
    RectTransform* content = _content.get();
    if (content == nullptr) {
        return;
    }
    const Rect r = content->rect();
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. Content
    // 800 high allows offsets from 0 to 800.
    const float clamped = std::clamp(offset, 0.0f, std::max(0.0f, r.height()));
    // The local position is the content's pivot: its top sits `offset` above the view's centre.
    content->SetLocalPosition({content->localPosition().x, clamped + r.max.y});
}

bool ScrollRect::OnPointerDown(const PointerEvent& event) {
    if (!isActiveAndEnabled() || !_content) {
        return false;
    }
    _held = true;
    // Drags are measured from this offset and the press position, not from the previous drag, so
    // no error builds up over a long one.
    _pressOffset = scrollOffset();
    if (!_view) {
        _view = GetComponent<RectTransform>();  // once: drags come every frame
    }
    return true;
}

void ScrollRect::OnPointerDrag(const PointerEvent& event) {
    const RectTransform* view = _view.get();
    if (!_held || view == nullptr) {
        return;
    }
    // Screen pixels to the view's units: the pointer's travel moves the content with the finger.
    const float travel = view->ScreenToLocal(event.position).y - view->ScreenToLocal(event.pressPosition).y;
    // A press at offset 100 followed by 50 units of upward travel gives 150. Travel past an end is
    // clamped but still counted, so the pointer has to come back over that distance before the
    // content moves again.
    SetScrollOffset(_pressOffset + travel);
}

}  // namespace engine::ui
