#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace Kesto {

// The game's part of the harness's `dump` line: the shared movement switches, the loose rafts,
// the player's ship and every other ship.
void DumpGameState(engine::Engine& engine, nlohmann::ordered_json& dump);

// `volume` (the listener's), `haptics` (played since the previous dump: "RigidImpact", ...,
// "Vibrate") and `sounds` (the clips started since the previous dump, by name); part of
// DumpGameState. Reading them clears the two records.
void DumpSoundAndHaptics(engine::Engine& engine, nlohmann::ordered_json& dump);

// `interfaceFaults`: what the interface draws wrong now, for the screenshot gallery's checks:
// `textOverflow` (texts shown that do not fit their boxes even at their smallest size) and
// `outsideSafeArea` (graphics of a screen fitted to the safe area that reach beyond it), each a list
// of scene paths, empty when all is well; part of DumpGameState.
void DumpInterfaceFaults(engine::Engine& engine, nlohmann::ordered_json& dump);

}  // namespace Kesto
