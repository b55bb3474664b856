// Battle objects: hit points and their gates, rising numbers, buffs, beat back, target lists,
// and the battle lanes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Tables/TableSceneBattleMaps.h"
#include "engine/LabelBMFont.h"

namespace {

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

// Looks only at the battle layer's direct children, in child order, and keeps those that are
// bitmap font labels. The tests compare the whole vector, so another such label placed directly on
// the layer would break them.
std::vector<std::string> risingNumbers(BattleFixture& f) {
    std::vector<std::string> out;
    for (engine::Node* n : f.battleLayer()->getChildren())
        if (auto* label = dynamic_cast<engine::LabelBMFont*>(n)) out.push_back(label->getString());
    return out;
}

// Builds a row by value; tests hand it to addBuffRow and use the pointer that returns. Fields not
// set here keep what default construction gives them.
BuffStateDetail buffRow(const std::string& name, int kind, int time, int distance = 0) {
    BuffStateDetail d;
    d.type = name;
    d.typeId = kind;
    d.probability = 100;
    d.time = time;
    d.distance = distance;
    return d;
}

TEST(BattleObjHitPoints, TutorialGatesRefuseWholeHits) {
    BattleFixture f;
    Hero* ours = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    Hero* theirs = f.addHero(eBattleGroupEnemy, 0, 1, 1, 900);
    const float max = ours->getBloodMaxValue();
    battle()->setCanDead(false);
    // Shares of the maximum before and after the hit. With death switched off, a hit that would
    // leave 0.20 or 0 is refused, while one that leaves 0.26 or exactly 0.25 goes through, so the
    // quarter itself is still allowed.
    struct Case {
        float fromShare, toShare;
        bool allowed;
    } cases[] = {{0.30f, 0.20f, false}, {0.30f, 0.26f, true}, {1.0f, 0.25f, true}, {0.30f, 0.0f, false}};
    for (const Case& c : cases) {
        // Sets the starting value anew for each case, so no case depends on whether the one before
        // it was refused.
        ours->setBloodValue(max * c.fromShare);
        ours->loseBloodValue(max * (c.fromShare - c.toShare));
        // A refused hit is dropped, not cut down to fit: going from 0.30 to 0.20 leaves 0.30, not
        // 0.25.
        EXPECT_FLOAT_EQ(ours->getBloodValue(), max * (c.allowed ? c.toShare : c.fromShare))
            << c.fromShare << " -> " << c.toShare;
    }
    battle()->setCanDead(true);
    // The last case was refused at 0.30 of the maximum, so losing a full maximum overshoots and
    // shows the stop at zero.
    ours->loseBloodValue(max);
    EXPECT_EQ(ours->getBloodValue(), 0.0f) << "HP stops at 0";

    // Read once for both checks: the first hit must leave it unchanged and the second must take
    // exactly 10, so the spared 10 is not saved up and applied later.
    const float before = theirs->getBloodValue();
    battle()->setAtkEnemy(false);
    theirs->loseBloodValue(10);
    EXPECT_EQ(theirs->getBloodValue(), before) << "enemy units are spared while the switch is off";
    battle()->setAtkEnemy(true);
    theirs->loseBloodValue(10);
    EXPECT_EQ(theirs->getBloodValue(), before - 10);
}

// Uses the same switch that spares enemy heroes in the test above, but a camp does not heed it:
// 100 comes off its 5000 and leaves 4900.
TEST(BattleObjHitPoints, EnemyBuildingsStillLoseWhileEnemyUnitsAreSpared) {
    BattleFixture f;
    f.addBuildings();
    battle()->setAtkEnemy(false);
    BattleBuilding* camp = BBuildingsManager::getInstance()->getCamp(eBattleGroupEnemy);
    camp->loseBloodValue(100);
    EXPECT_EQ(camp->getBloodValue(), 4900);
}

TEST(BattleObjHitPoints, HealingCapsAndNeverRevives) {
    BattleFixture f;
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    const float max = h->getBloodMaxValue();
    h->addBloodValue(50);
    EXPECT_EQ(h->getBloodValue(), max) << "full HP stays at the maximum";
    h->setBloodValue(0);
    h->addBloodValue(50);
    EXPECT_EQ(h->getBloodValue(), 0.0f) << "the dead are not healed";
    // No frame has been stepped, so both labels are still on the layer in the order they were
    // made. Neither heal changed the hit points, which shows that the label carries the amount
    // asked for, not the amount gained.
    EXPECT_EQ(risingNumbers(f), (std::vector<std::string>{"+50", "+50"})) << "both heals still show +n";
}

TEST(BattleObjHitPoints, ANegativeHitOrHealLeavesHitPointsWithinZeroAndTheMaximum) {
    // Negative amounts must do nothing rather than act as their opposite: plain subtraction of
    // -500 would heal a wounded hero, and adding -1e9 would take one far below zero. Oversized
    // positive amounts end at zero or at the maximum.
    struct Case {
        const char* name;
        float startShare;  // of the maximum
        // Selects the call under test: loseBloodValue when true, addBloodValue when false.
        bool hit;
        float amount;
        float expectedShare;
    } cases[] = {
        {"negative hit at full", 1.0f, true, -500, 1.0f},
        {"negative hit when wounded", 0.5f, true, -500, 0.5f},
        {"negative heal", 0.5f, false, -500, 0.5f},
        {"negative heal near zero", 0.01f, false, -1e9f, 0.01f},
        {"hit past zero", 0.5f, true, 1e9f, 0.0f},
        {"heal past the maximum", 0.5f, false, 1e9f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
        const float max = h->getBloodMaxValue();
        h->setBloodValue(c.startShare * max);
        if (c.hit)
            h->loseBloodValue(c.amount);
        else
            h->addBloodValue(c.amount);
        EXPECT_FLOAT_EQ(h->getBloodValue(), c.expectedShare * max);
    }
}

TEST(BattleObjHitPoints, RisingNumbersExceptWhileBleeding) {
    BattleFixture f;
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    h->loseBloodValue(12.7f);
    // 12.7 shows as -12 because the fraction is cut off; rounding would give -13. The ASSERT also
    // guarantees that the loop below finds a label, so the pointer used after it is not null.
    ASSERT_EQ(risingNumbers(f), (std::vector<std::string>{"-12"}));
    engine::Node* label = nullptr;
    for (engine::Node* n : f.battleLayer()->getChildren())
        if (dynamic_cast<engine::LabelBMFont*>(n)) label = n;
    EXPECT_EQ(static_cast<engine::LabelBMFont*>(label)->getFntFile(), "lose_blood_font.fnt");
    EXPECT_EQ(label->getZOrder(), 6000);
    // 120 frames, which is two seconds at 60 frames a second.
    f.step(60 * 2);
    EXPECT_TRUE(risingNumbers(f).empty()) << "the number rises, fades and is removed";

    h->activeBuffState(f.addBuffRow(buffRow("fixtureBleed", eBuffBleed, 5)), nullptr);
    // Read after the buff starts and with no frame stepped before the check, so the 5 passed here
    // is the only loss measured.
    const float before = h->getBloodValue();
    h->loseBloodValue(5);
    EXPECT_EQ(h->getBloodValue(), before - 5);
    EXPECT_TRUE(risingNumbers(f).empty()) << "no number while bleeding";
}

TEST(BattleObjBuffs, OneBuffAtATimeAndTimeMinusOneLastsOneFrame) {
    BattleFixture f;
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    BuffStateDetail* stun = f.addBuffRow(buffRow("fixtureStun", eBuffStun, 1));
    BuffStateDetail* chaos = f.addBuffRow(buffRow("fixtureChaos", eBuffChaos, 5));
    h->activeBuffState(stun, nullptr);
    // This buff is dropped, not queued: once the stun ends the state goes to none, although chaos
    // was asked for with 5 seconds.
    h->activeBuffState(chaos, nullptr);
    EXPECT_EQ(h->getCurBuffState(), eBuffStun) << "a second buff is ignored";
    EXPECT_EQ(f.hud()->skillButtons[h->getButtonIndex()], false) << "stun disables our hero's skill button";
    // 59 frames fall just short of the stun's one second. The two frames that follow make 61, one
    // more than needed, so rounding in the summed frame times cannot decide the result.
    f.step(59);
    EXPECT_EQ(h->getCurBuffState(), eBuffStun);
    f.step(2);
    EXPECT_EQ(h->getCurBuffState(), eBuffNone) << "ended after its time";
    EXPECT_EQ(f.hud()->skillButtons[h->getButtonIndex()], true);

    h->activeBuffState(f.addBuffRow(buffRow("fixtureOnce", eBuffDamageUp, -1)), nullptr);
    EXPECT_EQ(h->getCurBuffState(), eBuffDamageUp);
    f.step();
    EXPECT_EQ(h->getCurBuffState(), eBuffNone) << "time -1 lasts one frame";
}

TEST(BattleObjBuffs, BossTakesOnlyItsKindsAndEveryBuffEndsWithTheResult) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    Boss* boss = f.addBoss(1);
    ASSERT_NE(boss, nullptr);
    // The refused kinds come first on purpose. A unit holds one buff at a time, so had silence
    // been given earlier, the later buffs would be ignored for that reason and prove nothing about
    // their kind.
    boss->activeBuffState(f.addBuffRow(buffRow("fixtureChaos", eBuffChaos, 5)), nullptr);
    EXPECT_EQ(boss->getCurBuffState(), eBuffNone);
    boss->activeBuffState(f.addBuffRow(buffRow("fixtureBeat", eBuffBeatBack, -1, 50)), nullptr);
    EXPECT_EQ(boss->getCurBuffState(), eBuffNone);
    boss->activeBuffState(f.addBuffRow(buffRow("fixtureSilence", eBuffSilence, 5)), nullptr);
    EXPECT_EQ(boss->getCurBuffState(), eBuffSilence);
    EXPECT_TRUE(f.hud()->skillButtons.empty()) << "a buff on the boss touches no hero button";

    BBossManager::getInstance()->setBossRemainTime(60);
    f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    f.startClock();
    // Silence has 5 seconds to run and only one frame follows, so its end can come only from the
    // result and not from its own time.
    battle()->procOurBattleResult(true);
    f.step();
    EXPECT_EQ(boss->getCurBuffState(), eBuffNone) << "buffs end once the battle has a result";
}

TEST(BattleObjBuffs, BeatBackBounds) {
    // The push goes away from the source, so sourceX below x means a push to the right. A bound
    // shortens a push but does not pull back a unit already beyond it: 2400 + 150 would be 2550
    // and stops at 2440, while a unit at 2445 stays there. For the enemy side, 2850 + 150 is cut
    // to 3000 - 102.5 = 2897.5.
    struct Case {
        const char* name;
        int side;
        float x;
        float sourceX;
        int distance;
        float expectedX;
    };
    // The map is 3000 wide; our camp at 0 (drawn 205 wide with its weapon bone, so its bound is
    // 102.5), the enemy camp at 3000, the wall at 2550
    // (its left body edge 2450) and our soldier type 0 stops 10 before the wall.
    const Case cases[] = {
        {"ours pushed right, far from the wall", eBattleGroupOur, 1000, 900, 150, 1150},
        {"ours pushed right, the push stops before the wall", eBattleGroupOur, 2400, 2300, 150, 2440},
        {"ours pushed right within its distance before the wall", eBattleGroupOur, 2445, 2300, 150, 2445},
        {"ours pushed left, stops at our camp", eBattleGroupOur, 150, 300, 150, 102.5f},
        {"ours already past our camp's bound", eBattleGroupOur, 50, 300, 150, 50},
        {"theirs pushed right, stops at their camp", eBattleGroupEnemy, 2850, 2800, 150, 2897.5f},
        {"theirs pushed left", eBattleGroupEnemy, 1000, 1100, 150, 850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        f.addBuildings();
        Soldier* s = f.addSoldier(c.side, 0, 1, c.x);
        // The source is on the other side; 1 - side relies on the two group values being 0 and 1.
        Soldier* source = f.addSoldier(1 - c.side, 0, 1, c.sourceX);
        s->activeBuffState(f.addBuffRow(buffRow("fixtureBeat", eBuffBeatBack, -1, c.distance)), source);
        f.startClock();
        battle()->setPauseBattle(BATTLE_PASUE_ALL);  // only the push moves them
        // One second is enough for the push to finish, so the position read next is where it came
        // to rest.
        f.step(60);
        EXPECT_NEAR(s->getPositionX(), c.expectedX, 0.5f);
        EXPECT_EQ(s->getCurBuffState(), eBuffNone);
    }
}

TEST(BattleObjBuffs, BeatBackInFlightIsNotRestartedAndTimedBeatBackNeverJumps) {
    BattleFixture f;
    f.addBuildings();
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    Hero* source = f.addHero(eBattleGroupEnemy, 0, 1, 1, 900);
    h->activeBuffState(f.addBuffRow(buffRow("fixtureBeat", eBuffBeatBack, -1, 500)), source);
    f.startClock();
    battle()->setPauseBattle(BATTLE_PASUE_ALL);  // only the push moves them
    f.step();
    // Proves that the first push is still running when the second buff arrives. The source stands
    // at 900, left of the hero, hence direction 1.
    ASSERT_NE(h->getActionByTag(BattleObj::kBeatBackActionTag), nullptr);
    EXPECT_EQ(h->getBeatBackDirection(), 1);
    h->activeBuffState(f.addBuffRow(buffRow("fixtureBeat2", eBuffBeatBack, -1, 50)), source);
    f.step();
    f.step(60);
    // 1000 + 500 = 1500; had the second push been added on top, the hero would end at 1550.
    EXPECT_NEAR(h->getPositionX(), 1500, 0.5f) << "the second push did not restart the first";
    EXPECT_EQ(h->getBeatBackDirection(), 0) << "a hero's jump clears its direction";

    // With a time of 1 instead of -1 the distance of 300 is not travelled: x stays at 1500 rather
    // than reaching 1800, even after 90 frames, which outlast the buff.
    h->activeBuffState(f.addBuffRow(buffRow("fixtureBeatTimed", eBuffBeatBack, 1, 300)), source);
    f.step(90);
    EXPECT_NEAR(h->getPositionX(), 1500, 0.5f);
}

TEST(BattleObjBuffs, ChaosWalksATenthToAnEighthOfTheMapThenTurns) {
    BattleFixture f({.mapWidth = 3000});
    Soldier* s = f.addSoldier(eBattleGroupOur, 0, 1, 1000);
    Soldier* t = f.addSoldier(eBattleGroupEnemy, 0, 1, 1100);
    s->setTarget(t);
    BattleRandom::setSource([] { return 20u; });  // 300 + 20 of the draw over [300, 375)
    // The first call drops the target, draws the length of the walk and turns the unit, but takes
    // nothing off the walk yet. The second call takes off one full move speed, not scaled by the
    // frame time passed in.
    s->procChaosBuffState(1.0f / 60);
    EXPECT_EQ(s->getTarget(), nullptr) << "a confused unit drops its target";
    EXPECT_EQ(s->getChaosWalk(), 320);
    EXPECT_EQ(s->getDirection(), eBattleDirectionLeft) << "turned about";
    s->procChaosBuffState(1.0f / 60);
    EXPECT_FLOAT_EQ(s->getChaosWalkLeft(), 320 - s->getMoveSpeed());
    // The source is shared by whatever draws next, so it must be put back. Only EXPECTs stand in
    // between, so a failed check does not skip this line.
    BattleRandom::clearSource();
}

TEST(BattleObjTargets, SwitchThenTheSwitchersDeathThenTheOldTargetsDeath) {
    BattleFixture f;
    f.addHero(eBattleGroupOur, 0, 1, 1, 100);  // keeps our side alive
    Soldier* a = f.addSoldier(eBattleGroupOur, 0, 1, 300);
    Soldier* b = f.addSoldier(eBattleGroupEnemy, 0, 1, 400);
    Soldier* c = f.addSoldier(eBattleGroupEnemy, 0, 1, 500);
    // Both a and c aim at b, then a moves to c. This leaves b with c as its one attacker and c
    // with a, the two lists that the deaths below go through.
    a->setTarget(b);
    c->setTarget(b);
    a->setTarget(c);
    EXPECT_EQ(b->getTargetedObjs(), std::vector<BattleObj*>{c}) << "the switcher left the old target's list";
    EXPECT_EQ(c->getTargetedObjs(), std::vector<BattleObj*>{a});
    f.startClock();
    a->setBloodValue(0);
    f.step(3);  // dies, leaves the battle, is freed with the frame's pool
    EXPECT_EQ(BSoldiersManager::getInstance()->getSoldiers(eBattleGroupOur).size(), 0u);
    EXPECT_TRUE(c->getTargetedObjs().empty());
    // From here a must not be used, as it has been freed. The death of b goes through its list,
    // finds c and clears its target, which is checked next.
    b->setBloodValue(0);
    f.step(3);  // touches its list of attackers: the freed one must not be in it
    EXPECT_EQ(c->getTarget(), nullptr);
    EXPECT_EQ(BSoldiersManager::getInstance()->getSoldiers(eBattleGroupEnemy).size(), 1u);
}

TEST(BattleObjTargets, ClearingTellsEveryAttacker) {
    BattleFixture f;
    Soldier* t = f.addSoldier(eBattleGroupEnemy, 0, 1, 400);
    Soldier* a = f.addSoldier(eBattleGroupOur, 0, 1, 300);
    Soldier* b = f.addSoldier(eBattleGroupOur, 1, 1, 310);
    a->setTarget(t);
    b->setTarget(t);
    // Setting the same target again must not add a second entry, so the list stays at two.
    a->setTarget(t);
    EXPECT_EQ(t->getTargetedObjs().size(), 2u) << "no duplicates";
    t->clearAllTargetedObjsTargets();
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(b->getTarget(), nullptr);
    EXPECT_TRUE(t->getTargetedObjs().empty());
}

TEST(BattleLanes, LanePointsFromTheTableRowAndTheLayer) {
    BattleFixture f;
    SceneBattleMapsInfo* row = nullptr;
    ASSERT_TRUE(TableSceneBattleMaps::getInstance()->TryGetTableItemByID(0, &row));
    BattleMapManager* m = BattleMapManager::getInstance();
    // Battle lane 0 (drawn first, at the back) is the table's line 2.
    EXPECT_EQ(m->getGroundYLinePosOnBattleLayer(0), engine::Vec2(0, 250));
    EXPECT_EQ(m->getGroundYLinePosOnBattleLayer(1), engine::Vec2(0, 200));
    EXPECT_EQ(m->getGroundYLinePosOnBattleLayer(2), engine::Vec2(0, 150));
    EXPECT_EQ(m->getAirYLinePosOnBattleLayer(0), engine::Vec2(0, static_cast<float>(row->airLineY[2])));
    EXPECT_EQ(m->getAirYLinePosOnBattleLayer(2), engine::Vec2(0, static_cast<float>(row->airLineY[0])));
    EXPECT_EQ(m->getGroundYLinePosOnBattleLayer(3), engine::Vec2(0, 0));
    EXPECT_EQ(m->getAirYLinePosOnBattleLayer(-1), engine::Vec2(0, 0));
    f.battleLayer()->setPositionY(40.7f);
    // 250 - 40 = 210: the layer's y loses its fraction before it is subtracted, where the plain
    // difference would be 209.3.
    EXPECT_EQ(m->getGroundYLinePosOnBattleLayer(0), engine::Vec2(0, 210)) << "follows the layer's current y";
}

TEST(BattleLanes, MissingMapRowLeavesLanesAtZero) {
    BattleFixture f;
    // Released before the table is emptied, so that the getInstance below makes a new manager that
    // finds no row. Lane 1 is a valid lane, so its zero comes from the absent row and not from the
    // range check.
    BattleMapManager::release();
    Json::Value none(Json::arrayValue);
    TableSceneBattleMaps::getInstance()->loadFromJson(none);
    EXPECT_EQ(BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(1), engine::Vec2(0, 0));
}

}  // namespace
