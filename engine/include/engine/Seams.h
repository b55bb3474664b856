#pragma once
// Time and chance as the rest of the client sees them. Nothing else reads the real clock or a
// global generator, so tests can pin both.
//
// The game clock (seconds of play) is Director::getTotalTime(), moved only by mainLoop(dt).
// WallClock is calendar time; Random is the one generator.

#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
  public:
    // Microseconds / milliseconds / whole seconds since the Unix epoch.
    static int64_t nowMicros();
    static int64_t nowMs() { return nowMicros() / 1000; }
    static int64_t nowSeconds() { return nowMicros() / 1000000; }

    // Pins the clock at a fixed instant until reset() (thread-safe).
    static void setFixedMicros(int64_t micros);
    static void setFixedMs(int64_t ms) { setFixedMicros(ms * 1000); }
    // Moves a pinned clock; pins it at real time + delta first when it was not pinned.
    static void advanceMicros(int64_t delta);
    static void advanceMs(int64_t delta) { advanceMicros(delta * 1000); }
    static bool isFixed();
    // Back to the real clock.
    static void reset();
};

class Random {
  public:
    // Restarts the generator at a known point (thread-safe; seeded from the wall clock otherwise).
    static void seed(uint64_t seed);
    // Uniform in [0, n); 0 when n <= 0.
    static int next(int n);
    // Uniform in [lo, hi]; lo when hi <= lo.
    static int range(int lo, int hi);
    // Uniform in [0, 1).
    static double unit();
    static uint32_t nextU32();
    // Every draw comes from `source` until reset(); lets a test script exact values.
    static void setSource(std::function<uint32_t()> source);
    static void reset();
};

}  // namespace engine
