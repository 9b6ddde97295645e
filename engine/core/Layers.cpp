/*
 * Keeps 32 names indexed by layer number and finds a layer by linear search, so the lowest index
 * wins when two slots share a name.
 */
#include "engine/core/Layers.h"

namespace engine {

Layers::Layers() {
    _names[0] = "Default";
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) {
        _names[static_cast<std::size_t>(layer)] = std::move(name);
    }
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < _names.size(); ++i) {
        if (_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string empty;
    return layer >= 0 && layer < 32 ? _names[static_cast<std::size_t>(layer)] : empty;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) const {
    return GetMaskOf(names);
}

}  // namespace engine
