#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

// A scene object: a name, a tag, a layer, an active flag, one Transform and an ordered list of
// components (in order of addition). Owned by its Scene; create with Scene::CreateGameObject or
// Instantiate, remove with Destroy.
class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // The scene's activeStamp when activeInHierarchy last changed (0: never since it was made).
    std::uint64_t activeChangeStamp() const { return _activeChangeStamp; }
    // Activation runs OnEnable/OnDisable (and a first Awake) on the subtree's behaviours whose
    // state changes; deactivation stops their routines.
    void SetActive(bool active);

    Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }

    // Adds a component. On an active object outside template construction its Awake and OnEnable
    // run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        static_assert(!std::is_same_v<T, Transform>, "every object has its one Transform already");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // The same for a component built elsewhere (the content loader's factories).
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = ComponentCast<T>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // Self first, then the ancestors, nearest first.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = _transform; t != nullptr; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    // Depth first in hierarchy order, self first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* found = GetComponent<T>()) {
            return found;
        }
        for (const Transform* child : _transform->children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class Scene;
    friend class Transform;
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (auto* t = ComponentCast<T>(c.get())) {
                out.push_back(t);
            }
        }
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        AppendComponents(out);
        for (const Transform* child : _transform->children()) {
            child->gameObject().CollectInChildren(out, includeInactive);
        }
    }

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;       // destruction has begun (OnDisable/OnDestroy running)
    bool _keepAcrossLoads = false;  // survives scene loads (only meaningful on top-level objects)
    Transform* _transform = nullptr;
    std::size_t _sceneIndex = 0;  // where the scene's list of objects holds this one
    std::uint64_t _activeChangeStamp = 0;
    // Index 0 is the Transform, the others in order of addition.
    std::vector<std::unique_ptr<Component>> _components;
};

// Component lookups forward to the object.
template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return _gameObject->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return _gameObject->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return _gameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
