#pragma once

// Lists of components of one type that a scene keeps for the modules above core: the renderers,
// cameras, lights and audio sources of a scene, so that a frame visits only those instead of
// searching the whole tree. The scene owns the lists; a component adds itself when it is enabled
// and removes itself when it is disabled or destroyed. Order within a list is not meaningful.
//
// A listed type holds a ListSlot member named `_listSlot` and befriends SceneLists:
//
//     class Light : public engine::Behaviour {
//         friend class engine::SceneLists;
//         engine::ListSlot _listSlot;
//     };
//     scene.lists().Add(light);   ...   for (Light* l : scene.lists().Of<Light>()) { ... }
//
// Each type gets a fixed index the first time it is listed, so finding its list is an index into a
// vector, without a lookup by type; adding and removing allocate nothing once a list has grown.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SceneLists;

// Where a component sits in its scene's list of its type; empty while it is not listed.
struct ListSlot {
    SceneLists* lists = nullptr;
    std::size_t index = 0;
};

namespace detail {
// The next free list index, one per listed type for the whole program.
std::size_t NextSceneListIndex();

template <class T>
std::size_t SceneListIndex() {
    static const std::size_t index = NextSceneListIndex();
    return index;
}
}  // namespace detail

class SceneLists {
public:
    SceneLists() = default;
    SceneLists(const SceneLists&) = delete;
    SceneLists& operator=(const SceneLists&) = delete;

    // Adding a listed item again, or removing one that is not listed, does nothing.
    template <class T>
    void Add(T& item) {
        if (item._listSlot.lists != nullptr) {
            return;
        }
        std::vector<T*>& list = ListOf<T>();
        item._listSlot = {this, list.size()};
        list.push_back(&item);
    }

    // Takes the item out of the list it was added to (its scene's, wherever it is called from).
    template <class T>
    static void Remove(T& item) {
        SceneLists* owner = item._listSlot.lists;
        if (owner == nullptr) {
            return;
        }
        std::vector<T*>& list = owner->ListOf<T>();
        const std::size_t index = item._listSlot.index;
        list[index] = list.back();
        list[index]->_listSlot.index = index;
        list.pop_back();
        item._listSlot = {};
    }

    template <class T>
    const std::vector<T*>& Of() const {
        static const std::vector<T*> none;
        const std::size_t index = detail::SceneListIndex<T>();
        if (index >= _lists.size() || !_lists[index]) {
            return none;
        }
        return static_cast<const Typed<T>&>(*_lists[index]).items;
    }

private:
    struct Untyped {
        virtual ~Untyped() = default;
    };
    template <class T>
    struct Typed final : Untyped {
        std::vector<T*> items;
    };

    template <class T>
    std::vector<T*>& ListOf() {
        const std::size_t index = detail::SceneListIndex<T>();
        if (index >= _lists.size()) {
            _lists.resize(index + 1);
        }
        if (!_lists[index]) {
            _lists[index] = std::make_unique<Typed<T>>();
        }
        return static_cast<Typed<T>&>(*_lists[index]).items;
    }

    std::vector<std::unique_ptr<Untyped>> _lists;  // by SceneListIndex<T>()
};

}  // namespace engine
