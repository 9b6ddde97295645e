#pragma once

// Per-scene lists of the enabled render and audio components, so that a frame visits only those
// instead of searching the whole scene. A component adds itself when it is enabled and removes
// itself when it is disabled or destroyed; order within a list is not meaningful.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {
class Scene;
}

namespace engine::detail {

struct RegistrySlot {
    const Scene* scene = nullptr;
    std::size_t index = 0;
};

template <class T>
class Registry {
public:
    static void Add(T& item, const Scene& scene) {
        if (item._slot.scene != nullptr) {
            return;
        }
        auto& list = Lists()[&scene];
        item._slot = {&scene, list.size()};
        list.push_back(&item);
    }

    static void Remove(T& item) {
        if (item._slot.scene == nullptr) {
            return;
        }
        auto& lists = Lists();
        const auto it = lists.find(item._slot.scene);
        if (it != lists.end()) {
            auto& list = it->second;
            const std::size_t index = item._slot.index;
            list[index] = list.back();
            list[index]->_slot.index = index;
            list.pop_back();
            if (list.empty()) {
                lists.erase(it);
            }
        }
        item._slot = {};
    }

    static const std::vector<T*>& List(const Scene& scene) {
        static const std::vector<T*> none;
        const auto& lists = Lists();
        const auto it = lists.find(&scene);
        return it != lists.end() ? it->second : none;
    }

private:
    static std::unordered_map<const Scene*, std::vector<T*>>& Lists() {
        static std::unordered_map<const Scene*, std::vector<T*>> lists;
        return lists;
    }
};

}  // namespace engine::detail
