#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
// Outlives the object it watches; `alive` turns false when the object is destroyed.
struct Anchor {
    bool alive = true;
};
}  // namespace detail

// Base of everything that lives in a scene and can be destroyed: game objects and components.
class Object {
public:
    Object() : _anchor(std::make_shared<detail::Anchor>()) {}
    virtual ~Object() { _anchor->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<detail::Anchor>& anchor() const { return _anchor; }

private:
    std::shared_ptr<detail::Anchor> _anchor;
};

// A weak reference to a scene object or component. It reads as null once its target is destroyed,
// which is how game code asks whether something "still exists".
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, Ref<T> stands in for T*
        if (target != nullptr) {
            _target = target;
            // Interfaces implemented by components (not derived from Object) find their object
            // through the vtable.
            const Object* object = nullptr;
            if constexpr (std::is_base_of_v<Object, T>) {
                object = static_cast<const Object*>(target);
            } else {
                object = dynamic_cast<const Object*>(target);
            }
            if (object != nullptr) {
                _anchor = object->anchor();
            } else {
                _target = nullptr;
            }
        }
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT

    T* get() const { return _anchor && _anchor->alive ? _target : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        _target = nullptr;
        _anchor.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* _target = nullptr;
    std::shared_ptr<detail::Anchor> _anchor;
};

}  // namespace engine
