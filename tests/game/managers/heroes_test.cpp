// Heroes: the list reply, unlocks by main-camp level, training cool-downs on the fake clock and
// the fighting values of the hero screens.

#include "ManagersFixture.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillDetails.h"

namespace managers_test {
namespace {

// The heroes live in the HerosManager singleton, so a test feeds it rows and replies, runs a count
// or an update, and reads the result from the HeroInfo pointers it hands out.
class HeroesTest : public ManagersTest {
  protected:
    static HerosManager* heroes() { return HerosManager::getInstance(); }
    // "Number" of the passive row as the table keeps it (a rate for attribute 5).
    static float passiveNumber() {
        // Comparing with the stored value keeps the tests free of the conversion from the raw 40.
        // The row pointer is not checked for null, so fightingTables has to run first.
        return TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(70, 1)->number;
    }

    // Builds one entry of the list reply. Status 1 is an owned hero and 0 a locked one; with
    // unlockType 0, unlockReq is the main-camp level that opens it. The id goes in as a 64-bit
    // value because tests use ids such as 9000000005.
    static Json::Value hero(long long id, int type, int status, int unlockType = 0, int unlockReq = 0) {
        return obj({{"id", Json::Int64(id)},
                    {"type", type},
                    {"level", 1},
                    {"quality", 1},
                    {"status", status},
                    {"unlockType", unlockType},
                    {"unlockReq", unlockReq}});
    }

    // Two heroes with rows; each has one active skill at level 1 and a passive skill.
    void fightingTables(int passiveObject) {
        // passiveObject chooses whom the passive serves: 0 the hero itself, 1 the whole side. The
        // first number in a heroId is the hero's type, so type 1 finds h_1_1_1 and type 2 finds
        // h_2_1_1.
        addRow(TableHeroDetail::getInstance(), obj({{"heroId", "h_1_1_1"},
                                                    {"heroCommonSkill", pairId(50, 1)},
                                                    {"hp", 100},
                                                    {"Attack", 20},
                                                    {"defend", 5},
                                                    {"magic_resist", 3},
                                                    {"fighting", 1000}}));
        addRow(TableHeroDetail::getInstance(), obj({{"heroId", "h_2_1_1"}, {"hp", 200}, {"fighting", 2000}}));
        // PowerRate is in ten-thousandths: 2500 comes out as 0.25 in eAttriPercentDamage.
        addRow(TableSkillDetails::getInstance(),
               obj({{"SkillId", pairId(50, 1)}, {"fighting", 7}, {"PowerRate", 2500}}));
        addRow(TableSkillDetails::getInstance(), obj({{"SkillId", pairId(60, 1)}, {"fighting", 30}}));
        addRow(TablePassiveSkillDetails::getInstance(), obj({{"SkillId", pairId(70, 1)},
                                                             {"Object", passiveObject},
                                                             {"Attribute", 5},
                                                             {"Number", 40},
                                                             {"_nfighting", 11}}));
        // The list has to be read before the detail, because the detail is set on a HeroInfo
        // looked up by id and used without a null check.
        heroes()->setHeroInfoByJson(obj({{"heros", arr({hero(1, 1, 1), hero(2, 2, 1)})}}));
        // Types 61 and 62 are at level 0 and have no rows; they add nothing to the ability the
        // tests expect.
        const Json::Value skills =
            arr({obj({{"type", 60}, {"level", 1}}), obj({{"type", 61}, {"level", 0}}),
                 obj({{"type", 62}, {"level", 0}}), obj({{"type", 70}, {"level", 1}})});
        heroes()->getHeroInfoById(1)->setHeroDetailByJson(
            obj({{"type", 1}, {"level", 1}, {"quality", 1}, {"skills", skills}}));
        // Hero 2 has only its list entry: no skills, no equipment slots.
    }
};

// cd is in milliseconds. A minute at 16.67 ms a frame is 3600 frames, so cutting each frame to 16
// ms would lose about 2400 ms, far beyond the tolerance of 20.
TEST_F(HeroesTest, TrainingCoolDownCountsDownOnTheClockAndNeverBelowZero) {
    heroes()->setHeroInfoByJson(obj({{"heros", arr({hero(1, 0, 1)})}}));
    HeroInfo* h = heroes()->getHeroInfoById(1);
    h->cd = 61500;
    startHome();
    // A minute of frames takes a minute off, not whole milliseconds per frame (16 for 16.67).
    const long long before = h->cd;
    driver->advance(60.0);
    EXPECT_NEAR(static_cast<double>(before - h->cd), 60000.0, 20.0);
    h->cd = 500;
    // 500 ms are used up after about 30 frames, so the other 60 run on an expired cool-down.
    // Checking inside the loop catches a dip below zero that a later frame might hide.
    for (int frame = 0; frame < 90; ++frame) {
        driver->step();
        ASSERT_GE(h->cd, 0);
    }
    EXPECT_EQ(h->cd, 0);
}

TEST_F(HeroesTest, HeroesUnlockByMainCampLevelIntoTheNewHeroQueueOnce) {
    // Hero 9000000005 needs level 5 and hero 7 needs level 6. Hero 6 would pass on level alone,
    // but its unlockType is 1. Hero 8 is owned already and comes in through newOpenHeros.
    heroes()->setHeroInfoByJson(obj({{"heros", arr({hero(9000000005LL, 0, 0, 0, 5), hero(6, 1, 0, 1, 1),
                                                    hero(7, 2, 0, 0, 6), hero(8, 3, 1)})},
                                     {"newOpenHeros", arr({Json::Int64(8)})}}));
    EXPECT_EQ(heroes()->getNewHeroList(), std::vector<long long>{8});
    int level = 5;
    // The lambda holds level by reference, so raising the variable later is enough for the manager
    // to see the new level.
    HerosManager::setMainCampLevelSource([&] { return level; });
    heroes()->updateHeroStatus();
    // The repeated call must not queue hero 9000000005 a second time.
    heroes()->updateHeroStatus();
    EXPECT_EQ(heroes()->getNewHeroList(), (std::vector<long long>{8, 9000000005LL}));
    EXPECT_EQ(heroes()->getHeroInfoById(6)->status, 0) << "unlocked some other way";
    EXPECT_EQ(heroes()->getHeroInfoById(7)->status, 0);
    level = 6;
    heroes()->updateHeroStatus();
    EXPECT_EQ(heroes()->getNewHeroList().back(), 7);
    // Owned are hero 8 from the start and the two unlocked by level; hero 6 is still locked.
    EXPECT_EQ(heroes()->getOwnHeroInfo().size(), 3u);
}

TEST_F(HeroesTest, DetailReplyFillsEquipmentSlotsAndIgnoresUnknownOnes) {
    heroes()->setHeroInfoByJson(obj({{"heros", arr({hero(1, 0, 1)})}}));
    HeroInfo* h = heroes()->getHeroInfoById(1);
    EXPECT_EQ(h->getEquipBaseInfoByType(1), nullptr) << "no slots before the detail reply";
    // Neither number fits the easy case: the cd is beyond a 32-bit int, and equipment type 3 lies
    // outside the slots 0 to 2.
    h->setHeroDetailByJson(obj({{"cd", Json::Int64(5000000000LL)},
                                {"equips", arr({obj({{"type", 1}, {"index", 7}, {"level", 2}}),
                                                obj({{"type", 3}, {"index", 9}, {"level", 1}})})}}));
    EXPECT_EQ(h->cd, 5000000000LL);
    // Two entries arrive but three slots stand: type 1 is filled, types 0 and 2 keep -1, and type
    // 3 is dropped without adding a slot.
    ASSERT_EQ(h->equips.size(), 3u);
    EXPECT_EQ(h->getEquipBaseInfoByType(0)->index, -1);
    EXPECT_EQ(h->getEquipBaseInfoByType(1)->index, 7);
    EXPECT_EQ(h->getEquipBaseInfoByType(1)->level, 2);
    EXPECT_EQ(h->getEquipBaseInfoByType(2)->level, -1);
}

TEST_F(HeroesTest, PassiveOfTheWholeSideCountsOnlyForTheLineUp) {
    fightingTables(1);
    heroes()->countAttriValue();
    HeroInfo* first = heroes()->getHeroInfoById(1);
    HeroInfo* second = heroes()->getHeroInfoById(2);
    // countAttriValue works hero by hero, so a passive for the whole side leaves the attribute at
    // 0 here, even on the hero who owns it.
    EXPECT_FLOAT_EQ(first->attributes[5], 0.0f);
    // The passive's own 11 counts towards ability even while its attribute does not apply. With 30
    // for skill 60, 1000 from the hero row and 7 for the common skill this makes 1048.
    EXPECT_EQ(first->ability, 11 + 30 + 1000 + 7);
    EXPECT_FLOAT_EQ(first->attributes[eAttriHp], 100.0f);
    EXPECT_FLOAT_EQ(first->attributes[eAttriAttack], 20.0f);
    EXPECT_FLOAT_EQ(first->attributes[eAttriPercentDamage], 0.25f);
    EXPECT_EQ(second->ability, 2000);

    // The 0 is a place with no hero, which the count has to step over.
    HerosManager::setLineUpSource([] { return std::vector<long long>{1, 0, 2}; });
    heroes()->countConfigHeroAttriValue();
    EXPECT_FLOAT_EQ(first->attributes[5], passiveNumber());
    // Hero 2 has no skills, so this value can only come from hero 1's passive.
    EXPECT_FLOAT_EQ(second->attributes[5], passiveNumber());
    // Counting again for the line-up must not add the base values twice: 200 stays 200.
    EXPECT_FLOAT_EQ(second->attributes[eAttriHp], 200.0f);

    // Nothing worn: the line-up's fighting value is its heroes' abilities.
    EXPECT_EQ(heroes()->countAllConfigHeroFighting(), (11 + 30 + 1000 + 7) + 2000);
}

// With object 0 the attribute is set without any line-up, and hero 2 gets no share of it.
TEST_F(HeroesTest, PassiveOfTheHeroItselfSetsItsOwnAttribute) {
    fightingTables(0);
    heroes()->countAttriValue();
    EXPECT_FLOAT_EQ(heroes()->getHeroInfoById(1)->attributes[5], passiveNumber());
    EXPECT_FLOAT_EQ(heroes()->getHeroInfoById(2)->attributes[5], 0.0f);
}

TEST_F(HeroesTest, IconsAndPricesByKind) {
    EXPECT_EQ(HerosManager::getResType(4), 0);
    EXPECT_EQ(HerosManager::getResType(2), 2);
    EXPECT_EQ(heroes()->getResFrameName(3, 0), "icon/icon_018.png");
    // Kind 42 still gets a picture name instead of an empty one.
    EXPECT_EQ(heroes()->getResFrameName(42, 0), "icon/icon_002.png");
    EXPECT_EQ(heroes()->getHeroMaxLevByHeroStarLev(0), 0);
    EXPECT_EQ(heroes()->getHeroMaxLevByHeroStarLev(6), 0);
}

}  // namespace
}  // namespace managers_test
