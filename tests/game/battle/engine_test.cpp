// The battle engine's clock, result, switches, loot and screen shake, over the battle fixture.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleLoop.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "engine/SimpleAudio.h"
#include "platform/Analytics.h"

namespace {

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

BBuildingsManager* buildings() {
    return BBuildingsManager::getInstance();
}

// Sets the hit points to 0 directly instead of going through loseBloodValue(), so no loot is moved
// on the way. The assertion ends only this helper, not the test that called it.
void destroy(BattleObj* b) {
    ASSERT_NE(b, nullptr);
    b->setBloodValue(0);
}

// One row of the result table. The runner builds the battle, runs a frame, applies during (null
// for no event), runs 50 more frames, quits if asked, and then compares the result.
struct ResultCase {
    const char* name;
    BattleType type;
    bool clock;  // the clock was started (ReadyGo ended)
    std::function<void(BattleFixture&)> during;
    bool quit;
    int expected;
};

TEST(BattleEndTable, ResultByBattleTypeAndEvents) {
    const ResultCase cases[] = {
        {"raid, quit before any building fell", ePvpBattleType, true, nullptr, true, eBattleResultLose},
        {"raid, wall fallen then quit", ePvpBattleType, true,
         [](BattleFixture&) { destroy(buildings()->getEnemyWall()); }, true, eBattleResultWin},
        {"raid, nothing happens", ePvpBattleType, true, nullptr, false, eBattleResultNone},
        {"raid, enemy camp destroyed", ePvpBattleType, true,
         [](BattleFixture&) { destroy(buildings()->getCamp(eBattleGroupEnemy)); }, false, eBattleResultWin},
        {"raid, our camp after both storages", ePvpBattleType, true,
         [](BattleFixture&) {
             // All three buildings fall before the next frame, so the engine judges them together.
             // With both storages down the loss of our camp still counts as a win; the following
             // row shows that a single storage is not enough.
             destroy(buildings()->getEnemyStorage(0));
             destroy(buildings()->getEnemyStorage(1));
             destroy(buildings()->getCamp(eBattleGroupOur));
         },
         false, eBattleResultWin},
        {"raid, our camp after one storage", ePvpBattleType, true,
         [](BattleFixture&) {
             destroy(buildings()->getEnemyStorage(0));
             destroy(buildings()->getCamp(eBattleGroupOur));
         },
         false, eBattleResultLose},
        {"raid, all our units dead", ePvpBattleType, true,
         [](BattleFixture&) { BHerosManager::getInstance()->getHeroByIndex(0, 0)->setBloodValue(0); }, false,
         eBattleResultLose},
        {"raid, clock not started, all our units dead", ePvpBattleType, false,
         [](BattleFixture&) { BHerosManager::getInstance()->getHeroByIndex(0, 0)->setBloodValue(0); }, false,
         eBattleResultNone},
        {"raid, clock not started, quit", ePvpBattleType, false, nullptr, true, eBattleResultLose},
        {"campaign, quit", ePveBattleType, true, nullptr, true, eBattleResultLose},
        {"campaign, wall fallen, time runs out", ePveBattleType, true,
         [](BattleFixture&) {
             destroy(buildings()->getEnemyWall());
             // Leaves one frame on the clock, so it runs out on the first of the frames stepped
             // afterwards. The fallen wall then turns the timeout into a win.
             battle()->setBattleTime(1.0f / 60);
         },
         false, eBattleResultWin},
        {"boss, quit", eWorldBossBattleType, true, nullptr, true, eBattleResultLose},
        {"boss, boss dead", eWorldBossBattleType, true,
         [](BattleFixture&) { BBossManager::getInstance()->getBoss()->setBloodValue(0); }, false,
         eBattleResultLose},
        {"boss, fight time over", eWorldBossBattleType, true,
         [](BattleFixture&) { BBossManager::getInstance()->setBossRemainTime(0); }, false, eBattleResultLose},
        {"boss, fighting", eWorldBossBattleType, true, nullptr, false, eBattleResultNone},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f({.battleType = c.type});
        // A boss battle gets a boss in place of the buildings. Its remaining time must be above 0,
        // since a fight time of 0 ends the battle by itself, as one of the rows checks.
        if (c.type == eWorldBossBattleType) {
            ASSERT_NE(f.addBoss(1), nullptr);
            BBossManager::getInstance()->setBossRemainTime(100);
        } else {
            f.addBuildings();
        }
        // Our side needs at least one living unit: with the clock running and nobody of ours on
        // the map, the battle is lost on the first frame.
        ASSERT_NE(f.addHero(eBattleGroupOur, 0, 1, 1, 300), nullptr);
        battle()->start();
        // Rows without a clock show that dead units decide nothing before the clock has started,
        // while quitting does.
        if (c.clock) {
            battle()->initBattleTime();
            battle()->startBattleTime();
        }
        f.step();
        // An untouched battle must still be open after one frame. Otherwise the final result could
        // come from the setup rather than from the row's event.
        ASSERT_EQ(battle()->getBattleResult(), eBattleResultNone);
        if (c.during) c.during(f);
        f.step(50);  // a dead hero turns dead, its death animation ends, it leaves, the engine sees it
        // Called straight from the test, so quitting is decided at once and needs no further
        // frame.
        if (c.quit) battle()->procOurBattleResult(true);
        EXPECT_EQ(battle()->getBattleResult(), c.expected);
        // Checks one direction only: our side must not be reported as winner in a row that expects
        // anything but a win. That a win is reported is checked in the next test.
        EXPECT_FALSE(battle()->isGroupTypeWin(eBattleGroupOur) && c.expected != eBattleResultWin);
    }
}

TEST(BattleEndTable, ResultIsFinalAndSoundsAndQuitFollowOnce) {
    BattleFixture f;
    f.addBuildings();
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    // Music has to be playing first, or the later check that the result stops it would pass
    // without proving anything.
    engine::SimpleAudio::getInstance()->playBackgroundMusic("BattleMusic.mp3", true);
    EXPECT_FALSE(battle()->isGroupTypeWin(eBattleGroupOur));
    EXPECT_FALSE(battle()->isGroupTypeWin(eBattleGroupEnemy));
    destroy(buildings()->getEnemyWall());
    // No frame runs between this call and the checks, so the result, the sound, the music stop and
    // the disabled quit button all have to come from the call itself.
    battle()->procOurBattleResult(true);
    ASSERT_EQ(battle()->getBattleResult(), eBattleResultWin);
    EXPECT_TRUE(battle()->isGroupTypeWin(eBattleGroupOur));
    EXPECT_FALSE(f.hud()->quitEnabled);
    EXPECT_FALSE(engine::SimpleAudio::getInstance()->isBackgroundMusicPlaying());
    auto effects = engine::SimpleAudio::getInstance()->callsOf("playEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].file, "BattleWin.mp3");
    EXPECT_FALSE(effects[0].loop);

    // Later events and a second quit change nothing.
    f.hud()->quitEnabled = true;
    // On its own, losing our camp would be a defeat. Coming after the win it must not overturn the
    // result.
    destroy(buildings()->getCamp(eBattleGroupOur));
    battle()->procOurBattleResult(true);
    f.step(3);
    EXPECT_EQ(battle()->getBattleResult(), eBattleResultWin);
    // The flag was set back to true by hand, so a second pass through the end handling would be
    // visible as the button being disabled again.
    EXPECT_TRUE(f.hud()->quitEnabled);
    EXPECT_EQ(engine::SimpleAudio::getInstance()->callsOf("playEffect").size(), 1u);
}

TEST(BattleEndTable, MissionAnalyticsOnlyOnTheOuterNet) {
    // An empty api means that no mission call is expected at all. The args are compared in full
    // and in order.
    struct Case {
        BattleType type;
        bool outerNet, quit, wallDown;
        const char* api;
        std::vector<std::string> args;
    } cases[] = {
        {ePveBattleType, true, true, false, "TDCCMission::onFailed", {"PVE第3关战斗", "点击了退出战斗按钮"}},
        {ePveBattleType, true, false, true, "TDCCMission::onCompleted", {"PVE第3关战斗"}},
        {ePvpBattleType, true, false, false, "TDCCMission::onFailed", {"PVP战斗", "战斗失败"}},
        {ePvpBattleType, false, true, false, "", {}},
        {eWorldBossBattleType, true, true, false, "", {}},
    };
    for (const Case& c : cases) {
        BattleFixture f({.battleType = c.type});
        // The recorder is shared by all cases, so it is emptied for each one to keep calls from
        // earlier battles out of the count.
        platform::AnalyticsRecorder::clear();
        UserManager::getInstance()->setOuterNet(c.outerNet);
        // This level number appears in the campaign mission names expected above.
        GlobleManager::getInstance()->setCurPVELevel(3);
        if (c.type != eWorldBossBattleType) {
            f.addBuildings();
        } else {
            f.addBoss(1);
            BBossManager::getInstance()->setBossRemainTime(100);
        }
        // No units of ours are added in this test, so rows without a quit are decided by the
        // single frame below: as a win if the wall is down, otherwise as a loss.
        if (c.wallDown) destroy(buildings()->getEnemyWall());
        f.startClock();
        if (c.quit) battle()->procOurBattleResult(true);
        f.step();
        ASSERT_NE(battle()->getBattleResult(), eBattleResultNone);
        std::vector<platform::AnalyticsCall> missions;
        // Keeps only the mission calls, since other analytics may be recorded as well. Searching
        // backwards from position 0 can match only at the start of the name, which makes this a
        // prefix test.
        for (const auto& call : platform::AnalyticsRecorder::calls())
            if (call.api.rfind("TDCCMission::", 0) == 0) missions.push_back(call);
        if (!*c.api) {
            EXPECT_TRUE(missions.empty()) << c.type;
            continue;
        }
        // Has to stop the test on failure, because the checks below read the first element.
        ASSERT_EQ(missions.size(), 1u) << c.type;
        EXPECT_EQ(missions[0].api, c.api);
        EXPECT_EQ(missions[0].args, c.args);
    }
}

TEST(BattleEndTable, LossPlaysTheLoseSound) {
    BattleFixture f;
    f.addBuildings();
    f.startClock();
    f.step();  // nobody of ours: lost at once
    ASSERT_EQ(battle()->getBattleResult(), eBattleResultLose);
    auto effects = engine::SimpleAudio::getInstance()->callsOf("playEffect");
    // Exactly one effect is expected, and the assertion also protects the access to the first
    // element.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].file, "BattleLose.mp3");
    EXPECT_FALSE(f.hud()->quitEnabled);
}

TEST(BattleClock, ClockReachingZeroDecidesOnThatFrame) {
    BattleFixture f;
    f.addBuildings();
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    EXPECT_EQ(battle()->getBattleTime(), 180.0f);
    // Two frames' worth of time: the first step leaves 1/60 s and the clock still counting, the
    // second brings it to 0 and must deliver the result in the same step.
    battle()->setBattleTime(2.0f / 60.0f);
    f.step();
    EXPECT_EQ(battle()->getBattleResult(), eBattleResultNone);
    EXPECT_TRUE(battle()->isBattleTimeCounting());
    f.step();
    // Compared exactly, so the clock has to stop at 0 and may not end slightly below it.
    EXPECT_EQ(battle()->getBattleTime(), 0.0f);
    EXPECT_FALSE(battle()->isBattleTimeCounting());
    EXPECT_EQ(battle()->getBattleResult(), eBattleResultLose) << "decided on the frame the clock ran out";
    // Read after the result is known, so ten more frames must leave it unchanged.
    const float elapsed = battle()->getTotalTimes();
    f.step(10);
    EXPECT_EQ(battle()->getTotalTimes(), elapsed) << "elapsed time stops with the result";
}

TEST(BattleClock, LengthByBattleTypeAndAMissingConstant) {
    // Expected clock length for each battle type. The null type has no length of its own and gives
    // 0, although the clock still counts as existing.
    struct Case {
        BattleType type;
        float seconds;
    } cases[] = {
        {ePvpBattleType, 180}, {ePveBattleType, 180}, {eWorldBossBattleType, 120}, {eNullBattleType, 0}};
    for (const Case& c : cases) {
        BattleFixture f({.battleType = c.type});
        battle()->initBattleTime();
        EXPECT_TRUE(battle()->isBattleTimeExist());
        EXPECT_EQ(battle()->getBattleTime(), c.seconds) << c.type;
    }
    BattleFixture f;
    Json::Value rows(Json::arrayValue);
    // Loading an empty array leaves the table without the clock constant, which forces the
    // fallback length.
    TableConstant::getInstance()->loadFromJson(rows);
    battle()->initBattleTime();
    EXPECT_EQ(battle()->getBattleTime(), 180.0f) << "a missing clock constant gives three minutes";
    battle()->setBattleTimeExist(false);
    battle()->setBattleTime(50);
    EXPECT_EQ(battle()->getBattleTime(), 0.0f) << "no clock shown reads 0";
}

TEST(BattleClock, LabelsAndTheLastThirtySecondsBlinkStartsOnce) {
    BattleFixture f;
    f.addBuildings();
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    // One frame later the clock stands at about 30.48 s. The label shows whole seconds, cut and
    // not rounded, and the blink has not begun because more than 30 s are left.
    battle()->setBattleTime(30.5f);
    f.step();
    EXPECT_EQ(f.hud()->minute->getString(), "00");
    EXPECT_EQ(f.hud()->second->getString(), "30");
    EXPECT_EQ(f.hud()->minute->getNumberOfRunningActions(), 0u);
    // 40 frames take about 0.67 s and bring the clock to roughly 29.8 s, just below the limit at
    // which both labels and the signal start blinking.
    f.step(40);
    EXPECT_EQ(f.hud()->minute->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(f.hud()->second->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(f.hud()->signal->getNumberOfRunningActions(), 1u);
    // Two more seconds below the limit. If the blink were started on every frame, the running
    // actions would pile up here.
    f.step(120);
    EXPECT_EQ(f.hud()->minute->getNumberOfRunningActions(), 1u) << "not restarted while it runs";
    EXPECT_EQ(f.hud()->signal->getNumberOfRunningActions(), 1u);
}

TEST(BattleClock, HiddenTimePanelHoldsTheClock) {
    BattleFixture f;
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.addBuildings();
    f.startClock();
    f.hud()->panel->setVisible(false);
    // 30 frames are half a second. The visible clock must not move at all, while the elapsed time
    // is checked against 0.4 to leave room for rounding.
    f.step(30);
    EXPECT_EQ(battle()->getBattleTime(), 180.0f);
    EXPECT_GT(battle()->getTotalTimes(), 0.4f) << "elapsed time still counts";
}

TEST(BattleSwitches, HeldSideMovesAtSpeedZero) {
    BattleFixture f;
    Hero* ours = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    Hero* theirs = f.addHero(eBattleGroupEnemy, 0, 1, 1, 900);
    // Without a speed above 0 to begin with, the held cases would pass for the wrong reason.
    ASSERT_GT(ours->getMoveSpeed(), 0);
    struct Case {
        int held;
        bool ourMoves, theirMoves;
    } cases[] = {{BATTLE_PASUE_NONE, true, true},
                 {BATTLE_PASUE_OUR, false, true},
                 {BATTLE_PASUE_ENEMY, true, false},
                 {BATTLE_PASUE_ALL, false, false}};
    for (const Case& c : cases) {
        // Each call replaces the previous setting instead of adding to it: our side, held in the
        // second row, has to move again in the third. No frame is stepped, so the speed must
        // answer to the switch at once.
        battle()->setPauseBattle(c.held);
        EXPECT_EQ(ours->getMoveSpeed() > 0, c.ourMoves) << c.held;
        EXPECT_EQ(theirs->getMoveSpeed() > 0, c.theirMoves) << c.held;
    }
}

TEST(BattleLoot, StorageShareWithOverkillOddTotalAndEmptyStorage) {
    BattleFixture f;
    f.addBuildings({.storageHp = 1000});
    f.hud()->setLoot(1001, 600, 0);
    BattleBuilding* storage = buildings()->getEnemyStorage(0);
    // total / 2 is an integer halving: 1001 shares out 500 per storage.
    EXPECT_EQ(battle()->calculateEnemyStorageDropedGoldNum(storage, 100), 50);
    // The same rule for the other totals: 600 / 2 = 300 per storage, and 100 of 1000 hit points
    // release a tenth of that, 30. A total of 0 yields 0.
    EXPECT_EQ(battle()->calculateEnemyStorageDropedWaterCrystalNum(storage, 100), 30);
    EXPECT_EQ(battle()->calculateEnemyStorageDropedMagicCrystalNum(storage, 100), 0);
    // The share is measured against the full 1000 hit points, not the 200 left. A hit of 5000 is
    // therefore counted as 200 and yields 500 * 200 / 1000 = 100, the same as a hit of exactly
    // 200.
    storage->setBloodValue(200);
    EXPECT_EQ(battle()->calculateEnemyStorageDropedGoldNum(storage, 5000), 100)
        << "overkill takes only what is left";
    EXPECT_EQ(battle()->calculateEnemyStorageDropedGoldNum(storage, 200), 100);

    // A hit moves the storage's share from the totals to the player's take before the HP drops.
    storage->setBloodValue(1000);
    // Half of the hit points release half of the storage's share: 250 of 500 gold and 150 of 300
    // crystals.
    storage->loseBloodValue(500);
    EXPECT_EQ(f.hud()->goldTaken, 250);
    EXPECT_EQ(f.hud()->crystalTaken, 150);
    EXPECT_EQ(storage->getBloodValue(), 500);

    // Both storages down: the rest of every total moves at once.
    f.startClock();
    // A living unit of ours keeps the battle from being lost for want of units on the frame
    // stepped below.
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    storage->loseBloodValue(5000);
    buildings()->getEnemyStorage(1)->loseBloodValue(5000);
    // The transfer of the rest is checked after a frame. Two shares of 500 would leave one gold of
    // the 1001 behind, so the expected 1001 proves that the remainder is moved too.
    f.step();
    EXPECT_EQ(f.hud()->goldLeft, 0);
    EXPECT_EQ(f.hud()->goldTaken, 1001);
    EXPECT_EQ(f.hud()->crystalTaken, 600);

    // A storage without hit points drops nothing (no 0 / 0).
    BattleFixture g;
    // With 0 hit points the share would be divided by zero, so the calculation has to catch this
    // before dividing.
    g.addBuildings({.storageHp = 0});
    g.hud()->setLoot(1000, 1000, 1000);
    EXPECT_EQ(battle()->calculateEnemyStorageDropedGoldNum(buildings()->getEnemyStorage(0), 10), 0);
}

TEST(BattleLoot, StorageSwitchOffTakesNothingAndDropsNothing) {
    BattleFixture f;
    f.addBuildings();
    f.hud()->setLoot(1000, 0, 0);
    battle()->setAtkStore(false);
    battle()->setAtkWall(false);
    buildings()->getEnemyStorage(0)->loseBloodValue(500);
    buildings()->getEnemyWall()->loseBloodValue(500);
    // 2000 and 3000 are the hit points the fixture gives when none are passed. With the switches
    // off a hit changes neither them nor the loot.
    EXPECT_EQ(buildings()->getEnemyStorage(0)->getBloodValue(), 2000);
    EXPECT_EQ(buildings()->getEnemyWall()->getBloodValue(), 3000);
    EXPECT_EQ(f.hud()->goldTaken, 0);
}

TEST(BattleLoot, UnitDropsFromHeroStarsAndSoldierPopulation) {
    BattleFixture f;
    f.addBuildings({.enemyCampLevel = 4});
    Hero* h = f.addHero(eBattleGroupEnemy, 1, 3, 7, 900);
    EXPECT_EQ(battle()->calculateEnemyHeroDropedWaterCrystalNum(h), 16 + 35);
    Soldier* s = f.addSoldier(eBattleGroupEnemy, 0, 1, 900);
    // The amount is taken from the soldier's own detail, so the expectation follows the table
    // data. The last factor equals the enemyCampLevel of 4 set above.
    EXPECT_EQ(battle()->calculateEnemySoldierDropedWaterCrystalNum(s), s->getDetail()->taken * 2 * 4);
}

TEST(BattleShake, AmplitudeThirteenAndThirtyRepeatedThenBackAtZero) {
    // Expected amplitude for each strength. Strength 2 stands for a value with no amplitude: the
    // map must not move, yet its position is still set to 0.
    struct Case {
        int strength;
        float amplitude;
    } cases[] = {{0, 13}, {1, 30}, {2, 0}};
    for (const Case& c : cases) {
        BattleFixture f;
        // Starts the map off its rest position, so the immediate return to 0 can be seen.
        f.sceneMap()->setPositionY(7);
        battle()->shakeScreen(c.strength, 3);
        EXPECT_EQ(f.sceneMap()->getPositionY(), 0.0f) << "a shake starts from 0";
        // Follows only the downward swing, which is why the expected value below is the negative
        // amplitude.
        float lowest = 0;
        // Half a second must be enough for all three repetitions, as no action may be left running
        // afterwards.
        for (int i = 0; i < 30; ++i) {
            f.step();
            lowest = std::min(lowest, f.sceneMap()->getPositionY());
        }
        EXPECT_NEAR(lowest, -c.amplitude, 0.01f) << c.strength;
        EXPECT_NEAR(f.sceneMap()->getPositionY(), 0.0f, 0.01f);
        EXPECT_EQ(f.sceneMap()->getNumberOfRunningActions(), 0u) << "three repetitions, then done";
    }
}

TEST(BattleReplay, SameSeedSameBattleFrameForFrame) {
    // Plays a whole battle in a fixture of its own and returns the result, both damage totals and
    // the trace. These are read before the fixture is destroyed at the end of the call.
    auto run = [](uint64_t seed) {
        BattleFixture f({.seed = seed, .brawl = true});
        // Hit points are set low so that buildings can fall during the fight and the buildings'
        // part of the battle is compared as well.
        f.addBuildings({.campHp = 3000, .wallHp = 800, .storageHp = 500});
        for (int i = 0; i < 3; ++i) f.addHero(eBattleGroupOur, i, 2, 3, 200.0f + 30 * i, i);
        for (int i = 0; i < 3; ++i) f.addHero(eBattleGroupEnemy, i, 2, 3, 2300.0f - 30 * i, i);
        for (int i = 0; i < 6; ++i) f.addSoldier(eBattleGroupOur, i % 4, 2, 150.0f + 10 * i, i % 3);
        for (int i = 0; i < 6; ++i) f.addSoldier(eBattleGroupEnemy, i % 4, 2, 2400.0f - 10 * i, i % 3);
        f.startClock();
        std::vector<long long> trace;
        f.stepUntil(
            [&] {
                // The condition doubles as a probe that records one entry each time it is
                // evaluated. Multiplying one side's total keeps the sides apart: totals of 2 and 5
                // give 2000011, swapped they give 5000017.
                trace.push_back(battle()->getDamageTotal(0) * 1000003 + battle()->getDamageTotal(1));
                return battle()->getBattleResult() != eBattleResultNone;
            },
            60 * 200);
        // The limit of 60 * 200 frames is 200 s, longer than the 180 s clock, so a battle that
        // nobody wins earlier still ends by timeout before stepping stops.
        return std::make_tuple(battle()->getBattleResult(), battle()->getDamageTotal(0),
                               battle()->getDamageTotal(1), trace);
    };
    const auto a = run(11);
    const auto b = run(11);
    // Guards against an empty comparison: two battles without a result or without any damage would
    // also be equal.
    EXPECT_NE(std::get<0>(a), eBattleResultNone);
    EXPECT_GT(std::get<1>(a) + std::get<2>(a), 0);
    // Compares the traces entry by entry and in length, so two battles that part for a while and
    // end with the same totals still fail.
    EXPECT_EQ(a, b);
}

}  // namespace
