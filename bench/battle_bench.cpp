// A whole battle simulated headless, from the clock's start to the result, at the largest
// line-ups the tables allow, reported as a multiple of real time (the "x_real_time" counter).
//
// Two forms: table-row units that the fixture's stand-in walks and attacks with directly (mode
// 0; their own states run beside it), and the units and skills as the battle builds them, run by
// their own behaviour states, every attack an animation whose effect event starts the skill
// object's use (mode 1, the real battle). The frame is the battle's fixed 1/60 s; a
// faster-than-real-time run is more frames per wall second, never longer frames.
//
// Each run also replays the same seed and checks that the result and the damage totals agree.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BattleFixture.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleLoop.h"

namespace {

struct Outcome {
    int result = 0;
    long long damage[2] = {0, 0};
    long long heal[2] = {0, 0};
    int frames = 0;
    int units = 0;
    double wallSeconds = 0;
    bool operator==(const Outcome& o) const {
        return result == o.result && damage[0] == o.damage[0] && damage[1] == o.damage[1] &&
               heal[0] == o.heal[0] && heal[1] == o.heal[1] && frames == o.frames;
    }
};

constexpr int kMaxFrames = 60 * 60 * 10;  // far past any battle clock

Outcome fight(uint64_t seed, int perType, int mode) {
    const bool states = mode == 1;
    BattleFixture f({.seed = seed, .hud = false, .brawl = !states, .realUnits = states});
    Outcome o;
    o.units = f.addLargestLineUps(perType);
    f.startClock();
    if (states) BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
    BattleEngine* e = BattleEngine::getInstance();
    const auto t0 = std::chrono::steady_clock::now();
    while (e->getBattleResult() == eBattleResultNone && o.frames < kMaxFrames) {
        f.step();
        ++o.frames;
    }
    o.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    o.result = e->getBattleResult();
    for (int side = 0; side < 2; ++side) {
        o.damage[side] = e->getDamageTotal(side);
        o.heal[side] = e->getHealTotal(side);
    }
    return o;
}

void BM_FullBattleLargestLineUps(benchmark::State& state) {
    const int perType = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    double simulated = 0, wall = 0;
    Outcome first;
    for (auto _ : state) {
        Outcome a = fight(42, perType, mode);
        Outcome b = fight(42, perType, mode);
        if (!(a == b)) {
            state.SkipWithError("the same seed gave two different battles");
            return;
        }
        if (a.result == eBattleResultNone) {
            state.SkipWithError("the battle reached no result");
            return;
        }
        simulated += 2 * a.frames * static_cast<double>(BattleLoop::kFrameSeconds);
        wall += a.wallSeconds + b.wallSeconds;
        first = a;
    }
    state.counters["units"] = first.units;
    state.counters["frames"] = first.frames;
    state.counters["result"] = first.result;
    state.counters["damage_our"] = static_cast<double>(first.damage[0]);
    state.counters["damage_enemy"] = static_cast<double>(first.damage[1]);
    state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
    std::printf(
        "battle of %d units: %d frames (%.1f s of battle), result %d, damage %lld / %lld, %.0fx real time\n",
        first.units, first.frames, first.frames * static_cast<double>(BattleLoop::kFrameSeconds),
        first.result, first.damage[0], first.damage[1], wall > 0 ? simulated / wall : 0.0);
}

// Second argument: the mode above.
BENCHMARK(BM_FullBattleLargestLineUps)
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
