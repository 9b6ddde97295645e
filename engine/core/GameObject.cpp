#include "engine/core/GameObject.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {
    _components.reserve(4);  // most objects hold a few components: room for them in one go
    auto transform = std::make_unique<Transform>();
    _transform = transform.get();
    transform->Join(*this);
    transform->classSlot();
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
    component->Join(*this);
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

void Component::Join(GameObject& object) {
    _gameObject = &object;
    _transform = &object.transform();
    _scene = &object.scene();
    _engine = &_scene->engine();
    _time = &_engine->time();
}

bool Component::CompareTag(const std::string& tag) const {
    return _gameObject->CompareTag(tag);
}

}  // namespace engine
