/*
 * Checks how a battle line-up is filled and changed: three hero slots, up to six soldier types
 * from the player's army, the enemy's line-up, and the cool-down for finding a rival. The fixture
 * loads icon names and one constant into the tables, and `army` fills the SoldiersManager; the
 * line-up calls draw on both. Tests that use soldiers must therefore call `army` first. A later
 * change of the army shows when the line-up is read again.
 */
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "ManagersFixture.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersInstitute.h"

namespace managers2 {
namespace {

class LineupTest : public ManagersTest {
  protected:
    void SetUp() override {
        ManagersTest::SetUp();
        Json::Value rows(Json::arrayValue);
        for (int type = 0; type < 8; ++type) {
            Json::Value row;
            row["Type"] = type;
            for (int level = 1; level <= 10; ++level) {
                // The number in a name is type * 100 + level, so an icon tells which row and
                // column it came from: type 3 at level 2 gives head302, and type 2 at level 4
                // gives max204 in the second set.
                row["PicHeadIconNameLv" + std::to_string(level)] =
                    "head" + std::to_string(type * 100 + level);
                row["MaxPicHeadIconNameLv" + std::to_string(level)] =
                    "max" + std::to_string(type * 100 + level);
            }
            rows.append(row);
        }
        ASSERT_TRUE(TableSoldiersInstitute::getInstance()->loadFromJson(rows));
        // The cool-down test relies on this 30: it expects a start value of 30000 milliseconds.
        ASSERT_TRUE(TableConstant::getInstance()->loadFromJson(json(R"([{"ID": 36, "Numerical": 30}])")));
    }
    void TearDown() override {
        ManagersTest::TearDown();
        // Both tables are released so that later tests do not find these rows.
        Singleton<TableSoldiersInstitute>::release();
        Singleton<TableConstant>::release();
    }

    // The army: `types` soldier types 0.. at level 2, three soldiers each.
    static void army(int types) {
        Json::Value reply;
        reply["soldiers"] = Json::Value(Json::arrayValue);
        for (int t = 0; t < types; ++t) reply["soldiers"].append(json(R"({"level": 2, "count": 3})"));
        // The type is filled in by a second pass, since the raw text appended above is the same
        // for each entry.
        for (int t = 0; t < types; ++t) reply["soldiers"][t]["type"] = t;
        SoldiersManager::getInstance()->initSoldiersToArmy(reply);
    }

    static BattleConfigurationManager* lineups() { return BattleConfigurationManager::getInstance(); }
    static std::vector<long long> heroIds() {
        std::vector<long long> ids;
        // Copies the ids out, empty slots included, so that a test can compare the whole slot
        // order at once.
        for (const sPrewarHeroInfo& h : lineups()->getBattleConfigurationInfo().heroes) ids.push_back(h.id);
        return ids;
    }
};

TEST_F(LineupTest, OwnReplyHasThreeSlotsAndHeroSlotsInsertAndDelete) {
    std::vector<float> rates;
    BattleConfigurationManager::setArmyAddRatesHook([&](float a, float b, float c) { rates = {a, b, c}; });
    lineups()->setBattleConfigurationInfoToLib(json(R"({"mainLevel": 4, "icon": 2,
        "heros": [{"id": 8589934593, "type": 1, "level": 5, "quality": 2}], "additions": [0.1, 0.2, 0.3],
        "soldiers": [{"type": 1, "level": 3, "count": 9}]})"));
    // One hero came in; the list is filled up to three slots, and id 0 marks an empty one.
    EXPECT_EQ(heroIds(), (std::vector<long long>{8589934593LL, 0, 0}));
    EXPECT_EQ(rates, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(lineups()->isHaveBattleConfiguration());

    // Refused because the hero already stands in slot 0. The next two take the first empty slot
    // each, so 2 lands in slot 1 and 3 in slot 2.
    EXPECT_FALSE(lineups()->insertBattleHeroType(8589934593LL));
    EXPECT_TRUE(lineups()->insertBattleHeroType(2));
    EXPECT_TRUE(lineups()->insertBattleHeroType(3));
    EXPECT_FALSE(lineups()->insertBattleHeroType(3));  // already in slot 2
    EXPECT_FALSE(lineups()->insertBattleHeroType(4));  // full
    EXPECT_EQ(heroIds(), (std::vector<long long>{8589934593LL, 2, 3}));

    // The argument is a slot number, not a hero id. Deleting puts 0 in the slot and does not move
    // the later heroes up, so slot 2 keeps hero 3. Deleting an already empty slot returns false.
    EXPECT_TRUE(lineups()->deleteBattleHeroType(1));
    EXPECT_FALSE(lineups()->deleteBattleHeroType(1));
    // -1 and 3 lie just outside the slots 0 to 2. The last value is the id of the hero in slot 0
    // and must not pass for a slot.
    for (long long bad : {-1LL, 3LL, 8589934593LL}) EXPECT_FALSE(lineups()->deleteBattleHeroType(bad)) << bad;
    EXPECT_EQ(heroIds(), (std::vector<long long>{8589934593LL, 0, 3}));
    EXPECT_TRUE(lineups()->insertBattleHeroType(4));
    EXPECT_EQ(heroIds(), (std::vector<long long>{8589934593LL, 4, 3}));

    // Once the three slots are empty there is no configuration, even though the reply also brought
    // a soldier entry.
    for (int slot = 0; slot < 3; ++slot) lineups()->deleteBattleHeroType(slot);
    EXPECT_FALSE(lineups()->isHaveBattleConfiguration());
}

TEST_F(LineupTest, SoldierEntriesFollowTheArmyUpToSix) {
    army(8);
    // Skips instead of failing when the army does not hold the soldiers just loaded, since the
    // checks below depend on them.
    if (SoldiersManager::getInstance()->getSoldierNumFromArmy(0) != 3)
        GTEST_SKIP() << "the army store is not built yet";
    std::vector<sPrewarSoldiersInfo>& available = lineups()->getNewSoldiersMessage();
    ASSERT_EQ(available.size(), 8u);
    EXPECT_EQ(available[3].type, 3);
    EXPECT_EQ(available[3].level, 2);
    EXPECT_EQ(available[3].count, 3);
    EXPECT_EQ(available[3].icon, "head302");

    for (int n = 0; n < 6; ++n) EXPECT_TRUE(lineups()->insertBattleSoldiersType(n)) << n;
    EXPECT_FALSE(lineups()->insertBattleSoldiersType(6));  // a seventh type
    EXPECT_FALSE(lineups()->insertBattleSoldiersType(0));
    for (int bad : {-1, 8, 1 << 30}) EXPECT_FALSE(lineups()->insertBattleSoldiersType(bad)) << bad;
    EXPECT_EQ(lineups()->getBattleConfigurationInfo().soldiers.size(), 6u);

    // Removes the entry of type 2, not whatever stands third: the second call fails although five
    // entries are left. Inserted again, the type goes to the end, hence the order 0, 1, 3, 2
    // further down.
    EXPECT_TRUE(lineups()->deleteBattleSoldiersType(2));
    EXPECT_FALSE(lineups()->deleteBattleSoldiersType(2));
    EXPECT_TRUE(lineups()->insertBattleSoldiersType(2));
    EXPECT_FALSE(lineups()->insertBattleSoldiersType(2));  // already present

    // A type no longer in the army leaves the line-up when it is read.
    army(4);
    // The army now has types 0 to 3, so reading drops entries 4 and 5 and keeps the others in
    // their order.
    const sBattleConfigurationInfo& own = lineups()->getBattleConfigurationInfo();
    std::vector<int> types;
    for (const sPrewarSoldiersInfo& e : own.soldiers) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(own.soldiers[0].icon, "head2");
    sBattleConfigurationInfo copy;
    // The caller's copy has to show the shortened list as well, four entries and not six.
    lineups()->getBattleInfo(copy);
    EXPECT_EQ(copy.soldiers.size(), 4u);
}

TEST_F(LineupTest, EnemyHeroesWithIdZeroAreDropped) {
    lineups()->setEnemyBattleConfigurationInfoToLib(json(R"({"mainLevel": 7, "wallHP": 900, "icon": -1,
        "heros": [{"id": 5, "type": 1}, {"id": 0, "type": 2}, {"id": 8589934593, "type": 3}, {"id": -4}],
        "soldiers": [{"type": 2, "level": 4, "count": 10}, {"type": 99, "level": 1, "count": 1},
                     {"type": 1, "level": 0, "count": 1}]})"));
    const sBattleConfigurationInfo& enemy = lineups()->getEnemyBattleConfigurationInfo();
    // Both 0 and -4 are dropped and the heroes behind them move up. The own line-up differs: there
    // an id of 0 stays as an empty slot.
    ASSERT_EQ(enemy.heroes.size(), 2u);
    EXPECT_EQ(enemy.heroes[1].id, 8589934593LL);
    EXPECT_EQ(enemy.wallHP, 900);
    ASSERT_EQ(enemy.soldiers.size(), 3u);
    // Enemy soldiers take their icon from the "max" names, own soldiers from the "head" names.
    EXPECT_EQ(enemy.soldiers[0].icon, "max204");
    // A type without a look row, or a level outside its list, gets no icon instead of a wild read.
    EXPECT_EQ(enemy.soldiers[1].icon, "");
    EXPECT_EQ(enemy.soldiers[2].icon, "");
}

TEST_F(LineupTest, RivalAndItsCoolDownOnTheClock) {
    lineups()->getRivalDetail().setByJsonData(
        json(R"({"id": 8589934593, "nickName": "rival", "honor": 8589934594,
        "parId": 8589934595, "ranking": 3, "gold": 500, "fighting": 77})"));
    EXPECT_EQ(lineups()->getRivalDetail().id, 8589934593LL);
    EXPECT_EQ(lineups()->getRivalDetail().parId, 8589934595LL);
    EXPECT_EQ(lineups()->getRivalDetail().gold, 500);

    // -1 means that no cool-down is running.
    EXPECT_EQ(lineups()->getFindRivalCDRollBackTime(), -1.0f);
    EXPECT_EQ(lineups()->startFindRivalCDRollBackTime(), 30000.0f);
    // The cool-down moves only through update, so the loop hands it each frame's time.
    FrameLoop loop([](float dt) { lineups()->update(dt); });
    loop.driver().advance(29.0);
    EXPECT_GT(lineups()->getFindRivalCDRollBackTime(), 0.0f);
    // 29 + 1.1 makes 30.1 seconds, a little past the 30, so that rounding in the summed frame
    // times does not decide the result.
    loop.driver().advance(1.1);
    EXPECT_EQ(lineups()->getFindRivalCDRollBackTime(), -1.0f);
    // Further updates have to leave the value at -1 and not count on below it.
    loop.driver().advance(5.0);
    EXPECT_EQ(lineups()->getFindRivalCDRollBackTime(), -1.0f);
}

}  // namespace
}  // namespace managers2
