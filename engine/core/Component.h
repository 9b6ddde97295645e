#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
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
    // Inline through pointers taken when the component joins its object: game code reads these
    // in nearly every callback.
    Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }
    Engine& engine() const { return *_engine; }
    const Time& time() const { return *_time; }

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

    // A small number for this component's class, the same for every component of that class;
    // what the typed lookups below remember their answers by.
    std::uint32_t classSlot() const {
        if (_classSlot == UnknownSlot) {
            _classSlot = ClassSlotOf(typeid(*this));
        }
        return _classSlot;
    }
    bool isBehaviour() const { return _behaviour; }

private:
    friend class GameObject;
    friend class Behaviour;
    static constexpr std::uint32_t UnknownSlot = UINT32_MAX;
    static std::uint32_t ClassSlotOf(const std::type_info& type);

    // Set together by the object the component joins; none of them changes afterwards.
    void Join(GameObject& object);

    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;
    Scene* _scene = nullptr;
    Engine* _engine = nullptr;
    const Time* _time = nullptr;
    mutable std::uint32_t _classSlot = UnknownSlot;
    bool _behaviour = false;  // set by Behaviour's constructor
};

namespace detail {

// For each class a lookup asks for, and each component class met: where the asked-for part sits
// inside a component of that class, or that it has none. A component's layout is fixed by its
// class, so the first answer (a dynamic_cast) serves every later one; scene walks that look for
// one type among thousands of components then cost an index per component, not a cast.
template <class T>
inline std::vector<std::ptrdiff_t> castOffsets;

inline constexpr std::ptrdiff_t CastUnknown = PTRDIFF_MIN;
inline constexpr std::ptrdiff_t CastNone = PTRDIFF_MIN + 1;

template <class T>
std::ptrdiff_t LearnCast(Component* component, std::uint32_t slot) {
    auto& offsets = castOffsets<std::remove_cv_t<T>>;
    if (slot >= offsets.size()) {
        offsets.resize(slot + 1, CastUnknown);
    }
    T* cast = dynamic_cast<T*>(component);
    const std::ptrdiff_t offset =
        cast == nullptr ? CastNone
                        : reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component);
    offsets[slot] = offset;
    return offset;
}

}  // namespace detail

// dynamic_cast<T*>(component) with the answer remembered per component class.
template <class T>
T* ComponentCast(Component* component) {
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>) {
        return component;
    } else {
        if (component == nullptr) {
            return nullptr;
        }
        const std::uint32_t slot = component->classSlot();
        const auto& offsets = detail::castOffsets<std::remove_cv_t<T>>;
        std::ptrdiff_t offset = slot < offsets.size() ? offsets[slot] : detail::CastUnknown;
        if (offset == detail::CastUnknown) {
            offset = detail::LearnCast<T>(component, slot);
        }
        if (offset == detail::CastNone) {
            return nullptr;
        }
        return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
    }
}

}  // namespace engine

// Behaviour, the component with callbacks, has its own header; most users of Component want it too.
#include "engine/core/Behaviour.h"  // IWYU pragma: export
