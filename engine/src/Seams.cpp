/*
 * Supplies the engine's time and random numbers from process-wide state that callers can pin. The
 * clock returns system time until a fixed value is set; from then on it moves only by being set,
 * advanced or reset. Random draws come from one mutex-guarded generator or from an installed
 * source function, and the integer, range and fraction forms are all built on those 32-bit draws.
 */
#include "engine/Seams.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

namespace engine {

namespace {

std::atomic<bool> g_fixed{false};
std::atomic<int64_t> g_fixedMicros{0};

int64_t realMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

struct RandomState {
    std::mutex mutex;
    std::mt19937_64 engine{static_cast<uint64_t>(realMicros())};
    std::function<uint32_t()> source;
};

RandomState& randomState() {
    static RandomState s;
    return s;
}

}  // namespace

int64_t WallClock::nowMicros() {
    return g_fixed.load() ? g_fixedMicros.load() : realMicros();
}

void WallClock::setFixedMicros(int64_t micros) {
    // The value is stored before the flag, so a reader that sees the flag never picks up a stale
    // time.
    g_fixedMicros.store(micros);
    g_fixed.store(true);
}

void WallClock::advanceMicros(int64_t delta) {
    if (!g_fixed.load()) setFixedMicros(realMicros());
    g_fixedMicros.fetch_add(delta);
}

bool WallClock::isFixed() {
    return g_fixed.load();
}

void WallClock::reset() {
    g_fixed.store(false);
}

void Random::seed(uint64_t seed) {
    auto& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.engine.seed(seed);
}

uint32_t Random::nextU32() {
    auto& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The source runs with the lock held and std::mutex is not recursive, so it must not call back
    // into Random.
    if (s.source) return s.source();
    return static_cast<uint32_t>(s.engine() >> 32);
}

int Random::next(int n) {
    if (n <= 0) return 0;
    // Rejection keeps the result uniform for every n.
    const uint32_t un = static_cast<uint32_t>(n);
    // Largest multiple of n that fits: for n = 10 it is 4294967290, and draws from there up are
    // thrown away.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % un);
    auto& s = randomState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // An installed source gets one draw and a plain modulo; with rejection, a source stuck on
        // a high value would loop forever.
        if (s.source) return static_cast<int>(s.source() % un);
    }
    for (;;) {
        uint32_t r = nextU32();
        if (r < limit) return static_cast<int>(r % un);
    }
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    if (span > INT32_MAX) return lo + static_cast<int>(unit() * static_cast<double>(span));
    return lo + next(static_cast<int>(span));
}

double Random::unit() {
    // Dividing by 2^32 keeps the result at or above 0 and below 1.
    return nextU32() / 4294967296.0;
}

void Random::setSource(std::function<uint32_t()> source) {
    auto& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.source = std::move(source);
}

void Random::reset() {
    auto& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.source = nullptr;
    s.engine.seed(static_cast<uint64_t>(realMicros()));
}

}  // namespace engine
