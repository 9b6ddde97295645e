#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Golden values: the first draws for seed 12345. They are meant to stay fixed forever: seeded stage
// generation, replays and the harness's stored outcomes depend on them. If this test fails the
// algorithm changed, and every seeded result in the game changes with it.
TEST(RandomTest, GoldenSequenceForSeed12345) {
    Random random(12345);
    const std::array<std::uint32_t, 4> words{0xe08ec422u, 0xc5454d3au, 0x5223964cu, 0x8ea7792au};
    for (std::uint32_t expected : words) {
        EXPECT_EQ(random.NextUInt32(), expected);
    }

    random.Seed(12345);
    const std::array<int, 8> dice{87, 77, 32, 55, 16, 90, 79, 79};
    for (int expected : dice) {
        EXPECT_EQ(random.Range(0, 100), expected);
    }

    random.Seed(12345);
    EXPECT_EQ(random.value(), 14716612.0f / 16777215.0f);

    SeededRandom seeded(12345);
    const std::array<int, 4> next{1883726352, 1654826652, 689031973, 1196670100};
    for (int expected : next) {
        EXPECT_EQ(seeded.Next(), expected);
    }
}

TEST(RandomTest, SameSeedSameSequenceOtherSeedOtherSequence) {
    Random a(7);
    Random b(7);
    Random c(8);
    std::vector<std::uint32_t> fromA;
    std::vector<std::uint32_t> fromC;
    for (int i = 0; i < 64; ++i) {
        fromA.push_back(a.NextUInt32());
        EXPECT_EQ(b.NextUInt32(), fromA.back());
        fromC.push_back(c.NextUInt32());
    }
    EXPECT_NE(fromA, fromC);
    a.Seed(7);  // reseeding restarts the sequence
    EXPECT_EQ(a.NextUInt32(), fromA[0]);

    SeededRandom s1(-3);
    SeededRandom s2(-3);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(s1.Next(1000), s2.Next(1000));
        EXPECT_EQ(s1.NextDouble(), s2.NextDouble());
    }
}

TEST(RandomTest, IntRangeStaysInsideAndReachesBothEnds) {
    struct Case {
        int min;
        int maxExclusive;
    };
    const Case cases[] = {{0, 1}, {-5, 5}, {3, 4}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    Random random(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.maxExclusive << ")");
        bool sawMin = false;
        bool sawLast = false;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            sawMin |= v == c.min;
            sawLast |= v == c.maxExclusive - 1;
        }
        EXPECT_TRUE(sawMin);
        EXPECT_TRUE(sawLast);
    }
    // The whole int range: the span does not fit an int, which must not overflow.
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(RandomTest, EmptyOrReversedIntRangeGivesMin) {
    Random random(1);
    EXPECT_EQ(random.Range(3, 3), 3);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomTest, IntRangeIsRoughlyUniform) {
    Random random(2024);
    std::array<int, 10> counts{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        ++counts[static_cast<std::size_t>(random.Range(0, 10))];
    }
    // Expected 10000 each with a standard deviation near 95: the bounds are about ten of those.
    for (int count : counts) {
        EXPECT_GT(count, 9000);
        EXPECT_LT(count, 11000);
    }
}

TEST(RandomTest, FloatValuesStayWithinTheirBounds) {
    Random random(5);
    double sum = 0.0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;

        const float r = random.Range(-2.5f, 7.25f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 7.25f);
        // Bounds given the other way round still give a value between them.
        const float reversed = random.Range(1.0f, -1.0f);
        ASSERT_GE(reversed, -1.0f);
        ASSERT_LE(reversed, 1.0f);
        // Ends that do not subtract exactly must not be overshot by rounding.
        const float narrow = random.Range(0.1f, 0.7f);
        ASSERT_GE(narrow, 0.1f);
        ASSERT_LE(narrow, 0.7f);
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    EXPECT_EQ(random.Range(4.5f, 4.5f), 4.5f);
}

// Mean squared radius tells a uniform fill from one bunched at the centre or the rim:
// 1/2 for the disc, 3/5 for the ball.
TEST(RandomTest, UnitCircleAndSpherePoints) {
    Random random(77);
    const int draws = 20000;
    double disc = 0.0;
    double ball = 0.0;
    Vector3 surfaceSum(0.0f);
    for (int i = 0; i < draws; ++i) {
        const Vector2 c = random.insideUnitCircle();
        ASSERT_LE(glm::dot(c, c), 1.0f);
        disc += glm::dot(c, c);

        const Vector3 b = random.insideUnitSphere();
        ASSERT_LE(glm::dot(b, b), 1.0f);
        ball += glm::dot(b, b);

        const Vector3 s = random.onUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
        surfaceSum += s;
    }
    EXPECT_NEAR(disc / draws, 0.5, 0.01);
    EXPECT_NEAR(ball / draws, 0.6, 0.01);
    // No preferred direction on the sphere (each axis's mean has a deviation near 0.004).
    EXPECT_LT(glm::length(surfaceSum / static_cast<float>(draws)), 0.03f);
}

TEST(SeededRandomTest, RangesFollowTheSeededGeneratorContract) {
    SeededRandom random(12345);
    for (int i = 0; i < 5000; ++i) {
        const int any = random.Next();
        ASSERT_GE(any, 0);
        ASSERT_LT(any, INT_MAX);

        const int die = random.Next(6);
        ASSERT_GE(die, 0);
        ASSERT_LT(die, 6);

        const int between = random.Next(-10, -4);
        ASSERT_GE(between, -10);
        ASSERT_LT(between, -4);

        const double d = random.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(-3), 0);
    EXPECT_EQ(random.Next(1), 0);
    EXPECT_EQ(random.Next(8, 8), 8);
    EXPECT_EQ(random.Next(9, 2), 9);
}

}  // namespace
}  // namespace engine
