// Water-crystal drops: one per enemy unit of the line-ups, handed out as enemy units leave, lying
// for a second of running battle clock, collected and credited to the HUD.

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"

namespace {

// The fixture's HUD that also records the crystal that drops credit.
class DropHud : public FakeBattleHud {
  public:
    explicit DropHud(engine::Node* parent) : FakeBattleHud(parent) {}
    // Replaces the fixture's version and keeps both the sum and the number of calls, so a test can
    // tell one credit of the right size from several smaller ones.
    void addWaterCrystalGetNum(int n) override {
        credited += n;
        ++credits;
    }
    int credited = 0;
    int credits = 0;
};

BDropsManager* drops() {
    return BDropsManager::getInstance();
}

// Sets up a running battle with spare drops on the map. The line-up records and heroes go in
// before createDropsList(), because the drops are counted from them.
struct DropBattle {
    DropBattle() : hud(f.battleLayer()) {
        // Makes this HUD the current one, so that collected drops are credited to its counters.
        BattleHud::setCurrent(&hud);
        f.addBuildings();
        // The fourth value is the head count: 2 here and 1 in the next record give three enemy
        // soldiers. The 5 of our own record must not add any drops.
        BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupEnemy, {0, 1, 1, 2, 0});
        BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupEnemy, {2, 1, 1, 1, 0});
        BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupOur, {0, 1, 1, 5, 0});
        enemyHero = f.addHero(eBattleGroupEnemy, 0, 1, 1, 1500);
        ourHero = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
        drops()->createDropsList();
        drops()->addDropsToMap();
        f.startClock();
    }
    // Must stay declared before hud: members are built in declaration order, and hud needs the
    // battle layer of a finished fixture.
    BattleFixture f;
    DropHud hud;
    Hero* enemyHero = nullptr;
    Hero* ourHero = nullptr;
};

TEST(BattleDrops, OnePerEnemySoldierOfTheLineUpAndPerEnemyHeroAllHiddenOnTheMap) {
    DropBattle b;
    const std::vector<Drop*> spare = drops()->getUnDrops();
    ASSERT_EQ(spare.size(), 4u) << "three enemy soldiers in the records and one enemy hero";
    for (Drop* d : spare) {
        EXPECT_EQ(d->getParent(), b.f.battleLayer());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->getAni()->getAnimation()->getCurrentMovementID(), "Default");
        EXPECT_EQ(d->getGameObjType(), eGameObjDrop);
    }
}

TEST(BattleDrops, LiesOneSecondOfRunningClockThenPlaysCollectAndIsCredited) {
    DropBattle b;
    // This soldier joins after the drop list was built, so it adds no drop of its own but uses up
    // one of the four: 4 - 1 = 3 spare.
    Soldier* s = b.f.addSoldier(eBattleGroupEnemy, 0, 1, 1200);
    ASSERT_NE(s, nullptr);
    const int crystal = BattleEngine::getInstance()->calculateEnemySoldierDropedWaterCrystalNum(s);
    ASSERT_GT(crystal, 0);
    const float groundY = s->getPositionY();
    Drop* d = drops()->leaveDropForUnit(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(drops()->getUnDrops().size(), 3u);
    EXPECT_EQ(d->getWaterCrystalNum(), crystal);
    EXPECT_TRUE(d->isVisible());
    EXPECT_GT(d->getPositionY(), groundY) << "starts at half the unit's height";
    EXPECT_EQ(d->getZOrder(), s->getZOrder());

    // 20 frames are about 0.33 s, past the 0.2 s fall but well inside the second of lying.
    b.f.step(20);
    EXPECT_FLOAT_EQ(d->getPositionY(), groundY) << "a ground unit's drop falls back to its feet in 0.2 s";
    EXPECT_EQ(d->getAni()->getAnimation()->getCurrentMovementID(), "Drop");

    // A paused clock keeps it lying however long the frames run.
    BattleEngine::getInstance()->pauseBattleTime();
    const float lying = d->getLyingTime();
    // 600 frames are ten seconds, far beyond the lying time, so a timer driven by frames instead
    // of the battle clock would show up here.
    b.f.step(600);
    EXPECT_FLOAT_EQ(d->getLyingTime(), lying);
    EXPECT_EQ(drops()->getActiveDrops().size(), 1u);
    EXPECT_EQ(b.hud.credits, 0);
    BattleEngine::getInstance()->startBattleTime();

    ASSERT_TRUE(b.f.stepUntil(
        [&] { return d->getAni()->getAnimation()->getCurrentMovementID() == "DropCollect"; }, 120));
    EXPECT_FLOAT_EQ(d->getLyingTime(), Drop::kLyingTime);
    // The drop leaves the active list as soon as the collect movement starts, before the HUD is
    // credited.
    EXPECT_TRUE(drops()->getActiveDrops().empty());
    EXPECT_EQ(b.hud.credits, 0) << "credited only when the collect movement ends";
    // From here on the drop may be freed, so its end is watched through a weak reference and d is
    // not used again.
    engine::WeakRef<Drop> watch(d);
    ASSERT_TRUE(b.f.stepUntil([&] { return b.hud.credits > 0; }, 120));
    EXPECT_EQ(b.hud.credited, crystal);
    EXPECT_EQ(b.hud.credits, 1);
    b.f.step(2);
    EXPECT_TRUE(watch.expired()) << "a collected drop leaves the map";
}

TEST(BattleDrops, FallBySiteKind) {
    for (int site : {eUnitSiteLand, eUnitSiteSky, eUnitSiteNone}) {
        DropBattle b;
        BattleMapManager* map = BattleMapManager::getInstance();
        Soldier* s = b.f.addSoldier(eBattleGroupEnemy, site == eUnitSiteSky ? 2 : 0, 1, 1200);
        ASSERT_NE(s, nullptr);
        s->setUnitSiteKind(site);
        // The half height is cut to a whole number, as the drop's start offset is: a height of 75
        // gives 37, not 37.5.
        const float h = static_cast<float>(static_cast<int>(0.5f * s->getAniBoundingBoxInMap().size.height));
        const float startY = s->getPositionY() + h;
        Drop* d = drops()->leaveDropForUnit(s);
        ASSERT_NE(d, nullptr);
        // 40 frames are about 0.67 s: the fall is over, but the collect movement has not yet
        // replaced the one checked below.
        b.f.step(40);
        switch (site) {
            case eUnitSiteLand:
                EXPECT_FLOAT_EQ(d->getPositionY(), s->getPositionY());
                EXPECT_EQ(d->getAni()->getAnimation()->getCurrentMovementID(), "Drop");
                break;
            // The half height cancels out, leaving the unit's own position moved by the distance
            // between the lanes. With the unit at 500, h 40, ground lane 200 and air lane 320, the
            // result is 540 + 200 - 360 = 380.
            case eUnitSiteSky:
                // From the air lane it lands on ground lane 0.
                EXPECT_FLOAT_EQ(d->getPositionY(), startY + map->getGroundYLinePosOnBattleLayer(0).y -
                                                       (h + map->getAirYLinePosOnBattleLayer(0).y));
                EXPECT_EQ(d->getAni()->getAnimation()->getCurrentMovementID(), "Drop");
                break;
            default:
                EXPECT_FLOAT_EQ(d->getPositionY(), startY) << "no fall without a site kind";
                EXPECT_EQ(d->getAni()->getAnimation()->getCurrentMovementID(), "Default");
                break;
        }
        ASSERT_TRUE(b.f.stepUntil([&] { return b.hud.credits > 0; }, 200))
            << "collected all the same, site " << site;
    }
}

TEST(BattleDrops, OurUnitsArmySupportAndDeparturesBeyondTheDropsLeaveNothing) {
    DropBattle b;
    EXPECT_EQ(drops()->leaveDropForUnit(b.ourHero), nullptr);
    EXPECT_EQ(drops()->leaveDropForUnit(b.f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2000)), nullptr);
    // The refused calls, for our hero and for an army support soldier, must not use up a spare
    // drop.
    EXPECT_EQ(drops()->getUnDrops().size(), 4u);
    EXPECT_EQ(drops()->leaveDropForUnit(nullptr), nullptr);
    // The same hero may be passed repeatedly: what limits the drops is the number of spares, not
    // which unit has already left one.
    for (int i = 0; i < 4; ++i) EXPECT_NE(drops()->leaveDropForUnit(b.enemyHero), nullptr);
    EXPECT_EQ(drops()->leaveDropForUnit(b.enemyHero), nullptr) << "no spare drop left";
    // Five seconds cover the lying time and the collect movement of all four drops, each of which
    // is credited by a call of its own.
    b.f.step(300);
    EXPECT_EQ(b.hud.credits, 4);
}

}  // namespace
