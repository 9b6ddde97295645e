#pragma once

// Where interface objects lie: rectangles placed in their parents', the canvas at the top of an
// overlay, canvas groups, the vertical list layout and the safe area.

#include <cstdint>
#include <utility>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Types.h"

namespace engine::ui {

class Canvas;
class EventSystem;
class VerticalLayoutGroup;

namespace detail {
// Tells the scene's event system that its layouts need rebuilding; `events` keeps the event
// system found, so that marking costs nothing after the first time.
void MarkLayoutsDirty(const Component& component, Ref<EventSystem>& events);
}  // namespace detail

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
//
// Layout groups are rebuilt only when something they read changed, so every change goes through
// the setters: a new size or anchors marks the layouts dirty, and so does any change to a
// rectangle a group places (the group puts it back); a rectangle appearing, going or being
// switched on or off does too.
class RectTransform : public Behaviour {
public:
    static void Fields(engine::Fields<RectTransform>& f);

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vector2 v) { SetAnchors(v, _anchorMax); }
    void SetAnchorMax(Vector2 v) { SetAnchors(_anchorMin, v); }
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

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
    // The same, for a caller that has just measured the parent's rectangle (its rect()): many
    // children placed in one go under one parent measure it once.
    void SetLocalPositionIn(Vector2 position, const Rect& parentRect);
    // Sets sizeDelta so that the rectangle has this size with its current anchors.
    void SetSize(Vector2 size);

    // The root canvas this rectangle lies under; null outside any canvas.
    Canvas* canvas() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class VerticalLayoutGroup;
    // A change to where this rectangle sits: it matters only to the group that places it.
    void PlacementChanged();
    void SizeChanged();

    Vector2 _anchorMin{0.5f};
    Vector2 _anchorMax{0.5f};
    Vector2 _pivot{0.5f};
    Vector2 _anchoredPosition{0.0f};
    Vector2 _sizeDelta{100.0f};
    Ref<EventSystem> _events;
    Ref<VerticalLayoutGroup> _placedBy;  // the group that placed it last (maybe no longer its parent's)
};

// The root of an overlay: its rectangle is the whole screen in canvas units. Canvas units are the
// reference resolution scaled to the screen: with match 0 the canvas is exactly as wide as the
// reference, with 1 exactly as tall; in between the scale blends the two logarithmically. The
// default 0.5 is the compromise that stays usable both on phones taller than 9:16 and in a
// landscape desktop window; a 9:16 screen (the 540x960 window) shows the reference exactly, at any
// match. scaleMode Expand scales instead by the tighter axis (Types.h). A canvas inside another
// canvas is an ordinary rectangle. Canvases draw in sortingOrder,
// then in the order they were created; later ones on top.
class Canvas : public Behaviour {
public:
    static void Fields(engine::Fields<Canvas>& f);

    Vector2 referenceResolution() const { return _referenceResolution; }
    float matchWidthOrHeight() const { return _matchWidthOrHeight; }
    int sortingOrder() const { return _sortingOrder; }
    CanvasScaleMode scaleMode() const { return _scaleMode; }
    void SetScaleMode(CanvasScaleMode mode);
    void SetReferenceResolution(Vector2 v);
    void SetMatchWidthOrHeight(float v);
    void SetSortingOrder(int v) { _sortingOrder = v; }

    // Screen pixels per canvas unit on a screen of this size.
    float ScaleFactor(Vector2 screenSize) const;
    // The canvas's size in canvas units on a screen of this size.
    Vector2 CanvasSize(Vector2 screenSize) const { return screenSize / ScaleFactor(screenSize); }
    // True unless an ancestor is a canvas too.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Attach();
    float WorkOutScaleFactor(Vector2 screenSize) const;
    Vector2 _referenceResolution{1080.0f, 1920.0f};
    float _matchWidthOrHeight = 0.5f;
    CanvasScaleMode _scaleMode = CanvasScaleMode::MatchWidthOrHeight;
    int _sortingOrder = 0;
    Ref<EventSystem> _eventSystem;
    // The last scale worked out and what it came from, bit for bit: every rectangle under the
    // canvas asks for it, and the screen and the settings rarely change.
    struct ScaleKnown {
        bool known = false;
        Vector2 screenSize{0.0f};
        Vector2 referenceResolution{0.0f};
        float matchWidthOrHeight = 0.0f;
        CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
        float scale = 1.0f;
    };
    mutable ScaleKnown _scaleKnown;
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

    void OnEnable() override;
    void OnDestroy() override;

private:
    Ref<EventSystem> _events;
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
// (a scrolling list's content rectangle). Layouts are rebuilt before the pointer is routed and
// before drawing in every frame where something they read changed (rectangles, the children, these
// settings, the screen); ForceRebuildLayoutImmediate does it at once.
class VerticalLayoutGroup : public Behaviour {
public:
    static void Fields(engine::Fields<VerticalLayoutGroup>& f);

    const Padding& padding() const { return _padding; }
    float spacing() const { return _spacing; }
    TextAnchor childAlignment() const { return _childAlignment; }
    bool childControlWidth() const { return _childControlWidth; }
    bool fitHeightToChildren() const { return _fitHeightToChildren; }
    void SetPadding(const Padding& p);
    void SetSpacing(float v);
    void SetChildAlignment(TextAnchor v);
    void SetChildControlWidth(bool v);
    void SetFitHeightToChildren(bool v);

    // Places the children now (this group only).
    void Rebuild();

    // Grows whenever a group starts or stops taking part in layouts (its OnEnable and OnDisable:
    // switched on or off, itself or with its object, added or destroyed), so that the event system
    // can keep its lists of groups between.
    static inline std::uint64_t switches = 0;

    void OnEnable() override {
        ++switches;
        Changed();
    }
    void OnDisable() override {
        ++switches;
        Changed();
    }

private:
    void Changed() { detail::MarkLayoutsDirty(*this, _events); }
    Padding _padding;
    float _spacing = 0.0f;
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    bool _childControlWidth = true;
    bool _fitHeightToChildren = false;
    Ref<EventSystem> _events;
};

// Clips what lies below it to its own rectangle: graphics of its children (and its own) are cut at
// its edges when drawn, and the pointer reaches them only inside it. A scrolled list sits in one,
// its content moved by the content's local position (ScrollOffset below). Masks inside masks
// clip to the overlap of both.
class RectMask2D : public Behaviour {
public:
    static void Fields(engine::Fields<RectMask2D>& f) {}
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }
    void OnDestroy() override;

private:
    void Changed();
    Ref<EventSystem> _events;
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
    Ref<RectTransform> _rect;  // its object's, found once (the area is checked every frame)
    ScreenRect _applied{{-1.0f, -1.0f}, {-1.0f, -1.0f}};
    Vector2 _appliedScreen{-1.0f};
};

}  // namespace engine::ui
