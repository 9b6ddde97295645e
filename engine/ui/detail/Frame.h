#pragma once

// Inside the interface layer: where each object of a canvas lands on the screen, the walk over a
// canvas in drawing order, and the context graphics add their quads through.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphics.h"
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
    // The overlap of the masks above (screen pixels, y up); everything when `clipped` is false.
    bool clipped = false;
    Rect clip;
};
GroupState GroupStateOf(const GameObject& object);
// Adds a group below those already in `state`.
void Apply(GroupState& state, const CanvasGroup& group);
// Narrows the clip of `state` to `rect` (screen pixels).
void ClipTo(GroupState& state, const Rect& rect);
// The Transform's local scale in the rectangle's plane.
Vector2 LocalScale2(const GameObject& object);

// A root canvas's object tree as the per-frame walks (drawing, hit testing) read it: each object's
// rectangle, canvas group and graphics, found once and kept until the tree changes, so that a frame
// looks nothing up by type. Parents come before their children, children in sibling order.
struct TreeEntry {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    std::uint32_t parent = 0;  // the parent's entry (the root's is itself)
    std::uint32_t end = 0;     // one past the last entry of this object's subtree
    std::uint32_t graphicsBegin = 0;
    std::uint32_t graphicsEnd = 0;
    std::size_t componentCount = 0;  // when read, to notice a component added or removed since
    bool active = true;              // activeSelf when read; an inactive object's contents are not read
};

struct CanvasTree {
    // What the tree was read under: the event system's count of destroyed interface components
    // and the scene's hierarchy stamp (objects created, destroyed, moved or reordered).
    std::uint64_t marks = UINT64_MAX;
    std::uint64_t hierarchy = UINT64_MAX;
    std::vector<TreeEntry> entries;
    std::vector<Graphic*> graphics;
    // Per entry, filled by each walk.
    std::vector<Frame> frames;
    std::vector<GroupState> groups;

    // Reads the tree below `root` again when it may have changed since it was read.
    void Refresh(GameObject& root, std::uint64_t currentMarks, std::uint64_t currentHierarchy);
};

// An active object of a walk with its frame, group state and graphics (enabled or not).
struct Node {
    GameObject& object;
    const Frame& frame;
    const GroupState& groups;
    std::span<Graphic* const> graphics;
};

// Visits the active objects of a root canvas's subtree in drawing order (parents before
// children, children in sibling order) with their frames and group state. The tree must be
// fresh (CanvasTree::Refresh) and the canvas active.
template <class Visit>
void Walk(CanvasTree& tree, const Canvas& canvas, Vector2 screenSize, Visit&& visit) {
    const std::size_t count = tree.entries.size();
    tree.frames.resize(count);
    tree.groups.resize(count);
    for (std::size_t i = 0; i < count;) {
        const TreeEntry& entry = tree.entries[i];
        if (i == 0) {
            tree.frames[0] = CanvasFrame(canvas, screenSize);
            tree.groups[0] = GroupState{};
        } else if (!entry.object->activeSelf()) {
            i = entry.end;
            continue;
        } else {
            const Frame& parent = tree.frames[entry.parent];
            tree.frames[i] =
                entry.rect != nullptr ? ChildFrame(parent, *entry.rect, LocalScale2(*entry.object)) : parent;
            tree.groups[i] = tree.groups[entry.parent];
        }
        if (entry.group != nullptr && entry.group->enabled()) {
            Apply(tree.groups[i], *entry.group);
        }
        if (entry.mask != nullptr && entry.mask->enabled()) {
            ClipTo(tree.groups[i], tree.frames[i].ScreenRect());
        }
        const std::span<Graphic* const> graphics(tree.graphics.data() + entry.graphicsBegin,
                                                 entry.graphicsEnd - entry.graphicsBegin);
        visit(Node{*entry.object, tree.frames[i], tree.groups[i], graphics});
        ++i;
    }
}

// Tells the scene's event system that an interface component it may have read is going.
void MarkTreeChanged(const Component& component, Ref<EventSystem>& events);

// The quads of one frame, and where the current graphic sits.
struct DrawContext {
    DrawList& list;
    Vector2 screenSize;
    std::uint64_t build = 0;  // which draw list this is (fonts empty a full atlas once per build)
    Frame frame;
    float alpha = 1.0f;
    bool clipped = false;  // quads are cut to `clip` (screen pixels, y up)
    Rect clip;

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
// The two halves of that: the enabled groups of an active subtree, parents before children; and
// the rebuild of groups so collected.
void CollectGroups(const GameObject& root, std::vector<VerticalLayoutGroup*>& groups);
void RebuildCollected(const std::vector<VerticalLayoutGroup*>& groups);

Color Multiply(Color a, Color b);

}  // namespace engine::ui::detail
