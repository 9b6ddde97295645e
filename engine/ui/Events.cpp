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

// The enabled layout groups of an active subtree, parents before children.
void CollectGroups(const GameObject& object, std::vector<VerticalLayoutGroup*>& groups) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& component : object.components()) {
        auto* group = dynamic_cast<VerticalLayoutGroup*>(component.get());
        if (group != nullptr && group->enabled()) {
            groups.push_back(group);
        }
    }
    for (const Transform* child : object.transform().children()) {
        CollectGroups(child->gameObject(), groups);
    }
}

}  // namespace

void RebuildGroups(GameObject& root) {
    std::vector<VerticalLayoutGroup*> groups;
    RebuildGroups(root, groups);
}

void RebuildGroups(GameObject& root, std::vector<VerticalLayoutGroup*>& groups) {
    groups.clear();
    CollectGroups(root, groups);
    // Inner lists first, so that a list fitted to its content has its height when its parent
    // stacks it; then outer first, so that widths handed down reach the inner lists' children.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        (*it)->Rebuild();
    }
    for (VerticalLayoutGroup* group : groups) {
        group->Rebuild();
    }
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

EventSystem* EventSystem::Find(const Scene& scene) {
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
    _canvases.erase(
        std::remove_if(_canvases.begin(), _canvases.end(), [](const Ref<Canvas>& c) { return !c; }),
        _canvases.end());
    for (const Ref<Canvas>& known : _canvases) {
        if (known.get() == &canvas) {
            return;
        }
    }
    _canvases.emplace_back(&canvas);
    _layoutsDirty = true;
}

std::vector<Canvas*> EventSystem::canvases() const {
    std::vector<Canvas*> out;
    SortCanvases(out);
    return out;
}

void EventSystem::SortCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (const Ref<Canvas>& canvas : _canvases) {
        if (canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas()) {
            out.push_back(canvas.get());
        }
    }
    // By sorting order, keeping the order of creation among equals: an insertion sort, stable like
    // std::stable_sort but without its scratch buffer, and the list is a handful of canvases.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* canvas = out[i];
        std::size_t j = i;
        for (; j > 0 && canvas->sortingOrder() < out[j - 1]->sortingOrder(); --j) {
            out[j] = out[j - 1];
        }
        out[j] = canvas;
    }
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) {
    return Raycast(screenPoint);
}

const std::vector<Graphic*>& EventSystem::Raycast(Vector2 screenPoint) {
    std::vector<Graphic*>& hits = _hits;
    hits.clear();
    const Vector2 screen = engine().input().screenSize();
    SortCanvases(_sortedCanvases);
    for (Canvas* canvas : _sortedCanvases) {
        detail::Walk(*canvas, screen, [&](const detail::Node& node) {
            if (!node.groups.blocksRaycasts) {
                return;
            }
            bool inside = false;
            bool tested = false;
            for (const auto& component : node.object.components()) {
                auto* graphic = dynamic_cast<Graphic*>(component.get());
                if (graphic == nullptr || !graphic->enabled() || !graphic->raycastTarget()) {
                    continue;
                }
                if (!tested) {
                    inside = node.frame.ScreenRect().Contains(screenPoint);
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
    SortCanvases(_sortedCanvases);
    for (Canvas* canvas : _sortedCanvases) {
        detail::RebuildGroups(canvas->gameObject(), _groups);
    }
}

const DrawList& EventSystem::BuildDrawList(Vector2 screenSize) {
    static std::uint64_t builds = 0;  // fonts are shared by every scene: one count for all
    _drawList.Clear();
    _drawList.screenSize = screenSize;
    RebuildLayouts();
    detail::DrawContext context{_drawList, screenSize, ++builds, detail::Frame{}, 1.0f};
    SortCanvases(_sortedCanvases);
    const std::vector<Canvas*>& list = _sortedCanvases;
    // Everything a quad will point into first (glyphs may grow the atlas), then the quads.
    for (const bool populate : {false, true}) {
        for (Canvas* canvas : list) {
            detail::Walk(*canvas, screenSize, [&](const detail::Node& node) {
                for (const auto& component : node.object.components()) {
                    auto* graphic = dynamic_cast<Graphic*>(component.get());
                    if (graphic == nullptr || !graphic->enabled()) {
                        continue;
                    }
                    context.frame = node.frame;
                    context.alpha = node.groups.alpha;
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
        Press(position);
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
