#include "engine/core/GameObject.h"

#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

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
    // Every component made asks this once. A class's type_info nearly always sits at one address,
    // so an open table by that address answers without hashing the class's name; the map by type
    // settles the first meeting of each address, so that a class met at two addresses still has
    // one slot.
    struct Entry {
        const std::type_info* type = nullptr;
        std::uint32_t slot = 0;
    };
    static std::unordered_map<std::type_index, std::uint32_t> slots;
    static std::vector<Entry> table(64);  // a power of two, at most half full
    static std::size_t used = 0;
    const auto home = [](const std::type_info* t, std::size_t size) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull) &
               (size - 1);
    };
    for (std::size_t i = home(&type, table.size());; i = (i + 1) & (table.size() - 1)) {
        if (table[i].type == &type) {
            return table[i].slot;
        }
        if (table[i].type == nullptr) {
            break;
        }
    }
    const std::uint32_t slot =
        slots.try_emplace(type, static_cast<std::uint32_t>(slots.size())).first->second;
    if ((used + 1) * 2 > table.size()) {
        std::vector<Entry> grown(table.size() * 2);
        for (const Entry& e : table) {
            if (e.type != nullptr) {
                std::size_t j = home(e.type, grown.size());
                while (grown[j].type != nullptr) {
                    j = (j + 1) & (grown.size() - 1);
                }
                grown[j] = e;
            }
        }
        table.swap(grown);
    }
    std::size_t i = home(&type, table.size());
    while (table[i].type != nullptr) {
        i = (i + 1) & (table.size() - 1);
    }
    table[i] = {&type, slot};
    ++used;
    return slot;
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
