#pragma once

#include <cstddef>

#include "engine/core/Object.h"
#include "game/Core/SystemConsumer.h"

namespace Kesto::Battle {

// A weak handle on a ship system of another ship. Ship systems are owned by their ship and die
// with it, so the handle reads as null as soon as that ship is destroyed (a stage cleared while a
// battle still lists the enemy). Two handles compare with a system by address.
template <class T>
class SystemRef {
public:
    SystemRef() = default;
    SystemRef(std::nullptr_t) {}  // NOLINT: reads like "no system"
    SystemRef(T* system, Core::SystemConsumer* owner) : _system(system), _owner(owner) {}

    T* get() const { return _owner ? _system : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Equal to a live system only while this handle's ship still exists (a freed system's address
    // may be reused by a new one).
    friend bool operator==(const SystemRef& a, const T* b) { return a.get() == b; }
    // The same entry: the same system, and both live or both stale (a stale entry is still found
    // in a list after its ship is gone).
    bool Same(const SystemRef& other) const {
        return _system == other._system && static_cast<bool>(_owner) == static_cast<bool>(other._owner);
    }

private:
    T* _system = nullptr;
    engine::Ref<Core::SystemConsumer> _owner;
};

}  // namespace Kesto::Battle
