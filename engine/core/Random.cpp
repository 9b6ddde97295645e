#include "engine/core/Random.h"

#include <climits>

// The generator is xoroshiro128++ (128 bits of state, period 2^128 - 1), seeded through splitmix64.
// Everything here is integer arithmetic or single IEEE float operations (no library maths, no
// standard distributions), so a seed gives the same sequence on every compiler and on the web build.
// Replays, the headless harness's golden runs and the tests rely on that: changing the algorithm or
// the way values are derived from it changes every seeded outcome.

namespace engine {

namespace {

// splitmix64: spreads one 64-bit seed over the xoroshiro state. Its output is a bijection of its
// counter, so two consecutive outputs are never both zero: the all-zero state (the one state
// xoroshiro cannot leave) never occurs.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(std::uint64_t seed) {
    Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
    _state[0] = SplitMix64(seed);
    _state[1] = SplitMix64(seed);
}

std::uint32_t Random::NextUInt32() {
    // One xoroshiro128++ step; the high half of the output word is its best-mixed part.
    const std::uint64_t s0 = _state[0];
    std::uint64_t s1 = _state[1];
    const std::uint64_t result = RotateLeft(s0 + s1, 17) + s0;
    s1 ^= s0;
    _state[0] = RotateLeft(s0, 49) ^ s1 ^ (s1 << 21);
    _state[1] = RotateLeft(s1, 28);
    return static_cast<std::uint32_t>(result >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The span is at most 2^32 - 1 (INT_MIN to INT_MAX), so it fits 32 bits once computed in 64.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-and-shift maps a 32-bit draw onto [0, span); redrawing the few low products below
    // 2^32 mod span removes the modulo bias entirely, so every value is exactly equally likely.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;  // 2^32 mod span
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

float Random::value() {
    // 24 bits, a float's full mantissa: 2^24 evenly spaced values from 0 to 1, both ends included.
    // k / (2^24 - 1) is one correctly rounded division, never above 1.
    return static_cast<float>(NextUInt32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float result = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding in the line above can step one ulp past an end; keep the result inside. Reversed
    // bounds are allowed and give a value between them, as lerping between the two ends would.
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    return result < lo ? lo : (result > hi ? hi : result);
}

Vector2 Random::insideUnitCircle() {
    // Rejection from the enclosing square: uniform over the disc, about 1.27 draws per point.
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) {
            return p;
        }
    }
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube: uniform over the ball, about 1.91 draws per point.
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) {
            return p;
        }
    }
}

Vector3 Random::onUnitSphere() {
    // A point of the ball pushed out to its surface is uniform on the sphere. Points very close to
    // the centre are drawn again: their direction would be dominated by rounding, and the zero
    // vector has none.
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float lengthSquared = p.x * p.x + p.y * p.y + p.z * p.z;
        if (lengthSquared >= 1e-4f) {
            return p / glm::sqrt(lengthSquared);
        }
    }
}

// The seed's 32 bits, taken as unsigned, become the 64-bit seed: negative seeds are as good as
// positive ones and each int gives its own sequence.
SeededRandom::SeededRandom(int seed) : _source(static_cast<std::uint32_t>(seed)) {}

int SeededRandom::Next() {
    return _source.Range(0, INT_MAX);
}

int SeededRandom::Next(int maxExclusive) {
    return maxExclusive <= 0 ? 0 : _source.Range(0, maxExclusive);
}

// Returns minInclusive when maxExclusive <= minInclusive (no exception: a bad range in content
// must not stop the game).
int SeededRandom::Next(int minInclusive, int maxExclusive) {
    return _source.Range(minInclusive, maxExclusive);
}

double SeededRandom::NextDouble() {
    // 53 bits from two draws (27 + 26), a double's full mantissa: k / 2^53 for k in [0, 2^53), so
    // 1.0 itself is never returned.
    const std::uint64_t high = _source.NextUInt32() >> 5;
    const std::uint64_t low = _source.NextUInt32() >> 6;
    return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
}

}  // namespace engine
