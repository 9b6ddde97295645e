#pragma once

// The interface layer's one public header: widgets as components under an overlay canvas, the
// pointer routing between them, and the frame's draw list for the renderer. Guide: docs/ui.md.
//
// A screen is an object tree in content:
//
//     {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
//         {"name": "Play", "components": [
//             {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//              "anchoredPosition": [0, 200], "sizeDelta": [480, 140]},
//             {"type": "Image", "color": "#F5A623", "shape": "RoundedRect", "cornerRadius": 36},
//             {"type": "Button", "onClick": [{"target": "Canvas/Menu", "method": "GameObject.SetActive",
//                                              "bool": false}]}],
//          "children": [{"name": "Label", "components": [
//             {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//             {"type": "Text", "text": "PLAY", "fontSize": 64, "alignment": "MiddleCenter"}]}]}]}
//
// Game code reaches a widget through a Ref<Button>/Ref<Text> field and listens or writes:
//     _play->onClick.Add([this] { StartGame(); });
//     _money->SetText(std::to_string(Money::SoftCurrency()));
//
// Coordinates. Layout works in canvas units: the canvas is the reference size (1080x1920) scaled
// to fit the screen (see Canvas). Rectangles and the pointer are y-up with the origin at the
// bottom-left, as the anchors are; `screenRect()` gives pixels. Only the DrawList is y-down (its
// own header says so).
//
// Frame order. The scene's EventSystem (created by the first canvas when the scene has none)
// routes the pointer in its Update: layouts are rebuilt, the press goes to the topmost widget,
// clicks and value changes fire there. Input fields read typed text in their own Update. The
// renderer calls BuildDrawList after LateUpdate.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawList.h"

namespace engine {
class Scene;
class Content;
}  // namespace engine

namespace engine::ui {

namespace detail {
struct Frame;
struct DrawContext;
struct TextLayout;
struct TextCache;
}  // namespace detail

// An axis-aligned rectangle, y up.
struct Rect {
    Vector2 min{0.0f};
    Vector2 max{0.0f};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Nine places in a box: text alignment and a layout's child alignment.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// What a text does when it does not fit its box at its font size.
enum class TextOverflow {
    Shrink,    // the font shrinks (down to minFontSize) until it fits; what still does not is cut
    Truncate,  // lines below the box are dropped (unwrapped text: characters past the right edge)
    Overflow,  // drawn outside the box
};

// For an image without a sprite. Arrow is a triangle pointing along +x (right), turned with the object.
enum class ImageShape { Rectangle, RoundedRect, Circle, Arrow };
enum class ImageType { Simple, Sliced };  // Sliced: corners keep their size
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::TextAnchor> {
    using A = engine::ui::TextAnchor;
    static constexpr std::array<std::pair<A, std::string_view>, 9> values{{
        {A::UpperLeft, "UpperLeft"},
        {A::UpperCenter, "UpperCenter"},
        {A::UpperRight, "UpperRight"},
        {A::MiddleLeft, "MiddleLeft"},
        {A::MiddleCenter, "MiddleCenter"},
        {A::MiddleRight, "MiddleRight"},
        {A::LowerLeft, "LowerLeft"},
        {A::LowerCenter, "LowerCenter"},
        {A::LowerRight, "LowerRight"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::TextOverflow> {
    using O = engine::ui::TextOverflow;
    static constexpr std::array<std::pair<O, std::string_view>, 3> values{{
        {O::Shrink, "Shrink"},
        {O::Truncate, "Truncate"},
        {O::Overflow, "Overflow"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::ImageShape> {
    using S = engine::ui::ImageShape;
    static constexpr std::array<std::pair<S, std::string_view>, 4> values{{
        {S::Rectangle, "Rectangle"},
        {S::RoundedRect, "RoundedRect"},
        {S::Circle, "Circle"},
        {S::Arrow, "Arrow"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::ImageType> {
    using T = engine::ui::ImageType;
    static constexpr std::array<std::pair<T, std::string_view>, 2> values{{
        {T::Simple, "Simple"},
        {T::Sliced, "Sliced"},
    }};
};
template <>
struct engine::EnumNames<engine::ui::SliderDirection> {
    using D = engine::ui::SliderDirection;
    static constexpr std::array<std::pair<D, std::string_view>, 4> values{{
        {D::LeftToRight, "LeftToRight"},
        {D::RightToLeft, "RightToLeft"},
        {D::BottomToTop, "BottomToTop"},
        {D::TopToBottom, "TopToBottom"},
    }};
};

namespace engine::ui {

class Canvas;
class EventSystem;
class Graphic;

// ---------------------------------------------------------------------------------------------
// Events and the calls content wires to them
// ---------------------------------------------------------------------------------------------

// A widget's event: an engine::Event whose listeners each run inside the engine's error guard, so a
// failing listener is logged and the others still run.
template <class... Args>
class WidgetEvent : public Event<Args...> {
public:
    using Callback = typename Event<Args...>::Callback;
    EventToken Add(Callback callback) { return Event<Args...>::Add(Guard(std::move(callback))); }
    EventToken Prepend(Callback callback) { return Event<Args...>::Prepend(Guard(std::move(callback))); }
    EventToken Assign(Callback callback) { return Event<Args...>::Assign(Guard(std::move(callback))); }

private:
    static Callback Guard(Callback callback) {
        return [callback = std::move(callback)](Args... args) { Guarded([&] { callback(args...); }); };
    }
};

// A call wired in content to a widget event:
//     {"target": "Canvas/InGameUI", "method": "InGameUI.SoundChange"}
//     {"target": "Player", "method": "GameObject.SetActive", "bool": false}
//     {"target": "Player", "method": "GameObject.SetName", "dynamic": true}
// `method` names an entry of the action table ("Type.Method"). An action taking an argument gets the
// static value of its type ("bool", "int", "float", "string"), or with "dynamic" the event's own
// value (the toggle's state, the slider's value, the edited text).
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool dynamic = false;

    static void Fields(engine::Fields<PersistentCall>& f);
};

// An action's argument; the alternatives follow ActionTable::Kind's order.
using ActionValue = std::variant<std::monostate, bool, int, float, std::string>;

// The methods content may name in a PersistentCall, by "Type.Method". Engine actions:
// GameObject.SetActive(bool), GameObject.SetName(string), Button.Click, Toggle.SetIsOn(bool),
// Slider.SetValue(float), Text.SetText(string), InputField.SetText(string),
// CanvasGroup.SetAlpha(float), CanvasGroup.SetInteractable(bool). The game registers its own where
// it registers its components (T is found on the target object with GetComponent<T>):
//     engine::ui::Actions().Register("InGameUI.SoundChange", &InGameUI::SoundChange);
// Registering a name again replaces it. The table is process-wide, like the component types.
class ActionTable {
public:
    enum class Kind { None, Bool, Int, Float, String };
    struct Action {
        Kind kind = Kind::None;
        // Throws MissingComponent when the target object lacks the action's component.
        std::function<void(GameObject&, const ActionValue&)> call;
    };

    template <class T>
    void Register(std::string name, void (T::*method)()) {
        Add(std::move(name), Kind::None, Bind<T>([method](T& t, const ActionValue&) { (t.*method)(); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(bool)) {
        Add(std::move(name), Kind::Bool,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<bool>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(int)) {
        Add(std::move(name), Kind::Int,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<int>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(float)) {
        Add(std::move(name), Kind::Float,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<float>(v)); }));
    }
    template <class T>
    void Register(std::string name, void (T::*method)(const std::string&)) {
        Add(std::move(name), Kind::String,
            Bind<T>([method](T& t, const ActionValue& v) { (t.*method)(std::get<std::string>(v)); }));
    }
    // Any callable on the target object itself.
    void RegisterOnObject(std::string name, Kind kind,
                          std::function<void(GameObject&, const ActionValue&)> call) {
        Add(std::move(name), kind, std::move(call));
    }

    const Action* Find(std::string_view name) const;

    // Runs one wired call with the event's value. Errors (unknown action, missing target or
    // component, an argument the event cannot give) are logged naming `owner`; the call is skipped.
    void Invoke(const PersistentCall& call, const ActionValue& eventValue, std::string_view owner) const;
    // Logs the calls whose action is unknown, once when a widget wakes, so typos in content show.
    void Check(const std::vector<PersistentCall>& calls, std::string_view owner) const;

    // Thrown by an action whose component is not on the target object.
    struct MissingComponent {};

private:
    template <class T, class F>
    static std::function<void(GameObject&, const ActionValue&)> Bind(F f) {
        return [f = std::move(f)](GameObject& object, const ActionValue& value) {
            if constexpr (std::is_same_v<T, GameObject>) {
                f(object, value);
            } else {
                T* component = object.GetComponent<T>();
                if (component == nullptr) {
                    throw MissingComponent();
                }
                f(*component, value);
            }
        };
    }
    void Add(std::string name, Kind kind, std::function<void(GameObject&, const ActionValue&)> call);

    std::vector<std::pair<std::string, Action>> _actions;
};

ActionTable& Actions();

// ---------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------

// The 2D layout of an interface object, next to its Transform. The rectangle is placed in the
// parent's rectangle (the nearest ancestor with one; the canvas at the top):
//   - the anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right); equal
//     anchors pin a point, different ones stretch with the parent;
//   - the pivot (fractions of this rectangle) is the point the anchored position moves and the
//     Transform's local scale scales about;
//   - anchoredPosition is the pivot's offset from the anchor point (canvas units);
//   - sizeDelta is the size minus the anchors' span (the plain size when the anchors are equal).
// The Transform's local scale (x, y) scales the rectangle and its children; its local position and
// rotation are not used.
class RectTransform : public Behaviour {
public:
    static void Fields(engine::Fields<RectTransform>& f);

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vector2 v) { _anchorMin = v; }
    void SetAnchorMax(Vector2 v) { _anchorMax = v; }
    void SetAnchors(Vector2 min, Vector2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    void SetPivot(Vector2 v) { _pivot = v; }
    void SetAnchoredPosition(Vector2 v) { _anchoredPosition = v; }
    void SetSizeDelta(Vector2 v) { _sizeDelta = v; }

    // The rectangle in its own units with the pivot at the origin (what children are placed in).
    Rect rect() const;
    // In screen pixels (y up) on the current screen (engine().input().screenSize()), or on a screen
    // of the given size.
    Rect screenRect() const;
    Rect ScreenRect(Vector2 screenSize) const;
    // A screen point (pixels, y up) in this rectangle's own units.
    Vector2 ScreenToLocal(Vector2 screenPoint) const;
    // The pivot's offset from the parent rectangle's pivot, in the parent's units; setting it moves
    // the anchored position.
    Vector2 localPosition() const;
    void SetLocalPosition(Vector2 position);
    // Sets sizeDelta so that the rectangle has this size with its current anchors.
    void SetSize(Vector2 size);

    // The root canvas this rectangle lies under; null outside any canvas.
    Canvas* canvas() const;

private:
    Vector2 _anchorMin{0.5f};
    Vector2 _anchorMax{0.5f};
    Vector2 _pivot{0.5f};
    Vector2 _anchoredPosition{0.0f};
    Vector2 _sizeDelta{100.0f};
};

// The root of an overlay: its rectangle is the whole screen in canvas units. Canvas units are the
// reference resolution scaled to the screen: with match 0 the canvas is exactly as wide as the
// reference, with 1 exactly as tall; in between the scale blends the two logarithmically. The
// default 0.5 is the compromise that stays usable both on phones taller than 9:16 and in a
// landscape desktop window; a 9:16 screen (the 540x960 window) shows the reference exactly, at any
// match. A canvas inside another canvas is an ordinary rectangle. Canvases draw in sortingOrder,
// then in the order they were created; later ones on top.
class Canvas : public Behaviour {
public:
    static void Fields(engine::Fields<Canvas>& f);

    Vector2 referenceResolution() const { return _referenceResolution; }
    float matchWidthOrHeight() const { return _matchWidthOrHeight; }
    int sortingOrder() const { return _sortingOrder; }
    void SetReferenceResolution(Vector2 v) { _referenceResolution = v; }
    void SetMatchWidthOrHeight(float v) { _matchWidthOrHeight = v; }
    void SetSortingOrder(int v) { _sortingOrder = v; }

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFactor(Vector2 screenSize) const;
    // The canvas's size in canvas units on a screen of this size.
    Vector2 CanvasSize(Vector2 screenSize) const { return screenSize / ScaleFactor(screenSize); }
    // True unless an ancestor is a canvas too.
    bool isRootCanvas() const;

    void OnEnable() override;
    void Update() override;

private:
    void Attach();
    Vector2 _referenceResolution{1080.0f, 1920.0f};
    float _matchWidthOrHeight = 0.5f;
    int _sortingOrder = 0;
    Ref<EventSystem> _eventSystem;
};

// Fades and locks a subtree: alpha multiplies every graphic below, interactable false disables the
// widgets below, blocksRaycasts false lets the pointer pass through. Nested groups multiply (alpha)
// and AND (the switches) unless ignoreParentGroups.
class CanvasGroup : public Behaviour {
public:
    static void Fields(engine::Fields<CanvasGroup>& f);

    float alpha() const { return _alpha; }
    bool interactable() const { return _interactable; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetAlpha(float v) { _alpha = v; }
    void SetInteractable(bool v) { _interactable = v; }
    void SetBlocksRaycasts(bool v) { _blocksRaycasts = v; }
    void SetIgnoreParentGroups(bool v) { _ignoreParentGroups = v; }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// Inner margins of a layout, in canvas units.
struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    static void Fields(engine::Fields<Padding>& f);
};

// Stacks the active child rectangles top to bottom, `spacing` apart, inside the padding, placed as
// childAlignment says. Children keep their heights; with childControlWidth they take the inner
// width, otherwise their own. With fitHeightToChildren the group's own height follows its content
// (a scrolling list's content rectangle). Layouts are rebuilt every frame before the pointer is
// routed and before drawing; ForceRebuildLayoutImmediate does it at once.
class VerticalLayoutGroup : public Behaviour {
public:
    static void Fields(engine::Fields<VerticalLayoutGroup>& f);

    const Padding& padding() const { return _padding; }
    float spacing() const { return _spacing; }
    TextAnchor childAlignment() const { return _childAlignment; }
    bool childControlWidth() const { return _childControlWidth; }
    bool fitHeightToChildren() const { return _fitHeightToChildren; }
    void SetPadding(const Padding& p) { _padding = p; }
    void SetSpacing(float v) { _spacing = v; }
    void SetChildAlignment(TextAnchor v) { _childAlignment = v; }
    void SetChildControlWidth(bool v) { _childControlWidth = v; }
    void SetFitHeightToChildren(bool v) { _fitHeightToChildren = v; }

    // Places the children now (this group only).
    void Rebuild();

private:
    Padding _padding;
    float _spacing = 0.0f;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    bool _childControlWidth = true;
    bool _fitHeightToChildren = false;
};

struct LayoutRebuilder {
    // Rebuilds every layout group in the subtree of `root` (itself included) at once, so that game
    // code can read the positions after filling a list.
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

// Keeps its rectangle's anchors on the screen's safe area (engine().input().safeArea()), so a
// canvas's content stays clear of notches. Applied on creation and whenever the area changes.
class SafeArea : public Behaviour {
public:
    static void Fields(engine::Fields<SafeArea>& f) {}
    // The anchors that cover `area` of a screen of `screenSize`: (min / size, max / size).
    static std::pair<Vector2, Vector2> Anchors(Vector2 screenSize, ScreenRect area);

    void Awake() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply();
    ScreenRect _applied{{-1.0f, -1.0f}, {-1.0f, -1.0f}};
    Vector2 _appliedScreen{-1.0f};
};

// ---------------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------------

// Something drawn in its rectangle (the object's RectTransform, or the nearest ancestor's). Its
// colour is multiplied by the tint of the selectable that targets it and by the canvas groups
// above. raycastTarget graphics are what the pointer hits.
class Graphic : public Behaviour {
public:
    static void Fields(engine::Fields<Graphic>& f);

    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }

    // Set by a Selectable targeting this graphic (normal, pressed, disabled colours).
    Color stateTint() const { return _stateTint; }
    void SetStateTint(Color c) { _stateTint = c; }

    // Drawing, in two passes over every canvas: Prepare makes what the quads will point into (a
    // text's glyphs in the atlas), then Populate adds this graphic's quads.
    virtual void Prepare(detail::DrawContext& context) {}
    virtual void Populate(detail::DrawContext& context) = 0;

protected:
    Color _color;
    bool _raycastTarget = true;
    Color _stateTint;
};

// A rectangle of colour, a sprite from content (a PNG at content/<sprite>.png) or a generated
// shape (rounded rectangle, circle). Sliced sprites keep their border (pixels: left, bottom, right,
// top) at one canvas unit per sprite pixel; rounded rectangles keep their corner radius.
class Image : public Graphic {
public:
    static void Fields(engine::Fields<Image>& f);

    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string contentPath);
    ImageShape shape() const { return _shape; }
    void SetShape(ImageShape s) { _shape = s; }
    float cornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }
    ImageType type() const { return _type; }
    void SetType(ImageType t) { _type = t; }
    Vector4 spriteBorder() const { return _spriteBorder; }
    void SetSpriteBorder(Vector4 b) { _spriteBorder = b; }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v) { _preserveAspect = v; }
    // The loaded sprite (null when none or unreadable).
    const Image2D* spriteImage();

    void Populate(detail::DrawContext& context) override;

private:
    std::string _sprite;
    ImageShape _shape = ImageShape::Rectangle;
    float _cornerRadius = 16.0f;
    ImageType _type = ImageType::Simple;
    Vector4 _spriteBorder{0.0f};
    bool _preserveAspect = false;
    const Image2D* _spriteImage = nullptr;
    bool _spriteLoaded = false;
};

// A text label in DejaVu Sans (or a font from content/<font>.ttf). fontSize is the em size in
// canvas units. Rich text: <color=#RRGGBB>...</color> (and #RRGGBBAA), nested; other tags show as
// written. Text wraps at spaces (and inside words longer than the line); explicit new lines break.
// A text too big for its box is handled by `overflow` (shrinks by default). raycastTarget is off
// by default for texts, so labels do not swallow presses.
class Text : public Graphic {
public:
    Text();
    ~Text() override;
    static void Fields(engine::Fields<Text>& f);

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float v) { _fontSize = v; }
    float minFontSize() const { return _minFontSize; }
    void SetMinFontSize(float v) { _minFontSize = v; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor v) { _alignment = v; }
    bool wrap() const { return _wrap; }
    void SetWrap(bool v) { _wrap = v; }
    TextOverflow overflow() const { return _overflow; }
    void SetOverflow(TextOverflow v) { _overflow = v; }
    bool richText() const { return _richText; }
    void SetRichText(bool v) { _richText = v; }
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float v) { _lineSpacing = v; }
    const std::string& font() const { return _font; }
    void SetFont(std::string contentPath) { _font = std::move(contentPath); }

    // The laid-out result in the current box: the font size used after shrinking, the lines, and
    // whether everything fits.
    float usedFontSize();
    int lineCount();
    bool fits();
    // The size the text wants unwrapped at its font size (width: the longest line).
    float preferredWidth();
    float preferredHeight();
    // The text as shown, without its tags.
    std::string plainText();

    // An input field's caret: shown after `index` characters of the plain text; negative hides it.
    void SetCaret(int index, Color color, float width);

    void Prepare(detail::DrawContext& context) override;
    void Populate(detail::DrawContext& context) override;

    // The layout for the current box (exposed for tests and the input field's caret).
    const detail::TextLayout& Layout();

private:
    std::string _text;
    float _fontSize = 40.0f;
    float _minFontSize = 10.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _wrap = true;
    TextOverflow _overflow = TextOverflow::Shrink;
    bool _richText = true;
    float _lineSpacing = 1.0f;
    std::string _font;
    int _caretIndex = -1;
    Color _caretColor;
    float _caretWidth = 3.0f;
    std::unique_ptr<detail::TextCache> _cache;
};

// ---------------------------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------------------------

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

    // Active, enabled, interactable and not inside a non-interactable canvas group.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }

    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event, bool over) override;
    void OnPointerCancel() override { _pressed = false; }

    void LateUpdate() override;
    void OnDisable() override;

protected:
    // "Canvas/Menu/Play (Button)", for messages.
    std::string Describe(std::string_view what) const;

private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    Color _normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color _pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool _pressed = false;
};

// Raises onClick when pressed and released over it, or when Click() is called (the harness).
class Button : public Selectable {
public:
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
    double _blinkStart = 0.0;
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

// ---------------------------------------------------------------------------------------------
// The scene's interface hub
// ---------------------------------------------------------------------------------------------

// One per scene, top-level (the first canvas creates one named "EventSystem" when there is none):
// routes the pointer to the widgets, keeps the input focus and builds the draw list.
class EventSystem : public Behaviour {
public:
    static void Fields(engine::Fields<EventSystem>& f) {}

    // The scene's event system, created when missing.
    static EventSystem& Of(Scene& scene);
    // The scene's event system, or null.
    static EventSystem* Find(const Scene& scene);

    void Register(Canvas& canvas);
    // Root canvases, active and enabled, in drawing order (back to front).
    std::vector<Canvas*> canvases() const;

    // The graphics under a screen point (pixels, y up) that take the pointer, topmost first;
    // canvas groups that do not block raycasts let it through.
    std::vector<Graphic*> RaycastAll(Vector2 screenPoint);

    // Rebuilds every canvas's layout groups.
    void RebuildLayouts();

    const DrawList& BuildDrawList(Vector2 screenSize);

    InputField* focused() const { return _focused.get(); }
    void SetFocus(InputField* field);

    void Update() override;

private:
    void Press(Vector2 position);
    void Release(Vector2 position);
    void Cancel();
    PointerHandler* pressedHandler() const;

    std::vector<Ref<Canvas>> _canvases;
    Ref<Behaviour> _pressed;  // the handler holding the pointer
    Vector2 _pressPosition{0.0f};
    Ref<InputField> _focused;
    DrawList _drawList;
};

// The frame's interface quads for the renderer, for a screen of this size (normally
// engine().input().screenSize()). Empty when the scene has no canvas. Valid until the next call.
const DrawList& BuildDrawList(Scene& scene, Vector2 screenSize);

// The graphics under a screen point, topmost first (see EventSystem::RaycastAll).
std::vector<Graphic*> RaycastAll(Scene& scene, Vector2 screenPoint);

// "Canvas/Menu/Play": the object's path from the top of the scene, as Scene::Find reads it.
std::string ScenePath(const GameObject& object);

}  // namespace engine::ui
