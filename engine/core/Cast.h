#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {

// The remembered answers of one CachedCast<T, B>: an open-addressed table keyed by the object's
// class and the place of its B part (see below), so that a lookup costs a hash and usually one
// comparison however many classes were met.
struct CastTable {
    struct Entry {
        const std::type_info* type = nullptr;  // null: an empty place
        std::ptrdiff_t base = 0;               // p's distance from the start of the whole object
        std::ptrdiff_t offset = 0;             // the T part's distance from p
        bool found = false;
    };
    std::vector<Entry> entries = std::vector<Entry>(16);
    std::size_t used = 0;

    std::size_t Home(const std::type_info* type, std::ptrdiff_t base) const {
        const auto key = reinterpret_cast<std::uintptr_t>(type) ^ (static_cast<std::uintptr_t>(base) << 3);
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (entries.size() - 1);
    }
    const Entry* Find(const std::type_info* type, std::ptrdiff_t base) const {
        for (std::size_t i = Home(type, base);; i = (i + 1) & (entries.size() - 1)) {
            const Entry& e = entries[i];
            if (e.type == nullptr) {
                return nullptr;
            }
            if (e.type == type && e.base == base) {
                return &e;
            }
        }
    }
    void Insert(const Entry& entry) {
        if ((used + 1) * 2 > entries.size()) {
            std::vector<Entry> old(entries.size() * 2);
            old.swap(entries);
            used = 0;
            for (const Entry& e : old) {
                if (e.type != nullptr) {
                    Insert(e);
                }
            }
        }
        std::size_t i = Home(entry.type, entry.base);
        while (entries[i].type != nullptr) {
            i = (i + 1) & (entries.size() - 1);
        }
        entries[i] = entry;
        ++used;
    }
};

}  // namespace detail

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
    static detail::CastTable table;
    const std::type_info* type = &typeid(*p);
    const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(p));
    const auto* at = reinterpret_cast<const char*>(p);
    const std::ptrdiff_t base = at - whole;
    if (const detail::CastTable::Entry* e = table.Find(type, base)) {
        return e->found ? reinterpret_cast<T*>(const_cast<char*>(at) + e->offset) : nullptr;
    }
    T* cast = dynamic_cast<T*>(p);
    table.Insert(
        {type, base, cast != nullptr ? reinterpret_cast<const char*>(cast) - at : 0, cast != nullptr});
    return cast;
}

}  // namespace engine
