#pragma once

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

// The engine's shared random source (the game's "engine random"). Seeded from --seed in headless
// runs and from the clock otherwise. Deterministic for a given seed on every platform: it relies on
// no standard-library distribution, whose results differ between library implementations.
class Random {
public:
    explicit Random(std::uint64_t seed = 1);
    void Seed(std::uint64_t seed);

    int Range(int minInclusive, int maxExclusive);        // min when max <= min
    float Range(float minInclusive, float maxInclusive);  // both ends possible
    float value();                                        // [0, 1], both ends possible
    Vector2 insideUnitCircle();                           // uniform in the unit disc
    Vector3 insideUnitSphere();                           // uniform in the unit ball
    Vector3 onUnitSphere();                               // uniform on the unit sphere

    std::uint32_t NextUInt32();

private:
    std::uint64_t _state[2];
};

// A generator a component owns, seeded once (e.g. from the wall clock's milliseconds). Its
// operations follow the usual seeded-generator contract: Next(max) in [0, max), NextDouble in [0, 1).
class SeededRandom {
public:
    explicit SeededRandom(int seed);
    int Next();                                    // [0, 2^31 - 1)
    int Next(int maxExclusive);                    // [0, max); 0 when max <= 0
    int Next(int minInclusive, int maxExclusive);  // min when max <= min
    double NextDouble();                           // [0, 1)

private:
    Random _source;
};

}  // namespace engine
