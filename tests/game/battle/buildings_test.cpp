// Battle buildings: records from the line-ups, loot moving out of the storages, the Normal and
// Destroyed states with the event the tutorial waits for, army flags, the attack switches and
// what the tutorial asks of the buildings' places.

#include <gtest/gtest.h>
#include <json/value.h>

#include "BattleFixture.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableBattleBuildProperty.h"
#include "engine/Director.h"

namespace {

BBuildingsManager* buildings() {
    return BBuildingsManager::getInstance();
}

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

// Main and wall values and the loot are fixed, and just the storage figures vary. resHP and resDF
// stand for both storages together: a resHP of 2000 gives two storages of 1000 each.
Json::Value lineUp(int resHP, int resDF) {
    Json::Value v;
    v["mainLevel"] = 4;
    v["mainHP"] = 6000;
    v["mainDF"] = 12;
    v["wallHP"] = 3000;
    v["wallDF"] = 9;
    v["resHP"] = resHP;
    v["resDF"] = resDF;
    v["gold"] = 1000;
    v["crystal"] = 800;
    v["magicCrystal"] = 600;
    return v;
}

// Both sides' records from line-ups, and every building of a raid created and placed.
void raid(BattleFixture& f, const Json::Value& ours, const Json::Value& theirs) {
    // An armature is made for the first animation name of each row, since a kind whose armature is
    // missing is not built. This must come before createAndPlaceAll; rows without a name are
    // passed over.
    for (const auto& [kind, row] : TableBattleBuildProperty::getInstance()->getRows())
        if (!row->resAniNames.empty() && !row->resAniNames[0].empty())
            f.ensureArmature(row->resAniNames[0], 200, 200);
    // Both sides' records have to be in place before the buildings are created from them.
    buildings()->initBattleBuildingInfos(eBattleGroupOur, ours);
    buildings()->initBattleBuildingInfos(eBattleGroupEnemy, theirs);
    buildings()->createAndPlaceAll();
}

// The data pointer is the one handed to addEventListener, so it must point to an int that lives as
// long as events may be raised.
void countEvent(EVENT_TYPE, EventListener* l) {
    ++*static_cast<int*>(l->data);
}

TEST(BattleBuildings, RecordsFromTheLineUps) {
    struct Case {
        bool campaign;
        int resHP, resDF;
        int storageHp, storageDef;
    } cases[] = {{false, 1001, 7, 500, 3}, {true, 1001, 7, 500, 0}, {false, -7, -7, -3, -3}};
    for (const Case& c : cases) {
        BattleFixture f;
        if (c.campaign) {
            buildings()->initBattleBuildingInfosForPVE(eBattleGroupEnemy, lineUp(c.resHP, c.resDF));
        } else {
            buildings()->initBattleBuildingInfos(eBattleGroupEnemy, lineUp(c.resHP, c.resDF));
        }
        // Our line-up carries the same loot and is read last. If it counted too, the gold total
        // checked below would be 2000 instead of 1000.
        buildings()->initBattleBuildingInfos(eBattleGroupOur, lineUp(50, 50));
        const BattleBuildingInfo* storage =
            buildings()->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingStorage);
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->HP, c.storageHp) << c.resHP;
        EXPECT_EQ(storage->defence, c.storageDef) << c.resDF << (c.campaign ? " campaign" : " raid");
        const BattleBuildingInfo* camp =
            buildings()->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingCamp);
        EXPECT_EQ(camp->level, 4);
        EXPECT_EQ(camp->HP, 6000);
        EXPECT_EQ(camp->defence, 12);
        const BattleBuildingInfo* wall =
            buildings()->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingWall);
        // The line-up has no level for the wall, so the record holds 0.
        EXPECT_EQ(wall->level, 0);
        EXPECT_EQ(wall->HP, 3000);
        EXPECT_EQ(wall->defence, 9);
        const BattleBuildingInfo* flag =
            buildings()->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingArmyGroup);
        EXPECT_EQ(flag->HP, 0);
        EXPECT_EQ(buildings()->getGoldMax(), 1000) << "loot totals come from the enemy's line-up only";
        EXPECT_EQ(buildings()->getWaterCrystalMax(), 800);
        EXPECT_EQ(buildings()->getMagicCrystalMax(), 600);
    }
}

TEST(BattleBuildings, StorageLootMovesPerHitAndTheRestOnceBothFall) {
    BattleFixture f;
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    f.hud()->setLoot(1000, 800, 600);
    f.startClock();
    BattleBuilding* first = buildings()->getEnemyStorage(0);
    BattleBuilding* second = buildings()->getEnemyStorage(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->getBloodMaxValue(), 1000);

    // The expected loot is worked out before the blow, while the storage still has the hit points
    // the calculation starts from.
    const int gold = battle()->calculateEnemyStorageDropedGoldNum(first, 250);
    const int crystal = battle()->calculateEnemyStorageDropedWaterCrystalNum(first, 250);
    ASSERT_GT(gold, 0);
    first->loseBloodValue(250);
    EXPECT_EQ(f.hud()->goldTaken, gold);
    EXPECT_EQ(f.hud()->crystalTaken, crystal);
    EXPECT_EQ(f.hud()->goldLeft, 1000 - gold);

    // Only 750 hit points are left, so the blow is cut to that, and gold taken ends at exactly
    // half of the 1000.
    first->loseBloodValue(5000);  // more than is left: only what it held
    f.step(2);
    EXPECT_EQ(f.hud()->goldTaken, 500) << "one storage holds half of the loot";
    EXPECT_EQ(f.hud()->goldLeft, 500) << "nothing more moves while the other stands";

    // Setting the hit points to 0 directly is not a blow and has no loot of its own. The rest
    // moves in the next update, when both storages are found fallen, so no rounding of single hits
    // leaves anything behind.
    second->loseBloodValue(100);
    second->setBloodValue(0);
    f.step(1);
    EXPECT_EQ(f.hud()->goldLeft, 0);
    EXPECT_EQ(f.hud()->crystalLeft, 0);
    EXPECT_EQ(f.hud()->magicLeft, 0);
    EXPECT_EQ(f.hud()->goldTaken, 1000) << "both storages down yield the whole loot";
    EXPECT_EQ(f.hud()->crystalTaken, 800);
    EXPECT_EQ(f.hud()->magicTaken, 600);
    EXPECT_TRUE(buildings()->isEnemyStoragesDestroyed());
    EXPECT_EQ(buildings()->getEnemyStoragesTotalBlood(), 2000);
    // Lost hit points are capped at what the storages had: the blow of 5000 adds only 750, and the
    // total is 2 x 1000.
    EXPECT_EQ(buildings()->getEnemyStoragesTotalLoseBlood(), 2000);
}

TEST(BattleBuildings, AnEnemyBuildingFallingRaisesTheEventOursDoesNot) {
    BattleFixture f;
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    int events = 0;
    EventManager::getInstance()->addEventListener(EVENT_TYPE_DESTORY_BUILD, &events, countEvent);
    f.startClock();
    Soldier* attacker = f.addSoldier(eBattleGroupEnemy, 0, 1, 300);
    BattleBuilding* ourCamp = buildings()->getCamp(eBattleGroupOur);
    // The attacker is aimed at the camp before it falls, to show that the falling building clears
    // itself out of the targets of others.
    attacker->setTarget(ourCamp);
    ourCamp->setBloodValue(0);
    f.step(1);
    EXPECT_EQ(ourCamp->getCurStateId(), eStateBBuildingDestroyed);
    EXPECT_EQ(ourCamp->getAni()->getAnimation()->getCurrentMovementID(), "Destroyed");
    EXPECT_TRUE(buildings()->getAllBuildings(eBattleGroupOur).empty());
    EXPECT_EQ(attacker->getTarget(), nullptr) << "who targeted it lets go";
    EXPECT_EQ(events, 0) << "none for our own building";

    BattleBuilding* wall = buildings()->getEnemyWall();
    ASSERT_NE(buildings()->getEnemyDoor(), nullptr);
    EXPECT_TRUE(buildings()->getEnemyDoor()->isVisible());
    wall->setBloodValue(0);
    // The fall is handled in the update, not in setBloodValue. One frame must raise the event,
    // hide the gate and take the wall off the enemy's list.
    f.step(1);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(buildings()->getEnemyDoor()->isVisible()) << "the gate goes with the wall";
    if (buildings()->getEnemyAsisWall()) {
        EXPECT_FALSE(buildings()->getEnemyAsisWall()->isVisible());
    }
    const auto& left = buildings()->getAllBuildings(eBattleGroupEnemy);
    EXPECT_EQ(std::find(left.begin(), left.end(), wall), left.end());
    EXPECT_TRUE(buildings()->isEnemyWallDestroyed());
    // The wall still has 0 hit points during these 30 frames, so an event raised on every update
    // would show up here.
    f.step(30);
    EXPECT_EQ(events, 1) << "a building falls once";
}

TEST(BattleBuildings, SwitchesBlockHitsButTheFallingEffectsStillShow) {
    BattleFixture f;
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    f.hud()->setLoot(1000, 800, 600);
    BattleBuilding* wall = buildings()->getEnemyWall();
    BattleBuilding* storage = buildings()->getEnemyStorage(0);
    ASSERT_NE(wall->getFallingEffect(0), nullptr);
    EXPECT_FALSE(wall->getFallingEffect(0)->isVisible());
    battle()->setAtkWall(false);
    battle()->setAtkStore(false);
    // The clock is not running, so what follows comes from loseBloodValue itself: it shows the
    // effect even when the switch keeps the hit points as they are.
    wall->loseBloodValue(500);
    storage->loseBloodValue(500);
    EXPECT_FLOAT_EQ(wall->getBloodValue(), 3000);
    EXPECT_FLOAT_EQ(storage->getBloodValue(), 1000);
    EXPECT_EQ(f.hud()->goldTaken, 0) << "a blocked hit moves no loot";
    EXPECT_TRUE(wall->getFallingEffect(0)->isVisible());
    EXPECT_TRUE(storage->getFallingEffect(0)->isVisible());

    // A storage's effect shows its resource only while some of it is left.
    BattleBuilding* other = buildings()->getEnemyStorage(1);
    // The HUD's figure for the gold left is what the effect depends on. Setting it to 0 by hand is
    // enough, although this storage has not been hit before.
    f.hud()->goldLeft = 0;
    other->loseBloodValue(10);
    EXPECT_FALSE(other->getFallingEffect(0)->isVisible());
}

TEST(BattleBuildings, ArmyFlagsStandForSidesWithSupportAndAreNeverTargets) {
    BattleFixture f;
    // The support soldier has to exist before the raid is built, because a side gets its flag only
    // if it has army support at that time.
    f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2500, false);
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    EXPECT_EQ(buildings()->getArmyGroup(eBattleGroupOur), nullptr) << "no support, no flag";
    BattleBuilding* flag = buildings()->getArmyGroup(eBattleGroupEnemy);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getParent(), f.battleLayer());
    EXPECT_EQ(flag->getZOrder(), 1100);
    EXPECT_FLOAT_EQ(flag->getPositionX(), 3000 - 0.2f * flag->getAniBoundingBoxInMap().size.width);
    // Targets are protected by absence: the flag is in neither side's list of buildings.
    for (int side = 0; side < 2; ++side)
        for (BattleBuilding* b : buildings()->getAllBuildings(side)) EXPECT_NE(b, flag);
    f.startClock();
    f.step(5);
    // For any other building 0 hit points would mean its fall at the next update; the flag has to
    // stay in the Normal state through five of them.
    EXPECT_FLOAT_EQ(flag->getBloodValue(), 0);
    EXPECT_EQ(flag->getCurStateId(), eStateBBuildingNormal) << "no hit points, yet never destroyed";
}

TEST(BattleBuildings, AWorldBossBattleHasOnlyOurGate) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    buildings()->createAndPlaceAll();
    EXPECT_EQ(buildings()->getCamp(eBattleGroupOur), nullptr);
    EXPECT_EQ(buildings()->getEnemyWall(), nullptr);
    EXPECT_FALSE(buildings()->getEnemyWallFrontX().has_value()) << "no wall to listen at";
    ASSERT_NE(buildings()->getOurDoor(), nullptr);
    EXPECT_NE(buildings()->getOurDoor()->getParent(), nullptr);
    EXPECT_FALSE(buildings()->isAnyEnemyBuildingDestroyed());
}

TEST(BattleBuildings, PlacesForTheTutorial) {
    BattleFixture f;
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(buildings()->getBuildingPos(eBattleBuildingWall, eBattleGroupEnemy, x, y, w, h));
    EXPECT_EQ(x, static_cast<int>(buildings()->getEnemyWall()->getPositionX()));
    EXPECT_EQ(w, static_cast<int>(buildings()->getEnemyWall()->getAniSize().width));
    // No flag was built as the enemy has no support, so the lookup fails. It must leave x and w as
    // they were, because the wall's front is worked out from them just below.
    EXPECT_FALSE(buildings()->getBuildingPos(eBattleBuildingArmyGroup, eBattleGroupEnemy, x, y, w, h));
    ASSERT_TRUE(buildings()->getEnemyWallFrontX().has_value());
    // The front is a third of the wall's width to the left of its position: x 2500 with a width of
    // 300 gives 2400.
    EXPECT_DOUBLE_EQ(*buildings()->getEnemyWallFrontX(), x - w / 3.0);

    // Our camp stands at x 0: half of it lies off the screen's left edge.
    const float campWidth = buildings()->getCamp(eBattleGroupOur)->getAniSize().width;
    engine::Rect r;
    ASSERT_TRUE(buildings()->getBuildingRect(eBattleBuildingCamp, eBattleGroupOur, r));
    EXPECT_FLOAT_EQ(r.origin.x, 0);
    // The rectangle is clipped to the screen. A camp 200 wide and centred on x 0 reaches from -100
    // to 100, and 100 of it can be seen.
    EXPECT_FLOAT_EQ(r.size.width, campWidth / 2);
    // The enemy camp lies beyond the visible width until the map scrolls to it.
    f.sceneMap()->setPositionX(-(3000 - engine::Director::getInstance()->getVisibleSize().width) - 50);
    ASSERT_TRUE(buildings()->getBuildingRect(eBattleBuildingCamp, eBattleGroupEnemy, r));
    // The scroll goes 50 beyond the end of the map, so the camp's centre is 50 inside the right
    // edge of the screen. The visible part is then its left half plus 50, or 150 for a camp 200
    // wide.
    EXPECT_FLOAT_EQ(r.origin.x + r.size.width, engine::Director::getInstance()->getVisibleSize().width);
    EXPECT_FLOAT_EQ(r.size.width, campWidth / 2 + 50);
}

TEST(BattleBuildings, AKindWithoutItsRowOrArmatureIsNotBuilt) {
    BattleFixture f;
    raid(f, lineUp(2000, 0), lineUp(2000, 0));
    sBattleBuildItemInfo row;
    row.battleBuildingType = eBattleBuildingWall;
    row.resAniNames = {"NoSuchArmature"};
    BattleBuildingInfo info{0, 100, 0};
    // The row and the record are both present here, so the unknown armature alone is what makes
    // create return null.
    EXPECT_EQ(BattleBuilding::create(&row, &info), nullptr);
    EXPECT_EQ(BattleBuilding::create(nullptr, &info), nullptr);
    EXPECT_EQ(BattleBuilding::create(&row, nullptr), nullptr);
}

}  // namespace
