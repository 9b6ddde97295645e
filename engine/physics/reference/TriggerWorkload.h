#pragma once

// The pinned trigger workload of the physics benchmark: ships carrying many trigger boxes sweep a
// square sea full of loose triggers, and every begin of an overlap is counted. Both halves of the
// benchmark (through the engine, and the same world built directly in Bullet) build it from here,
// so that they start from the same numbers.
//
//   sea        x and z in [-100, 100], y up, every centre at y = 0
//   step       0.02 s; W = 100 warm-up steps (not timed, not counted), N = 3000 timed steps
//   ship       10 solid tiles 2 x 0.5 x 2 and 40 trigger sides, speed 5, bouncing off the edges
//   loose      300 trigger spheres of radius 0.3, then 100 trigger boxes 2 x 0.5 x 2
//   events     a side begins to overlap (strictly) a loose object or a tile of another ship

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine::trigger_workload {

inline constexpr float kStep = 0.02f;
inline constexpr int kWarmUp = 100;
inline constexpr int kTimed = 3000;
inline constexpr std::uint64_t kSeed = 12345;
inline constexpr float kSea = 100.0f;
inline constexpr float kSpeed = 5.0f;
inline constexpr int kLooseSpheres = 300;
inline constexpr int kLooseBoxes = 100;
inline constexpr float kSphereRadius = 0.3f;
inline constexpr int kTilesPerShip = 10;
inline constexpr int kSidesPerShip = 40;

inline const Vector3 kTileSize{2.0f, 0.5f, 2.0f};
inline const Vector3 kLooseBoxSize{2.0f, 0.5f, 2.0f};
inline const Vector3 kSideAcrossX{0.3f, 0.5f, 1.6f};  // the sides at the tile's -x and +x edges
inline const Vector3 kSideAcrossZ{1.6f, 0.5f, 0.3f};  // the sides at its -z and +z edges

// Reference event counts per timed step (exact box tests), from the workload's description.
inline double ReferenceEventsPerStep(int ships) {
    return ships == 10 ? 1.270 : ships == 100 ? 51.745 : 0.0;
}

// Park-Miller "minimal standard" generator with multiplier 48271.
class MinimalStandard {
public:
    explicit MinimalStandard(std::uint64_t seed) : _state(seed % kModulus) {
        if (_state == 0) {
            _state = 1;
        }
    }
    double Next() {
        _state = _state * 48271u % kModulus;
        return static_cast<double>(_state) / static_cast<double>(kModulus);
    }

private:
    static constexpr std::uint64_t kModulus = 2147483647u;  // 2^31 - 1
    std::uint64_t _state;
};

// Where a tile sits in its ship, and where each of its four sides sits in the tile.
inline Vector3 TileOffset(int tile) {
    return {tile < 5 ? -1.0f : 1.0f, 0.0f, -4.0f + 2.0f * static_cast<float>(tile % 5)};
}
inline Vector3 SideOffset(int side) {
    switch (side) {
        case 0:
            return {1.0f, 0.0f, 0.0f};
        case 1:
            return {-1.0f, 0.0f, 0.0f};
        case 2:
            return {0.0f, 0.0f, 1.0f};
        default:
            return {0.0f, 0.0f, -1.0f};
    }
}
inline const Vector3& SideSize(int side) {
    return side < 2 ? kSideAcrossX : kSideAcrossZ;
}

struct Ship {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
};

struct Layout {
    std::vector<Vector3> loose;  // spheres first, then boxes
    std::vector<Ship> ships;
};

inline Layout MakeLayout(int shipCount) {
    MinimalStandard random(kSeed);
    Layout layout;
    for (int i = 0; i < kLooseSpheres + kLooseBoxes; ++i) {
        const auto x = static_cast<float>(-kSea + 2.0 * kSea * random.Next());
        const auto z = static_cast<float>(-kSea + 2.0 * kSea * random.Next());
        layout.loose.push_back({x, 0.0f, z});
    }
    for (int i = 0; i < shipCount; ++i) {
        const auto x = static_cast<float>(-kSea + 2.0 * kSea * random.Next());
        const auto z = static_cast<float>(-kSea + 2.0 * kSea * random.Next());
        const double a = 2.0 * 3.14159265358979323846 * random.Next();
        layout.ships.push_back(
            {{x, 0.0f, z},
             {static_cast<float>(kSpeed * std::cos(a)), 0.0f, static_cast<float>(kSpeed * std::sin(a))}});
    }
    return layout;
}

// The turn at the sea's edge, tested on the ship's origin after its move.
inline Vector3 Bounce(const Vector3& position, Vector3 velocity) {
    if ((position.x > kSea && velocity.x > 0.0f) || (position.x < -kSea && velocity.x < 0.0f)) {
        velocity.x = -velocity.x;
    }
    if ((position.z > kSea && velocity.z > 0.0f) || (position.z < -kSea && velocity.z < 0.0f)) {
        velocity.z = -velocity.z;
    }
    return velocity;
}

}  // namespace engine::trigger_workload
