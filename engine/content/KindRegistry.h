#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Error.h"

namespace engine {

// One registered kind: its short name ("MovementSystem"), its namespace-qualified name
// ("Kesto.Core.MovementSystem"), its code module ("Kesto.Core") and a factory of a
// default-constructed instance.
template <class Base>
struct KindInfo {
    std::string name;
    std::string fullName;
    std::string module;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Base>()> create;

    // The lookup key of saved entries: FullName + ", " + Module.
    std::string Key() const { return fullName + ", " + module; }
};

// Kinds of a base class by the key FullName + ", " + Module, so that saved lists in content can
// name the kinds to create. The game keeps one for its ship systems.
template <class Base>
class KindRegistry {
public:
    template <class T>
    void Register(std::string name, std::string fullName, std::string module) {
        KindInfo<Base> info{std::move(name), std::move(fullName), std::move(module),
                            std::type_index(typeid(T)), [] { return std::unique_ptr<Base>(new T()); }};
        const std::string key = info.Key();
        _byType.insert_or_assign(info.type, key);
        _byKey.insert_or_assign(key, std::move(info));
    }

    // Null for an unknown key.
    const KindInfo<Base>* Find(std::string_view key) const {
        const auto it = _byKey.find(key);
        return it != _byKey.end() ? &it->second : nullptr;
    }
    const KindInfo<Base>* Find(std::type_index type) const {
        const auto it = _byType.find(type);
        return it != _byType.end() ? Find(it->second) : nullptr;
    }
    template <class T>
    const KindInfo<Base>* Find() const {
        return Find(std::type_index(typeid(T)));
    }

    std::vector<const KindInfo<Base>*> All() const {
        std::vector<const KindInfo<Base>*> out;
        for (const auto& [key, info] : _byKey) {
            out.push_back(&info);
        }
        return out;
    }

private:
    std::map<std::string, KindInfo<Base>, std::less<>> _byKey;
    std::map<std::type_index, std::string> _byType;
};

}  // namespace engine
