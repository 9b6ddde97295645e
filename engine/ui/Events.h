#pragma once

// The scene's interface hub: the event system that routes the pointer to the widgets, keeps the
// input focus and builds the frame's draw list for the renderer.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneLists.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Scene;
}  // namespace engine

namespace engine::ui {

namespace detail {
struct CanvasTree;
}  // namespace detail

// One per scene, top-level (the first canvas creates one named "EventSystem" when there is none):
// routes the pointer to the widgets, keeps the input focus and builds the draw list.
class EventSystem : public Behaviour {
public:
    static void Fields(engine::Fields<EventSystem>& f) {}

    EventSystem();
    ~EventSystem() override;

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

    // Rebuilds every canvas's layout groups when something they read changed since the last
    // rebuild: a rectangle, a layout group or canvas (SetLayoutsDirty), the object tree (the scene's
    // hierarchy stamp) or the screen's size.
    void RebuildLayouts();
    void SetLayoutsDirty() { _layoutsDirty = true; }
    // An interface component (rectangle, canvas group, graphic, canvas) is being destroyed, or a
    // canvas or canvas group appears: the canvases' trees (and the widgets' lists of groups) are
    // read again.
    void SetTreeChanged() { ++_treeMarks; }
    std::uint64_t treeMarks() const { return _treeMarks; }

    const DrawList& BuildDrawList(Vector2 screenSize);

    InputField* focused() const { return _focused.get(); }
    void SetFocus(InputField* field);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    friend class engine::SceneLists;
    ListSlot _listSlot;  // in its scene's list from Awake to destruction, so that Find is quick

    // A registered canvas with what the walks keep of its tree, and whether it is a root canvas as
    // of a hierarchy stamp.
    struct CanvasEntry {
        Ref<Canvas> canvas;
        std::unique_ptr<detail::CanvasTree> tree;
        bool root = true;
        std::uint64_t rootStamp = UINT64_MAX;
        std::uint64_t rootMarks = UINT64_MAX;
        // Its enabled layout groups, as of the scene's hierarchy and tree stamps and the groups'
        // count of switches.
        std::vector<VerticalLayoutGroup*> groups;
        std::uint64_t groupsHierarchy = UINT64_MAX;
        std::uint64_t groupsTree = UINT64_MAX;
        std::uint64_t groupsSwitches = UINT64_MAX;
    };
    // The storage-keeping forms of canvases() and RaycastAll for the per-frame paths: the root
    // canvases to draw, as indices into _canvases, back to front.
    const std::vector<std::uint32_t>& SortCanvases();
    // The canvas's tree, read again if it may have changed.
    detail::CanvasTree& FreshTree(CanvasEntry& entry);
    const std::vector<Graphic*>& Raycast(Vector2 screenPoint);
    void Press(Vector2 position);
    void Release(Vector2 position);
    void Cancel();
    PointerHandler* pressedHandler() const;

    std::vector<CanvasEntry> _canvases;
    Ref<Behaviour> _pressed;  // the handler holding the pointer
    Vector2 _pressPosition{0.0f};
    Ref<InputField> _focused;
    DrawList _drawList;
    bool _layoutsDirty = true;
    std::uint64_t _layoutHierarchy = 0;  // the scene's hierarchy stamp at the last rebuild
    Vector2 _layoutScreen{-1.0f};
    // Kept from frame to frame so that the per-frame paths allocate nothing once they have grown.
    std::vector<std::uint32_t> _sortedCanvases;
    std::uint64_t _treeMarks = 0;
    std::vector<Graphic*> _hits;
};

// The frame's interface quads for the renderer, for a screen of this size (normally
// engine().input().screenSize()). Empty when the scene has no canvas. Valid until the next call.
const DrawList& BuildDrawList(Scene& scene, Vector2 screenSize);

// The graphics under a screen point, topmost first (see EventSystem::RaycastAll).
std::vector<Graphic*> RaycastAll(Scene& scene, Vector2 screenPoint);

}  // namespace engine::ui
