#include "engine/core/GameObject.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->_gameObject = this;
    transform->classSlot();
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer != _layer) {
        _layer = layer;
        ++_scene->_layerStamp;
    }
}

void GameObject::SetActive(bool active) {
    if (active == _activeSelf) {
        return;
    }
    _activeSelf = active;
    const Transform* parent = _transform->parent();
    _scene->PropagateActive(*this, parent == nullptr || parent->gameObject().activeInHierarchy());
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    if (_destroying) {
        throw Error("Cannot add a component to an object that is being destroyed");
    }
    component->_gameObject = this;
    component->classSlot();  // learnt while the component is whole, never mid-destruction
    Component& ref = *component;
    _components.push_back(std::move(component));
    _scene->TreeChanged(*_transform);
    if (ref.isBehaviour()) {
        auto* behaviour = static_cast<Behaviour*>(&ref);
        _scene->RegisterBehaviour(*behaviour);
        if (_activeInHierarchy && !_scene->constructing()) {
            _scene->AwakeAndEnable(*behaviour);
        }
    }
    return ref;
}

std::uint32_t Component::ClassSlotOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::uint32_t> slots;
    return slots.try_emplace(type, static_cast<std::uint32_t>(slots.size())).first->second;
}

// Component accessors that need the complete object and scene types.
Transform& Component::transform() const {
    return _gameObject->transform();
}
Scene& Component::scene() const {
    return _gameObject->scene();
}
Engine& Component::engine() const {
    return _gameObject->scene().engine();
}
const Time& Component::time() const {
    return _gameObject->scene().engine().time();
}
bool Component::CompareTag(const std::string& tag) const {
    return _gameObject->CompareTag(tag);
}

}  // namespace engine
