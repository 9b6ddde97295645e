#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Engine;
struct Time;

// Anything attached to a game object. Owned by its object; reached from elsewhere through Ref<T>.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Time& time() const;

    // Lookups on this component's object, as GameObject offers them.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    bool CompareTag(const std::string& tag) const;

private:
    friend class GameObject;
    GameObject* _gameObject = nullptr;
};

}  // namespace engine

// Behaviour, the component with callbacks, has its own header; most users of Component want it too.
#include "engine/core/Behaviour.h"  // IWYU pragma: export
