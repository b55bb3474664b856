// Heroes and soldiers built from their look rows and battle records, the attributes computed
// before the battle, and the heroes manager's records and removals.

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "engine/SpriteFrameCache.h"

namespace {

// Checks how hero and soldier records become battle attributes and units, and how those units
// later leave the battle. Each test starts with a BattleFixture, then fills the singleton managers
// through the helpers here or creates units directly from table rows. Expected numbers are mostly
// read from the same tables, so the tests pin the arithmetic and not the balance data. Tests about
// dying, leaving and frame checks start the fixture's clock and step it, because those effects are
// looked for only after a frame has run.
BHerosManager* heros() {
    return BHerosManager::getInstance();
}

// A record of (type, quality, level) with skills (id, level) and equipment (index, level).
std::unique_ptr<HeroInfo> record(long long id, int type, int quality, int level,
                                 std::vector<std::pair<int, int>> skillList = {},
                                 std::vector<std::pair<int, int>> equipList = {}) {
    auto r = std::make_unique<HeroInfo>();
    r->id = id;
    r->type = type;
    r->quality = quality;
    r->level = level;
    // The order of the pairs is kept and callers depend on it: they pad with {0, 0} so that a
    // passive such as {9001, 1} lands in the fourth place, behind the special skill and the two
    // derived ones.
    for (auto [sid, lev] : skillList) {
        auto* s = new SkillBaseInfo;
        s->type = sid;
        s->level = lev;
        r->skills.push_back(s);
    }
    // The record gets one entry for each equipment slot however short equipList is. A slot without
    // a pair keeps a default EquipBaseInfo, and pairs beyond the last slot are ignored.
    for (int slot = 0; slot < eEquipTypeTotalNum; ++slot) {
        auto* e = new EquipBaseInfo;
        if (slot < static_cast<int>(equipList.size())) {
            e->index = equipList[slot].first;
            e->level = equipList[slot].second;
        }
        r->equips.push_back(e);
    }
    return r;
}

// The key is built with a fixed level of 1, so id 9001 becomes "p_9001_1" and a record has to
// carry that passive at level 1. Object picks who is affected: 0 the hero itself, 1 its own side,
// 2 the other side. Number is a plain amount for attack and defence, but counts in ten-thousandths
// for rates, so 1000 means 10%.
void passiveRow(int id, int object, int attribute, int number) {
    Json::Value row;
    row["SkillId"] = "p_" + std::to_string(id) + "_1";
    row["Object"] = object;
    row["Attribute"] = attribute;
    row["Number"] = number;
    TablePassiveSkillDetails::getInstance()->AddRow(row);
}

HeroProperty* look(int type) {
    // Starts as null so that a lookup which leaves the pointer alone yields null, which callers
    // can assert on.
    HeroProperty* p = nullptr;
    TableHeroProperty::getInstance()->TryGetTableItemByID(type, &p);
    return p;
}

// Five heroes each carry one passive, so every expected value below can be traced to a single
// bonus or malus plus the table row and, for A, the weapon.
TEST(HeroAttributes, PassivesEquipmentAttackSpeedAndSkillLevels) {
    BattleFixture f;
    passiveRow(9001, 1, eAttriAtk, 7);              // our whole side +7 attack
    passiveRow(9002, 2, eAttriDef, 5);              // the other side -5 defence
    passiveRow(9003, 0, eAttriSpeSkillCD, 1000);    // itself: all three cool-downs -10%
    passiveRow(9004, 0, eAttriAttackSpeed, 20000);  // itself: attack speed 200%
    passiveRow(9005, 2, eAttriAttackSpeed, 5000);   // never lowers the other side's interval
    const SkillDetailsInfo* cdSkill = TableSkillDetails::getInstance()->getRows().front().get();
    // With a cool-down of 0 a reduction of 10% would change nothing, and the check on B would
    // prove nothing.
    ASSERT_GT(cdSkill->cdTime, 0);
    const EquipDetailsInfo* equip = TableEquipDetails::getInstance()->TryGetTableItemByID(1, 1);
    ASSERT_NE(equip, nullptr);

    // A: side bonus, weapon e_1_1, special skill of level 0.
    heros()->addBattleHeroInfo(0,
                               record(1, 0, 1, 1, {{cdSkill->id, 0}, {0, 0}, {0, 0}, {9001, 1}}, {{1, 1}}));
    // B: cool-down reduction on itself; special of level 1, derived 1 of level 0.
    heros()->addBattleHeroInfo(
        0, record(2, 0, 1, 1, {{cdSkill->id, cdSkill->level}, {0, 0}, {0, 0}, {9003, 1}}));
    // C (enemy): malus on our defence; D (enemy): clamped attack interval, attack-speed malus.
    heros()->addBattleHeroInfo(1, record(3, 0, 1, 1, {{0, 0}, {0, 0}, {0, 0}, {9002, 1}}));
    // 20000 is 200%, so the interval would become interval * (1 - 2), a negative number. That
    // makes D the case for the lower limit.
    heros()->addBattleHeroInfo(1, record(4, 0, 1, 1, {{0, 0}, {0, 0}, {0, 0}, {9004, 1}}));
    // The 50% malus is aimed at our side. It shows up only as an absence: the intervals of A, B
    // and our soldier must come out as if this hero were not there.
    heros()->addBattleHeroInfo(1, record(5, 0, 1, 1, {{0, 0}, {0, 0}, {0, 0}, {9005, 1}}));
    EXPECT_EQ(heros()->getBattleHeroSizeByType(1), 3);
    // The same soldier goes to both sides and to our army, so any difference between their results
    // comes from the side-wide passives alone.
    BSoldiersManager::getInstance()->addBSoldierInfo(0, {0, 1, -1, 5, 0});
    BSoldiersManager::getInstance()->addBSoldierInfo(1, {0, 1, -1, 5, 0});
    BArmySoldiersManager::getInstance()->addArmySoldierInfo(0, {0, 1, -1, 5, 0});
    // Has to run after all records are in, since passives reach across sides and into the soldier
    // lists: C is added after A and still lowers A's defence.
    heros()->countAttriAndSetToBattlObj(false);

    // The row for type 0, quality 1, level 1, which all five heroes share. It is the common base
    // of the hero expectations.
    const HeroDetail* row = TableHeroDetail::getInstance()->getTableItem(0, 1, 1);
    const SoldiersDetailsInfo* soldier = TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 1);
    const float powerRate = TableSkillDetails::getInstance()
                                ->TryGetTableItemByID(row->commonSkillId, row->commonSkillLevel)
                                ->powerRate;
    const auto& a = heros()->getBattleHeroInfoByIndex(0, 0)->attributes;
    const auto& b = heros()->getBattleHeroInfoByIndex(0, 1)->attributes;
    const auto& c = heros()->getBattleHeroInfoByIndex(1, 0)->attributes;
    const auto& dd = heros()->getBattleHeroInfoByIndex(1, 1)->attributes;
    EXPECT_FLOAT_EQ(a[eAttriAtk], static_cast<float>(row->attack + equip->atk + 7));
    EXPECT_FLOAT_EQ(b[eAttriAtk], static_cast<float>(row->attack + 7));
    EXPECT_FLOAT_EQ(c[eAttriAtk], static_cast<float>(row->attack)) << "the bonus stays on its side";
    EXPECT_FLOAT_EQ(a[eAttriDef], row->defend - 5);
    EXPECT_FLOAT_EQ(c[eAttriDef], row->defend);
    EXPECT_FLOAT_EQ(a[eAttriCriticalChance], equip->criticalChance);
    // The weapon's attack speed is a fraction taken off the interval: 0.2 on an interval of 1.5
    // would give 1.2.
    EXPECT_FLOAT_EQ(a[eAttriAttackSpeed], row->attackInterval * (1 - equip->attackSpeed));
    EXPECT_FLOAT_EQ(b[eAttriAttackSpeed], row->attackInterval) << "no malus on the interval";
    EXPECT_FLOAT_EQ(dd[eAttriAttackSpeed], 0.0f) << "attack speed of 200% clamps the interval at 0";
    EXPECT_FLOAT_EQ(a[eAttriPercentDamage], powerRate);
    // For a skill of level 0 the attribute holds the reduction fraction instead of a time. A has
    // no such passive, so the fraction is 0.
    EXPECT_FLOAT_EQ(a[eAttriSpeSkillCD], 0.0f) << "a level-0 skill keeps the reduction";
    // B's special skill has a real level, so here the attribute is a time: a table value of 10
    // with the 10% cut gives 9.
    EXPECT_FLOAT_EQ(b[eAttriSpeSkillCD], static_cast<float>(cdSkill->cdTime) * (1 - 0.1f));
    EXPECT_FLOAT_EQ(b[eAttriDerSkill1CD], 0.1f) << "attribute 12 fans out to 13 and 14";
    EXPECT_FLOAT_EQ(b[eAttriDerSkill2CD], 0.1f);

    const float* s0 = BSoldiersManager::getInstance()->getBSoldierInfos(0)[0]->attri;
    const float* s1 = BSoldiersManager::getInstance()->getBSoldierInfos(1)[0]->attri;
    const float* army = BArmySoldiersManager::getInstance()->getArmySoldierInfos(0)[0]->attri;
    EXPECT_FLOAT_EQ(s0[eAttriAtk], static_cast<float>(soldier->attack + 7));
    // The malus stops at 0: a soldier with a defence of 3 ends at 0, not at -2.
    EXPECT_FLOAT_EQ(s0[eAttriDef], std::max(soldier->defend - 5, 0.0f));
    EXPECT_FLOAT_EQ(s0[eAttriAttackSpeed], soldier->attackInterval) << "the other side's malus spares it";
    EXPECT_FLOAT_EQ(s1[eAttriAtk], static_cast<float>(soldier->attack));
    EXPECT_FLOAT_EQ(army[eAttriAtk], static_cast<float>(soldier->attack + 7));
    // Goes over the whole array, so no malus may push any attribute of our soldier below zero, not
    // just the defence.
    for (int k = 0; k < eAttriTypeTotalNum; ++k) EXPECT_GE(s0[k], 0.0f) << k;
}

// The reply lists the ids 11, 0, 12, 13, 14. The zero is skipped without using up a place, so 12
// sits at index 1, 13 at index 2, and 14 is the one too many.
TEST(HeroRecords, AtMostThreeNonZeroHeroesPerSide) {
    BattleFixture f;
    Json::Value reply;
    for (long long id : {11LL, 0LL, 12LL, 13LL, 14LL}) {
        Json::Value h;
        h["id"] = static_cast<Json::Int64>(id);
        reply["heros"].append(h);
    }
    heros()->initBattleHero(reply, eBattleGroupOur);
    ASSERT_EQ(heros()->getBattleHeroSizeByType(0), 3) << "the fourth hero is dropped";
    EXPECT_EQ(heros()->getBattleHeroInfoByIndex(0, 1)->id, 12);
    // Index 3 is one past the last record and must give null instead of reading beyond the list.
    EXPECT_EQ(heros()->getBattleHeroInfoByIndex(0, 3), nullptr);
    Json::Value detail;
    // The detail names its hero by "hid", not by position. The record with id 12 is updated in
    // place and keeps index 1.
    detail["hid"] = 12;
    detail["type"] = 2;
    detail["level"] = 7;
    heros()->setHeroInfoByJson(detail);
    EXPECT_EQ(heros()->getBattleHeroInfoByIndex(0, 1)->level, 7);
}

TEST(HeroUnit, LookByLevelSheetsDecorationsAndTutorialOverrides) {
    BattleFixture f;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newEquip1.plist");
    HeroProperty* p = look(0);
    ASSERT_NE(p, nullptr);
    // Level n uses entry n - 1 of the look names, and the level is held within 1 to 50: level 0
    // falls back to entry 0 and level 99 to entry 49.
    EXPECT_EQ(Hero::armatureNameForLevel(*p, 1), p->aniResNames[0]);
    EXPECT_EQ(Hero::armatureNameForLevel(*p, 50), p->aniResNames[49]);
    EXPECT_EQ(Hero::armatureNameForLevel(*p, 0), p->aniResNames[0]) << "clamped";
    EXPECT_EQ(Hero::armatureNameForLevel(*p, 99), p->aniResNames[49]);
    EXPECT_EQ(Hero::sheetNumberOf("hero010_1"), 10);
    EXPECT_EQ(Hero::sheetNumberOf("hero011_1"), -1) << "outside the sheet list";
    EXPECT_EQ(Hero::sheetNumberOf("hero"), -1);
    // Soldiers have a sheet list of their own: number 11 is valid here but was refused for heroes
    // above.
    EXPECT_EQ(Soldier::sheetNumberOf("soldier011_2"), 11);
    EXPECT_EQ(Soldier::sheetNumberOf("soldier012_2"), -1);

    // Equipped slot 2 only, at its top level: one icon at height 0 and one top-level effect.
    const EquipDetailsInfo* top = nullptr;
    // There is no break, so the last matching row wins. Any item at its top level would do.
    for (const auto& e : TableEquipDetails::getInstance()->getRows())
        if (e->level == e->maxLevel) top = e.get();
    ASSERT_NE(top, nullptr);
    auto r = record(7, 0, 1, 1, {}, {{-1, -1}, {-1, -1}, {top->id, top->level}});
    // Set by hand because the attribute count is not run in this test; the hero takes its HP and
    // interval from the record.
    r->attributes[eAttriHP] = 500;
    r->attributes[eAttriAttackSpeed] = 0.8f;
    Hero* h = Hero::create(p, r.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getAttri(eAttriHP), 500);
    EXPECT_EQ(h->getBloodMaxValue(), 500);
    EXPECT_FLOAT_EQ(h->getAttackIntervalMax(), 0.8f);
    EXPECT_EQ(h->getEquipIcon(0), nullptr);
    ASSERT_NE(h->getEquipIcon(2), nullptr);
    // Height follows the icons actually shown, not the slot number: the item in slot 2 is alone,
    // so it sits at the bottom.
    EXPECT_EQ(h->getEquipIcon(2)->getPositionY(), 0.0f);
    EXPECT_NE(h->getEquipMaxLevEffect(), nullptr);
    EXPECT_TRUE(h->hasDeathEffect());
    const auto& sheets = UserManager::getInstance()->getBattleResouce();
    EXPECT_NE(std::find(sheets.begin(), sheets.end(), "newHero000Effect.plist"), sheets.end());

    // Two items at their top level, three icons stacked: the effect is made once.
    auto two = record(8, 0, 1, 1, {}, {{top->id, top->level}, {top->id, top->level}, {top->id, top->level}});
    Hero* h2 = Hero::create(p, two.get());
    ASSERT_NE(h2, nullptr);
    EXPECT_LT(h2->getEquipIcon(0)->getPositionY(), h2->getEquipIcon(1)->getPositionY());
    EXPECT_LT(h2->getEquipIcon(1)->getPositionY(), h2->getEquipIcon(2)->getPositionY());
    int effects = 0;
    // Adds 1 for each bone with that name, so a second effect added under the same name would be
    // noticed.
    for (const auto& bone : h2->getAni()->getBones()) effects += bone->getName() == "equipMaxLev";
    EXPECT_EQ(effects, 1);

    // Each record starts with cool-downs of 9 and 3. Step 1 replaces both with 0.5, step 6
    // replaces only the special one with 6, and step 0 leaves both alone.
    struct Guide {
        int step;
        float spe, der1;
    } guides[] = {{1, 0.5f, 0.5f}, {6, 6.0f, 3.0f}, {0, 9.0f, 3.0f}};
    for (const Guide& g : guides) {
        // Must be set before the hero is created, as the cool-downs are checked straight after
        // creation.
        UserManager::getInstance()->setGuideStep(g.step);
        auto t = record(9, 0, 1, 1);
        t->attributes[eAttriSpeSkillCD] = 9.0f;
        t->attributes[eAttriDerSkill1CD] = 3.0f;
        Hero* th = Hero::create(p, t.get());
        ASSERT_NE(th, nullptr);
        EXPECT_EQ(th->getAttri(eAttriSpeSkillCD), g.spe) << g.step;
        EXPECT_EQ(th->getAttri(eAttriDerSkill1CD), g.der1) << g.step;
    }
    // The step lives in a singleton, so it is put back to 0 for whatever runs next in the process.
    UserManager::getInstance()->setGuideStep(0);
}

TEST(HeroUnit, MissingRowsLeaveThePartOut) {
    BattleFixture f;
    // No numbers row for quality 9, equipment 777 has neither look nor details.
    auto r = record(1, 0, 9, 1, {}, {{777, 1}});
    // HP comes from the record, which is why the maximum is still 100 below although the hero has
    // no numbers row.
    r->attributes[eAttriHP] = 100;
    Hero* h = Hero::create(look(0), r.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getDetail(), nullptr);
    EXPECT_EQ(h->getEquipIcon(0), nullptr);
    EXPECT_EQ(h->getEquipMaxLevEffect(), nullptr);
    EXPECT_EQ(h->getBloodMaxValue(), 100);
    EXPECT_NE(h->getStateMachine(), nullptr) << "it can still die and leave";
    EXPECT_EQ(Hero::create(nullptr, r.get()), nullptr);
    EXPECT_EQ(Hero::create(look(0), nullptr), nullptr);
}

TEST(HeroUnit, ShadowOrStarEffectByStarLevel) {
    BattleFixture f;
    for (int star = 1; star <= 6; ++star) {
        SCOPED_TRACE(star);
        // The star level is the record's quality. Stars 2 to 5 get the star effect, and star 6
        // gets neither effect nor shadow.
        auto r = record(star, 0, star, 1);
        Hero* h = Hero::create(look(0), r.get());
        ASSERT_NE(h, nullptr);
        f.battleLayer()->addChild(h);
        EXPECT_EQ(h->getStarEffect() != nullptr, star >= 2 && star <= 5);
        if (star != 1) {
            EXPECT_EQ(h->getShadow(), nullptr);
        }
        h->removeFromParent();
    }
}

TEST(SoldierUnit, LookLevelAnimationWithRealLevelNumbers) {
    BattleFixture f;
    SoldiersInstituteInfo* lookRow = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(0);
    SoldiersDetailsInfo* row = TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 1);
    ASSERT_NE(lookRow, nullptr);
    ASSERT_NE(row, nullptr);
    // Two levels that must not be mixed up: 10 picks the look, while 1 is the level of the numbers
    // row and the one getLevel reports.
    BSoldierInfo info{0, 1, 10, 1, 0};
    info.attri[eAttriHP] = 321;
    Soldier* s = Soldier::create(lookRow, row, &info);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), Soldier::armatureNameForLevel(*lookRow, 10));
    EXPECT_EQ(s->getLevel(), 1);
    EXPECT_EQ(s->getMoveSpeed(), row->speed);
    // The HP comes from the info's attributes, whereas speed and population are taken from the
    // table row.
    EXPECT_EQ(s->getBloodMaxValue(), 321);
    EXPECT_EQ(s->getPopulationNum(), row->taken);
    EXPECT_EQ(Soldier::create(lookRow, nullptr, &info), nullptr) << "no numbers row, no soldier";
}

TEST(SoldierUnit, DeathIsCountedAndTheSoldierLeavesAfterItsAnimation) {
    BattleFixture f;
    BSoldiersManager* m = BSoldiersManager::getInstance();
    m->addBSoldierInfo(eBattleGroupOur, {0, 1, -1, 2, 0});
    // The manager's own entry is used to create the soldier, so the death can be read back from
    // its counter.
    BSoldierInfo* info = m->getBSoldierInfos(eBattleGroupOur)[0];
    info->attri[eAttriHP] = 50;
    Soldier* s = Soldier::create(TableSoldiersInstitute::getInstance()->TryGetTableItemByID(0),
                                 TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 1), info);
    ASSERT_NE(s, nullptr);
    m->addSoldier(eBattleGroupOur, s);
    f.battleLayer()->addChild(s);
    f.startClock();
    s->setBloodValue(0);
    f.step(2);
    EXPECT_EQ(info->dead, 1);
    EXPECT_EQ(m->getSoldiers(eBattleGroupOur).size(), 1u) << "stays while its death animation plays";
    ASSERT_TRUE(f.stepUntil([&] { return m->getSoldiers(eBattleGroupOur).empty(); }, 90));
    // Leaving the list must not count the same death a second time.
    EXPECT_EQ(info->dead, 1);
}

// The leaving pass is skipped while no death ends; one whose death ended before it was in its
// dead state must still leave once it is.
TEST(SoldierUnit, ADeathThatEndedBeforeTheDeadStateLeavesOnceDead) {
    BattleFixture f;
    BSoldiersManager* m = BSoldiersManager::getInstance();
    Soldier* early = f.addSoldier(eBattleGroupOur, 0, 1, 300);
    Soldier* other = f.addSoldier(eBattleGroupOur, 0, 1, 320);
    ASSERT_NE(early, nullptr);
    ASSERT_NE(other, nullptr);
    f.startClock();
    // Plays the death animation while the soldier still has HP, so the animation ends before the
    // soldier is dead.
    early->playDeadEffect();
    ASSERT_TRUE(f.stepUntil([&] { return early->isDeathOver(); }, 90));
    // Gives the leaving pass several frames in which it could wrongly take the living soldier
    // away.
    f.step(5);
    EXPECT_EQ(m->getSoldiers(eBattleGroupOur).size(), 2u) << "alive: stays though its death is over";
    // No new animation end follows this, so the soldier can leave only if the manager still looks
    // at deaths that ended earlier.
    early->setBloodValue(0);
    ASSERT_TRUE(f.stepUntil([&] { return m->getSoldiers(eBattleGroupOur).size() == 1u; }, 5));
    EXPECT_EQ(m->getSoldiers(eBattleGroupOur).front(), other);
}

TEST(HeroRemoval, EmptySlotOnceAndDeadIds) {
    BattleFixture f;
    Hero* a = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    Hero* b = f.addHero(eBattleGroupOur, 0, 1, 1, 320);
    Hero* e = f.addHero(eBattleGroupEnemy, 0, 1, 1, 900);
    a->setHeroID(41);
    e->setHeroID(42);
    // Gives b a reference to the hero about to be removed; the removal has to clear it, or b would
    // keep aiming at a hero that is gone.
    b->setTarget(a);
    f.startClock();
    // The calls only queue a side and an index; the removal is checked after the next frame. Slot
    // 0 of our side is queued twice on purpose.
    heros()->addDeleteHeroIndex(0, 0);
    heros()->addDeleteHeroIndex(0, 0);
    heros()->addDeleteHeroIndex(1, 0);
    f.step();
    // The slot is emptied and not erased, so b keeps index 1 and indices held elsewhere still fit.
    EXPECT_EQ(heros()->getHeroByIndex(0, 0), nullptr);
    EXPECT_EQ(heros()->getHeroByIndex(0, 1), b) << "indices stay stable";
    EXPECT_EQ(heros()->getDeadHeroIDs(0), std::vector<long long>{41}) << "queued twice, removed once";
    EXPECT_EQ(heros()->getDeadHeroIDs(1), std::vector<long long>{42});
    EXPECT_EQ(b->getTarget(), nullptr);
    EXPECT_TRUE(heros()->isAllHerosDead(1));
    heros()->addDeleteHeroIndex(0, 0);
    f.step();
    EXPECT_EQ(heros()->getDeadHeroIDs(0).size(), 1u) << "an empty slot is not removed again";

    // A hero whose HP runs out plays its death animation, then leaves.
    b->setBloodValue(0);
    // Slot 0 is already empty, so our side counts as dead as soon as b has left too.
    ASSERT_TRUE(f.stepUntil([&] { return heros()->isAllHerosDead(0); }, 90));
}

// Heroes are placed facing the other side, so a skill they cast on themselves before any target
// was found still knows its way and ends.
TEST(HeroPlacement, EachSideFacesTheOtherAndASelfSkillEnds) {
    BattleFixture f;
    for (int side : {eBattleGroupOur, eBattleGroupEnemy})
        heros()->addBattleHeroInfo(side, record(7 + side, 0, 1, 1));
    // The order matters: attributes are counted from the records first, then the heroes are
    // created from them, and only then placed on the map, where they get their facing.
    heros()->countAttriAndSetToBattlObj(false);
    for (int side : {eBattleGroupOur, eBattleGroupEnemy}) heros()->createHerosList(side);
    heros()->addHerosToMap();
    struct Case {
        int side;
        int facing;
    };
    for (const Case& c :
         {Case{eBattleGroupOur, eBattleDirectionRight}, Case{eBattleGroupEnemy, eBattleDirectionLeft}}) {
        SCOPED_TRACE(c.side);
        Hero* h = heros()->getHeroByIndex(c.side, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getDirection(), c.facing);
        // Neither hero has been given a target, so the skill's direction can only come from the
        // way the hero was placed.
        Skill* s = f.makeSkill(h, eSkillManiGeneral, nullptr, [](SkillDetailsInfo& d) {
            d.targetGroupType = 0;
            d.targetMaxNum = 1;
            d.warningRange = 100;
            d.length = 100;
        });
        ASSERT_NE(s, nullptr);
        BSkillsManager::getInstance()->usingSkill(s);
        // The clock is never started here, so the skill must run through and return to idle within
        // the usingSkill call itself.
        EXPECT_EQ(s->getStateMachine()->getCurState()->getId(), eStateSkillIdle) << "the placed impact ends";
    }
}

TEST(HeroManagerFrame, LowHpWarningAndEnemyArmyStartsAtAQuarter) {
    BattleFixture f;  // map width 3000: a quarter is 750
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    ASSERT_NE(f.addArmySoldier(eBattleGroupEnemy, 0, 1, 2500, false), nullptr);
    f.startClock();
    f.step();
    // First a frame with full HP and the hero at 300, short of the quarter mark, to show that
    // neither the warning nor the army starts by itself.
    EXPECT_FALSE(f.hud()->bloodWarning[0]);
    EXPECT_FALSE(BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupEnemy));
    // Leaves one point less than a third of the maximum: with 300 HP the hero loses 201 and keeps
    // 99, just under 100.
    h->loseBloodValue(h->getBloodMaxValue() - h->getBloodMaxValue() / 3 + 1);
    // Exactly a quarter of the map width, so reaching the mark is enough and passing it is not
    // needed.
    h->setPositionX(750);
    f.step();
    EXPECT_TRUE(f.hud()->bloodWarning[0]);
    EXPECT_TRUE(BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupEnemy));
    // The bar is a percentage: 99 of 300 HP would show as 33.
    EXPECT_FLOAT_EQ(f.hud()->heroBars[0], h->getBloodValue() / h->getBloodMaxValue() * 100);
}

}  // namespace
