#pragma once

// The state of the game as a whole, shared by the menus, the level flow and the ships.

#include <cstdint>

namespace Kesto::Core {

enum class GameState : std::int32_t { MainMenu = 0, InGame = 1, Paused = 2, StagePassed = 3 };

}  // namespace Kesto::Core
