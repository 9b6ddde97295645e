// Rectangles, canvases, canvas groups, the vertical list layout and the safe area; the frame walk
// that drawing and hit testing share.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Events.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Types.h"
#include "engine/ui/detail/Frame.h"

namespace engine::ui {

namespace detail {

// Both corners are converted and then sorted per axis, because a negative local scale mirrors the
// rectangle and swaps which corner is lower. Callers can rely on min not exceeding max.
Rect Frame::ScreenRect() const {
    const Vector2 a = ToScreen(rect.min);
    const Vector2 b = ToScreen(rect.max);
    return {glm::min(a, b), glm::max(a, b)};
}

// The root frame has its origin at the screen's centre and ignores the canvas object's own
// rectangle and local scale. A 540x960 screen at scale 0.5 gives a 1080x1920 rectangle from (-540,
// -960) to (540, 960), with its origin at pixel (270, 480).
Frame CanvasFrame(const Canvas& canvas, Vector2 screenSize) {
    const float scale = canvas.ScaleFactor(screenSize);
    const Vector2 size = screenSize / scale;
    Frame frame;
    frame.rect = {-size * 0.5f, size * 0.5f};
    frame.scale = Vector2(scale);
    frame.offset = screenSize * 0.5f;
    return frame;
}

// Places one rectangle inside its parent's frame. With a parent from (-540, -960) to (540, 960),
// both anchors at (0, 1), a centred pivot, anchored position (50, -20) and size delta (100, 40),
// the anchor point is (-540, 960), the pivot lands at (-490, 940) and the child's own rectangle
// runs from (-50, -20) to (50, 20).
Frame ChildFrame(const Frame& parent, const RectTransform& rect, Vector2 scale) {
    const Vector2 parentSize = parent.rect.size();
    const Vector2 anchorMin = rect.anchorMin();
    const Vector2 anchorMax = rect.anchorMax();
    const Vector2 pivot = rect.pivot();
    // The pivot also picks the point between the two anchors, so a stretched rectangle measures
    // its anchored position from the matching fraction of the anchors' span. localPosition() and
    // SetLocalPositionIn() repeat this formula and have to stay in step with it.
    const Vector2 anchorPoint = parent.rect.min + (anchorMin + (anchorMax - anchorMin) * pivot) * parentSize;
    const Vector2 pivotPosition = anchorPoint + rect.anchoredPosition();
    const Vector2 size = (anchorMax - anchorMin) * parentSize + rect.sizeDelta();
    Frame frame;
    frame.rect = {-pivot * size, (Vector2(1.0f) - pivot) * size};
    // Scale is kept apart from the rectangle, whose size stays in its own unscaled units. It
    // multiplies down the tree, so it reaches the children too.
    frame.scale = parent.scale * scale;
    frame.offset = parent.ToScreen(pivotPosition);
    return frame;
}

Vector2 LocalScale2(const GameObject& object) {
    const Vector3 s = object.transform().localScale();
    return {s.x, s.y};
}

// Folds one group into the state gathered from the groups above it, so groups must be applied from
// the outermost inwards. Two nested groups of alpha 0.5 give 0.25; if the inner one ignores its
// parents, the result is 0.5.
void Apply(GroupState& state, const CanvasGroup& group) {
    if (group.ignoreParentGroups()) {
        // A mask above still clips: groups switch fading and input, not where things show.
        state.alpha = group.alpha();
        state.interactable = group.interactable();
        state.blocksRaycasts = group.blocksRaycasts();
    } else {
        state.alpha *= group.alpha();
        state.interactable = state.interactable && group.interactable();
        state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts();
    }
}

namespace {

// The frame of `object` under the topmost canvas at or above it, in one climb: the recursion goes
// up to the top of the scene, and on its way back down the first canvas met is the root; the
// rectangles below it are applied from there. Nothing is collected. False outside every canvas.
bool FrameUnderRoot(const GameObject& object, Vector2 screenSize, Frame& frame) {
    const Transform* parent = object.transform().parent();
    // The parent is tried first, so a canvas on this object counts as a root only when nothing
    // above it supplied one. An object without a RectTransform passes its parent's frame on
    // unchanged, and its local scale is then not applied. `frame` is written only on the paths
    // that return true.
    if (parent != nullptr && FrameUnderRoot(parent->gameObject(), screenSize, frame)) {
        if (const auto* rect = object.GetComponent<RectTransform>()) {
            frame = ChildFrame(frame, *rect, LocalScale2(object));
        }
        return true;
    }
    if (const auto* canvas = object.GetComponent<Canvas>()) {
        frame = CanvasFrame(*canvas, screenSize);
        return true;
    }
    return false;
}

// Applies the groups at and above `t`, farthest first, up to the nearest that ignores its parents.
void ApplyGroupsFrom(const Transform* t, GroupState& state) {
    if (t == nullptr) {
        return;
    }
    const auto* group = t->gameObject().GetComponent<CanvasGroup>();
    const bool counts = group != nullptr && group->enabled();
    // A disabled group adds nothing and does not stop the climb either, even when it is set to
    // ignore its parents. The recursion runs before Apply so that outer groups are folded in
    // first.
    if (!counts || !group->ignoreParentGroups()) {
        ApplyGroupsFrom(t->parent(), state);
    }
    if (counts) {
        Apply(state, *group);
    }
}

}  // namespace

// Every canvas met on the way up replaces the one before, so the topmost wins, the same root that
// FrameUnderRoot settles on. Whether a canvas is enabled plays no part. Null when there is none.
Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        if (auto* canvas = t->gameObject().GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    return root;
}

// Returns whether a canvas was found, but fills `out` in both cases. Without a canvas, the
// object's rectangle is placed in a default frame and its ancestors' rectangles are not consulted.
// The RectTransform queries below ignore the result and use whatever frame comes back.
bool FrameOf(const GameObject& object, Vector2 screenSize, Frame& out) {
    // The topmost canvas at or above the object is the root (an inner canvas is an ordinary
    // rectangle).
    if (FrameUnderRoot(object, screenSize, out)) {
        return true;
    }
    out = Frame{};
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        out = ChildFrame(Frame{}, *rect, LocalScale2(object));
    }
    return false;
}

GroupState GroupStateOf(const GameObject& object) {
    GroupState state;
    ApplyGroupsFrom(&object.transform(), state);
    return state;
}

// `events` is the caller's own cached reference: the scene is searched only while it is empty. If
// the search finds no event system, the mark is simply dropped and the next call searches again.
void MarkLayoutsDirty(const Component& component, Ref<EventSystem>& events) {
    if (!events) {
        events = EventSystem::Find(component.scene());  // made dirty when it is created
    }
    if (EventSystem* found = events.get()) {
        found->SetLayoutsDirty();
    }
}

// Same caching as MarkLayoutsDirty, for changes to which canvases, groups, masks or rectangles
// exist rather than to sizes.
void MarkTreeChanged(const Component& component, Ref<EventSystem>& events) {
    if (!events) {
        events = EventSystem::Find(component.scene());
    }
    if (EventSystem* found = events.get()) {
        found->SetTreeChanged();
    }
}

// The first mask sets the clip and later ones intersect it. Masks that do not overlap leave min
// beyond max; further intersections keep it that way, and AddQuad then drops upright quads because
// their width or height is not positive.
void ClipTo(GroupState& state, const Rect& rect) {
    if (state.clipped) {
        state.clip = {glm::max(state.clip.min, rect.min), glm::min(state.clip.max, rect.max)};
    } else {
        state.clip = rect;
        state.clipped = true;
    }
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Takes a rectangle in screen pixels with y up and appends a quad with y down. The uv corners
// follow the image, so uvMin belongs to the top-left of the rectangle. Transparent or empty quads
// add nothing, which also keeps the divisions by the size below away from zero.
void DrawContext::AddQuad(const Rect& screen, Vector2 uvMin, Vector2 uvMax, Color color, const Image2D* image,
                          float rotation) {
    if (color.a <= 0.0f || screen.width() <= 0.0f || screen.height() <= 0.0f) {
        return;
    }
    Rect shown = screen;
    if (clipped) {
        if (rotation != 0.0f) {
            // A turned quad cannot be cut to an upright edge: it shows whole or not at all.
            if (!clip.Contains(screen.center())) {
                return;
            }
        } else {
            shown = {glm::max(screen.min, clip.min), glm::min(screen.max, clip.max)};
            if (shown.width() <= 0.0f || shown.height() <= 0.0f) {
                return;
            }
            // The texture is cut with it; image rows run top to bottom while the screen runs up.
            const Vector2 size = screen.size();
            const Vector2 uvSize = uvMax - uvMin;
            // Each value is the fraction of the full rectangle at which the shown part starts or
            // ends. For a rectangle from y 0 to 100 clipped at 75, `top` is 0.25, so a full
            // texture is sampled from v 0.25 down to 1.
            const float left = (shown.min.x - screen.min.x) / size.x;
            const float right = (shown.max.x - screen.min.x) / size.x;
            const float top = (screen.max.y - shown.max.y) / size.y;
            const float bottom = (screen.max.y - shown.min.y) / size.y;
            // uvMin is overwritten before uvMax is worked out, and both need the original corner.
            const Vector2 from = uvMin;
            uvMin = {from.x + uvSize.x * left, from.y + uvSize.y * top};
            uvMax = {from.x + uvSize.x * right, from.y + uvSize.y * bottom};
        }
    }
    Quad quad;
    // The vertical flip swaps the edges: on a screen 960 high, y from 800 to 900 becomes 60 to
    // 160, so the old top supplies the new minimum.
    quad.min = {shown.min.x, screenSize.y - shown.max.y};
    quad.max = {shown.max.x, screenSize.y - shown.min.y};
    quad.uvMin = uvMin;
    quad.uvMax = uvMax;
    quad.color = color;
    quad.image = image;
    quad.rotation = rotation;
    list.quads.push_back(quad);
}

// Draws an image as a 3x3 grid whose corners keep their border size while the middle stretches.
// Both borders are ordered left, bottom, right, top; textureBorder is in image pixels and
// screenBorder in screen pixels. Each part goes through AddQuad, which clips it separately and
// skips empty ones.
void DrawContext::AddSliced(const Rect& screen, const Image2D& image, Vector4 textureBorder,
                            Vector4 screenBorder, Color color) {
    // Borders wider than the rectangle shrink together, as the corners of a tiny button would.
    float left = screenBorder.x;
    float bottom = screenBorder.y;
    float right = screenBorder.z;
    float top = screenBorder.w;
    if (left + right > screen.width() && left + right > 0.0f) {
        // Borders of 20 and 20 on a width of 30 give k = 0.75, so 15 each and an empty middle
        // column. The texture borders are not reduced, so the corners are squeezed rather than
        // cut.
        const float k = screen.width() / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > screen.height() && bottom + top > 0.0f) {
        const float k = screen.height() / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // At least 1, so an image with no size does not cause a division by zero.
    const auto w = static_cast<float>(std::max(image.width, 1));
    const auto h = static_cast<float>(std::max(image.height, 1));
    const float xs[4] = {screen.min.x, screen.min.x + left, screen.max.x - right, screen.max.x};
    const float ys[4] = {screen.min.y, screen.min.y + bottom, screen.max.y - top, screen.max.y};  // up
    const float us[4] = {0.0f, textureBorder.x / w, 1.0f - textureBorder.z / w, 1.0f};
    // Image rows run top to bottom: the bottom slice is the end of the texture.
    const float vTop[3] = {1.0f - textureBorder.y / h, textureBorder.w / h, 0.0f};
    // Both tables are indexed by row from the bottom of the screen. With a height of 64, a bottom
    // border of 16 and a top border of 8, the rows sample v 0.75 to 1, 0.125 to 0.75 and 0 to
    // 0.125.
    const float vBottom[3] = {1.0f, 1.0f - textureBorder.y / h, textureBorder.w / h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect part{{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}};
            AddQuad(part, {us[col], vTop[row]}, {us[col + 1], vBottom[row]}, color, &image);
        }
    }
}

}  // namespace detail

// --- RectTransform ---

void RectTransform::Fields(engine::Fields<RectTransform>& f) {
    // Only the settings are listed. The references to the event system and the placing group are
    // left out, as they are filled in while running.
    f.Field("anchorMin", &RectTransform::_anchorMin);
    f.Field("anchorMax", &RectTransform::_anchorMax);
    f.Field("pivot", &RectTransform::_pivot);
    f.Field("anchoredPosition", &RectTransform::_anchoredPosition);
    f.Field("sizeDelta", &RectTransform::_sizeDelta);
}

namespace {

// The rectangle that the anchors are fractions of. Under a canvas, a parent without a
// RectTransform yields that of the nearest ancestor with one, since its frame is passed through.
// An object with no parent gets an empty value.
Rect ParentRect(const RectTransform& rect) {
    const Transform* parent = rect.transform().parent();
    if (parent == nullptr) {
        return {};
    }
    detail::Frame frame;
    detail::FrameOf(parent->gameObject(), rect.engine().input().screenSize(), frame);
    return frame.rect;
}

}  // namespace

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    // Equal values leave without marking anything. VerticalLayoutGroup::Rebuild writes through
    // these setters on each run, so a layout that has already settled does not mark itself dirty
    // again.
    if (min != _anchorMin || max != _anchorMax) {
        _anchorMin = min;
        _anchorMax = max;
        SizeChanged();
    }
}

void RectTransform::SetPivot(Vector2 v) {
    if (v != _pivot) {
        _pivot = v;
        PlacementChanged();
    }
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (v != _anchoredPosition) {
        _anchoredPosition = v;
        PlacementChanged();
    }
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (v != _sizeDelta) {
        _sizeDelta = v;
        SizeChanged();
    }
}

void RectTransform::SizeChanged() {
    // A size reaches every group below (their boxes) and the group stacking this one.
    detail::MarkLayoutsDirty(*this, _events);
}

void RectTransform::PlacementChanged() {
    // Moving a rectangle changes no size, so only the group that places it (and puts it back)
    // cares; a label following a ship across the screen every frame rebuilds nothing.
    const VerticalLayoutGroup* group = _placedBy.get();
    // The remembered group may be out of date after the object was moved to another parent, so it
    // counts only while its transform is still the direct parent.
    if (group != nullptr && transform().parent() == &group->transform()) {
        detail::MarkLayoutsDirty(*this, _events);
    }
}

void RectTransform::OnEnable() {
    detail::MarkLayoutsDirty(*this, _events);
}

void RectTransform::OnDisable() {
    detail::MarkLayoutsDirty(*this, _events);
}

void RectTransform::OnDestroy() {
    // Two separate marks: the remaining siblings may need stacking again, and the set of interface
    // objects has changed.
    detail::MarkLayoutsDirty(*this, _events);
    detail::MarkTreeChanged(*this, _events);
}

// Climbs to the top of the scene on each call, as the result is not stored; keep it in a local
// when it is needed repeatedly. A 100x40 rectangle with pivot (0.5, 0) gives (-50, 0) to (50, 40).
Rect RectTransform::rect() const {
    detail::Frame frame;
    detail::FrameOf(gameObject(), engine().input().screenSize(), frame);
    return frame.rect;
}

Rect RectTransform::screenRect() const {
    return ScreenRect(engine().input().screenSize());
}

// Works for a screen other than the current one. Canvas remembers the scale for one screen size
// only, so alternating between sizes works it out anew each time.
Rect RectTransform::ScreenRect(Vector2 screenSize) const {
    detail::Frame frame;
    detail::FrameOf(gameObject(), screenSize, frame);
    return frame.ScreenRect();
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    detail::Frame frame;
    detail::FrameOf(gameObject(), engine().input().screenSize(), frame);
    return frame.ToLocal(screenPoint);
}

Vector2 RectTransform::localPosition() const {
    const Rect parent = ParentRect(*this);
    return parent.min + (_anchorMin + (_anchorMax - _anchorMin) * _pivot) * parent.size() + _anchoredPosition;
}

void RectTransform::SetLocalPosition(Vector2 position) {
    SetLocalPositionIn(position, ParentRect(*this));
}

// The inverse of localPosition(): it subtracts the anchor point from the wanted position. In a
// parent from (-50, -50) to (50, 50) with both anchors at (0, 1), position (0, 0) becomes an
// anchored position of (50, -50).
void RectTransform::SetLocalPositionIn(Vector2 position, const Rect& parent) {
    SetAnchoredPosition(position -
                        (parent.min + (_anchorMin + (_anchorMax - _anchorMin) * _pivot) * parent.size()));
}

// The part the anchors already span is taken off: with anchors 0 to 1 across a parent 400 wide, a
// width of 380 stores -20. The size holds for the parent as it is now; if the parent resizes
// later, stretched anchors change it.
void RectTransform::SetSize(Vector2 size) {
    SetSizeDelta(size - (_anchorMax - _anchorMin) * ParentRect(*this).size());
}

Canvas* RectTransform::canvas() const {
    return detail::RootCanvasOf(gameObject());
}

// --- Canvas ---

void Canvas::Fields(engine::Fields<Canvas>& f) {
    f.Field("referenceResolution", &Canvas::_referenceResolution);
    f.Field("matchWidthOrHeight", &Canvas::_matchWidthOrHeight);
    f.Field("scaleMode", &Canvas::_scaleMode);
    f.Field("sortingOrder", &Canvas::_sortingOrder);
}

namespace {

// Comparing bits lets a NaN match itself, which == would not, so the remembered scale can still be
// reused. Positive and negative zero count as different, which costs only another calculation.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameBits(Vector2 a, Vector2 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

}  // namespace

float Canvas::ScaleFactor(Vector2 screenSize) const {
    ScaleKnown& k = _scaleKnown;
    // Settings are compared here instead of being invalidated by the setters, so a value written
    // directly to a field is noticed as well. Any new setting that affects the scale has to be
    // added to both this test and the copies below.
    if (k.known && SameBits(k.screenSize, screenSize) &&
        SameBits(k.referenceResolution, _referenceResolution) &&
        SameBits(k.matchWidthOrHeight, _matchWidthOrHeight) && k.scaleMode == _scaleMode) {
        return k.scale;
    }
    k.known = true;
    k.screenSize = screenSize;
    k.referenceResolution = _referenceResolution;
    k.matchWidthOrHeight = _matchWidthOrHeight;
    k.scaleMode = _scaleMode;
    k.scale = WorkOutScaleFactor(screenSize);
    return k.scale;
}

float Canvas::WorkOutScaleFactor(Vector2 screenSize) const {
    // An empty screen or reference falls back to 1, which keeps the logarithms finite and the
    // scale usable as a divisor in CanvasFrame and CanvasSize.
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || _referenceResolution.x <= 0.0f ||
        _referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    if (_scaleMode == CanvasScaleMode::Expand) {
        return std::min(screenSize.x / _referenceResolution.x, screenSize.y / _referenceResolution.y);
    }
    // Blending logarithms treats twice as large and half as large as equal steps. A 1080x2400
    // screen with a 1080x1920 reference has ratios 1 and 1.25; match 0.5 gives the square root of
    // 1.25, about 1.118, while Expand takes the smaller ratio, 1.
    const float byWidth = std::log2(screenSize.x / _referenceResolution.x);
    const float byHeight = std::log2(screenSize.y / _referenceResolution.y);
    const float match = math::Clamp01(_matchWidthOrHeight);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

void Canvas::SetReferenceResolution(Vector2 v) {
    // Stored and marked even when the value is unchanged. Before Attach has run there is no event
    // system to tell, so only the value is kept.
    _referenceResolution = v;
    if (EventSystem* events = _eventSystem.get()) {
        events->SetLayoutsDirty();
    }
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    _scaleMode = mode;
    if (EventSystem* events = _eventSystem.get()) {
        events->SetLayoutsDirty();
    }
}

void Canvas::SetMatchWidthOrHeight(float v) {
    _matchWidthOrHeight = v;
    if (EventSystem* events = _eventSystem.get()) {
        events->SetLayoutsDirty();
    }
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself. Disabled ancestor canvases count
    // too, as they do in RootCanvasOf.
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

void Canvas::OnEnable() {
    Attach();
}

void Canvas::OnDisable() {
    if (EventSystem* events = _eventSystem.get()) {
        events->SetLayoutsDirty();
    }
}

void Canvas::OnDestroy() {
    if (EventSystem* events = _eventSystem.get()) {
        events->SetTreeChanged();  // a canvas inside this one may be a root canvas now
    }
}

void Canvas::Update() {
    if (!_eventSystem) {  // the scene's event system went with a scene load this canvas outlived
        Attach();
    }
}

void Canvas::Attach() {
    // Of returns a reference, so a canvas always ends up with an event system, whereas the marking
    // helpers use Find and accept that there may be none.
    EventSystem& events = EventSystem::Of(scene());
    events.Register(*this);
    _eventSystem = &events;
}

// --- CanvasGroup ---

void CanvasGroup::OnEnable() {
    detail::MarkTreeChanged(*this, _events);  // a group added: the widgets below look again
}

void CanvasGroup::OnDestroy() {
    detail::MarkTreeChanged(*this, _events);
}

void RectMask2D::OnDestroy() {
    detail::MarkTreeChanged(*this, _events);
}

// A mask changes what is clipped, not any size, so it reports a tree change and leaves the layouts
// alone.
void RectMask2D::Changed() {
    detail::MarkTreeChanged(*this, _events);
}

void CanvasGroup::Fields(engine::Fields<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::_alpha);
    f.Field("interactable", &CanvasGroup::_interactable);
    f.Field("blocksRaycasts", &CanvasGroup::_blocksRaycasts);
    f.Field("ignoreParentGroups", &CanvasGroup::_ignoreParentGroups);
}

// --- VerticalLayoutGroup ---

void Padding::Fields(engine::Fields<Padding>& f) {
    f.Field("left", &Padding::left);
    f.Field("right", &Padding::right);
    f.Field("top", &Padding::top);
    f.Field("bottom", &Padding::bottom);
}

void VerticalLayoutGroup::Fields(engine::Fields<VerticalLayoutGroup>& f) {
    f.Field("padding", &VerticalLayoutGroup::_padding);
    f.Field("spacing", &VerticalLayoutGroup::_spacing);
    f.Field("childAlignment", &VerticalLayoutGroup::_childAlignment);
    f.Field("childControlWidth", &VerticalLayoutGroup::_childControlWidth);
    f.Field("fitHeightToChildren", &VerticalLayoutGroup::_fitHeightToChildren);
}

void VerticalLayoutGroup::SetPadding(const Padding& p) {
    _padding = p;
    Changed();
}

void VerticalLayoutGroup::SetSpacing(float v) {
    _spacing = v;
    Changed();
}

void VerticalLayoutGroup::SetChildAlignment(TextAnchor v) {
    _childAlignment = v;
    Changed();
}

void VerticalLayoutGroup::SetChildControlWidth(bool v) {
    _childControlWidth = v;
    Changed();
}

void VerticalLayoutGroup::SetFitHeightToChildren(bool v) {
    _fitHeightToChildren = v;
    Changed();
}

// Measures the active children, optionally fits its own height, then places them from the top
// down. A child group that fits its own height has to be rebuilt before this one, because its
// height is read here as it stands.
void VerticalLayoutGroup::Rebuild() {
    auto* own = GetComponent<RectTransform>();
    if (own == nullptr) {
        return;
    }
    struct Child {
        RectTransform* rect;
        Vector2 size;
    };
    std::vector<Child> children;
    for (Transform* t : transform().children()) {
        if (!t->gameObject().activeSelf()) {
            continue;
        }
        if (auto* rect = t->gameObject().GetComponent<RectTransform>()) {
            // All sizes are taken before anything is moved. Fitting this group's height or
            // replacing a child's anchors would otherwise alter the size of children that stretch
            // with it.
            children.push_back({rect, rect->rect().size()});
        }
    }
    Rect box = own->rect();
    const float innerWidth = box.width() - _padding.left - _padding.right;
    float content = 0.0f;
    for (Child& child : children) {
        if (_childControlWidth) {
            child.size.x = innerWidth;
        }
        content += child.size.y;
    }
    // Three children 40 high with spacing 10 make 140. The check matters because size() is
    // unsigned and subtracting 1 from zero would wrap to a huge count.
    if (!children.empty()) {
        content += _spacing * static_cast<float>(children.size() - 1);
    }
    if (_fitHeightToChildren) {
        own->SetSize({box.width(), content + _padding.top + _padding.bottom});
        // The height has changed, so the box is read again. The width was passed back as it was,
        // so innerWidth still holds.
        box = own->rect();
    }
    const float innerHeight = box.height() - _padding.top - _padding.bottom;
    // Relies on TextAnchor being numbered row by row in threes: 5 gives column 2 and row 1,
    // right-aligned and vertically centred. Reordering the enum would break this.
    const int column = static_cast<int>(_childAlignment) % 3;
    const int row = static_cast<int>(_childAlignment) / 3;
    float y = _padding.top;  // below the top edge
    if (row == 1) {
        // Content taller than the inner height makes this difference negative, so the stack
        // overflows equally above and below; aligned to the bottom, it overflows only at the top.
        y += (innerHeight - content) * 0.5f;
    } else if (row == 2) {
        y += innerHeight - content;
    }
    for (const Child& child : children) {
        float x = _padding.left;
        if (column == 1) {
            x += (innerWidth - child.size.x) * 0.5f;
        } else if (column == 2) {
            x += innerWidth - child.size.x;
        }
        // Pinned to the group's top-left corner, so the child's own pivot does not matter.
        const Vector2 pivot = child.rect->pivot();
        // Remembering the group is what lets PlacementChanged report a later move of this child,
        // so that the group can put it back.
        if (child.rect->_placedBy.get() != this) {
            child.rect->_placedBy = this;
        }
        child.rect->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        // With both anchors on one point the size delta is the plain size, so a child that used to
        // stretch keeps the size it was measured at.
        child.rect->SetSizeDelta(child.size);
        // y counts downwards here but anchored positions go up, hence the minus. With x and y at
        // 5, a 100x40 child with a centred pivot is placed at (55, -25).
        child.rect->SetAnchoredPosition({x + pivot.x * child.size.x, -(y + (1.0f - pivot.y) * child.size.y)});
        y += child.size.y + _spacing;
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    detail::RebuildGroups(root.gameObject());
}

// --- SafeArea ---

std::pair<Vector2, Vector2> SafeArea::Anchors(Vector2 screenSize, ScreenRect area) {
    // With no screen size yet, the whole parent is covered rather than dividing by zero. Otherwise
    // an area from (0, 100) to (1000, 1900) on a 1000x2000 screen gives anchors (0, 0.05) and (1,
    // 0.95).
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f) {
        return {Vector2(0.0f), Vector2(1.0f)};
    }
    return {area.min / screenSize, area.max / screenSize};
}

void SafeArea::Apply() {
    if (!_rect) {
        _rect = GetComponent<RectTransform>();
    }
    RectTransform* rect = _rect.get();
    // Returns before the area is recorded, so a RectTransform that turns up later still gets the
    // anchors on a following Update.
    if (rect == nullptr) {
        return;
    }
    const Input& input = engine().input();
    const ScreenRect area = input.safeArea();
    // The screen size is compared as well, because the same area on another screen gives different
    // anchors.
    if (area == _applied && input.screenSize() == _appliedScreen) {
        return;
    }
    _applied = area;
    _appliedScreen = input.screenSize();
    const auto [min, max] = Anchors(input.screenSize(), area);
    rect->SetAnchors(min, max);
    // Zero offset and zero size delta make the rectangle exactly the span of its anchors,
    // replacing any values set before.
    rect->SetAnchoredPosition(Vector2(0.0f));
    rect->SetSizeDelta(Vector2(0.0f));
}

// --- helpers ---

std::string ScenePath(const GameObject& object) {
    // Built from the object upwards by putting each parent's name in front, so the topmost name
    // comes first, as in "Root/Panel/Button", with no leading slash.
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

}  // namespace engine::ui
