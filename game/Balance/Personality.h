#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/content/Fields.h"

namespace Kesto::Balance {

// Whose building types: the player's, the enemies', or both (for operations that change the
// unlock store; its queries refuse All).
enum class Personality : std::int32_t { Player = 0, Enemies = 1, All = 2 };

}  // namespace Kesto::Balance

template <>
struct engine::EnumNames<Kesto::Balance::Personality> {
    static constexpr std::array<std::pair<Kesto::Balance::Personality, std::string_view>, 3> values{{
        {Kesto::Balance::Personality::Player, "Player"},
        {Kesto::Balance::Personality::Enemies, "Enemies"},
        {Kesto::Balance::Personality::All, "All"},
    }};
};
