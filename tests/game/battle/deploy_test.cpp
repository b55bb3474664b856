// Soldier records, the hidden pool, our and the enemy's deployment, the army support soldiers and
// the dead counters, over the battle fixture.

#include <gtest/gtest.h>
#include <json/value.h>

#include <deque>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BSoldierDeploy.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/BattleSeamsWiring.h"
#include "Logic/Battle/Drop.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableYSoldiersDetails.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "engine/Log.h"

namespace {

BSoldiersManager* soldiers() {
    return BSoldiersManager::getInstance();
}
BArmySoldiersManager* army() {
    return BArmySoldiersManager::getInstance();
}

Json::Value entry(int type, int level, int count) {
    Json::Value e;
    e["type"] = type;
    // A level of 0 or less is left out of the entry altogether, which is how a test builds a reply
    // without one.
    if (level > 0) e["level"] = level;
    e["count"] = count;
    return e;
}

// The battle's draws return these values in turn, then 0.
class ScriptedDraws {
  public:
    // The source captures this object, so the draws must not outlast it; the destructor takes the
    // source away again. Declare it inside the test whose draws it should control.
    explicit ScriptedDraws(std::vector<uint32_t> values) : values_(values.begin(), values.end()) {
        BattleRandom::setSource([this] {
            // Running dry is not an error. A draw of 0 picks the first candidate, which keeps
            // later choices predictable.
            if (values_.empty()) return uint32_t(0);
            uint32_t v = values_.front();
            values_.pop_front();
            return v;
        });
    }
    ~ScriptedDraws() { BattleRandom::clearSource(); }

  private:
    std::deque<uint32_t> values_;
};

// Fixed enemy deployment: a wait of exactly `wait` s, batches of exactly `batch`, gaps of `gap` s.
// Also puts a hero of ours on the field, so the battle does not end at once.
void fixDeployment(BattleFixture& f, int wait, int batch, int gap) {
    f.addHero(eBattleGroupOur, 0, 1, 1, 100);
    // The wait and the batch each take two constants. Giving both the same value leaves nothing to
    // the draw, so the timing can be checked to the frame.
    f.setConstant(46, wait);
    f.setConstant(47, wait);
    f.setConstant(48, batch);
    f.setConstant(49, batch);
    f.setConstant(50, gap);
}

// Stands in for the soldier buttons and records what the battle tells them. It registers itself
// for its lifetime. A test sets ready to hold a deployment back, and reads deployed and
// armyPresses afterwards.
class FakeButtons : public SoldierButtonsPort {
  public:
    FakeButtons() { SoldierButtons::setCurrent(this); }
    ~FakeButtons() override { SoldierButtons::setCurrent(nullptr); }
    bool isSoldierButtonReady(int index) override { return ready; }
    void onSoldierDeployed(int index, int level, int remaining, float coolDown) override {
        deployed.push_back({index, level, remaining, coolDown});
    }
    void pressArmyButton() override {
        ++armyPresses;
        // Pressing really starts the army support, so that a test can follow the press through to
        // the soldier that appears.
        army()->startArmySoldiers(eBattleGroupOur);
        bubble = true;
    }
    bool isShowingArmyPaopao() override { return bubble; }
    void hideArmyPaopao() override { bubble = false; }

    struct Deployed {
        int index, level, remaining;
        float coolDown;
    };
    bool ready = true;
    std::vector<Deployed> deployed;
    int armyPresses = 0;
    bool bubble = false;
};

TEST(SoldierRecords, FromTheLineUpAndCampaignReplies) {
    BattleFixture f;
    Json::Value reply;
    reply["soldiers"].append(entry(0, 2, 3));
    reply["soldiers"].append(entry(1, 1, 0));  // not taking part
    reply["soldiers"].append(entry(2, 0, 2));  // no level: 1
    reply["soldiers"].append(entry(9, 1, 1));  // no row: kept, no cool-down
    soldiers()->initBSoldierInfos(reply, eBattleGroupOur);
    const auto& ours = soldiers()->getBSoldierInfos(eBattleGroupOur);
    // Four entries come in and three records are kept: the one with count 0 is dropped. The total
    // of 6 below is 3 + 2 + 1, so the type without a table row still counts.
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_EQ(ours[0]->type, 0);
    EXPECT_EQ(ours[1]->level, 1);
    EXPECT_FLOAT_EQ(ours[0]->coolDownTime,
                    TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 2)->cd);
    EXPECT_FLOAT_EQ(ours[1]->coolDownTime,
                    TableSoldiersDetails::getInstance()->TryGetTableItemByID(2, 1)->cd);
    EXPECT_FLOAT_EQ(ours[2]->coolDownTime, 0.0f);
    EXPECT_EQ(soldiers()->getSoldiersTotalNum(eBattleGroupOur), 6);
    // The lookup is by soldier type, not by place in the list: type 2 is the second record, and
    // the dropped type 1 gives null.
    EXPECT_EQ(soldiers()->getOneBSoldierInfo(eBattleGroupOur, 2), ours[1]);
    EXPECT_EQ(soldiers()->getOneBSoldierInfo(eBattleGroupOur, 1), nullptr);

    // The scripted first battle: every record goes every half second; a new reply replaces the old.
    UserManager::getInstance()->setGuideStep(1);
    // At this guide step the cool-down is 0.5 s for all three records, even for type 9, which has
    // no table row. The size is still 3, so the second reply has not been added to the first.
    soldiers()->initBSoldierInfos(reply, eBattleGroupOur);
    ASSERT_EQ(soldiers()->getBSoldierInfos(eBattleGroupOur).size(), 3u);
    for (const BSoldierInfo* info : soldiers()->getBSoldierInfos(eBattleGroupOur))
        EXPECT_FLOAT_EQ(info->coolDownTime, 0.5f);
    // The guide step lives in a singleton, so it is put back before other records are read.
    UserManager::getInstance()->setGuideStep(0);

    // A campaign level: every element, with its look level and the enemy table's cool-down.
    Json::Value level;
    Json::Value e = entry(3, 4, 0);
    e["iconLevel"] = 6;
    level["soldierList"].append(e);
    level["soldierList"].append(entry(5, 2, 4));
    soldiers()->initEnemyBSoldierInfos_PVE(level);
    const auto& enemy = soldiers()->getBSoldierInfos(eBattleGroupEnemy);
    ASSERT_EQ(enemy.size(), 2u);
    // Unlike the ordinary line-up, a campaign level keeps an entry with count 0. A missing look
    // level is stored as -1.
    EXPECT_EQ(enemy[0]->count, 0);
    EXPECT_EQ(enemy[0]->iconLevel, 6);
    EXPECT_EQ(enemy[1]->iconLevel, -1);
    // The cool-down is checked against the enemy's own soldier table, not the one used for our
    // soldiers above.
    EXPECT_FLOAT_EQ(enemy[1]->coolDownTime,
                    TableYSoldiersDetails::getInstance()->TryGetTableItemByID(5, 2)->cd);
}

TEST(SoldierRecords, OursBeyondTheSixButtonsAreDroppedWithALogLine) {
    BattleFixture f;
    Json::Value reply;
    // Eight types for six buttons: types 0 to 5 stay for our side, while 6 and 7 are dropped and
    // logged. The same reply gives the enemy all eight.
    for (int t = 0; t < 8; ++t) reply["soldiers"].append(entry(t, 1, 2));
    engine::LogCapture log;
    soldiers()->initBSoldierInfos(reply, eBattleGroupOur);
    soldiers()->initBSoldierInfos(reply, eBattleGroupEnemy);
    ASSERT_EQ(soldiers()->getBSoldierInfos(eBattleGroupOur).size(), 6u);
    EXPECT_EQ(soldiers()->getBSoldierInfos(eBattleGroupOur).back()->type, 5) << "the first six are kept";
    EXPECT_TRUE(log.contains("soldier type 6 dropped"));
    EXPECT_TRUE(log.contains("soldier type 7 dropped"));
    EXPECT_EQ(soldiers()->getBSoldierInfos(eBattleGroupEnemy).size(), 8u) << "the enemy has no buttons";
}

TEST(SoldierPool, EverySoldierIsCreatedHiddenOnALaneDrawnAtCreation) {
    BattleFixture f;
    f.addBuildings();
    f.addSoldierRecord(eBattleGroupOur, 0, 1, 3);
    f.addSoldierRecord(eBattleGroupEnemy, 2, 1, 2);  // flying
    // One draw for each soldier, our three first and then the enemy's two. The lane comes out as 2
    // minus the draw: ours are created on lanes 2, 1, 0 and the enemy's on 1, 2. As the last
    // created goes first, they are deployed as 0, 1, 2 and 2, 1.
    ScriptedDraws draws({0, 1, 2, 1, 0});
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    EXPECT_EQ(soldiers()->getHiddenSoldiersNum(eBattleGroupOur, 0), 3);
    EXPECT_EQ(soldiers()->getHiddenSoldiersNum(eBattleGroupEnemy, 0), 2);
    EXPECT_TRUE(soldiers()->getSoldiers(eBattleGroupOur).empty());
    EXPECT_FALSE(soldiers()->isAllDead(eBattleGroupOur));
    // Remembered so that the end of the test can show that deployment takes no further draws. A
    // draw there would shift every later random choice of the battle.
    const uint64_t drawsAfterLoad = BattleRandom::drawCount();

    BattleMapManager* map = BattleMapManager::getInstance();
    struct Expect {
        int side, lane, z;
    };
    // Deployment takes the last created soldier first.
    const Expect order[] = {{0, 0, 600}, {0, 1, 800}, {0, 2, 1000}, {1, 2, 900}, {1, 1, 700}};
    int crystal = 0;
    for (const Expect& e : order) {
        SCOPED_TRACE(testing::Message() << "side " << e.side << " lane " << e.lane);
        Soldier* s = soldiers()->createSoldier(0, e.side);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->getParent(), f.battleLayer());
        // On the ground the lanes lie at 600, 800 and 1000. A flying soldier is drawn 100 behind
        // the ground soldiers of his lane: 900 on lane 2 and 700 on lane 1.
        EXPECT_EQ(s->getZOrder(), e.z);
        const bool air = e.side == eBattleGroupEnemy;
        const float y =
            air ? map->getAirYLinePosOnBattleLayer(e.lane).y : map->getGroundYLinePosOnBattleLayer(e.lane).y;
        // The lane's y is cut to a whole number before it is used, so the expected value goes
        // through int as well.
        EXPECT_FLOAT_EQ(s->getPositionY(), static_cast<float>(static_cast<int>(y)));
        EXPECT_FLOAT_EQ(s->getPositionX(), e.side == eBattleGroupEnemy ? f.options().mapWidth : 0.0f);
        EXPECT_EQ(s->getDirection(),
                  e.side == eBattleGroupEnemy ? eBattleDirectionLeft : eBattleDirectionRight);
        EXPECT_NE(s->getGenSkill(), nullptr);
        // The drops of the enemy's soldiers are added up one by one, to be compared with the
        // side's total further down.
        if (e.side == eBattleGroupEnemy)
            crystal += BattleEngine::getInstance()->calculateEnemySoldierDropedWaterCrystalNum(s);
    }
    EXPECT_EQ(BattleRandom::drawCount(), drawsAfterLoad) << "deployment draws no lane";
    EXPECT_GT(crystal, 0);
    EXPECT_EQ(soldiers()->getEnemyAllSoldiersWaterCrystalNum(), crystal);
    // The pool is not refilled. Both an emptied pool and an index without a record give null, so
    // callers have to check.
    EXPECT_EQ(soldiers()->createSoldier(0, eBattleGroupOur), nullptr) << "the pool is empty";
    EXPECT_EQ(soldiers()->createSoldier(7, eBattleGroupOur), nullptr);
}

TEST(OurDeployment, ButtonRespectsCoolDownAndCountAndAutoBattleWaitsForTheButtons) {
    BattleFixture f;
    BSoldierInfo* info = f.addSoldierRecord(eBattleGroupOur, 0, 1, 3, 1.0f);
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    f.startClock();
    ASSERT_NE(soldiers()->deploySoldier(0, eBattleGroupOur), nullptr);
    EXPECT_EQ(info->deployed, 1);
    // A deployment starts the cool-down at its full length, and until it has run out the same
    // button gives null without touching the count.
    EXPECT_FLOAT_EQ(info->coolDownLeft, 1.0f);
    EXPECT_EQ(soldiers()->deploySoldier(0, eBattleGroupOur), nullptr) << "still cooling down";
    EXPECT_EQ(soldiers()->deploySoldier(3, eBattleGroupOur), nullptr) << "no such button";
    // 30 frames are half of the 1 s cool-down, so the next try still fails. Another 31 make 61
    // frames, just past the end.
    f.step(30);
    EXPECT_EQ(soldiers()->deploySoldier(0, eBattleGroupOur), nullptr);
    f.step(31);
    EXPECT_FLOAT_EQ(info->coolDownLeft, 0.0f);
    ASSERT_NE(soldiers()->deploySoldier(0, eBattleGroupOur), nullptr);
    EXPECT_EQ(soldiers()->getSoldiers(eBattleGroupOur).size(), 2u);

    // Auto battle deploys the rest as the button's clock comes round, and tells the button.
    FakeButtons buttons;
    buttons.ready = false;
    BattleEngine::getInstance()->setAutoBattle(true);
    // 90 frames are 1.5 s, so the record's own cool-down is long over and the button alone holds
    // the soldier back. Auto battle needs both.
    f.step(90);
    EXPECT_EQ(info->deployed, 2) << "the button's clock is not round yet";
    buttons.ready = true;
    f.step();
    EXPECT_EQ(info->deployed, 3);
    ASSERT_EQ(buttons.deployed.size(), 1u);
    EXPECT_EQ(buttons.deployed[0].index, 0);
    EXPECT_EQ(buttons.deployed[0].level, 1);
    EXPECT_EQ(buttons.deployed[0].remaining, 0);
    EXPECT_FLOAT_EQ(buttons.deployed[0].coolDown, 1.0f);
    // The count of 3 is used up. Two more seconds of auto battle with a ready button must change
    // nothing.
    f.step(120);
    EXPECT_EQ(info->deployed, 3) << "none left";
    EXPECT_FALSE(soldiers()->isAllDead(eBattleGroupOur)) << "all deployed, but alive";
}

// The frames at which the enemy's live list grows, over `frames` frames.
std::vector<int> enemyDeployFrames(BattleFixture& f, int frames) {
    // A frame is listed once for each soldier that appeared in it, so two in one frame give two
    // equal entries. If the list shrinks nothing is added, and the next frame is compared with the
    // smaller size.
    std::vector<int> out;
    size_t alive = soldiers()->getSoldiers(eBattleGroupEnemy).size();
    for (int i = 1; i <= frames; ++i) {
        f.step();
        const size_t now = soldiers()->getSoldiers(eBattleGroupEnemy).size();
        for (size_t k = alive; k < now; ++k) out.push_back(i);
        alive = now;
    }
    return out;
}

TEST(EnemyDeployment, BatchesWaitThenGoOneGapApart) {
    BattleFixture f;
    fixDeployment(f, 4, 3, 1);
    f.addSoldierRecord(eBattleGroupEnemy, 0, 1, 10);
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    f.step(120);
    EXPECT_TRUE(soldiers()->getSoldiers(eBattleGroupEnemy).empty()) << "nothing before the clock is set up";
    f.startClock();
    // 1040 frames: the eight gaps below add up to 1020, and a ninth soldier would come at 1080.
    // The window therefore ends safely between two deployments.
    const std::vector<int> got = enemyDeployFrames(f, 60 * 17 + 20);
    // Waits 4 s, three soldiers 1 s apart, then the next batch after another 4 s (frames between
    // deployments, a frame's rounding either way).
    const int gaps[] = {240, 60, 60, 240, 60, 60, 240, 60};
    ASSERT_EQ(got.size(), std::size(gaps));
    // The first entry is measured from the start of the clock and the later ones from the soldier
    // before, so a rounding error of one frame does not build up over the list.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i] - (i ? got[i - 1] : 0), gaps[i], 1) << "soldier " << i;
    EXPECT_EQ(soldiers()->getBSoldierInfos(eBattleGroupEnemy)[0]->deployed, 8);
}

TEST(EnemyDeployment, NeverMoreThanFifteenAlive) {
    BattleFixture f;
    // With no wait, no gap and a batch of 100 that the 20 soldiers cannot fill, nothing but the
    // limit on living soldiers can stop the deployment.
    fixDeployment(f, 0, 100, 0);
    f.addSoldierRecord(eBattleGroupEnemy, 0, 1, 20);
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    f.startClock();
    size_t most = 0;
    for (int i = 0; i < 60; ++i) {
        f.step();
        most = std::max(most, soldiers()->getSoldiers(eBattleGroupEnemy).size());
    }
    EXPECT_EQ(most, 15u);
    ASSERT_EQ(soldiers()->getBSoldierInfos(eBattleGroupEnemy)[0]->deployed, 15);
    // One dies and leaves: the next one takes its place.
    soldiers()->getSoldiers(eBattleGroupEnemy).front()->setBloodValue(0);
    // A soldier with no hit points stays on the list until his death has played out, so his place
    // is free only after some frames. Up to 300 are allowed for that.
    ASSERT_TRUE(
        f.stepUntil([] { return soldiers()->getBSoldierInfos(eBattleGroupEnemy)[0]->deployed == 16; }, 300));
    EXPECT_EQ(soldiers()->getSoldiers(eBattleGroupEnemy).size(), 15u);
}

TEST(EnemyDeployment, SpentAndCoolingTypesAreNotPickedAndTheBatchWaits) {
    BattleFixture f;
    fixDeployment(f, 0, 3, 0);
    f.addSoldierRecord(eBattleGroupEnemy, 0, 1, 1);
    // The first pick takes type 0, whose only soldier is then spent. The second takes type 1,
    // which cools down for 1000 s. No candidate is left for the third, so the batch stands at 2 of
    // 3.
    f.addSoldierRecord(eBattleGroupEnemy, 1, 1, 5, 1000);
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    f.startClock();
    ScriptedDraws draws({0});  // picks the first candidate each time
    f.step(60);
    const auto& infos = soldiers()->getBSoldierInfos(eBattleGroupEnemy);
    EXPECT_EQ(infos[0]->deployed, 1);
    EXPECT_EQ(infos[1]->deployed, 1) << "type 0 was spent, type 1 then cools down for good";
    EXPECT_EQ(soldiers()->getEnemyBatchCount(), 2) << "no candidate: the batch does not advance";
    EXPECT_EQ(soldiers()->getEnemyBatchSize(), 3);
}

TEST(SoldierSide, AllDeadOnlyWhenEveryRecordIsSpentAndNobodyIsLeft) {
    BattleFixture f;
    // With no records and nobody on the field a side counts as dead, so records have to be loaded
    // before this is asked about a side that should fight.
    EXPECT_TRUE(soldiers()->isAllDead(eBattleGroupOur)) << "no records";
    BSoldierInfo* info = f.addSoldierRecord(eBattleGroupOur, 0, 1, 1);
    soldiers()->loadAllSoldiersBeforeAndAddToMap();
    EXPECT_FALSE(soldiers()->isAllDead(eBattleGroupOur)) << "not deployed yet";
    f.startClock();
    Soldier* s = soldiers()->deploySoldier(0, eBattleGroupOur);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(soldiers()->isAllDead(eBattleGroupOur));
    // The side is not dead at once: the soldier must leave the field first. His record must have
    // one dead by the time the wait is over.
    s->setBloodValue(0);
    ASSERT_TRUE(f.stepUntil([] { return soldiers()->isAllDead(eBattleGroupOur); }, 300));
    EXPECT_EQ(info->dead, 1);
}

// An army soldier's death counts on the ordinary record of its type as well (the result's lost
// soldiers), and on every army record of its type and level as it leaves.
TEST(DeadCounters, ArmyDeathsCountOnTheirTypesRecordAndOnEveryMatchingArmyRecord) {
    BattleFixture f;
    BSoldierInfo* ours = f.addSoldierRecord(eBattleGroupOur, 0, 1, 5);
    BSoldierInfo* theirs = f.addSoldierRecord(eBattleGroupEnemy, 0, 1, 5);
    BSoldierInfo* ourArmy = f.addArmyRecord(eBattleGroupOur, 0, 1, 5);
    BSoldierInfo* ourArmyAgain = f.addArmyRecord(eBattleGroupOur, 0, 1, 2);
    BSoldierInfo* ourOtherLevel = f.addArmyRecord(eBattleGroupOur, 0, 2, 2);
    BSoldierInfo* theirArmy = f.addArmyRecord(eBattleGroupEnemy, 0, 1, 5);
    // A hero of ours keeps the battle going while the soldiers of both sides die.
    f.addHero(eBattleGroupOur, 0, 1, 1, 100);
    Soldier* a = f.addSoldier(eBattleGroupOur, 0, 1, 300);
    Soldier* b = f.addSoldier(eBattleGroupEnemy, 0, 1, 2000);
    Soldier* c = f.addArmySoldier(eBattleGroupOur, 0, 1, 320);
    Soldier* d = f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2100);
    Soldier* e = f.addSoldier(eBattleGroupEnemy, 1, 1, 2200);  // no record of its type
    f.startClock();
    for (Soldier* s : {a, b, c, d, e}) s->setBloodValue(0);
    ASSERT_TRUE(f.stepUntil(
        [] {
            return soldiers()->getSoldiers(0).empty() && soldiers()->getSoldiers(1).empty() &&
                   army()->getArmySoldiers(0).empty() && army()->getArmySoldiers(1).empty();
        },
        300));
    // Our soldier a and our army soldier c make the 2. On the other side b and d do the same,
    // while e has no record of his type and is counted nowhere.
    EXPECT_EQ(ours->dead, 2);
    EXPECT_EQ(theirs->dead, 2);
    EXPECT_EQ(ourArmy->dead, 1);
    // The one death of c shows on both army records of type 0, level 1, so these counters must not
    // be added up as soldiers lost. The record of level 2 stays at 0.
    EXPECT_EQ(ourArmyAgain->dead, 1);
    EXPECT_EQ(ourOtherLevel->dead, 0);
    EXPECT_EQ(theirArmy->dead, 1);
}

TEST(EnemyDrops, OnlyOrdinaryEnemySoldiersLeaveWaterCrystal) {
    BattleFixture f;
    f.addBuildings();
    // The enemy's line-up record gives the drops their spares.
    soldiers()->addBSoldierInfo(eBattleGroupEnemy, {0, 1, 1, 2, 0});
    f.addHero(eBattleGroupOur, 0, 1, 1, 100);
    Soldier* ours = f.addSoldier(eBattleGroupOur, 0, 1, 300);
    Soldier* theirs = f.addSoldier(eBattleGroupEnemy, 0, 1, 2000);
    Soldier* theirArmy = f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2100);
    BDropsManager::getInstance()->createDropsList();
    BDropsManager::getInstance()->addDropsToMap();
    // Worked out while the soldier is alive, so that it does not depend on what his death changes.
    const int crystal = BattleEngine::getInstance()->calculateEnemySoldierDropedWaterCrystalNum(theirs);
    f.startClock();
    // Three soldiers die, but one drop may appear: ours leaves none, and neither does the enemy's
    // army soldier.
    for (Soldier* s : {ours, theirs, theirArmy}) s->setBloodValue(0);
    ASSERT_TRUE(f.stepUntil(
        [] { return soldiers()->getSoldiers(1).empty() && army()->getArmySoldiers(1).empty(); }, 300));
    // The soldiers are gone from their lists by now; five more frames give the drop time to become
    // active.
    f.step(5);
    const std::vector<Drop*> lying = BDropsManager::getInstance()->getActiveDrops();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_GT(crystal, 0);
    EXPECT_EQ(lying[0]->getWaterCrystalNum(), crystal);
}

TEST(EnemyArmy, StartsWhenOurSoldierPassesAQuarterNeverAgainstTheBoss) {
    struct Case {
        // The border itself counts: with 3000 / 4 = 750, a soldier at 749 does not start the
        // enemy's army and one at 750 does. Against the boss even 2000 starts nothing.
        BattleType type;
        float x;
        bool started;
    };
    // Map width 3000: a quarter is 750.
    const Case cases[] = {{ePvpBattleType, 749, false},
                          {ePvpBattleType, 750, true},
                          {ePveBattleType, 900, true},
                          {eWorldBossBattleType, 2000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " x " << c.x);
        BattleFixture f({.battleType = c.type});
        f.addHero(eBattleGroupOur, 0, 1, 1, 100);
        Soldier* s = f.addSoldier(eBattleGroupOur, 0, 1, 300);
        ASSERT_NE(f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2500, false), nullptr);
        f.startClock();
        f.step();
        // The soldier is put in place after the first update, so the start is seen to come from
        // his position and not from the beginning of the battle.
        s->setPositionX(c.x);
        f.step();
        EXPECT_EQ(army()->isArmySoldiersStart(eBattleGroupEnemy), c.started);
    }
}

TEST(ArmySupport, RevealedOnePerIntervalInOrder) {
    BattleFixture f;
    f.setConstant(181, 30000);  // 3 s
    f.addArmyRecord(eBattleGroupOur, 0, 1, 3);
    f.addArmyRecord(eBattleGroupEnemy, 0, 1, 2);
    army()->setArmyIconID(eBattleGroupOur, 2);
    // The whole support is created here, hidden at its side's edge of the map: x 0 for ours and
    // the map's width for the enemy. Starting the army later only reveals these soldiers.
    army()->loadAllArmySoldiersBeforeAndAddToMap();
    const auto& ours = army()->getArmySoldiers(eBattleGroupOur);
    ASSERT_EQ(ours.size(), 3u);
    for (Soldier* s : ours) {
        EXPECT_FALSE(s->isVisible());
        EXPECT_FLOAT_EQ(s->getPositionX(), 0.0f);
        EXPECT_NE(s->getGenSkill(), nullptr);
    }
    EXPECT_FLOAT_EQ(army()->getArmySoldiers(eBattleGroupEnemy)[0]->getPositionX(), f.options().mapWidth);
    f.startClock();
    army()->startArmySoldiers(eBattleGroupOur);
    auto visible = [&] {
        int n = 0;
        for (Soldier* s : ours) n += s->isVisible();
        return n;
    };
    std::vector<int> revealFrames;
    // Three intervals of 180 frames take 540, so 600 frames leave room for the last. A frame is
    // recorded when the number of visible soldiers rises.
    for (int i = 1, last = 0; i <= 60 * 10; ++i) {
        f.step();
        if (visible() > last) revealFrames.push_back(i), last = visible();
    }
    // One interval apart, the first one interval after the start (a frame's rounding either way).
    ASSERT_EQ(revealFrames.size(), 3u);
    // The first interval is counted from the start of the army, so even the first soldier comes
    // after about 180 frames and not at once.
    for (int k = 0, prev = 0; k < 3; prev = revealFrames[k], ++k)
        EXPECT_NEAR(revealFrames[k] - prev, 180, 1) << k;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(ours[k]->isVisible()) << "in vector order";
    for (Soldier* s : army()->getArmySoldiers(eBattleGroupEnemy))
        EXPECT_FALSE(s->isVisible()) << "not started";
}

TEST(ArmySupport, HiddenSoldiersKeepTheSideAlive) {
    BattleFixture f;
    f.setConstant(181, 1000);  // 0.1 s
    f.addBuildings();
    f.addArmyRecord(eBattleGroupOur, 0, 1, 2);
    army()->loadAllArmySoldiersBeforeAndAddToMap();
    f.startClock();
    // Five seconds without a hero or an ordinary soldier would otherwise mean defeat. The two
    // hidden soldiers must hold it off although their army has not been started.
    f.step(300);
    EXPECT_EQ(BattleEngine::getInstance()->getBattleResult(), eBattleResultNone)
        << "no hero, no soldier, but two army soldiers waiting";
    EXPECT_FALSE(army()->isAllArmySoldiersDead(eBattleGroupOur));
    army()->startArmySoldiers(eBattleGroupOur);
    ASSERT_TRUE(f.stepUntil([] { return army()->getArmySoldiers(0)[0]->isVisible(); }, 30));
    army()->getArmySoldiers(eBattleGroupOur)[0]->setBloodValue(0);
    // When the first one leaves, the second moves up to index 0, which is why the lines below use
    // index 0 again.
    ASSERT_TRUE(f.stepUntil([] { return army()->getArmySoldiers(0).size() == 1; }, 300));
    // The second may already be out; kill it once it is.
    ASSERT_TRUE(f.stepUntil([] { return army()->getArmySoldiers(0)[0]->isVisible(); }, 30));
    EXPECT_EQ(BattleEngine::getInstance()->getBattleResult(), eBattleResultNone);
    army()->getArmySoldiers(eBattleGroupOur)[0]->setBloodValue(0);
    // The defeat comes only once the last army soldier has left the field, not as soon as his hit
    // points are gone.
    ASSERT_TRUE(
        f.stepUntil([] { return BattleEngine::getInstance()->getBattleResult() != eBattleResultNone; }, 300));
    EXPECT_EQ(BattleEngine::getInstance()->getBattleResult(), eBattleResultLose);
}

TEST(ArmySupport, AutoBattlePressesTheArmyButtonOnceAndTheBubbleHides) {
    BattleFixture f;
    f.setConstant(181, 1000);
    f.addArmyRecord(eBattleGroupOur, 0, 1, 1);
    army()->loadAllArmySoldiersBeforeAndAddToMap();
    FakeButtons buttons;
    BattleEngine::getInstance()->setAutoBattle(true);
    // Auto battle is already on, but without a running clock it must not press. The two frames
    // after startClock are then enough for the press.
    f.step(10);
    EXPECT_EQ(buttons.armyPresses, 0) << "not before the clock is set up";
    f.startClock();
    f.step(2);
    EXPECT_EQ(buttons.armyPresses, 1);
    EXPECT_TRUE(army()->isArmySoldiersStart(eBattleGroupOur));
    ASSERT_TRUE(f.stepUntil([] { return army()->getArmySoldiers(0)[0]->isVisible(); }, 30));
    EXPECT_TRUE(buttons.bubble) << "the soldier is still at the screen's edge";
    // x 300 brings the soldier away from the edge, and the next update takes the bubble down. The
    // press count is checked again to show that auto battle does not press a second time.
    army()->getArmySoldiers(eBattleGroupOur)[0]->setPositionX(300);
    f.step();
    EXPECT_FALSE(buttons.bubble);
    EXPECT_EQ(buttons.armyPresses, 1);
}

TEST(ArmySupport, RecordsFromRepliesAndTheHomeSideWiring) {
    BattleFixture f;
    // Connects the home side's calls to the battle managers. It has to come first, because the
    // enemy's support below is handed over through HomeSceneSeams and not to the manager directly.
    BattleSeamsWiring::wireAll();
    Json::Value reply;
    reply["soldiers"].append(entry(0, 2, 3));
    reply["soldiers"].append(entry(1, 1, 0));  // kept, creates nobody
    reply["icon"] = 4;
    HomeSceneSeams::battle().initEnemyArmySoldierInfos(reply);
    const auto& enemy = army()->getArmySoldierInfos(eBattleGroupEnemy);
    ASSERT_EQ(enemy.size(), 2u);
    // Army records keep an entry with count 0, unlike the ordinary line-up, which drops it. It
    // adds nobody when the soldiers are created.
    EXPECT_EQ(enemy[1]->count, 0);
    EXPECT_FLOAT_EQ(enemy[0]->coolDownTime,
                    TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 2)->cd);
    EXPECT_TRUE(army()->hasArmySoldiersGroup(eBattleGroupEnemy));
    EXPECT_FALSE(army()->hasArmySoldiersGroup(eBattleGroupOur));
    EXPECT_EQ(army()->getArmyIconID(eBattleGroupEnemy), 4);
    EXPECT_EQ(army()->getOurArmySoldiersNum(), 0) << "the enemy's do not count as ours";

    army()->initArmySoldierInfos(reply, eBattleGroupOur);
    EXPECT_EQ(army()->getOurArmySoldiersNum(), 3);
    // Side 0 is ours: the icon 4 that came with the reply is replaced by 9.
    HomeSceneSeams::battle().setArmyIconID(0, 9);
    EXPECT_EQ(army()->getArmyIconID(eBattleGroupOur), 9);

    // The player's received support (campaign battles) and its icon.
    Json::Value support;
    support["soldiers"].append(entry(3, 2, 4));
    support["icon"] = 5;
    // The support is stored with the home side's manager first, and initOurArmySoldierInfos then
    // reads it from there. It replaces our earlier records: the number goes from 3 to 4, not to 7.
    ArmyManager::getInstance()->setMineGroupSupportSoldierListByJsonData(support);
    army()->initOurArmySoldierInfos();
    ASSERT_EQ(army()->getArmySoldierInfos(eBattleGroupOur).size(), 1u);
    EXPECT_EQ(army()->getArmySoldierInfos(eBattleGroupOur)[0]->type, 3);
    EXPECT_EQ(army()->getOurArmySoldiersNum(), 4);
    EXPECT_EQ(army()->getArmyIconID(eBattleGroupOur), 5);

    // The line-up's bonus rates.
    Json::Value lineup;
    // The place in the array decides the meaning: first the reputation rate, then the rate for
    // robbed resources, then the one for experience. Three different values would show a mix-up.
    lineup["additions"].append(0.1);
    lineup["additions"].append(0.2);
    lineup["additions"].append(0.3);
    BattleConfigurationManager::getInstance()->setBattleConfigurationInfoToLib(lineup);
    EXPECT_FLOAT_EQ(army()->getArmyReputationAddRate(), 0.1f);
    EXPECT_FLOAT_EQ(army()->getArmyRobResAddRate(), 0.2f);
    EXPECT_FLOAT_EQ(army()->getArmyExpAddRate(), 0.3f);

    army()->loadAllArmySoldiersBeforeAndAddToMap();
    // Our 4 come from the received support. The enemy's 3 come from the first record alone.
    EXPECT_EQ(army()->getArmySoldiers(eBattleGroupOur).size(), 4u);
    EXPECT_EQ(army()->getArmySoldiers(eBattleGroupEnemy).size(), 3u) << "the empty record creates none";
}

// A side has army support only when a record arrives: an empty list leaves it without.
TEST(ArmySupport, AnEmptyListIsNoArmy) {
    BattleFixture f;
    Json::Value empty;
    // The list is present but empty, and an icon comes with it. The icon alone must not make the
    // side look as if it had support.
    empty["soldiers"] = Json::Value(Json::arrayValue);
    empty["icon"] = 2;
    for (int side : {eBattleGroupOur, eBattleGroupEnemy}) {
        army()->initArmySoldierInfos(empty, side);
        EXPECT_FALSE(army()->hasArmySoldiersGroup(side)) << side;
    }
    // The same reply also goes the way of the received support, which must come to the same answer
    // as the direct call above.
    ArmyManager::getInstance()->setMineGroupSupportSoldierListByJsonData(empty);
    army()->initOurArmySoldierInfos();
    EXPECT_FALSE(army()->hasArmySoldiersGroup(eBattleGroupOur));
    // Auto battle then has no army button to press.
    BattleEngine::getInstance()->setAutoBattle(true);
    f.startClock();
    f.step(3);
    EXPECT_FALSE(army()->isArmySoldiersStarted(eBattleGroupOur));
}

}  // namespace
