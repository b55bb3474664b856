// The battle engine's clock, result, switches, loot and screen shake, over the battle fixture.

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "engine/SimpleAudio.h"

namespace {

BattleEngine* engineNow() {
    return BattleEngine::getInstance();
}

TEST(BattleEngineClock, ClockReachingZeroDecidesOnThatFrame) {
    BattleFixture f;
    f.addBuildings();
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    EXPECT_EQ(engineNow()->getBattleTime(), 180.0f);
    engineNow()->setBattleTime(2.0f / 60.0f);
    f.step();
    EXPECT_EQ(engineNow()->getBattleResult(), eBattleResultNone);
    EXPECT_TRUE(engineNow()->isBattleTimeCounting());
    f.step();
    EXPECT_EQ(engineNow()->getBattleTime(), 0.0f);
    EXPECT_FALSE(engineNow()->isBattleTimeCounting());
    EXPECT_EQ(engineNow()->getBattleResult(), eBattleResultLose) << "decided on the frame the clock ran out";
}

}  // namespace
