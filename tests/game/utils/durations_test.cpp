/*
 * Checks how times are turned into display text and into frame counts, by comparing helper results
 * with fixed expected values. The text helpers are called directly with no setup. The frame helper
 * depends on the shared Director's animation interval, so that test sets the interval before each
 * group of calls.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Utils/GlobalHelpers.h"
#include "engine/Director.h"

TEST(Durations, TwoLargestUnitsInChinese) {
    struct Case {
        float ms;
        const char* text;
    };
    // Exactly 0 gives 0秒, but a part of a second in either direction gives 1秒. A zero second unit
    // is dropped, not replaced by a smaller one: 3659000 ms is 1 h 0 min 59 s and reads 1时.
    const Case cases[] = {
        {0, "0秒"},
        {500, "1秒"},
        {-500, "1秒"},
        {999, "1秒"},
        {1000, "1秒"},
        {59999, "59秒"},
        {60000, "1分"},
        {125000, "2分5秒"},
        {3599000, "59分59秒"},
        {3600000, "1时"},
        {3659000, "1时"},
        {3660000, "1时1分"},
        {86399000, "23时59分"},
        {86400000, "1天"},
        {90061000, "1天1时"},
        {172800000, "2天"},
    };
    for (const auto& c : cases) EXPECT_EQ(gTimeToStr(c.ms), c.text) << c.ms << " ms";
}

TEST(Durations, ClockAndMinuteSecondTexts) {
    EXPECT_EQ(gTimeToStrEx(3725), "01:02:05");
    EXPECT_EQ(gTimeToStrEx(0), "00:00:00");
    EXPECT_EQ(gTimeToStrEx(59.9f), "00:00:59");
    EXPECT_EQ(gTimeToStrEx(360000), "100:00:00") << "hours are not capped";
    EXPECT_EQ(gTimeXXXXToStr(65), "01分05秒");
    EXPECT_EQ(gTimeXXXXToStr(600), "10分00秒");
    EXPECT_EQ(gTimeXXXXToStr(0), "00分00秒");
    EXPECT_EQ(gGetSecondStr(125), "05");
    EXPECT_EQ(gGetMinuteStr(6000), "100");
    EXPECT_EQ(gNumToStr(-42), "-42");
}

TEST(Durations, FramesFollowTheAnimationInterval) {
    auto* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    EXPECT_EQ(gTimeToFrames(1), 60);
    EXPECT_EQ(gTimeToFrames(0.5), 30);
    EXPECT_EQ(gTimeToFrames(0), 0);
    director->setAnimationInterval(1.0 / 30);
    EXPECT_EQ(gTimeToFrames(1), 30);
    director->setAnimationInterval(0);
    EXPECT_EQ(gTimeToFrames(1), 0) << "no interval: no frames rather than a division by zero";
    // The Director is shared, so the interval must not stay at 0 for later tests.
    director->setAnimationInterval(1.0 / 60);
}

TEST(Durations, OutOfRangeTimesGiveATextNotUndefinedArithmetic) {
    // Corrupt timers (huge, negative, not a number) still format; the sanitizer build checks
    // that no signed overflow happens on the way.
    for (float v : {1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(gTimeToStr(v).empty()) << v;
        EXPECT_FALSE(gTimeToStrEx(v).empty()) << v;
        EXPECT_FALSE(gTimeXXXXToStr(v).empty()) << v;
    }
    EXPECT_EQ(gTimeToStr(std::numeric_limits<float>::quiet_NaN()), "1秒");
    // Each unit carries the sign: 90061000 ms is 1 day, 1 hour, 1 minute and 1 second, and the
    // last two are dropped.
    EXPECT_EQ(gTimeToStr(-90061000), "-1天-1时");
}
