#pragma once

// Inside the interface layer: where each object of a canvas lands on the screen, the walk over a
// canvas in drawing order, and the context graphics add their quads through.

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Layout.h"

namespace engine::ui::detail {

// An object's rectangle in its own units and how those units map to screen pixels (y up):
// screen = offset + scale * local.
struct Frame {
    Rect rect;
    Vector2 scale{1.0f};
    Vector2 offset{0.0f};

    Vector2 ToScreen(Vector2 local) const { return offset + scale * local; }
    Vector2 ToLocal(Vector2 screen) const { return (screen - offset) / scale; }
    // The rectangle in screen pixels, ordered (a negative scale mirrors it).
    Rect ScreenRect() const;
};

// The whole screen in canvas units, centred on the canvas's origin.
Frame CanvasFrame(const Canvas& canvas, Vector2 screenSize);
// A rectangle placed in its parent's frame; `scale` is its Transform's local scale (x, y).
Frame ChildFrame(const Frame& parent, const RectTransform& rect, Vector2 scale);

// The topmost canvas at or above the object; null outside every canvas.
Canvas* RootCanvasOf(const GameObject& object);
// The frame of any object under a canvas (objects without a RectTransform share their parent's).
// False outside a canvas, with `out` then the object's rectangle placed in an empty parent.
bool FrameOf(const GameObject& object, Vector2 screenSize, Frame& out);

// What the canvas groups above an object (and on it) allow.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);
// Adds a group below those already in `state`.
void Apply(GroupState& state, const CanvasGroup& group);
// Adds the object's own enabled group, if any.
void ApplyGroups(GroupState& state, const GameObject& object);

// The Transform's local scale in the rectangle's plane.
Vector2 LocalScale2(const GameObject& object);

// Visits the active objects of a root canvas's subtree in drawing order (parents before
// children, children in sibling order) with their frames and group state. A template, so that
// the per-frame walks of drawing and hit testing make no callable on the heap.
struct Node {
    GameObject& object;
    const Frame& frame;
    const GroupState& groups;
};

template <class Visit>
void WalkChildren(GameObject& object, const Frame& frame, const GroupState& groups, Visit& visit) {
    for (Transform* child : object.transform().children()) {
        GameObject& childObject = child->gameObject();
        if (!childObject.activeSelf()) {
            continue;
        }
        Frame childFrame = frame;
        if (const auto* rect = childObject.GetComponent<RectTransform>()) {
            childFrame = ChildFrame(frame, *rect, LocalScale2(childObject));
        }
        GroupState childGroups = groups;
        ApplyGroups(childGroups, childObject);
        visit(Node{childObject, childFrame, childGroups});
        WalkChildren(childObject, childFrame, childGroups, visit);
    }
}

template <class Visit>
void Walk(Canvas& canvas, Vector2 screenSize, Visit visit) {
    GameObject& object = canvas.gameObject();
    if (!object.activeInHierarchy()) {
        return;
    }
    const Frame frame = CanvasFrame(canvas, screenSize);
    GroupState groups;
    ApplyGroups(groups, object);
    visit(Node{object, frame, groups});
    WalkChildren(object, frame, groups, visit);
}

// The quads of one frame, and where the current graphic sits.
struct DrawContext {
    DrawList& list;
    Vector2 screenSize;
    std::uint64_t build = 0;  // which draw list this is (fonts empty a full atlas once per build)
    Frame frame;
    float alpha = 1.0f;

    // A quad given in screen pixels (y up) with texture coordinates in the image's convention
    // (uvMin at the rectangle's top-left corner).
    void AddQuad(const Rect& screen, Vector2 uvMin, Vector2 uvMax, Color color, const Image2D* image,
                 float rotation = 0.0f);
    // A nine-slice: the image's borders (texture pixels: left, bottom, right, top) drawn at
    // `screenBorder` pixels, the middle stretched.
    void AddSliced(const Rect& screen, const Image2D& image, Vector4 textureBorder, Vector4 screenBorder,
                   Color color);
};

// Rebuilds the enabled layout groups of an active subtree: inner ones first, then outer ones. The
// second form collects the groups into `groups`, keeping its storage.
void RebuildGroups(GameObject& root);
void RebuildGroups(GameObject& root, std::vector<VerticalLayoutGroup*>& groups);

Color Multiply(Color a, Color b);

}  // namespace engine::ui::detail
