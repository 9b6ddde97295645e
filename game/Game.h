#pragma once

#include <string>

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

// The harness's `stage LEVEL STAGE`: the loaded scene's generator starts that stage at once and the
// movement lock is released, as the level flow does. False, with the reason in `error`, when the
// scene has no generator or the stage cannot start.
bool StartStage(engine::Engine& engine, int level, int stage, std::string& error);

}  // namespace Kesto
