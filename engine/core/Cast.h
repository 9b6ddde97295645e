#pragma once

#include <cstddef>
#include <typeinfo>
#include <vector>

namespace engine {

// dynamic_cast<T*>(p) for a polymorphic base pointer, with each answer remembered. Where the T
// part sits relative to the base part is fixed by the object's most-derived class and by which
// base part `p` points at (a class may hold the base more than once), so that pair is the key:
// one look at the vtable per call instead of a walk over the class hierarchy. For the per-frame
// lookups by interface (a ship's systems) that the game makes many times a frame. One thread.
template <class T, class B>
T* CachedCast(B* p) {
    if (p == nullptr) {
        return nullptr;
    }
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t base;    // p's distance from the start of the whole object
        std::ptrdiff_t offset;  // the T part's distance from p
        bool found;
    };
    static std::vector<Entry> entries;
    const std::type_info* type = &typeid(*p);
    const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(p));
    const auto* at = reinterpret_cast<const char*>(p);
    const std::ptrdiff_t base = at - whole;
    for (const Entry& e : entries) {
        if (e.type == type && e.base == base) {
            return e.found ? reinterpret_cast<T*>(const_cast<char*>(at) + e.offset) : nullptr;
        }
    }
    T* cast = dynamic_cast<T*>(p);
    entries.push_back(
        {type, base, cast != nullptr ? reinterpret_cast<const char*>(cast) - at : 0, cast != nullptr});
    return cast;
}

}  // namespace engine
