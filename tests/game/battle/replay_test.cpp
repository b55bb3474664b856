// A battle replays from its line-ups and seed alone: a real-units battle (hero records, units from
// their rows, real skill objects, every unit run by its own behaviour states) is stepped to its
// result and every frame's state (positions, hit points, states, facings, buffs, buildings) is
// folded into one hash. The hash is pinned to a recorded value, so every build (optimised or
// sanitized) and every allocator must give the same battle, and the same battle is played again
// with the heap laid out differently. A change of the battle rules changes the recorded values:
// the failure message prints the new ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleEngine.h"

namespace {

class FrameHash {
  public:
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xff;
            h_ *= 1099511628211ull;
        }
    }
    void add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(static_cast<uint64_t>(bits));
    }
    void add(int v) { add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

void addUnit(FrameHash& h, const BattleObj* u) {
    h.add(static_cast<int>(u->getBattleGroupType()));
    h.add(static_cast<int>(u->getBattleObjType()));
    h.add(u->getUnitType());
    h.add(u->getPosition().x);
    h.add(u->getPosition().y);
    h.add(u->getBloodValue());
    h.add(u->getCurStateId());
    h.add(static_cast<int>(u->getDirection()));
    h.add(u->getCurBuffState());
    h.add(static_cast<int>(u->isDead()));
}

struct Replay {
    uint64_t hash = 0;
    int frames = 0;
    int result = 0;
    long long damage[2] = {0, 0};
    // The hash after each second of battle, to name the first second two runs part at.
    std::vector<uint64_t> seconds;
};

constexpr int kMaxFrames = 60 * 60 * 5;

Replay play(uint64_t seed, int perType) {
    BattleFixture f({.seed = seed, .hud = false, .realUnits = true});
    f.addLargestLineUps(perType);
    f.startClock();
    BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
    BattleEngine* e = BattleEngine::getInstance();
    FrameHash h;
    Replay r;
    while (e->getBattleResult() == eBattleResultNone && r.frames < kMaxFrames) {
        f.step();
        ++r.frames;
        h.add(r.frames);
        for (const BattleObj* u : f.units()) addUnit(h, u);
        for (int side = 0; side < 2; ++side)
            for (const BattleBuilding* b : BBuildingsManager::getInstance()->getAllBuildings(side))
                if (b) addUnit(h, b);
        h.add(e->getBattleTime());
        if (r.frames % 60 == 0) r.seconds.push_back(h.value());
    }
    r.hash = h.value();
    r.result = e->getBattleResult();
    for (int side = 0; side < 2; ++side) r.damage[side] = e->getDamageTotal(side);
    return r;
}

int firstParting(const Replay& a, const Replay& b) {
    for (size_t i = 0; i < a.seconds.size() && i < b.seconds.size(); ++i)
        if (a.seconds[i] != b.seconds[i]) return static_cast<int>(i) + 1;
    return -1;
}

struct Recorded {
    uint64_t seed;
    int perType;
    uint64_t hash;
    int frames;
    int result;
};

// Recorded from a run of the rules as they stand; the same in the sanitized and the release build.
const Recorded kRecorded[] = {
    {42, 3, 0x7b1184725c567fbfull, 1211, eBattleResultLose},
    {7, 2, 0x4c99293c3dd46f48ull, 1514, eBattleResultWin},
};

TEST(BattleReplayTest, ARealUnitsBattleGivesTheRecordedFramesInEveryBuildAndHeapLayout) {
    for (const Recorded& rec : kRecorded) {
        SCOPED_TRACE(testing::Message() << "seed " << rec.seed << ", " << rec.perType << " per type");
        const Replay first = play(rec.seed, rec.perType);
        EXPECT_NE(first.result, eBattleResultNone);
        EXPECT_GT(first.damage[0] + first.damage[1], 0);
        EXPECT_EQ(first.hash, rec.hash)
            << "recorded now: {" << rec.seed << ", " << rec.perType << ", 0x" << std::hex << first.hash
            << "ull, " << std::dec << first.frames << ", " << first.result << "}";
        EXPECT_EQ(first.frames, rec.frames);
        EXPECT_EQ(first.result, rec.result);

        // Blocks of the sizes the battle allocates, kept alive and freed in a scattered order, so
        // the second run's objects lie elsewhere and in another order of addresses.
        std::vector<std::unique_ptr<char[]>> ballast;
        for (int i = 0; i < 3000; ++i)
            ballast.emplace_back(new char[static_cast<size_t>(16 + (i * 37) % 1500)]);
        for (size_t i = 0; i < ballast.size(); i += 3) ballast[i].reset();
        const Replay second = play(rec.seed, rec.perType);
        EXPECT_EQ(second.hash, first.hash) << "the runs part in second " << firstParting(first, second);
        EXPECT_EQ(second.frames, first.frames);
    }
}

}  // namespace
