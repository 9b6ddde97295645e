#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Content;
class Engine;
}  // namespace engine

namespace Kesto {

// Registers every component type and ship-system kind of the game with the content loader, so
// that templates and scenes can name them.
void RegisterGame(engine::Content& content);

// Adds the game's own fields to the harness's `dump` line (the player's ship, enemies, money...).
void Dump(engine::Engine& engine, nlohmann::ordered_json& dump);

}  // namespace Kesto
