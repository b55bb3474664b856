/*
 * Tests the random number helper and the angle between two points. The random tests run in a
 * fixture that resets shared state and then seeds engine::Random, so their draws repeat from run
 * to run. The angle tests need no setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Utils/GlobalHelpers.h"
#include "Utils/ResetRegistry.h"
#include "engine/Seams.h"

namespace {

class RandomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        engine::Random::seed(12345);
    }
    void TearDown() override { ResetRegistry::resetAll(); }
};

}  // namespace

TEST_F(RandomTest, UniformOverTheWholeRange) {
    std::map<int, int> counts;
    for (int i = 0; i < 20000; ++i) {
        int v = gGetRandNumber(10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 10u);
    // 20000 draws over 10 values average 2000 each; the margin of 300 allows for normal spread.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, 2000, 300) << "value " << value;

    // Wide ranges are covered too, not only the first ten thousand values.
    int highest = 0;
    for (int i = 0; i < 2000; ++i) highest = std::max(highest, gGetRandNumber(1000000));
    // With even draws, the chance that 2000 of them all miss the top tenth is 0.9 to the power
    // 2000, practically nil.
    EXPECT_GT(highest, 900000);
}

TEST_F(RandomTest, ZeroNegativeAndTwoArgumentForms) {
    EXPECT_EQ(gGetRandNumber(0), 0);
    EXPECT_EQ(gGetRandNumber(1), 0);
    std::map<int, int> negative, between;
    for (int i = 0; i < 2000; ++i) {
        // A negative bound mirrors the positive case: -4 gives -3 to 0, four values. The pair 5, 8
        // excludes its upper end and gives 5, 6 or 7.
        int v = gGetRandNumber(-4);
        ASSERT_GT(v, -4);
        ASSERT_LE(v, 0);
        ++negative[v];
        int w = gGetRandNumber(5, 8);
        ASSERT_GE(w, 5);
        ASSERT_LT(w, 8);
        ++between[w];
    }
    EXPECT_EQ(negative.size(), 4u);
    EXPECT_EQ(between.size(), 3u);
    EXPECT_EQ(gGetRandNumber(7, 7), 7);
    // The span of 4000000000 does not fit an int, so it must not be computed as one.
    int wide = gGetRandNumber(-2000000000, 2000000000);
    EXPECT_GE(wide, -2000000000);
    EXPECT_LT(wide, 2000000000);
}

TEST_F(RandomTest, DrawsComeFromTheEngineSeam) {
    std::vector<int> first, second;
    engine::Random::seed(99);
    for (int i = 0; i < 20; ++i) first.push_back(gGetRandNumber(1000));
    // The same seed must replay the same draws, which fails if the helper uses another source.
    engine::Random::seed(99);
    for (int i = 0; i < 20; ++i) second.push_back(gGetRandNumber(1000));
    EXPECT_EQ(first, second);
}

TEST(Angle, HeadingsAndDegenerateInput) {
    struct Case {
        float x1, y1, x2, y2, degrees;
    };
    // Degrees start at 0 along +x and grow towards -y: (0, -10) is 90 and (10, 10) is 315. Two
    // equal points have no direction and give 0.
    const Case cases[] = {
        {0, 0, 10, 0, 0},    {0, 0, 0, 10, 270}, {0, 0, -10, 0, 180}, {0, 0, 0, -10, 90},
        {0, 0, 10, 10, 315}, {5, 5, 5, 5, 0},    {-3, 7, -3, 7, 0},
    };
    for (const auto& c : cases) {
        float a = gAngleAnalyse(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(a, c.degrees, 1e-3) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    // Nearly horizontal lines stay finite (rounding must not push acos/asin outside [-1, 1]).
    for (float dy : {1e-3f, -1e-3f, 1e-6f}) EXPECT_TRUE(std::isfinite(gAngleAnalyse(3, 5, 1e6f, 5 + dy)));
}
