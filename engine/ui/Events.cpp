// The scene's interface hub: pointer routing, hit testing, input focus and the draw list.

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/detail/Frame.h"

namespace engine::ui {

namespace detail {

namespace {

void CollectFrom(const GameObject& object, std::vector<VerticalLayoutGroup*>& groups) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& component : object.components()) {
        auto* group = ComponentCast<VerticalLayoutGroup>(component.get());
        if (group != nullptr && group->enabled()) {
            groups.push_back(group);
        }
    }
    for (const Transform* child : object.transform().children()) {
        CollectFrom(child->gameObject(), groups);
    }
}

}  // namespace

void CollectGroups(const GameObject& root, std::vector<VerticalLayoutGroup*>& groups) {
    groups.clear();
    CollectFrom(root, groups);
}

void RebuildCollected(const std::vector<VerticalLayoutGroup*>& groups) {
    // Inner lists first, so that a list fitted to its content has its height when its parent
    // stacks it; then outer first, so that widths handed down reach the inner lists' children.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        (*it)->Rebuild();
    }
    for (VerticalLayoutGroup* group : groups) {
        group->Rebuild();
    }
}

void RebuildGroups(GameObject& root) {
    std::vector<VerticalLayoutGroup*> groups;
    RebuildGroups(root, groups);
}

void RebuildGroups(GameObject& root, std::vector<VerticalLayoutGroup*>& groups) {
    CollectGroups(root, groups);
    RebuildCollected(groups);
}

namespace {

// Appends an object's entry and, when it is active, its components and children.
void ReadObject(CanvasTree& tree, GameObject& object, std::uint32_t parent, bool root) {
    const auto index = static_cast<std::uint32_t>(tree.entries.size());
    TreeEntry entry;
    entry.object = &object;
    entry.parent = root ? index : parent;
    entry.componentCount = object.components().size();
    entry.active = root || object.activeSelf();
    entry.graphicsBegin = static_cast<std::uint32_t>(tree.graphics.size());
    if (entry.active) {
        for (const auto& component : object.components()) {
            Component* c = component.get();
            if (entry.rect == nullptr) {
                entry.rect = ComponentCast<RectTransform>(c);
            }
            if (entry.group == nullptr) {
                entry.group = ComponentCast<CanvasGroup>(c);
            }
            if (entry.mask == nullptr) {
                entry.mask = ComponentCast<RectMask2D>(c);
            }
            if (auto* graphic = ComponentCast<Graphic>(c)) {
                tree.graphics.push_back(graphic);
            }
        }
    }
    entry.graphicsEnd = static_cast<std::uint32_t>(tree.graphics.size());
    tree.entries.push_back(entry);
    if (entry.active) {
        for (Transform* child : object.transform().children()) {
            ReadObject(tree, child->gameObject(), index, false);
        }
    }
    tree.entries[index].end = static_cast<std::uint32_t>(tree.entries.size());
}

}  // namespace

void CanvasTree::Refresh(GameObject& root, std::uint64_t currentMarks, std::uint64_t currentHierarchy) {
    bool stale = marks != currentMarks || hierarchy != currentHierarchy || entries.empty() ||
                 entries.front().object != &root;
    // A component added or removed, or an object switched on that was off when read (its
    // contents were not read), shows without any notice.
    for (std::size_t i = 0; !stale && i < entries.size(); ++i) {
        const TreeEntry& entry = entries[i];
        stale = entry.object->components().size() != entry.componentCount ||
                (!entry.active && entry.object->activeSelf());
    }
    if (!stale) {
        return;
    }
    marks = currentMarks;
    hierarchy = currentHierarchy;
    entries.clear();
    graphics.clear();
    ReadObject(*this, root, 0, true);
}

}  // namespace detail

namespace {

PointerHandler* HandlerOf(Behaviour* owner) {
    return owner != nullptr ? dynamic_cast<PointerHandler*>(owner) : nullptr;
}

// The nearest pointer handler at or above the graphic that was hit.
Behaviour* HandlerAbove(Graphic& hit) {
    for (const Transform* t = &hit.transform(); t != nullptr; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            if (behaviour != nullptr && behaviour->enabled() && HandlerOf(behaviour) != nullptr) {
                return behaviour;
            }
        }
    }
    return nullptr;
}

}  // namespace

// --- EventSystem ---

EventSystem::EventSystem() = default;

EventSystem::~EventSystem() {
    SceneLists::Remove(*this);
}

void EventSystem::Awake() {
    scene().lists().Add(*this);
}

void EventSystem::OnDestroy() {
    SceneLists::Remove(*this);
}

EventSystem* EventSystem::Find(const Scene& scene) {
    // The scene's list holds the awake event systems, so the renderer's search each frame is
    // quick. Only when it does not show one top-level system (none awake yet, or several) are the
    // top-level objects searched in order.
    EventSystem* listed = nullptr;
    int topLevel = 0;
    for (EventSystem* events : scene.lists().Of<EventSystem>()) {
        if (events->transform().parent() == nullptr) {
            listed = events;
            ++topLevel;
        }
    }
    if (topLevel == 1) {
        return listed;
    }
    for (const Transform* root : scene.roots()) {
        if (auto* events = root->gameObject().GetComponent<EventSystem>()) {
            return events;
        }
    }
    return nullptr;
}

EventSystem& EventSystem::Of(Scene& scene) {
    if (EventSystem* events = Find(scene)) {
        return *events;
    }
    return scene.CreateGameObject("EventSystem").AddComponent<EventSystem>();
}

void EventSystem::Register(Canvas& canvas) {
    ++_treeMarks;  // a canvas enabled above another makes that one an ordinary rectangle
    _canvases.erase(std::remove_if(_canvases.begin(), _canvases.end(),
                                   [](const CanvasEntry& entry) { return !entry.canvas; }),
                    _canvases.end());
    for (const CanvasEntry& known : _canvases) {
        if (known.canvas.get() == &canvas) {
            return;
        }
    }
    CanvasEntry entry;
    entry.canvas = &canvas;
    entry.tree = std::make_unique<detail::CanvasTree>();
    _canvases.push_back(std::move(entry));
    _layoutsDirty = true;
}

std::vector<Canvas*> EventSystem::canvases() const {
    std::vector<Canvas*> out;
    for (const CanvasEntry& entry : _canvases) {
        Canvas* canvas = entry.canvas.get();
        if (canvas != nullptr && canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            out.push_back(canvas);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

const std::vector<std::uint32_t>& EventSystem::SortCanvases() {
    std::vector<std::uint32_t>& out = _sortedCanvases;
    out.clear();
    const std::uint64_t hierarchy = scene().hierarchyStamp();
    for (std::size_t i = 0; i < _canvases.size(); ++i) {
        CanvasEntry& entry = _canvases[i];
        Canvas* canvas = entry.canvas.get();
        if (canvas == nullptr || !canvas->isActiveAndEnabled()) {
            continue;
        }
        // A move, or a canvas appearing or going above it, changes whether it is a root.
        if (entry.rootStamp != hierarchy || entry.rootMarks != _treeMarks) {
            entry.root = canvas->isRootCanvas();
            entry.rootStamp = hierarchy;
            entry.rootMarks = _treeMarks;
        }
        if (entry.root) {
            out.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // By sorting order, keeping the order of creation among equals: an insertion sort, stable like
    // std::stable_sort but without its scratch buffer, and the list is a handful of canvases.
    auto order = [this](std::uint32_t index) { return _canvases[index].canvas->sortingOrder(); };
    for (std::size_t i = 1; i < out.size(); ++i) {
        const std::uint32_t index = out[i];
        std::size_t j = i;
        for (; j > 0 && order(index) < order(out[j - 1]); --j) {
            out[j] = out[j - 1];
        }
        out[j] = index;
    }
    return out;
}

detail::CanvasTree& EventSystem::FreshTree(CanvasEntry& entry) {
    entry.tree->Refresh(entry.canvas->gameObject(), _treeMarks, scene().hierarchyStamp());
    return *entry.tree;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) {
    return Raycast(screenPoint);
}

const std::vector<Graphic*>& EventSystem::Raycast(Vector2 screenPoint) {
    std::vector<Graphic*>& hits = _hits;
    hits.clear();
    const Vector2 screen = engine().input().screenSize();
    for (const std::uint32_t index : SortCanvases()) {
        CanvasEntry& entry = _canvases[index];
        Canvas& canvas = *entry.canvas;
        if (!canvas.gameObject().activeInHierarchy()) {
            continue;
        }
        detail::Walk(FreshTree(entry), canvas, screen, [&](const detail::Node& node) {
            if (!node.groups.blocksRaycasts) {
                return;
            }
            bool inside = false;
            bool tested = false;
            for (Graphic* graphic : node.graphics) {
                if (!graphic->enabled() || !graphic->raycastTarget()) {
                    continue;
                }
                if (!tested) {
                    inside = node.frame.ScreenRect().Contains(screenPoint) &&
                             (!node.groups.clipped || node.groups.clip.Contains(screenPoint));
                    tested = true;
                }
                if (inside) {
                    hits.push_back(graphic);
                }
            }
        });
    }
    std::reverse(hits.begin(), hits.end());  // drawn last is on top
    return hits;
}

void EventSystem::RebuildLayouts() {
    const Vector2 screen = engine().input().screenSize();
    const std::uint64_t hierarchy = scene().hierarchyStamp();
    if (!_layoutsDirty && hierarchy == _layoutHierarchy && screen == _layoutScreen) {
        return;
    }
    // Cleared first: what the groups change while placing marks the layouts again, so a layout
    // that needs another pass to settle gets it, as it did when every frame rebuilt.
    _layoutsDirty = false;
    _layoutHierarchy = hierarchy;
    _layoutScreen = screen;
    const std::uint64_t tree = scene().treeStamp();
    for (const std::uint32_t index : SortCanvases()) {
        CanvasEntry& entry = _canvases[index];
        // The groups are collected again only when the list may differ: objects made, destroyed,
        // moved or reordered, components added or removed, or a group that started or stopped
        // counting (switched on or off, itself or with its object). Most rebuilds follow a
        // rectangle's change and find the same groups.
        if (entry.groupsHierarchy != hierarchy || entry.groupsTree != tree ||
            entry.groupsSwitches != VerticalLayoutGroup::switches) {
            detail::CollectGroups(entry.canvas->gameObject(), entry.groups);
            entry.groupsHierarchy = hierarchy;
            entry.groupsTree = tree;
            entry.groupsSwitches = VerticalLayoutGroup::switches;
        }
        detail::RebuildCollected(entry.groups);
    }
}

const DrawList& EventSystem::BuildDrawList(Vector2 screenSize) {
    static std::uint64_t builds = 0;  // fonts are shared by every scene: one count for all
    _drawList.Clear();
    _drawList.screenSize = screenSize;
    RebuildLayouts();
    detail::DrawContext context{_drawList, screenSize, ++builds, detail::Frame{}, 1.0f, false, Rect{}};
    const std::vector<std::uint32_t>& list = SortCanvases();
    // Everything a quad will point into first (glyphs may grow the atlas), then the quads.
    for (const bool populate : {false, true}) {
        for (const std::uint32_t index : list) {
            CanvasEntry& entry = _canvases[index];
            Canvas& canvas = *entry.canvas;
            if (!canvas.gameObject().activeInHierarchy()) {
                continue;
            }
            detail::Walk(FreshTree(entry), canvas, screenSize, [&](const detail::Node& node) {
                for (Graphic* graphic : node.graphics) {
                    if (!graphic->enabled()) {
                        continue;
                    }
                    context.frame = node.frame;
                    context.alpha = node.groups.alpha;
                    context.clipped = node.groups.clipped;
                    context.clip = node.groups.clip;
                    if (populate) {
                        graphic->Populate(context);
                    } else {
                        graphic->Prepare(context);
                    }
                }
            });
        }
    }
    return _drawList;
}

void EventSystem::SetFocus(InputField* field) {
    InputField* previous = _focused.get();
    _focused = field;
    if (previous != nullptr && previous != field) {
        previous->DeactivateInputField();
    }
}

PointerHandler* EventSystem::pressedHandler() const {
    return HandlerOf(_pressed.get());
}

void EventSystem::Press(Vector2 position) {
    const std::vector<Graphic*>& hits = Raycast(position);
    Behaviour* owner = hits.empty() ? nullptr : HandlerAbove(*hits.front());
    if (_focused && _focused.get() != owner) {
        SetFocus(nullptr);  // a press anywhere else ends the edit
    }
    PointerHandler* handler = HandlerOf(owner);
    if (handler == nullptr) {
        return;  // nothing, or a graphic without a widget: either way the press stops here
    }
    const PointerEvent event{position, position};
    bool taken = false;
    Guarded([&] { taken = handler->OnPointerDown(event); });
    if (taken) {
        _pressed = owner;
        _pressPosition = position;
    }
}

void EventSystem::Release(Vector2 position) {
    Behaviour* owner = _pressed.get();
    PointerHandler* handler = HandlerOf(owner);
    _pressed.reset();
    if (handler == nullptr) {
        return;
    }
    const std::vector<Graphic*>& hits = Raycast(position);
    const bool over = !hits.empty() && hits.front()->transform().IsChildOf(owner->transform());
    Guarded([&] { handler->OnPointerUp({position, _pressPosition}, over); });
}

void EventSystem::Cancel() {
    PointerHandler* handler = pressedHandler();
    _pressed.reset();
    if (handler != nullptr) {
        Guarded([&] { handler->OnPointerCancel(); });
    }
}

void EventSystem::Update() {
    RebuildLayouts();
    const Input& input = engine().input();
    const Vector2 position = input.pointerPosition();
    if (input.pointerPressedThisFrame()) {
        if (_pressed) {
            Cancel();  // a second press without a release: the first one is over
        }
        Press(input.pointerPressPosition());
    }
    Behaviour* owner = _pressed.get();
    if (owner == nullptr) {
        return;
    }
    if (!owner->isActiveAndEnabled()) {
        Cancel();
    } else if (input.pointerDown()) {
        PointerHandler* handler = pressedHandler();
        Guarded([&] { handler->OnPointerDrag({position, _pressPosition}); });
    } else if (input.pointerReleasedThisFrame()) {
        Release(position);
    } else {
        Cancel();  // the pointer is up but its release never came (focus lost): never stick
    }
}

const DrawList& BuildDrawList(Scene& scene, Vector2 screenSize) {
    if (EventSystem* events = EventSystem::Find(scene)) {
        return events->BuildDrawList(screenSize);
    }
    static DrawList empty;
    empty.Clear();
    empty.screenSize = screenSize;
    return empty;
}

std::vector<Graphic*> RaycastAll(Scene& scene, Vector2 screenPoint) {
    if (EventSystem* events = EventSystem::Find(scene)) {
        return events->RaycastAll(screenPoint);
    }
    return {};
}

}  // namespace engine::ui
