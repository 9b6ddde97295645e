#pragma once

// The trigger workload built directly in Bullet, without the engine: the yardstick the engine's
// physics is measured against. It lives beside the physics module because it includes Bullet,
// which nothing outside this folder does; only the benchmark links it.

#include <cstdint>

namespace engine::trigger_workload {

struct RunResult {
    double seconds = 0.0;          // wall time of the timed steps
    std::int64_t looseEvents = 0;  // begins counted during the timed steps, side against loose object
    std::int64_t tileEvents = 0;   // side against a tile of another ship
    std::int64_t events() const { return looseEvents + tileEvents; }
};

// Runs the warm-up and the timed steps with `ships` ships.
RunResult RunDirectBullet(int ships);

}  // namespace engine::trigger_workload
