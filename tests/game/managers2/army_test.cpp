/*
 * Feeds JSON replies to the ArmyManager singleton and checks what its getters give back: the own
 * army's record, the welfare rewards, the support lists, the army and application lists, and the
 * fixed texts. The army records come from one builder; the other replies are written inline.
 * Within a test, later steps build on the state that earlier replies left in the manager, so their
 * order matters. Several ids and amounts lie above 32 bits, so a cut to int on the way shows up as
 * a mismatch.
 */
#include "Logic/Home/Managers/ArmyManager.h"
#include "ManagersFixture.h"

namespace managers2 {
namespace {

using ArmyTest = SampleDataTest;

// Builds an army reply whose pids run up from 4294967296, which is 2^32: cut to 32 bits, the
// second player's 4294967297 would become 1. The first player gets role 2, which the role text
// test below reads as "Leader"; the others get 0.
Json::Value army(long long parid, const std::string& name, int members) {
    Json::Value v;
    v["cmd"] = 1079;
    v["result"] = 0;
    v["parid"] = Json::Int64(parid);
    v["name"] = name;
    v["openStatus"] = 1;
    // Made an array before the loop, so that a call with no members still sends an empty list
    // instead of leaving the key out.
    v["players"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < members; ++i) {
        Json::Value p;
        p["pid"] = Json::Int64(4294967296LL + i);
        p["role"] = i == 0 ? 2 : 0;
        v["players"].append(p);
    }
    return v;
}

// 2^33 + 1, so an id cut to 32 bits would turn into 1.
constexpr long long kParid = 8589934593LL;  // beyond 32 bits

TEST_F(ArmyTest, OwnArmyRecordIsReplacedOnAReparse) {
    ArmyManager* m = ArmyManager::getInstance();
    // The own id goes in before the reply. The record whose parid matches it becomes the own one;
    // army 77 below has another id and does not.
    m->insertArmyId(kParid);
    m->setArmyInfoByJsonData(army(kParid, "first", 3));
    sArmyInfo* own = m->getOwnArmyInfo();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->curPlayer, 3);
    EXPECT_EQ(own->members[1]->pid, 4294967297LL);

    // The second reply replaces the record, so `own` must not be used from here on. The checks
    // below fetch the pointer again.
    m->setArmyInfoByJsonData(army(kParid, "second", 2));
    ASSERT_NE(m->getOwnArmyInfo(), nullptr);
    EXPECT_EQ(m->getOwnArmyInfo()->name, "second");
    EXPECT_EQ(m->getOwnArmyInfo()->curPlayer, 2);
    // Compares addresses, not contents: both lookups have to lead to the same record rather than
    // to two equal copies.
    EXPECT_EQ(m->getArmyInfoById(kParid), m->getOwnArmyInfo());

    // Another army is stored beside it and does not become the own one.
    m->setArmyInfoByJsonData(army(77, "other", 1));
    EXPECT_EQ(m->getOwnArmyInfo()->name, "second");
    EXPECT_EQ(m->getArmyInfoById(77)->name, "other");
    EXPECT_EQ(m->getArmyInfoById(78), nullptr);
}

TEST_F(ArmyTest, AfterLeavingTheOwnPointerFollowsTheFormerArmysNewRecord) {
    ArmyManager* m = ArmyManager::getInstance();
    m->insertArmyId(kParid);
    m->setArmyInfoByJsonData(army(kParid, "mine", 4));
    m->insertArmyId(-1);                      // left
    EXPECT_NE(m->getOwnArmyInfo(), nullptr);  // kept until replaced

    // Viewing it again frees the old record; under ASan a stale own pointer would fault here.
    m->setArmyInfoByJsonData(army(kParid, "viewed again", 5));
    sArmyInfo* own = m->getOwnArmyInfo();
    ASSERT_NE(own, nullptr);
    // The own pointer has to have moved to the new record, although the own id was already -1 when
    // the reply came.
    EXPECT_EQ(own, m->getArmyInfoById(kParid));
    EXPECT_EQ(own->name, "viewed again");
    EXPECT_EQ(own->members.size(), 5u);
}

TEST_F(ArmyTest, WelfareTakesTheLastRewardOfEachList) {
    ArmyManager* m = ArmyManager::getInstance();
    // The last entry of each list counts: the daily list ends with crystal 100 and rune 5, so none
    // of the 9s before it may show. nextDonation is 2^33, which would be 0 in 32 bits.
    m->setAwardByJsonData(json(R"({"result": 0, "everydayRewardStatus": 1, "everyweekRewardStatus": 0,
        "additions": [{"level": 1, "curDonation": 10, "nextDonation": 8589934592, "addPercent": 0.5},
                      {"level": 2}, {"level": 3}],
        "everydayReward": [{"gold": 9, "crystal": 9, "magicCrystal": 9, "rune": 9},
                           {"gold": 0, "crystal": 100, "magicCrystal": 0, "rune": 5}],
        "everyweekReward": [{"gold": 1, "crystal": 0, "magicCrystal": 2, "rune": 0}]})"));
    const sArmyAwardInfo& award = m->getAwardInfo();
    ASSERT_EQ(award.donates.size(), 3u);
    EXPECT_EQ(award.donates[0].nextDonation, 8589934592LL);
    EXPECT_FLOAT_EQ(award.donates[0].addPercent, 0.5f);
    EXPECT_EQ(award.everydayRewardStatus, 1);
    EXPECT_EQ(award.everydayReward.crystal, 100);
    EXPECT_EQ(award.everydayReward.gold, 0);

    // Filled with -1 to tell untouched entries from kind 0. The call returns how many kinds have a
    // nonzero amount and writes their indices from the front, in the order gold 0, crystal 1,
    // magicCrystal 2, rune 3. The daily amounts 0, 100, 0, 5 therefore give 2, with 1 and 3 in the
    // array.
    int kinds[4] = {-1, -1, -1, -1};
    ASSERT_EQ(m->getAwardIconInfo(kinds, 0), 2);
    EXPECT_EQ(kinds[0], 1);  // crystal
    EXPECT_EQ(kinds[1], 3);  // rune
    int weekly[4] = {-1, -1, -1, -1};
    ASSERT_EQ(m->getAwardIconInfo(weekly, 1), 2);
    EXPECT_EQ(weekly[0], 0);
    EXPECT_EQ(weekly[1], 2);
    // Selector 0 reads the daily reward and 1 the weekly one. With 2 the call returns 0 and leaves
    // the array alone.
    int untouched[4] = {-1, -1, -1, -1};
    EXPECT_EQ(m->getAwardIconInfo(untouched, 2), 0);
    EXPECT_EQ(untouched[0], -1);

    // A refused reply changes nothing; a donation updates its option and the total.
    m->setAwardByJsonData(json(R"({"result": -3, "additions": []})"));
    EXPECT_EQ(m->getAwardInfo().donates.size(), 3u);
    m->setDonateByJsonData(json(R"({"result": 0, "index": 2, "level": 7, "donation": 8589934599})"));
    EXPECT_EQ(m->getAwardInfo().donates[2].level, 7);
    EXPECT_EQ(m->getDonation(), 8589934599LL);
    // Index 3 is one past the three options, so the whole reply is dropped: the total stays
    // 8589934599 and does not become 1.
    m->setDonateByJsonData(json(R"({"result": 0, "index": 3, "level": 9, "donation": 1})"));
    EXPECT_EQ(m->getDonation(), 8589934599LL);
}

TEST_F(ArmyTest, SupportListsAndCoolDown) {
    ArmyManager* m = ArmyManager::getInstance();
    std::vector<std::pair<int, int>> icons;
    // The hook writes to the local `icons` by reference, so it is valid only while this test runs.
    ArmyManager::setArmyIconHook([&](int group, int icon) { icons.emplace_back(group, icon); });

    m->setMineGroupSupportSoldierListByJsonData(json(R"({"icon": 6, "soldiers": [
        {"type": 1, "level": 2, "count": 3}, {"type": 4, "level": 1, "count": 10}]})"));
    ASSERT_EQ(m->getMineGroupSupportList().size(), 2u);
    // The sum of the counts, 3 + 10, not the number of entries.
    EXPECT_EQ(m->getMineGroupSupportTotal(), 13);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0], std::make_pair(0, 6));
    // The total starts again with each reply; added up across replies it would still be 13 here.
    m->setMineGroupSupportSoldierListByJsonData(json(R"({"soldiers": []})"));
    EXPECT_TRUE(m->getMineGroupSupportList().empty());
    EXPECT_EQ(m->getMineGroupSupportTotal(), 0);

    m->setSupportListByJsonData(json(R"({"helpList": [{"pid": 4294967297, "populace": 5, "maxPopulace": 20,
        "time": 8589934592, "dec": "help"}]})"));
    ASSERT_EQ(m->getSupportList().size(), 1u);
    EXPECT_EQ(m->getSupportList()[0]->pid, 4294967297LL);
    EXPECT_EQ(m->getSupportList()[0]->time, 8589934592LL);

    // A negative cool-down is stored as 0, while the price from the same reply is still taken.
    m->setApplicationCDTimeByJsonData(json(R"({"cd": -5000, "rune": 3})"));
    EXPECT_EQ(m->getApplicationCDTime(), 0);
    EXPECT_EQ(m->getApplicationCDPrice(), 3);
    m->setApplicationCDTimeByJsonData(json(R"({"cd": 120000, "rune": 3})"));
    EXPECT_EQ(m->getApplicationCDTime(), 120000);
}

TEST_F(ArmyTest, ListsApplicationsAndRankingWith64BitIds) {
    ArmyManager* m = ArmyManager::getInstance();
    m->setRecommendArmyListByJsonData(
        json(R"({"parties": [{"parid": 8589934593, "curPlayer": 12}, {"parid": 2}]})"));
    ASSERT_EQ(m->getAllArmyInfo().size(), 2u);
    EXPECT_EQ(m->getAllArmyInfo()[0]->parid, kParid);
    EXPECT_EQ(m->getAllArmyInfo()[0]->curPlayer, 12);

    m->setTopArmyListByJsonData(json(R"({"result": 0, "parties": [{"parid": 8589934593, "ranking": 1}]})"));
    ASSERT_EQ(m->getTopArmyList().size(), 1u);
    // A nonzero result keeps the stored ranking, even though this reply carries an empty list that
    // would otherwise clear it.
    m->setTopArmyListByJsonData(json(R"({"result": 1, "parties": []})"));
    EXPECT_EQ(m->getTopArmyList().size(), 1u);

    m->setArmyApplicationByJsonData(
        json(R"({"joinList": [{"jid": 8589934600, "pid": 1}, {"jid": 3, "pid": 2}]})"));
    // Deletion goes by jid, not pid. Cut to 32 bits this jid would be 8, match nothing and leave
    // both entries in place.
    m->deleteArmyApplicationInfoByJid(8589934600LL);
    ASSERT_EQ(m->getArmyApplicationList().size(), 1u);
    EXPECT_EQ(m->getArmyApplicationList()[0].jid, 3);
    m->deleteArmyApplicationInfoByJid(99);
    EXPECT_EQ(m->getArmyApplicationList().size(), 1u);
}

TEST_F(ArmyTest, TextsAndConstantsWithOutOfRangeValues) {
    ArmyManager* m = ArmyManager::getInstance();
    EXPECT_EQ(m->getArmyStateStringByType(0), "Closed");
    EXPECT_EQ(m->getArmyStateStringByType(2), "Open to all");
    EXPECT_EQ(m->getArmyRoleStringByType(2), "Leader");
    // -1 and 3 lie just outside the valid values 0 to 2. 1 << 30 is so far out that an unchecked
    // table index would read wild memory.
    for (int bad : {-1, 3, 1 << 30}) {
        EXPECT_EQ(m->getArmyStateStringByType(bad), "") << bad;
        EXPECT_EQ(m->getArmyRoleStringByType(bad), "") << bad;
    }
    EXPECT_EQ(ArmyManager::getArmyIconStringByType(12), "newArmyIcon1/ArmyIcon_12.png");
    EXPECT_EQ(m->getDonateNums()[0], 1000);
    EXPECT_EQ(m->getDonateContributions()[5], 500);
    EXPECT_EQ(m->getArmyThresholds()[2], 10);
}

}  // namespace
}  // namespace managers2
