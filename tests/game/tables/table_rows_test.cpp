// Every table over a small fixture (tests/fixtures/tables/rows): the fields each row reads, which
// row of a repeated key is kept, and the names and icons copied from tables loaded before.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableBuffState.h"
#include "Tables/TableBuffStateDetail.h"
#include "Tables/TableConstant.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TablePassiveSkillAttribute.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableRegistry.h"
#include "Tables/TableSceneBattleMaps.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Tables/TableYHeroDetail.h"
#include "Tables/TableYSoldiersDetails.h"
#include "engine/Log.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::FloatEq;
using ::testing::IsEmpty;
using ::testing::Pointee;
using ::testing::SizeIs;

// Loads the fixture rows through the registry, in start-up order.
class TableRowsTest : public ::testing::Test {
  protected:
    // Runs once for the suite, so the tests share one set of loaded tables and must not change
    // them. The files and the search path have to be in place before loadAll. Its result is
    // stored, not asserted here, so that EveryFixtureLoads can report it.
    static void SetUpTestSuite() {
        files_ = new tabletest::TableFiles();
        files_->installFixtures("rows", "packaged");
        files_->useSearchPaths({"packaged"});
        // Must exist before loadAll so that it sees the lines of the load. It ends with this
        // function, which is why the lines are copied into log_.
        engine::LogCapture capture;
        loaded_ = TableRegistry::loadAll();
        log_ = new std::vector<std::string>(capture.lines());
    }
    // Drops the loaded tables so that their rows do not reach suites that run later, such as
    // LoadOrderTest, which needs its source table empty.
    static void TearDownTestSuite() {
        TableRegistry::releaseAll();
        delete files_;
        delete log_;
    }
    // Looks for the fragment anywhere in a line, so expectations need not repeat what a log line
    // puts around the message. It sees only what was logged during set-up.
    static bool logged(const std::string& fragment) {
        for (const auto& line : *log_)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

    // A pointer, so that the files are created in SetUpTestSuite and not during static
    // initialisation. SetUpTestSuite is static and can reach only static members.
    static inline tabletest::TableFiles* files_ = nullptr;
    static inline std::vector<std::string>* log_ = nullptr;
    // Stays false until loadAll has returned true, so a set-up that breaks off early also counts
    // as a failed load.
    static inline bool loaded_ = false;
};

TEST_F(TableRowsTest, EveryFixtureLoads) {
    EXPECT_TRUE(loaded_);
}

// The lookup reports success through its return value and hands the row out through a pointer,
// which lets the end of the test check what happens to that pointer on a miss.
TEST_F(TableRowsTest, HomeBuildingsKeepTheLastRowOfAType) {
    sHomeBuildItemInfo* b = nullptr;
    ASSERT_TRUE(TableHomeBuildProperty::getInstance()->TryGetTableItemByID(3, &b));
    // Rows that repeat a type collapse into one, so the count is of types, not of array elements.
    EXPECT_EQ(TableHomeBuildProperty::getInstance()->getRowCount(), 1u);
    // The string given to Field is what GoogleTest prints on a mismatch, so a failure names the
    // member. The icon and animation lists have 20 slots, one for each level, even where the table
    // names no resource.
    EXPECT_THAT(*b, AllOf(Field("buildName", &sHomeBuildItemInfo::buildName, 101),
                          Field("areaSize", &sHomeBuildItemInfo::areaSize, 3),
                          Field("description", &sHomeBuildItemInfo::description, 200),
                          Field("soundEffectName", &sHomeBuildItemInfo::soundEffectName, "b3.ogg"),
                          Field("buildNotOpenIcon", &sHomeBuildItemInfo::buildNotOpenIcon, "b3_closed.png"),
                          Field("picIconNames", &sHomeBuildItemInfo::picIconNames, SizeIs(20)),
                          Field("resAniNames", &sHomeBuildItemInfo::resAniNames, SizeIs(20)),
                          Field("pos1", &sHomeBuildItemInfo::pos1, IsEmpty())));
    // Stops the test before the indexing below if the list is shorter than expected.
    ASSERT_EQ(b->pos0.size(), 2u);
    EXPECT_FLOAT_EQ(b->pos0[1].x, 560.0f);
    EXPECT_FLOAT_EQ(b->pos0[1].y, 780.0f);
    // Slots count from 0 and levels from 1, so slot 1 holds the icon of level 2. Level 3 has none,
    // and its slot is kept as empty text so that the later levels do not move up.
    EXPECT_EQ(b->picIconNames[1], "icon_b3_2.png");
    EXPECT_EQ(b->picIconNames[2], "");
    // atLevel takes the level itself: 20 is the last of the 20 slots, and 21 lies past the end and
    // gives empty text instead of an invalid access.
    EXPECT_EQ(sHomeBuildItemInfo::atLevel(b->resAniNames, 20), "build3_lv20");
    EXPECT_EQ(sHomeBuildItemInfo::atLevel(b->resAniNames, 21), "");
    // Starts out equal to b, so the comparison after the failed lookup shows that a miss neither
    // clears nor redirects the caller's pointer.
    sHomeBuildItemInfo* untouched = b;
    EXPECT_FALSE(TableHomeBuildProperty::getInstance()->TryGetTableItemByID(4, &untouched));
    EXPECT_EQ(untouched, b);
}

TEST_F(TableRowsTest, SoldierInstituteFindsTheFirstRowOfAType) {
    // This table returns the row or null, not a flag with an out parameter, so the null check has
    // to come before any use.
    const SoldiersInstituteInfo* s = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(2);
    ASSERT_NE(s, nullptr);
    EXPECT_THAT(*s, AllOf(Field("name", &SoldiersInstituteInfo::name, 300),
                          Field("des", &SoldiersInstituteInfo::des, 301),
                          Field("picHeadIconNameNotOpen", &SoldiersInstituteInfo::picHeadIconNameNotOpen,
                                "head2_closed.png"),
                          Field("soundEffectName", &SoldiersInstituteInfo::soundEffectName, "s2.ogg")));
    // Level 1 is the first slot and level 10 the slot with index 9; a lookup that used the level
    // as the index would return the neighbouring icon.
    EXPECT_EQ(SoldiersInstituteInfo::atLevel(s->picHeadIconNames, 1), "head2_1.png");
    EXPECT_EQ(SoldiersInstituteInfo::atLevel(s->picHeadIconNames, 10), "head2_10.png");
    EXPECT_EQ(s->maxPicHeadIconNames[0], "maxhead2_1.png");
    EXPECT_EQ(s->fullHeadIconNames[0], "full2_1.png");
    // Takes the three characters at positions 7 to 9. substr throws std::out_of_range if the name
    // has fewer than 7 characters.
    EXPECT_EQ(s->aniResNames[0].substr(7, 3), "012");
    // Type 3 exists among the home buildings of the same fixture, but each table has its own keys.
    EXPECT_EQ(TableSoldiersInstitute::getInstance()->TryGetTableItemByID(3), nullptr);
}

// Where a type is repeated the earlier row stays, the opposite of the home buildings. Changing the
// rule for one table must not change it for the other.
TEST_F(TableRowsTest, HeroPropertyKeepsTheFirstRowOfAType) {
    HeroProperty* h = nullptr;
    ASSERT_TRUE(TableHeroProperty::getInstance()->TryGetTableItemByID(1, &h));
    EXPECT_THAT(*h, AllOf(Field("heroName", &HeroProperty::heroName, 400),
                          Field("picBodyIconNameMax", &HeroProperty::picBodyIconNameMax, "body1.png"),
                          Field("picHeadIconNameMin", &HeroProperty::picHeadIconNameMin, "headmin1.png"),
                          Field("picHeadIconNameMax", &HeroProperty::picHeadIconNameMax, "headmax1.png"),
                          Field("description", &HeroProperty::description, 401),
                          Field("attackType", &HeroProperty::attackType, 2),
                          Field("heroKind", &HeroProperty::heroKind, 1),
                          Field("herosoul", &HeroProperty::herosoul, "soul1.png"),
                          Field("heroSkillSoundEffect", &HeroProperty::heroSkillSoundEffect, "skill1.ogg"),
                          Field("heroSkillPersonSound", &HeroProperty::heroSkillPersonSound, "voice1.ogg"),
                          Field("aniResNames", &HeroProperty::aniResNames, SizeIs(50))));
    // Levels 1 and 50 are the two ends of the 50 slots, so an index that is off by one fails at
    // one of them.
    EXPECT_EQ(h->getAniResName(1), "hero001_lv1");
    EXPECT_EQ(h->getAniResName(50), "hero001_lv50");
    // Level 2 lies within the range but has no animation in the fixture; its slot exists and is
    // empty.
    EXPECT_EQ(h->getAniResName(2), "");
    // Level 0 would become index -1, so the lower bound has to be checked as well as the upper
    // one.
    EXPECT_EQ(h->getAniResName(0), "");
}

// Also a first-row-wins table, but its lookup returns the row itself, with null for a type it does
// not hold.
TEST_F(TableRowsTest, BossTemplateKeepsTheFirstRowOfAType) {
    const BossTempleteInfo* b = TableBossTemplete::getInstance()->TryGetTableItemByID(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->aniResName, "boss001");
    EXPECT_EQ(b->bodyIcon, "boss1_body.png");
    EXPECT_EQ(b->halfIcon, "boss1_half.png");
    EXPECT_EQ(TableBossTemplete::getInstance()->TryGetTableItemByID(2), nullptr);
}

// Rows are keyed by skill and level together. This row is also the source of the name and icon
// that ActiveSkillsCopyTheLookAndReadEffectsOnlyWithACastingAnimation expects in the details of
// skill 11 at level 2.
TEST_F(TableRowsTest, SkillAttribute) {
    const SkillAttribute* a = TableSkillAttribute::getInstance()->getTableItem(11, 2);
    ASSERT_NE(a, nullptr);
    // The three effect types are 1, 2 and 3 and their names differ too, so a member filled from
    // its neighbour's key is noticed.
    EXPECT_THAT(*a, AllOf(Field("name", &SkillAttribute::name, 500),
                          Field("icon", &SkillAttribute::icon, "skill11.png"),
                          Field("desc", &SkillAttribute::desc, 501),
                          Field("preEffectType", &SkillAttribute::preEffectType, 1),
                          Field("preEffect", &SkillAttribute::preEffect, "pre11"),
                          Field("bulletEffectType", &SkillAttribute::bulletEffectType, 2),
                          Field("bulletEffect", &SkillAttribute::bulletEffect, "bullet11"),
                          Field("bombEffectType", &SkillAttribute::bombEffectType, 3),
                          Field("bombEffect", &SkillAttribute::bombEffect, "bomb11"),
                          Field("bombEffectPos", &SkillAttribute::bombEffectPos, 1),
                          Field("isPhysicsSkill", &SkillAttribute::isPhysicsSkill, true),
                          Field("killSelf", &SkillAttribute::killSelf, false),
                          Field("bulletFlyingPathType", &SkillAttribute::bulletFlyingPathType, 2),
                          Field("bulletSound", &SkillAttribute::bulletSound, "fire.ogg"),
                          Field("explodeSound", &SkillAttribute::explodeSound, "boom.ogg")));
    // The same two numbers the other way round. A key that ignored their order, such as their sum,
    // would wrongly find the row.
    EXPECT_EQ(TableSkillAttribute::getInstance()->getTableItem(2, 11), nullptr);
}

TEST_F(TableRowsTest, PassiveSkillAttribute) {
    // Pointee fails on a null pointer instead of following it, so no separate null check is needed
    // here.
    EXPECT_THAT(TablePassiveSkillAttribute::getInstance()->getTableItem(301, 2),
                Pointee(AllOf(Field("name", &PassiveSkillAttribute::name, 600),
                              Field("icon", &PassiveSkillAttribute::icon, "passive301.png"),
                              Field("desc", &PassiveSkillAttribute::desc, 601))));
}

TEST_F(TableRowsTest, ConstantsKeepTheLastRowAndTruncateReals) {
    TableConstant* c = TableConstant::getInstance();
    // ID 1 is repeated in the fixture, and 20 comes from its last row.
    EXPECT_EQ(c->getNumById(1), 20);
    EXPECT_EQ(c->getNumById(37), 85);
    // 0 is what an unknown ID gives, so getNumById alone cannot tell a missing constant from one
    // stored as 0. TryGetConstVariableByID can, through its return value.
    EXPECT_EQ(c->getNumById(2), 0);
    float value = 0;
    ASSERT_TRUE(c->TryGetConstVariableByID(177, value));
    EXPECT_FLOAT_EQ(value, 5.0f);
    // A missing id leaves the caller's value as it was.
    EXPECT_FALSE(c->TryGetConstVariableByID(178, value));
    EXPECT_FLOAT_EQ(value, 5.0f);
    // The row, read directly, holds the same 20 as getNumById(1), so both ways of access see the
    // same kept row.
    sConstantInfo* row = nullptr;
    ASSERT_TRUE(c->TryGetTableItemByID(1, &row));
    EXPECT_EQ(row->value, 20);
}

TEST_F(TableRowsTest, BattleBuildingsKeepTheLastRowOfAType) {
    sBattleBuildItemInfo* b = nullptr;
    // 0 is a valid type here, so the lookup must not treat it as "no key".
    ASSERT_TRUE(TableBattleBuildProperty::getInstance()->TryGetTableItemByID(0, &b));
    EXPECT_EQ(b->name, "wall");
    // ElementsAre checks length and order: three slots, of which only the first is filled, with
    // the empty ones kept.
    EXPECT_THAT(b->resFalling, ElementsAre("wall_fall", "", ""));
    // Guards the access to slot 9 below.
    ASSERT_THAT(b->resAniNames, SizeIs(10));
    EXPECT_EQ(b->resAniNames[0], "wall_ani");
    // The first slot's name has no number, while slot 9 carries its own index, so the two ends
    // show that the names did not shift by one.
    EXPECT_EQ(b->resAniNames[9], "wall_ani9");
}

// The kept row has ID 0, the value a missing number also reads as, so the test covers the lowest
// key and the repeated one together.
TEST_F(TableRowsTest, BattleMapsKeepTheFirstRowOfAnId) {
    SceneBattleMapsInfo* m = nullptr;
    TableSceneBattleMaps* maps = TableSceneBattleMaps::getInstance();
    ASSERT_TRUE(maps->TryGetTableItemByID(0, &m));
    // The repeated ID does not count: the later row is dropped, not stored where lookups would
    // miss it.
    EXPECT_EQ(maps->getSceneBattleMapsSize(), 1);
    EXPECT_THAT(*m, AllOf(Field("visionLayer", &SceneBattleMapsInfo::visionLayer, "far0.png"),
                          Field("visionLayerPosY", &SceneBattleMapsInfo::visionLayerPosY, 500),
                          Field("middleLayer", &SceneBattleMapsInfo::middleLayer, "mid0.png"),
                          Field("middleLayerPosY", &SceneBattleMapsInfo::middleLayerPosY, 300),
                          Field("shortLayer", &SceneBattleMapsInfo::shortLayer, "near0.png"),
                          Field("shortLayer2", &SceneBattleMapsInfo::shortLayer2, "near0b.png"),
                          Field("shortLayerPosY", &SceneBattleMapsInfo::shortLayerPosY, 100),
                          Field("battleMap", &SceneBattleMapsInfo::battleMap, "ground0.png"),
                          Field("battleMapPosY", &SceneBattleMapsInfo::battleMapPosY, 0)));
    // Ground and air lines are lists of three heights, and their order matters because they are
    // addressed by position.
    EXPECT_THAT(m->groundLineY, ElementsAre(140, 200, 260));
    EXPECT_THAT(m->airLineY, ElementsAre(480, 540, 600));
}

// Kind 3 is "stun" here, and the "stun" row of the buff details has typeId 3, so the fixture's two
// buff tables agree on that number.
TEST_F(TableRowsTest, BuffStateKeepsTheFirstRowOfAKind) {
    BuffStateInfo* b = nullptr;
    ASSERT_TRUE(TableBuffState::getInstance()->TryGetTableItemByID(3, &b));
    EXPECT_THAT(*b, AllOf(Field("buffName", &BuffStateInfo::buffName, "stun"),
                          Field("aniResource", &BuffStateInfo::aniResource, "buff_stun"),
                          Field("buffEffectPos", &BuffStateInfo::buffEffectPos, 2),
                          Field("buffDesc", &BuffStateInfo::buffDesc, "cannot act")));
}

// The three arguments are the numbers of the row's composite id, in the order in which the text
// holds them. Each skill is stored as a pair of id and level, and the members compared below are
// the two halves.
TEST_F(TableRowsTest, HeroDetailsSplitTheirIdsAndSkillPairs) {
    const HeroDetail* h = TableHeroDetail::getInstance()->getTableItem(5, 3, 20);
    ASSERT_NE(h, nullptr);
    // The pairs use different numbers in each half: 301 with level 2 for the passive skill, 11
    // with 2 for the common one, then 12 with 1 and 13 with 4. Halves swapped or taken from
    // another pair would be seen.
    EXPECT_THAT(
        *h,
        AllOf(Field("isEnemy", &HeroDetail::isEnemy, 0), Field("passSkillId", &HeroDetail::passSkillId, 301),
              Field("passSkillLevel", &HeroDetail::passSkillLevel, 2),
              Field("commonSkillId", &HeroDetail::commonSkillId, 11),
              Field("commonSkillLevel", &HeroDetail::commonSkillLevel, 2),
              Field("derSkill1Id", &HeroDetail::derSkill1Id, 12),
              Field("derSkill1Level", &HeroDetail::derSkill1Level, 1),
              Field("derSkill2Id", &HeroDetail::derSkill2Id, 13),
              Field("derSkill2Level", &HeroDetail::derSkill2Level, 4), Field("hp", &HeroDetail::hp, 1200),
              Field("attackType", &HeroDetail::attackType, 1), Field("hobbyType", &HeroDetail::hobbyType, 2),
              Field("hobbyTypeObjID", &HeroDetail::hobbyTypeObjID, 4),
              Field("attackInterval", &HeroDetail::attackInterval, FloatEq(1.5f)),
              Field("speed", &HeroDetail::speed, FloatEq(2.25f)), Field("view", &HeroDetail::view, 300),
              Field("landAttack", &HeroDetail::landAttack, FloatEq(80.5f)),
              Field("defend", &HeroDetail::defend, FloatEq(40.0f)),
              Field("skyAttack", &HeroDetail::skyAttack, FloatEq(60.0f)),
              Field("heroHurt", &HeroDetail::heroHurt, FloatEq(70.0f)),
              Field("buildHurt", &HeroDetail::buildHurt, FloatEq(90.0f)),
              Field("returnCry", &HeroDetail::returnCry, 1),
              Field("returnMagic", &HeroDetail::returnMagic, 2), Field("kind", &HeroDetail::kind, 3)));
    // Here whole numbers and fractions stand side by side. attack is an int of 150, while the four
    // attackLand to attackBuild values are floats with different values except where noted by
    // their own members, so a truncating read would lose the 0.5 and 1.5.
    EXPECT_THAT(
        *h,
        AllOf(Field("addPercent", &HeroDetail::addPercent, FloatEq(0.25f)),
              Field("site", &HeroDetail::site, 1), Field("targetSite", &HeroDetail::targetSite, 2),
              Field("distanceWall", &HeroDetail::distanceWall, 50),
              Field("magicResist", &HeroDetail::magicResist, 30), Field("attack", &HeroDetail::attack, 150),
              Field("attackLand", &HeroDetail::attackLand, FloatEq(1.0f)),
              Field("attackSky", &HeroDetail::attackSky, FloatEq(0.5f)),
              Field("attackHero", &HeroDetail::attackHero, FloatEq(1.5f)),
              Field("attackBuild", &HeroDetail::attackBuild, FloatEq(2.0f)),
              Field("fighting", &HeroDetail::fighting, 900)));
    // Found by its own triple only.
    EXPECT_EQ(TableHeroDetail::getInstance()->getTableItem(5, 20, 3), nullptr);
    // The first two numbers are exchanged here, so the key must keep each part in its place and
    // not merely hold the same three.
    EXPECT_EQ(TableHeroDetail::getInstance()->getTableItem(3, 5, 20), nullptr);
    // Differs from the first row in the last number only and has its own hp, 1300 against 1200, so
    // that number must take part in the key.
    EXPECT_EQ(TableHeroDetail::getInstance()->getTableItem(5, 3, 21)->hp, 1300);
}

// Enemy heroes use the same row type as the player's but live in a table of their own. The flag is
// what tells the rows apart once they have left their table.
TEST_F(TableRowsTest, EnemyHeroDetailsCarryTheEnemyFlag) {
    const HeroDetail* h = TableYHeroDetail::getInstance()->getTableItem(2, 1, 30);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->isEnemy, 1);
    EXPECT_EQ(h->hp, 2000);
    // The same triple finds nothing among the player's heroes: loading the enemy file must not add
    // rows to the other table.
    EXPECT_EQ(TableHeroDetail::getInstance()->getTableItem(2, 1, 30), nullptr);
}

// Type 2 at level 3. The name 300 and description 301 are those of type 2 in
// TableSoldiersInstitute, copied when the row was added, so that table has to be loaded first.
TEST_F(TableRowsTest, SoldierDetailsConvertTimesAndCopyNames) {
    const SoldiersDetailsInfo* s = TableSoldiersDetails::getInstance()->TryGetTableItemByID(2, 3);
    ASSERT_NE(s, nullptr);
    // modeId is -1 for the player's soldiers, while the enemy table reads a real number into it.
    // timeMake is a float and timeResearch an int, hence the different matchers.
    EXPECT_THAT(*s, AllOf(Field("modeId", &SoldiersDetailsInfo::modeId, -1),
                          Field("isEnemy", &SoldiersDetailsInfo::isEnemy, 0),
                          Field("name", &SoldiersDetailsInfo::name, 300),
                          Field("des", &SoldiersDetailsInfo::des, 301),
                          Field("taken", &SoldiersDetailsInfo::taken, 2),
                          Field("goldMake", &SoldiersDetailsInfo::goldMake, 100),
                          Field("crystalMake", &SoldiersDetailsInfo::crystalMake, 20),
                          Field("magicCrystalMake", &SoldiersDetailsInfo::magicCrystalMake, 3),
                          Field("runeMake", &SoldiersDetailsInfo::runeMake, 1),
                          Field("speedUpRuneMake", &SoldiersDetailsInfo::speedUpRuneMake, 4),
                          Field("timeMake", &SoldiersDetailsInfo::timeMake, FloatEq(12000.0f)),
                          Field("hp", &SoldiersDetailsInfo::hp, FloatEq(150.0f)),
                          Field("site", &SoldiersDetailsInfo::site, 0),
                          Field("targetSite", &SoldiersDetailsInfo::targetSite, 1),
                          Field("attackInterval", &SoldiersDetailsInfo::attackInterval, FloatEq(1.25f)),
                          Field("speed", &SoldiersDetailsInfo::speed, FloatEq(1.5f)),
                          Field("viewRange", &SoldiersDetailsInfo::viewRange, 200),
                          Field("timeResearch", &SoldiersDetailsInfo::timeResearch, 30000),
                          Field("goldResearch", &SoldiersDetailsInfo::goldResearch, 500),
                          Field("crystalResearch", &SoldiersDetailsInfo::crystalResearch, 50),
                          Field("magicCrystalResearch", &SoldiersDetailsInfo::magicCrystalResearch, 5),
                          Field("runeResearch", &SoldiersDetailsInfo::runeResearch, 2),
                          Field("speedUpRuneResearch", &SoldiersDetailsInfo::speedUpRuneResearch, 6)));
    // landAttack to buildHurt run from 11 to 15, so each member has a value of its own and an
    // exchange of two keys cannot go unnoticed.
    EXPECT_THAT(*s, AllOf(Field("hobbyType", &SoldiersDetailsInfo::hobbyType, 1),
                          Field("skillId", &SoldiersDetailsInfo::skillId, 21),
                          Field("skillLevel", &SoldiersDetailsInfo::skillLevel, 1),
                          Field("skillModeId", &SoldiersDetailsInfo::skillModeId, 3),
                          Field("attackMode", &SoldiersDetailsInfo::attackMode, 1),
                          Field("landAttack", &SoldiersDetailsInfo::landAttack, FloatEq(11.0f)),
                          Field("defend", &SoldiersDetailsInfo::defend, FloatEq(12.0f)),
                          Field("skyAttack", &SoldiersDetailsInfo::skyAttack, FloatEq(13.0f)),
                          Field("heroHurt", &SoldiersDetailsInfo::heroHurt, FloatEq(14.0f)),
                          Field("buildHurt", &SoldiersDetailsInfo::buildHurt, FloatEq(15.0f)),
                          Field("hobbyTypeObjID", &SoldiersDetailsInfo::hobbyTypeObjID, 5),
                          Field("addPercent", &SoldiersDetailsInfo::addPercent, FloatEq(0.5f)),
                          Field("cd", &SoldiersDetailsInfo::cd, FloatEq(0.75f)),
                          Field("distanceWall", &SoldiersDetailsInfo::distanceWall, 40),
                          Field("donation", &SoldiersDetailsInfo::donation, 8),
                          Field("magicResist", &SoldiersDetailsInfo::magicResist, 9),
                          Field("attack", &SoldiersDetailsInfo::attack, 25),
                          Field("attackLand", &SoldiersDetailsInfo::attackLand, FloatEq(1.0f)),
                          Field("attackSky", &SoldiersDetailsInfo::attackSky, FloatEq(0.25f)),
                          Field("attackHero", &SoldiersDetailsInfo::attackHero, FloatEq(1.5f)),
                          Field("attackBuild", &SoldiersDetailsInfo::attackBuild, FloatEq(0.75f)),
                          Field("fighting", &SoldiersDetailsInfo::fighting, 77)));
}

// The enemy table shares the row type with the player's table but fills it differently: modeId is
// 9 instead of -1, and fighting stays 0 where the player's row of the same key has 77.
TEST_F(TableRowsTest, EnemySoldiersReadTheModelAndNoFightingValue) {
    const SoldiersDetailsInfo* s = TableYSoldiersDetails::getInstance()->TryGetTableItemByID(2, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->isEnemy, 1);
    EXPECT_EQ(s->modeId, 9);
    EXPECT_EQ(s->fighting, 0);
    // The copied name is the same 300 as for the player's type 2, so both tables take it from the
    // same source row.
    EXPECT_EQ(s->name, 300);
    EXPECT_FLOAT_EQ(s->timeMake, 1000.0f);
}

// A missing source row costs only the copied members. The row itself is still stored and its own
// fields are read, so callers can find it but must cope with a name of 0 or an empty icon.
TEST_F(TableRowsTest, RowsWhoseSourceRowIsMissingLoadWithEmptyCopiesAndALogLine) {
    const SoldiersDetailsInfo* s = TableSoldiersDetails::getInstance()->TryGetTableItemByID(9, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, 0);
    // hp comes from the soldier's own row, which shows that reading did not stop at the failed
    // copy.
    EXPECT_FLOAT_EQ(s->hp, 10.0f);
    const EquipDetailsInfo* e = TableEquipDetails::getInstance()->TryGetTableItemByID(8, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, 0);
    EXPECT_EQ(e->icon, "");
    // Skill 11 does have a source row for level 2, but level 9 has none. The copy needs the exact
    // pair and does not fall back to another level.
    const SkillDetailsInfo* k = TableSkillDetails::getInstance()->TryGetTableItemByID(11, 9);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->icon, "");
    // These lines were written during set-up, when the rows were added; the lookups above log
    // nothing that this could see.
    EXPECT_TRUE(logged("soldier type 9 has no SoldiersInstitute row"));
    EXPECT_TRUE(logged("equipment 8 has no EquipAttribute row"));
    EXPECT_TRUE(logged("skill 11 level 9 has no SkillAttribute row"));
}

// Checks the source row first and then the detail row, so a wrong name can be traced either to
// reading the source or to copying from it.
TEST_F(TableRowsTest, EquipmentCopiesNameAndIconAndReadsRates) {
    EXPECT_THAT(TableEquipAttribute::getInstance()->getTableItem(7),
                Pointee(AllOf(Field("name", &EquipAttribute::name, 700),
                              Field("icon", &EquipAttribute::icon, "equip7.png"))));
    // The source is keyed by the equipment alone and the details by equipment and level, so all
    // levels of equipment 7 share one name and icon.
    const EquipDetailsInfo* e = TableEquipDetails::getInstance()->TryGetTableItemByID(7, 3);
    ASSERT_NE(e, nullptr);
    // Rates arrive as fractions, such as 0.25 for criticalChance, while flat amounts such as
    // armorPenetration stay whole numbers. Reading one kind by the other's rule would be off by
    // the divisor.
    EXPECT_THAT(*e, AllOf(Field("name", &EquipDetailsInfo::name, 700),
                          Field("icon", &EquipDetailsInfo::icon, "equip7.png"),
                          Field("type", &EquipDetailsInfo::type, 1), Field("hp", &EquipDetailsInfo::hp, 100),
                          Field("def", &EquipDetailsInfo::def, 20), Field("atk", &EquipDetailsInfo::atk, 30),
                          Field("priceType", &EquipDetailsInfo::priceType, 0),
                          Field("price", &EquipDetailsInfo::price, 1000),
                          Field("updatePriceType", &EquipDetailsInfo::updatePriceType, 1),
                          Field("updatePrice", &EquipDetailsInfo::updatePrice, 2000),
                          Field("magicResist", &EquipDetailsInfo::magicResist, 5),
                          Field("abilityPower", &EquipDetailsInfo::abilityPower, 6),
                          Field("criticalChance", &EquipDetailsInfo::criticalChance, FloatEq(0.25f)),
                          Field("lifeSteal", &EquipDetailsInfo::lifeSteal, FloatEq(0.05f)),
                          Field("spellVamp", &EquipDetailsInfo::spellVamp, FloatEq(0.01f)),
                          Field("armorPenetration", &EquipDetailsInfo::armorPenetration, 7),
                          Field("magicPenetration", &EquipDetailsInfo::magicPenetration, 8),
                          Field("attackSpeed", &EquipDetailsInfo::attackSpeed, FloatEq(0.1f)),
                          Field("percentDamage", &EquipDetailsInfo::percentDamage, FloatEq(0.03f)),
                          Field("cdReduction", &EquipDetailsInfo::cdReduction, FloatEq(1.0f)),
                          Field("fighting", &EquipDetailsInfo::fighting, 55),
                          Field("maxLevel", &EquipDetailsInfo::maxLevel, 10)));
    EXPECT_EQ(TableEquipDetails::getInstance()->TryGetTableItemByID(3, 7), nullptr);
}

// Uses two levels of one skill: level 2 leaves the effect names empty, and level 9 has them
// filled.
TEST_F(TableRowsTest, ActiveSkillsCopyTheLookAndReadEffectsOnlyWithACastingAnimation) {
    const SkillDetailsInfo* k = TableSkillDetails::getInstance()->TryGetTableItemByID(11, 2);
    ASSERT_NE(k, nullptr);
    // name and icon are the copies from SkillAttribute. powerValue is a flat 120 and powerRate a
    // fraction of 0.25, so the two halves of the skill's power are read by different rules.
    EXPECT_THAT(
        *k, AllOf(Field("name", &SkillDetailsInfo::name, 500),
                  Field("icon", &SkillDetailsInfo::icon, "skill11.png"),
                  Field("targetGroupType", &SkillDetailsInfo::targetGroupType, 1),
                  Field("targetMaxNum", &SkillDetailsInfo::targetMaxNum, 3),
                  Field("warningRange", &SkillDetailsInfo::warningRange, 250),
                  Field("length", &SkillDetailsInfo::length, 300),
                  Field("powerValue", &SkillDetailsInfo::powerValue, 120),
                  Field("powerRate", &SkillDetailsInfo::powerRate, FloatEq(0.25f)),
                  Field("buff", &SkillDetailsInfo::buff, ""), Field("cdTime", &SkillDetailsInfo::cdTime, 8),
                  Field("preEffectAni", &SkillDetailsInfo::preEffectAni, ""),
                  Field("bulletEffectAni", &SkillDetailsInfo::bulletEffectAni, ""),
                  Field("explodeEffectAni", &SkillDetailsInfo::explodeEffectAni, ""),
                  Field("skillDesc", &SkillDetailsInfo::skillDesc, "a strike"),
                  Field("random", &SkillDetailsInfo::random, 40),
                  Field("bulletSpeed", &SkillDetailsInfo::bulletSpeed, 12),
                  Field("skillpoint", &SkillDetailsInfo::skillpoint, 2),
                  Field("restype", &SkillDetailsInfo::restype, 0),
                  Field("resource", &SkillDetailsInfo::resource, 500),
                  Field("damageType", &SkillDetailsInfo::damageType, 1),
                  Field("ratioAttack", &SkillDetailsInfo::ratioAttack, FloatEq(1.0f)),
                  Field("ratioMagic", &SkillDetailsInfo::ratioMagic, FloatEq(0.5f)),
                  Field("fighting", &SkillDetailsInfo::fighting, 30)));
    // This is the row without a SkillAttribute source, whose icon is empty. Its effects and buff
    // are still present, because they come from the row itself and not from the copied look.
    const SkillDetailsInfo* cast = TableSkillDetails::getInstance()->TryGetTableItemByID(11, 9);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->buff, "stun");
    EXPECT_EQ(cast->bulletEffectAni, "bullet_ani");
    EXPECT_EQ(cast->explodeEffectAni, "explode_ani");
}

// Buff details are looked up by the text of their type, not by a number, and the first row of a
// type is kept.
TEST_F(TableRowsTest, BuffDetailsKeepTheFirstRowOfAKey) {
    TableBuffStateDetail* table = TableBuffStateDetail::getInstance();
    // The two rows are "stun" and "beatback"; repeated rows are not counted.
    EXPECT_EQ(table->getRowCount(), 2u);
    const BuffStateDetail* stun = table->getDetailByString("stun");
    ASSERT_NE(stun, nullptr);
    EXPECT_THAT(
        *stun,
        AllOf(Field("typeId", &BuffStateDetail::typeId, 3),
              Field("passSkillBuffPercent", &BuffStateDetail::passSkillBuffPercent, FloatEq(0.3f)),
              Field("passSkillBuffValue", &BuffStateDetail::passSkillBuffValue, 0),
              Field("probability", &BuffStateDetail::probability, FloatEq(0.5f)),
              Field("time", &BuffStateDetail::time, 2),
              Field("percent", &BuffStateDetail::percent, FloatEq(0.2f)),
              Field("value", &BuffStateDetail::value, 10), Field("distance", &BuffStateDetail::distance, 0)));
    EXPECT_EQ(table->getDetailByString("beatback")->distance, 60);
    // The text is compared exactly, so a different case in a table that refers to this buff would
    // find nothing.
    EXPECT_EQ(table->getDetailByString("Stun"), nullptr);
    EXPECT_EQ(table->getDetailByString(""), nullptr);  // a row without "type" names no buff
}

// Needs no loaded tables, so it uses plain TEST and does not depend on the suite's set-up.
TEST(BuffStateDetailTest, CopyAndReset) {
    BuffStateDetail fresh;
    // The empty state is not all zeros: typeId and time start at -1, which keeps them distinct
    // from a real 0.
    EXPECT_EQ(fresh.type, "");
    EXPECT_EQ(fresh.typeId, -1);
    EXPECT_EQ(fresh.time, -1);
    BuffStateDetail source;
    source.type = "slow";
    source.typeId = 2;
    source.time = 5;
    source.distance = 9;
    BuffStateDetail copy;
    copy.setByData(&source);
    EXPECT_EQ(copy.type, "slow");
    EXPECT_EQ(copy.time, 5);
    EXPECT_EQ(copy.distance, 9);
    // A null source means reset. The object still holds the "slow" values at this point, so the
    // checks below show that they are replaced by the empty state and not left as they were.
    copy.setByData(nullptr);
    EXPECT_EQ(copy.type, "");
    EXPECT_EQ(copy.typeId, -1);
    EXPECT_EQ(copy.time, -1);
    EXPECT_EQ(copy.distance, 0);
}

// Boss ids are 64 bits wide. The three-element lists belong together by position: slot 1 is the
// entry with att 20, distance 200, buff "stun" and cd 6.5.
TEST_F(TableRowsTest, BossDetailsReadRatesAndA64BitId) {
    TableBossDetail* table = TableBossDetail::getInstance();
    const BBossInfo* b = table->getBossDetailById(9000000000LL);
    ASSERT_NE(b, nullptr);
    // 9000000000 modulo 2^32 is 410065408, the value that remains if the id is cut to 32 bits.
    // Were the key or the argument narrowed anywhere, this lookup would find the boss.
    EXPECT_EQ(table->getBossDetailById(9000000000LL % (1LL << 32)), nullptr);
    EXPECT_EQ(table->getBossDetailById(1), nullptr);
    EXPECT_THAT(*b, AllOf(Field("map", &BBossInfo::map, 1), Field("type", &BBossInfo::type, 1),
                          Field("site", &BBossInfo::site, 0), Field("curHp", &BBossInfo::curHp, 0),
                          Field("hp", &BBossInfo::hp, 500000), Field("defend", &BBossInfo::defend, 100),
                          Field("magicResist", &BBossInfo::magicResist, 40),
                          Field("armorPenetration", &BBossInfo::armorPenetration, 5),
                          Field("magicPenetration", &BBossInfo::magicPenetration, 6),
                          Field("criticalChance3", &BBossInfo::criticalChance3, FloatEq(1.0f))));
    EXPECT_THAT(b->att, ElementsAre(10, 20, 30));
    EXPECT_THAT(b->distance, ElementsAre(100, 200, 300));
    EXPECT_THAT(b->time, ElementsAre(FloatEq(2.5f), FloatEq(0.0f), FloatEq(1.0f)));
    // The first entry has no buff and keeps an empty slot. Leaving it out would move "stun" to the
    // wrong attack.
    EXPECT_THAT(b->buff, ElementsAre("", "stun", "beatback"));
    EXPECT_THAT(b->cd, ElementsAre(FloatEq(3.0f), FloatEq(6.5f), FloatEq(9.0f)));
    EXPECT_THAT(b->damageType, ElementsAre(0, 1, 0));
    EXPECT_THAT(b->powerRate, ElementsAre(FloatEq(0.0f), FloatEq(0.25f), FloatEq(0.5f)));
}

// Changes a few members, including one in the middle and one at the end of the lists, and then
// expects the empty state everywhere it looks.
TEST(BBossInfoTest, CleanRestoresTheEmptyState) {
    BBossInfo b;
    b.id = 5;
    b.curHp = 7;
    b.powerRate[1] = 0.5f;
    b.buff[2] = "stun";
    b.clean();
    EXPECT_EQ(b.id, -1);
    // curHp is the exception among the numbers checked here: it returns to 0, while the others
    // return to -1.
    EXPECT_EQ(b.curHp, 0);
    EXPECT_EQ(b.magicResist, -1);
    EXPECT_FLOAT_EQ(b.powerRate[1], -1.0f);
    EXPECT_FLOAT_EQ(b.criticalChance3, -1.0f);
    EXPECT_EQ(b.buff[2], "");
}

// The attribute decides how number is read. Attribute 5 is a rate and gives 0.15, while the flat
// row gives 1500; the two differ by the 10000 that divides a rate.
TEST_F(TableRowsTest, PassiveSkillAmountsAreRatesOnlyForRateAttributes) {
    const PassiveSkillDetailsInfo* rate =
        TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(301, 2);
    const PassiveSkillDetailsInfo* flat =
        TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(301, 3);
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_THAT(*rate, AllOf(Field("buff", &PassiveSkillDetailsInfo::buff, ""),
                             Field("object", &PassiveSkillDetailsInfo::object, 1),
                             Field("attribute", &PassiveSkillDetailsInfo::attribute, 5),
                             Field("number", &PassiveSkillDetailsInfo::number, FloatEq(0.15f)),
                             Field("fighting", &PassiveSkillDetailsInfo::fighting, 12)));
    EXPECT_EQ(flat->buff, "stun");
    EXPECT_FLOAT_EQ(flat->number, 1500.0f);
    // Goes through 0 to 14, so the neighbours of both groups, 4, 8, 9 and 13, are checked as well
    // as the groups 5 to 7 and 10 to 12. An attribute that is added as a rate has to be entered in
    // the list below.
    for (int attribute = 0; attribute < 15; ++attribute) {
        bool expected = attribute == 5 || attribute == 6 || attribute == 7 || attribute == 10 ||
                        attribute == 11 || attribute == 12;
        EXPECT_EQ(PassiveSkillDetailsInfo::isRateAttribute(attribute), expected) << attribute;
    }
}

// Copies are taken while the row is added: with the source table empty they stay empty.
TEST(LoadOrderTest, CopiesComeFromTheSourceTableAsLoadedAtThatTime) {
    // The rows are built in memory, so the test needs no files and decides for itself when each
    // table is loaded.
    Json::Value look(Json::arrayValue);
    // An empty object is appended first, because the assignments below need an element 0 to write
    // into.
    look.append(Json::Value(Json::objectValue));
    look[0]["Type"] = 4;
    look[0]["Name"] = 41;
    look[0]["Des"] = 42;
    Json::Value soldier(Json::arrayValue);
    soldier.append(Json::Value(Json::objectValue));
    // Splits into type 4 and level 1; the 4 matches the Type of the source row above.
    soldier[0]["id"] = "s_4_1";

    // Removes whatever an earlier test left in the shared table, so that the first load really
    // finds no source row.
    TableSoldiersInstitute::release();
    // A local table, not the shared one, so its rows vanish with the test. The source must be the
    // shared table, since that is where the copy is taken from.
    TableSoldiersDetails details;
    details.loadFromJson(soldier);
    EXPECT_EQ(details.TryGetTableItemByID(4, 1)->name, 0);

    TableSoldiersInstitute::getInstance()->loadFromJson(look);
    // Loading the source does not update rows that were added before it. The details have to be
    // loaded again, which replaces the row with the name of 0 by one that has 41.
    details.loadFromJson(soldier);
    EXPECT_EQ(details.TryGetTableItemByID(4, 1)->name, 41);
    EXPECT_EQ(details.TryGetTableItemByID(4, 1)->des, 42);
    // Keeps the type 4 row of this test from reaching other tests through the shared table.
    TableSoldiersInstitute::release();
}

}  // namespace
