/*
 * Keeps one battle-wide random state and turns splitmix64 output into uniform integers. Draws
 * normally end in uniform; a range wider than an int scales one raw draw instead, and a scripted
 * source replaces the generator inside uniform alone. Call seed before the first draw of a battle:
 * it restarts the sequence and the counter but leaves a set source in place.
 */
#include "Logic/Battle/BattleRandom.h"

#include <climits>

#include "Utils/ResetRegistry.h"

namespace {

struct State {
    uint64_t seed = 0;
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint64_t draws = 0;
    std::function<uint32_t()> source;
};

State& state() {
    static State st;
    return st;
}

// splitmix64: one 64-bit state, full period, cheap enough for every hit of a large battle.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int uniform(uint32_t n) {
    State& st = state();
    ++st.draws;
    if (st.source) return static_cast<int>(st.source() % n);
    // Rejects the incomplete last block so that r % n has no bias: for n = 100 the limit is
    // 4294967200, and the 96 values from there up are drawn again. Such repeats do not raise the
    // draw count.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % n);
    for (;;) {
        uint32_t r = static_cast<uint32_t>(splitmix(st.s) >> 32);
        if (r < limit) return static_cast<int>(r % n);
    }
}

GAME_JOIN_RESET("BattleRandom", [] { state() = State{}; });

}  // namespace

void BattleRandom::seed(uint64_t value) {
    State& st = state();
    st.seed = value;
    st.s = value;
    st.draws = 0;
}

uint64_t BattleRandom::getSeed() {
    return state().seed;
}

uint64_t BattleRandom::drawCount() {
    return state().draws;
}

uint32_t BattleRandom::nextU32() {
    return static_cast<uint32_t>(splitmix(state().s) >> 32);
}

int BattleRandom::draw(int n) {
    if (n == 0) return 0;
    if (n > 0) return uniform(static_cast<uint32_t>(n));
    // Negating INT_MIN overflows an int, so its magnitude 2^31 is written out.
    const uint32_t span = n == INT_MIN ? 0x80000000u : static_cast<uint32_t>(-n);
    return -uniform(span);
}

int BattleRandom::draw(int a, int b) {
    const long long span = static_cast<long long>(b) - a;
    if (span >= INT_MIN && span <= INT_MAX)
        return static_cast<int>(a + static_cast<long long>(draw(static_cast<int>(span))));
    // Wider than an int: scale one 32-bit draw over the span.
    ++state().draws;
    const double unit = nextU32() / 4294967296.0;
    return static_cast<int>(a + static_cast<long long>(unit * static_cast<double>(span)));
}

void BattleRandom::setSource(std::function<uint32_t()> source) {
    state().source = std::move(source);
}

void BattleRandom::clearSource() {
    state().source = nullptr;
}
