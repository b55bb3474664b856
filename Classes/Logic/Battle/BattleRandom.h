#pragma once
// The battle's own chance. Seeded once when a battle starts, so the same line-ups and seed play
// the same battle frame for frame, whatever the screens draw from the process-wide generator
// meanwhile. The draws keep the shapes of the shared helpers: draw(n) and a + draw(b - a).

#include <cstdint>
#include <functional>

class BattleRandom {
  public:
    static void seed(uint64_t seed);
    static uint64_t getSeed();
    // Uniform in [0, n) for n > 0, in (n, 0] for n < 0, and 0 for n == 0.
    static int draw(int n);
    // a + draw(b - a).
    static int draw(int a, int b);
    // Draws counted since the last seed (replays compare it).
    static uint64_t drawCount();

    // Every draw of n takes source() % |n| until cleared (tests script exact values).
    static void setSource(std::function<uint32_t()> source);
    static void clearSource();

  private:
    static uint32_t nextU32();
};
