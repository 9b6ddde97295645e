#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of layers as a 32-bit mask: bit i stands for layer i.
struct LayerMask {
    std::uint32_t value = 0xFFFFFFFFu;
    static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask None() { return {0u}; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// The project's named layers (up to 32), read from content. Layer 0 is "Default".
class Layers {
public:
    Layers();
    // Names a layer slot; an empty name frees it.
    void SetName(int layer, std::string name);
    // -1 for an unknown name.
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    // A mask of the named layers; unknown names are skipped.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;
    template <class Range>
    LayerMask GetMaskOf(const Range& names) const {
        LayerMask mask = LayerMask::None();
        for (const auto& name : names) {
            const int layer = NameToLayer(name);
            if (layer >= 0) {
                mask.value |= 1u << layer;
            }
        }
        return mask;
    }

private:
    std::array<std::string, 32> _names;
};

}  // namespace engine
