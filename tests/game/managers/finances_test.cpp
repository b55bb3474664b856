// Resources and their caps, the HUD refreshes and the hero effects of rewards.

#include "ManagersFixture.h"
#include "engine/Log.h"

namespace managers_test {
namespace {

class FinancesTest : public ManagersTest {
  protected:
    static FinancesManager* fm() { return FinancesManager::getInstance(); }
};

// Gold, crystal and populace are above their own caps, and freeRandomSkillTimes is negative, so
// that the clamping shows in the results.
Json::Value profileReply() {
    return obj({{"side", 2},
                {"nickyName", "王者"},
                {"honor", Json::Int64(5000000000LL)},
                {"ranking", Json::Int64(12)},
                {"rankingChange", 3},
                {"guideStep", 4},
                {"code", 7},
                {"freeRandomSkillTimes", -2},
                {"heroBaseCost", 100},
                {"heroHighCost", 300},
                {"skillRandomCost", 20},
                {"openStore", 1},
                {"max_crystal", 800},
                {"max_gold", 1000},
                {"max_magic", 10},
                {"max_populace", 40},
                {"worker", 3},
                {"crystal", 900},
                {"gold", 1500},
                {"magicCrystal", 5},
                {"rune", 60},
                {"populace", 45},
                {"freeWorker", 2},
                {"skillPoint", 9},
                {"maxWorker", 5},
                {"nextWorkerCost", 250},
                {"curPower", 30},
                {"moreTime", Json::Int64(90000)},
                {"vip", 2},
                {"buyPowerCount", 1},
                {"fighting", 777}});
}

TEST_F(FinancesTest, ProfileReplyWritesCapsBeforeAmountsSoAmountsEndClamped) {
    // The hook goes in before the reply is applied, so the refreshes it causes are recorded for
    // the checks at the end.
    showHud();
    UserManager* user = UserManager::getInstance();
    user->setUserInfoByJson(profileReply());

    EXPECT_EQ(fm()->getResouceMax(eFinancesGold), 1000);
    // 1500 was sent against a cap of 1000. Had the amount been written first, it would have stayed
    // at 1500, because a new cap does not trim an amount already stored.
    EXPECT_EQ(fm()->getResouceNum(eFinancesGold), 1000);
    EXPECT_EQ(fm()->getResouceNum(eFinancesCrystal), 800);
    EXPECT_EQ(fm()->getResouceNum(eFinancesMagicCrystal), 5);
    EXPECT_EQ(fm()->getResouceNum(eFinancesPopulation), 40);
    // The reply's worker is the cap and freeWorker the amount. maxWorker is a separate number,
    // kept apart from the cap, hence 5 beside 3.
    EXPECT_EQ(fm()->getResouceMax(eFinancesWorker), 3);
    EXPECT_EQ(fm()->getResouceNum(eFinancesWorker), 2);
    EXPECT_EQ(fm()->getResouceNum(eFinancesRune), 60);
    EXPECT_EQ(fm()->getResouceNum(eFinancesSkillPoint), 9);
    EXPECT_EQ(fm()->getMaxWoker(), 5);
    EXPECT_EQ(fm()->getNextWorkerCost(), 250);

    EXPECT_EQ(user->getUserCampType(), 2);
    EXPECT_EQ(user->getNickName(), "王者");
    EXPECT_EQ(user->getHonor(), 5000000000LL);
    EXPECT_EQ(user->getGuideStep(), 4);
    // The reply sent -2, which reads back as 0.
    EXPECT_EQ(user->getFreeRandomSkillTimes(), 0);
    EXPECT_EQ(user->getOpenStore(), 1);
    EXPECT_EQ(user->getCurPower(), 30);
    EXPECT_EQ(user->getPower_moreTime(), 90000);
    EXPECT_EQ(user->getFightValue(), 777);

    for (const HudCall& call : hud) EXPECT_NE(call.type, eFinancesPopulation) << "population reached the HUD";
    EXPECT_FALSE(hud.empty());
}

TEST_F(FinancesTest, FreshCapsAndClampingOfEveryWrite) {
    // Caps that hold before any reply has set one; they differ by kind.
    EXPECT_EQ(fm()->getResouceMax(eFinancesMagicCrystal), 999);
    EXPECT_EQ(fm()->getResouceMax(eFinancesGold), 999999999);

    fm()->setResouceMaxNum(eFinancesGold, 1000);
    fm()->setResouceNum(eFinancesGold, 1500);
    EXPECT_EQ(fm()->getResouceNum(eFinancesGold), 1000);
    fm()->setResouceNum(eFinancesGold, -5);
    EXPECT_EQ(fm()->getResouceNum(eFinancesGold), 0);

    fm()->setResouceNum(eFinancesCrystal, 800);
    fm()->setResouceMaxNum(eFinancesCrystal, 500);
    EXPECT_EQ(fm()->getResouceNum(eFinancesCrystal), 800) << "a new cap waits for the next amount write";
    // Adding 0 is still an amount write, so it brings the stored 800 down to the new cap of 500.
    fm()->setResouceNumEx(eFinancesCrystal, 0, -1);
    EXPECT_EQ(fm()->getResouceNum(eFinancesCrystal), 500);
    // A negative cap is stored as 0.
    fm()->setResouceMaxNum(eFinancesCrystal, -3);
    EXPECT_EQ(fm()->getResouceMax(eFinancesCrystal), 0);

    // A reward past the int range clamps at the cap.
    fm()->setResouceNum(eFinancesRune, 999999000);
    // 999999000 + 2147483000 is 3147482000, above the largest 32-bit int. A wrapped sum would be
    // negative and clamp to 0, so the addition has to be done in a wider type before clamping.
    fm()->setResouceNumEx(eFinancesRune, 2147483000, -1);
    EXPECT_EQ(fm()->getResouceNum(eFinancesRune), 999999999);
}

TEST_F(FinancesTest, PopulationNeverReachesTheHudThroughAnySetter) {
    showHud();
    fm()->setResouceNum(eFinancesPopulation, 5);
    fm()->setResouceMaxNum(eFinancesPopulation, 50);
    // The amount is still updated, 5 + 3 = 8; only the HUD call is left out.
    fm()->setResouceNumEx(eFinancesPopulation, 3, -1);
    EXPECT_TRUE(hud.empty());
    EXPECT_EQ(fm()->getResouceNum(eFinancesPopulation), 8);

    // The listed kinds do reach it, each with its change.
    fm()->setResouceNumEx(eFinancesGold, 40, -1);
    // Hero experience is not a HUD kind, so the gold write is the only one recorded.
    fm()->setResouceNumEx(eFinancesHeroExp, 40, -1);
    EXPECT_EQ(hud, (std::vector<HudCall>{{eFinancesGold, 40}}));
}

TEST_F(FinancesTest, StaminaReachesTheHudAsTheAmountAdded) {
    showHud();
    fm()->setResouceNumEx(eFinancesPower, 5, -1);
    fm()->setResouceNumEx(eFinancesPower, 3, -1);
    // The second entry is 3, the step, and not the total of 8.
    EXPECT_EQ(hud, (std::vector<HudCall>{{eFinancesPower, 5}, {eFinancesPower, 3}}));
}

TEST_F(FinancesTest, KindOutOfRangeLogsAndChangesNothing) {
    showHud();
    // Gold is the one non-zero amount, so the scan at the end can detect both a lost value and a
    // write that landed on another kind. The HUD record is then cleared of this write's own
    // refresh.
    fm()->setResouceNum(eFinancesGold, 70);
    hud.clear();
    for (int kind : {-1, 12, 1000}) {
        SCOPED_TRACE(kind);
        // A new capture for each kind, so a message from an earlier kind cannot satisfy the check.
        engine::LogCapture log;
        EXPECT_EQ(fm()->getResouceNum(kind), 0);
        EXPECT_EQ(fm()->getResouceMax(kind), 0);
        fm()->setResouceNum(kind, 5);
        fm()->setResouceMaxNum(kind, 5);
        fm()->setResouceNumEx(kind, 5, -1);
        fm()->judgeResRange(kind);
        EXPECT_TRUE(log.contains("Assert failed: type is out of range"));
    }
    EXPECT_TRUE(hud.empty());
    for (int kind = 0; kind < eFinancesTypeTotalNum; ++kind)
        EXPECT_EQ(fm()->getResouceNum(kind), kind == eFinancesGold ? 70 : 0) << kind;
}

TEST_F(FinancesTest, SoulStonesAndHeroUnlockReachTheHeroOfTheType) {
    showHud();
    // Ids and types differ on purpose: type 3 has a large id, while id 3 belongs to type 6. A
    // lookup by id instead of type would change the wrong hero.
    HerosManager::getInstance()->setHeroInfoByJson(
        obj({{"heros", arr({obj({{"id", Json::Int64(9000000001LL)}, {"type", 3}, {"soul", 4}, {"status", 1}}),
                            obj({{"id", 2}, {"type", 5}, {"status", 0}}),
                            obj({{"id", 3}, {"type", 6}, {"status", 1}})})}}));
    HerosManager* heroes = HerosManager::getInstance();

    // The third argument is the hero's type, where other kinds in these tests pass -1. 4 + 10
    // gives 14 stones.
    fm()->setResouceNumEx(eFinancesHeroSoul, 10, 3);
    EXPECT_EQ(heroes->getHeroInfoByType(3)->soul, 14);
    fm()->setResouceNumEx(eFinancesHeroSoul, 10, 11);  // no such hero: nothing else happens

    // Type 5 goes from status 0 to 1, type 6 is already at 1 and stays there, and type 12 has no
    // hero in the list, so the call must pass without effect.
    fm()->setResouceNumEx(eFinancesHero, 1, 5);
    fm()->setResouceNumEx(eFinancesHero, 1, 6);
    fm()->setResouceNumEx(eFinancesHero, 1, 12);
    EXPECT_EQ(heroes->getHeroInfoByType(5)->status, 1);
    EXPECT_EQ(heroes->getHeroInfoByType(6)->status, 1);
    EXPECT_TRUE(hud.empty()) << "soul stones and heroes are not HUD kinds";
}

TEST_F(FinancesTest, FightValueIsShownAndStoredOnlyWithTheHud) {
    // With no hook set the value is dropped, not kept for later: the getter still gives 0, and the
    // HUD installed afterwards is shown only 321.
    fm()->setFightValue(10);
    EXPECT_EQ(fm()->getFightValue(), 0);
    showHud();
    fm()->setFightValue(321);
    EXPECT_EQ(fm()->getFightValue(), 321);
    EXPECT_EQ(fightShown, std::vector<int>{321});
}

}  // namespace
}  // namespace managers_test
