/*
 * Checks how equipment replies become pages of items with values from the detail table, and how
 * PVE replies become levels, chapters and reward counts. The equipment fixture loads a small table
 * before each test, because createEquipList looks up an item's values there by index and level.
 * Pages, worn items, attribute sums and unlocks are then read back from what the last reply for a
 * page left behind. Many cases go just outside a valid range and expect an empty answer.
 */
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "ManagersFixture.h"
#include "Tables/TableEquipDetails.h"

namespace managers2 {
namespace {

// Table rows are named by index and level: an entry with index 1 and level 1 takes its values from
// e_1_1 and its next values from e_1_2. An item counts as top level when the table has no row for
// the level after it.
class EquipTest : public ManagersTest {
  protected:
    void SetUp() override {
        ManagersTest::SetUp();
        // Equipment 1 has levels 1 and 2; equipment 2 only level 1.
        ASSERT_TRUE(TableEquipDetails::getInstance()->loadFromJson(json(R"([
            {"id": "e_1_1", "hp": 10, "def": 2, "atk": 6, "price": 2000, "updatePrice": 500, "magic_resist": 3,
             "ability_power": 4, "critical_chance": 50, "life_steal": 60, "spell_vamp": 70,
             "armor_penetration": 8, "magic_penetration": 9, "attack_speed": 40, "percent_damage": 110,
             "CD_reduction": 120, "fighting": 15},
            {"id": "e_1_2", "hp": 20, "def": 4, "atk": 12, "fighting": 30},
            {"id": "e_2_1", "hp": 100, "def": 50, "atk": 0, "fighting": 40}])")));
    }
    void TearDown() override {
        ManagersTest::TearDown();
        // Releases the table after the base tear-down, in reverse order of the set-up, so that
        // these rows do not carry over into later tests.
        Singleton<TableEquipDetails>::release();
    }
};

using PVETest = ManagersTest;

TEST_F(EquipTest, PagesWithAndWithoutAWornItem) {
    EquipManager* m = EquipManager::getInstance();
    // `num` is the page, and status 3 marks the worn item: the first weapon is returned as worn,
    // while the armour with status 2 leaves its place empty. The first id is 2^33 + 1, equal to 1
    // in 32 bits, which is why looking up id 1 must find nothing.
    m->createEquipList(json(R"({"num": 1,
        "weapon": [{"id": 8589934593, "index": 1, "level": 1, "status": 3},
                   {"id": 2, "index": 1, "level": 2, "status": 2}],
        "armour": [{"id": 3, "index": 2, "level": 1, "status": 2}],
        "adorn": []})"));
    EquipInfo* worn = m->getEquipedByPageAndType(1, eEquipWeapon);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(m->getEquipInfoById(8589934593LL), worn);  // 64-bit ids match
    EXPECT_EQ(m->getEquipInfoById(1), nullptr);
    EXPECT_EQ(worn->atk, 6);
    // The next value comes from the row one level up: 12 from e_1_2, beside the item's own 6 from
    // e_1_1.
    EXPECT_EQ(worn->nextAtk, 12);
    EXPECT_FALSE(worn->maxLevel);
    EXPECT_EQ(worn->price, 2000);
    EXPECT_EQ(m->getEquipedByPageAndType(1, eEquipArmour), nullptr);
    EXPECT_EQ(m->getEquipListByPageAndType(1, eEquipWeapon).size(), 2u);

    // The table's last level: flagged, next values 0.
    EquipInfo* top = m->getEquipInfoById(2);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->maxLevel);
    EXPECT_EQ(top->nextHp, 0);
    EXPECT_EQ(top->nextAtk, 0);

    // Only the worn weapon counts: its row in slots 0-12, 13 and 14 stay 0.
    float attributes[EquipManager::kAttriCount];
    // Starts at -1 so that the checks below prove the call wrote it.
    int fighting = -1;
    m->getEquipAttriValue(1, attributes, fighting);
    // The slots follow their own order, not that of the JSON: hp, atk, def, magic_resist,
    // ability_power, critical_chance, life_steal, spell_vamp, the two penetrations, attack_speed,
    // percent_damage, CD_reduction. The rates are divided by 10000, so a critical_chance of 50
    // gives 0.005 and a CD_reduction of 120 gives 0.012. The other columns are taken as they
    // stand.
    const float expected[EquipManager::kAttriCount] = {10, 6, 2,      3,      4,      0.005f, 0.006f, 0.007f,
                                                       8,  9, 0.004f, 0.011f, 0.012f, 0,      0};
    for (int i = 0; i < EquipManager::kAttriCount; ++i) EXPECT_FLOAT_EQ(attributes[i], expected[i]) << i;
    EXPECT_EQ(fighting, 15);

    // A later reply without a worn item leaves none, and the other pages are untouched.
    m->createEquipList(json(R"({"num": 1, "weapon": [{"id": 5, "index": 1, "level": 1, "status": 2}]})"));
    // The reply replaces the page's items, so `worn` and `top` must not be used any more.
    EXPECT_EQ(m->getEquipedByPageAndType(1, eEquipWeapon), nullptr);
    EXPECT_EQ(m->getEquipInfoById(8589934593LL), nullptr);
    m->getEquipAttriValue(1, attributes, fighting);
    for (float a : attributes) EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(fighting, 0);
    EXPECT_TRUE(m->getEquipListByPageAndType(0, eEquipWeapon).empty());
}

TEST_F(EquipTest, PagesOutsideTheRangeAreIgnored) {
    EquipManager* m = EquipManager::getInstance();
    // The replies name page 3, page -1 and no page at all. The last must be ignored too: a missing
    // key read as a plain int gives 0, which would put the item on page 0.
    for (const char* bad :
         {R"({"num": 3, "weapon": [{"id": 1, "status": 3}]})",
          R"({"num": -1, "weapon": [{"id": 1, "status": 3}]})", R"({"weapon": [{"id": 1, "status": 3}]})"}) {
        m->createEquipList(json(bad));
        EXPECT_EQ(m->getEquipInfoById(1), nullptr) << bad;
    }
    EXPECT_TRUE(m->getEquipListByPageAndType(3, eEquipWeapon).empty());
    EXPECT_EQ(m->getEquipedByPageAndType(-1, eEquipWeapon), nullptr);
    // No value is checked after this call; it only has to return without writing outside the
    // pages.
    m->setEquipedByPageAndType(7, eEquipWeapon, nullptr);
    float attributes[EquipManager::kAttriCount];
    // Starts at 3 so that the 0 expected below shows that a bad page still resets the output.
    int fighting = 3;
    m->getEquipAttriValue(9, attributes, fighting);
    EXPECT_EQ(fighting, 0);
}

TEST_F(EquipTest, UnlocksFollowTheWeaponsFactoryLevel) {
    EquipManager* m = EquipManager::getInstance();
    // Only items 1 and 2 can change, as they have status 0 and unlockType 0. Item 3 differs in its
    // unlockType and item 4 in its status, so both stay as they are although their unlockReq of 1
    // is met.
    m->createEquipList(json(R"({"num": 0, "weapon": [
        {"id": 1, "index": 1, "level": 1, "status": 0, "unlockType": 0, "unlockReq": 5},
        {"id": 2, "index": 1, "level": 1, "status": 0, "unlockType": 0, "unlockReq": 6},
        {"id": 3, "index": 1, "level": 1, "status": 0, "unlockType": 1, "unlockReq": 1},
        {"id": 4, "index": 1, "level": 1, "status": 2, "unlockType": 0, "unlockReq": 1}]})"));

    // Unwired, and without a weapons factory, nothing changes.
    m->updateStatus();
    EXPECT_EQ(m->getEquipInfoById(1)->status, 0);
    int factoryLevel = -1;
    // The source reads the local variable by reference, so assigning factoryLevel is enough to
    // change what the next updateStatus sees. -1 stands for having no factory.
    EquipManager::setWeaponsFactoryLevelSource([&] { return factoryLevel; });
    m->updateStatus();
    EXPECT_EQ(m->getEquipInfoById(1)->status, 0);

    // Reaching the requirement exactly is enough: level 5 unlocks the item that needs 5, and the
    // one that needs 6 waits for level 6.
    factoryLevel = 5;
    m->updateStatus();
    EXPECT_EQ(m->getEquipInfoById(1)->status, 1);
    EXPECT_EQ(m->getEquipInfoById(2)->status, 0);
    EXPECT_EQ(m->getEquipInfoById(3)->status, 0);
    EXPECT_EQ(m->getEquipInfoById(4)->status, 2);
    factoryLevel = 6;
    m->updateStatus();
    EXPECT_EQ(m->getEquipInfoById(2)->status, 1);
}

TEST_F(EquipTest, TopLevelIsKnownFromTheTableEvenForLevelsAtTheEndOfInt) {
    struct Case {
        int level;
        bool top;
    };
    // The last case is the largest int, where level + 1 would overflow. The item still has to come
    // out as top level.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{2147483647, true}}) {
        SCOPED_TRACE(c.level);
        Json::Value reply = json(R"({"num": 0, "weapon": [{"id": 1, "index": 1, "status": 3}]})");
        // Set after parsing, because the raw string cannot carry the case's value.
        reply["weapon"][0]["level"] = c.level;
        EquipManager::getInstance()->createEquipList(reply);
        EquipInfo* e = EquipManager::getInstance()->getEquipInfoById(1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->level, c.level);
        EXPECT_EQ(e->maxLevel, c.top);
        // The item counts as worn even at a level for which the table has no row.
        EXPECT_EQ(EquipManager::getInstance()->getEquipedByPageAndType(0, eEquipWeapon), e);
    }
}

TEST_F(PVETest, LevelsChaptersAndRewards) {
    PVEManager* m = PVEManager::getInstance();
    // Before a reply arrives, souls read as kNoSoulReward, while the other two counts read as 0.
    for (PVERewardType t : {ePVERewardSkillPoint, ePVERewardExp, ePVERewardSoul})
        EXPECT_EQ(m->getRewardNumByType(t), t == ePVERewardSoul ? kNoSoulReward : 0);
    EXPECT_EQ(m->getPVE_costPower(), 0);

    m->setPVELevelList(json(R"({"fbs": [{"star": 3, "gold": 100, "crystal": 50, "open": 1},
                                        {"star": 0, "gold": 200, "crystal": 0, "open": 0}],
        "chapters": [{"status": 1, "reward": [{"type": 3, "typeId": 0, "count": 10}, {"type": 4, "typeId": 2, "count": 1}]}]})"));
    // The id is the entry's position in `fbs`, counted from 0; the entries carry no id of their
    // own.
    EXPECT_TRUE(m->getIsOpenByID(0));
    EXPECT_FALSE(m->getIsOpenByID(1));
    // This getter returns the entry's `star` value.
    EXPECT_EQ(m->getStartNumByID(0), 3);
    EXPECT_EQ(m->getGoldNumByID(1), 200);
    EXPECT_EQ(m->getCrystalNumByID(0), 50);
    // Outside the list: closed and empty, never read past the end.
    EXPECT_FALSE(m->getIsOpenByID(2));
    EXPECT_EQ(m->getStartNumByID(-1), 0);
    EXPECT_EQ(m->getGoldNumByID(2), 0);

    ASSERT_EQ(m->getChapterList().size(), 1u);
    ASSERT_EQ(m->getChapterList()[0].rewards.size(), 2u);
    EXPECT_EQ(m->getChapterList()[0].rewards[1]->typeId, 2);
    // The reply gives no rate, which reads as -1 and so differs from a rate of 0.
    EXPECT_FLOAT_EQ(m->getChapterList()[0].rewards[1]->rate, -1.0f);

    m->setPVERewardInfo(json(R"({"skillPoint": 5, "exp": 120, "soul": 3, "costPower": 6})"));
    EXPECT_EQ(m->getRewardNumByType(ePVERewardSkillPoint), 5);
    EXPECT_EQ(m->getRewardNumByType(ePVERewardExp), 120);
    EXPECT_EQ(m->getRewardNumByType(ePVERewardSoul), 3);
    EXPECT_EQ(m->getPVE_costPower(), 6);

    // Counts beyond a float's exact range come back as sent.
    m->setPVERewardInfo(json(R"({"skillPoint": 2147483647, "exp": 16777217, "soul": -2147483648})"));
    EXPECT_EQ(m->getRewardNumByType(ePVERewardSkillPoint), 2147483647);
    // 2^24 + 1 is the first whole number a float cannot hold; on its way through one it would
    // become 16777216.
    EXPECT_EQ(m->getRewardNumByType(ePVERewardExp), 16777217);
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(m->getRewardNumByType(ePVERewardSoul), -2147483647 - 1);
}

}  // namespace
}  // namespace managers2
