// Damage and healing, the damage step, target searches, explosion collection and the boss's
// collectors.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleRandom.h"
#include "engine/Log.h"

namespace {

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

// A unit whose numbers the test sets: every attribute 0, every rate 1, no favourite.
template <class T>
T* blank(T* unit, float maxHp = 1000) {
    // Zeroing every attribute makes each term of the damage formula vanish unless a test sets it
    // again, so blank has to run before a case's own setup; called afterwards it would wipe that
    // setup.
    for (int i = 0; i < eAttriTypeTotalNum; ++i) unit->setAttri(i, 0);
    // The third of the four rates is the one for hero targets: with (3, 3, 2, 3) a hero hit for
    // 100 takes 200.
    unit->setAttackAdditionRates(1, 1, 1, 1);
    // The first number picks the kind of favourite (0 building, 1 hero, 2 soldier) and the second
    // the type within that kind, so -1, -1 matches no unit.
    unit->setFavouriteTarget(-1, -1);
    // This sets current and maximum hit points alike, so a fresh unit has lost nothing. The
    // default of 1000 also enters results: a skill rate of 0.1 is worth 100 points against such a
    // target.
    unit->initBloodValue(maxHp);
    return unit;
}

// The amount before defence is fixed + rate x hit points of the target + ratioAtk x attack +
// ratioMagic x ability power. Target type 0 is the unit itself, 1 its own side and 2 the other
// side. Damage type 0 is divided by a term from defence, type 1 by one from magic resistance.
SkillDetailsInfo skillRow(int targetType, int damageType, int fixed, float rate, float ratioAtk,
                          float ratioMagic, int maxNum = 1, int length = 100, const std::string& buff = "") {
    SkillDetailsInfo r;
    // The rows share one id and level, so the skills of a unit are told apart by the manifestation
    // passed to giveSkill, not by the id.
    r.id = 9000;
    r.level = 1;
    r.targetGroupType = targetType;
    r.damageType = damageType;
    r.powerValue = fixed;
    r.powerRate = rate;
    r.ratioAttack = ratioAtk;
    r.ratioMagic = ratioMagic;
    r.targetMaxNum = maxNum;
    r.length = length;
    // The range tests rest on this 100: a target at distance 100 counts as in range and one at 101
    // does not.
    r.warningRange = 100;
    r.buff = buff;
    return r;
}

// Skills and passives refer to a buff by its name, so a row has to be registered with addBuffRow
// before the hit that should use it. Probability is in percent. For a damage buff value adds
// points and percent scales, and setting both cancels the effect.
BuffStateDetail buffRow(const std::string& name, int kind, float probability = 100, int value = 0,
                        float percent = 0) {
    BuffStateDetail d;
    d.type = name;
    d.typeId = kind;
    d.probability = probability;
    d.time = 10;
    d.value = value;
    d.percent = percent;
    return d;
}

// One row of the formula table. The setup may be null; otherwise it runs on two blanked heroes,
// after the skill was given, so it only states the numbers that differ from zero.
struct DamageCase {
    const char* name;
    BattleType type;
    int manifestation;
    SkillDetailsInfo skill;
    std::function<void(BattleObj* a, BattleObj* t)> setUp;
    // The draw is compared inclusively with the chance in percent: chance 0.3 accepts a draw of
    // 30, and chance 0 still accepts a draw of 0. Cases about general attacks therefore depend on
    // it.
    uint32_t draw;  // what the battle's source gives
    // The result is a whole number with the fraction cut off: 110 / 1.4 is 78.57 and gives 78.
    int expected;
};

TEST(BattleDamage, FormulaTable) {
    // Most rows change one factor against a plain amount, so a failing row points at the factor
    // named in its title. The last rows cover the limits: a divisor that would reach zero or less,
    // an amount beyond int, and a negative amount.
    const DamageCase cases[] = {
        {"physical: (10 + 1 x 100) / ((50 - 10) x 0.01 + 1)", ePvpBattleType, eSkillManiSpecial,
         skillRow(2, 0, 10, 0, 1, 0),
         [](BattleObj* a, BattleObj* t) {
             a->setAttri(eAttriAtk, 100);
             a->setAttri(eAttriArmorPenetration, 10);
             // Penetration is subtracted from defence before the division: 50 - 10 leaves 40, the
             // divisor is 1.4, and 110 / 1.4 ends as 78.
             t->setAttri(eAttriDef, 50);
         },
         0, 78},
        {"magic: 2 x 50 / ((100 - 0) x 0.01 + 1)", ePvpBattleType, eSkillManiSpecial,
         skillRow(2, 1, 0, 0, 0, 2),
         [](BattleObj* a, BattleObj* t) {
             a->setAttri(eAttriAbilityPower, 50);
             t->setAttri(eAttriMagicResist, 100);
             // This large defence is a decoy. Magic damage must look at resistance alone, giving
             // 100 / 2 = 50; dividing by defence would give 100 / 11, which is 9.
             t->setAttri(eAttriDef, 1000);
         },
         0, 50},
        {"heal ignores defence and penetration", ePvpBattleType, eSkillManiSpecial,
         skillRow(1, 0, 10, 0, 1, 0),
         [](BattleObj* a, BattleObj* t) {
             a->setAttri(eAttriAtk, 100);
             // If a heal were divided like damage, this defence would turn 110 into 110 / 11 = 10.
             t->setAttri(eAttriDef, 1000);
         },
         0, 110},
        {"kind rate: a hero target takes the hero rate", ePvpBattleType, eSkillManiSpecial,
         skillRow(2, 3, 100, 0, 0, 0),
         [](BattleObj* a, BattleObj*) { a->setAttackAdditionRates(3, 3, 2, 3); }, 0, 200},
        {"favourite bonus", ePvpBattleType, eSkillManiSpecial, skillRow(2, 3, 100, 0, 0, 0),
         [](BattleObj* a, BattleObj* t) {
             // The favourite is set to the target's own type so that the bonus applies; the factor
             // 1.5 then turns 100 into 150.
             a->setFavouriteTarget(1, t->getUnitType());
             a->setFavouriteAttackAddPercent(1.5f);
         },
         0, 150},
        {"world boss: K = F = 1, only the percent part reduced by constant 153, the record's defence",
         eWorldBossBattleType, eSkillManiSpecial, skillRow(2, 0, 10, 0.1f, 0, 0),
         [](BattleObj* a, BattleObj* t) {
             // The rates of 3 and the favourite factor of 2 below must have no effect in this
             // battle type. If either leaked in, the result would be a multiple of the expected
             // 33.
             a->setAttackAdditionRates(3, 3, 3, 3);
             a->setFavouriteTarget(1, t->getUnitType());
             a->setFavouriteAttackAddPercent(2);
             // The target's own defence must be ignored too: with 500 the divisor would be 6 and
             // the result 10, while the record's 80 gives 60 / 1.8, cut to 33.
             t->setAttri(eAttriDef, 500);
         },
         0, 33},  // (1000 x 0.1 x 0.5 + 10) / (80 x 0.01 + 1)
        {"general attack, critical chance 0, draw 0: critical", ePvpBattleType, eSkillManiGeneral,
         skillRow(2, 3, 100, 0, 0, 0), nullptr, 0, 150},
        {"general attack, critical chance 0, draw 1: not critical", ePvpBattleType, eSkillManiGeneral,
         skillRow(2, 3, 100, 0, 0, 0), nullptr, 1, 100},
        {"general attack uses the percent-damage attribute", ePvpBattleType, eSkillManiGeneral,
         skillRow(2, 3, 0, 0.9f, 0, 0),
         [](BattleObj* a, BattleObj*) { a->setAttri(eAttriPercentDamage, 0.05f); }, 50, 50},
        {"critical chance 0.3: draw 30 is critical", ePvpBattleType, eSkillManiGeneral,
         skillRow(2, 3, 100, 0, 0, 0),
         [](BattleObj* a, BattleObj*) { a->setAttri(eAttriCriticalChance, 0.3f); }, 30, 150},
        {"penetration far above defence: the divisor stops at 0.01", ePvpBattleType, eSkillManiSpecial,
         skillRow(2, 0, 10, 0, 0, 0),
         [](BattleObj* a, BattleObj*) { a->setAttri(eAttriArmorPenetration, 250); }, 0, 1000},
        {"penetration exactly defence + 100", ePvpBattleType, eSkillManiSpecial, skillRow(2, 0, 10, 0, 0, 0),
         [](BattleObj* a, BattleObj* t) {
             // Here (20 - 120) x 0.01 + 1 is exactly 0, the point where an unguarded division
             // would fail. The lower limit of 0.01 gives 10 / 0.01 = 1000.
             a->setAttri(eAttriArmorPenetration, 120);
             t->setAttri(eAttriDef, 20);
         },
         0, 1000},
        {"an amount past the int range saturates", ePvpBattleType, eSkillManiSpecial,
         skillRow(2, 3, 0, 0, 1000, 0), [](BattleObj* a, BattleObj*) { a->setAttri(eAttriAtk, 1e9f); }, 0,
         INT_MAX},
        {"a negative amount never heals", ePvpBattleType, eSkillManiSpecial, skillRow(2, 0, -50, 0, 0, 0),
         nullptr, 0, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a battle of its own, of the type the row asks for, so units and attributes
        // from one row cannot reach the next.
        BattleFixture f({.battleType = c.type});
        // The world boss row expects the defence of the boss's record in the divisor, so the boss
        // has to be in the battle before the damage is worked out.
        if (c.type == eWorldBossBattleType) {
            ASSERT_NE(f.addBoss(1), nullptr);
        }
        Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
        // The target stands on the side the skill is meant for: target type 2 puts it among the
        // enemies, type 1 beside the attacker as the receiver of a heal.
        Hero* t = blank(
            f.addHero(c.skill.targetGroupType == 2 ? eBattleGroupEnemy : eBattleGroupOur, 0, 1, 1, 350));
        f.giveSkill(a, c.manifestation, c.skill);
        if (c.setUp) c.setUp(a, t);
        const uint32_t draw = c.draw;
        // The source is set through a static call rather than on the fixture, so it is cleared
        // again after the check. The check is an EXPECT, which lets a failing row still reach that
        // clearing.
        BattleRandom::setSource([draw] { return draw; });
        EXPECT_EQ(battle()->calculateDamage(a, t, c.manifestation), c.expected);
        BattleRandom::clearSource();
    }
}

// calculateDamage does more than return a number: it also heals the attacker by a share of the
// damage. Calling it twice therefore changes the attacker twice.
TEST(BattleDamage, LifeStealHealsTheAttackerEvenFromNothing) {
    BattleFixture f;
    Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
    Hero* t = blank(f.addHero(eBattleGroupEnemy, 0, 1, 1, 350));
    f.giveSkill(a, eSkillManiSpecial, skillRow(2, 0, 100, 0, 0, 0));
    a->setAttri(eAttriLifeSteal, 0.25f);
    // Starting at half of the 1000 points leaves room for the healing to show: 0.25 x 100 brings
    // 500 to 525.
    a->setBloodValue(500);
    EXPECT_EQ(battle()->calculateDamage(a, t, eSkillManiSpecial), 100);
    EXPECT_EQ(a->getBloodValue(), 525);
    f.giveSkill(a, eSkillManiDerived1, skillRow(2, 1, 100, 0, 0, 0));
    // Life steal stays at 0.25 while the magic skill is used, which shows that the two shares do
    // not add up: 0.5 x 100 gives 575, while both together would give 600.
    a->setAttri(eAttriSpellVamp, 0.5f);
    EXPECT_EQ(battle()->calculateDamage(a, t, eSkillManiDerived1), 100);
    EXPECT_EQ(a->getBloodValue(), 575);
    // The same physical damage type, now on an own-side skill: the amount is still 100, but the 25
    // points that life steal would bring are not paid.
    f.giveSkill(a, eSkillManiDerived2, skillRow(1, 0, 100, 0, 0, 0));
    EXPECT_EQ(battle()->calculateDamage(a, t, eSkillManiDerived2), 100);
    EXPECT_EQ(a->getBloodValue(), 575) << "own-side skills steal nothing";
}

// One row of the damage step table. The loss is measured from the hit points the setup leaves, so
// a setup may lower them freely. It gets the fixture because buff and passive rows have to be
// registered there.
struct StepCase {
    const char* name;
    int expectedLoss;
    std::function<void(BattleFixture&, BattleObj* caster, BattleObj* target)> setUp;
};

TEST(BattleDamage, DamageStepTable) {
    const StepCase cases[] = {
        {"plain hit", 100, nullptr},
        {"damage up by percent", 150,
         [](BattleFixture& f, BattleObj* c, BattleObj*) {
             // The buff sits on the caster, not on the target: 100 x (1 + 0.5) = 150.
             c->activeBuffState(f.addBuffRow(buffRow("upPercent", eBuffDamageUp, 100, 0, 0.5f)), nullptr);
         }},
        {"damage up by value", 120,
         [](BattleFixture& f, BattleObj* c, BattleObj*) {
             // A flat bonus with percent left at 0: 100 + 20 = 120.
             c->activeBuffState(f.addBuffRow(buffRow("upValue", eBuffDamageUp, 100, 20, 0)), nullptr);
         }},
        {"damage up with both set changes nothing", 100,
         [](BattleFixture& f, BattleObj* c, BattleObj*) {
             // With both fields set neither is applied. The result is 100, not 120, 150 or a
             // mixture of them.
             c->activeBuffState(f.addBuffRow(buffRow("upBoth", eBuffDamageUp, 100, 20, 0.5f)), nullptr);
         }},
        {"immune target takes nothing", 0,
         [](BattleFixture& f, BattleObj*, BattleObj* t) {
             t->activeBuffState(f.addBuffRow(buffRow("fixtureImmune", eBuffImmune)), nullptr);
         }},
        {"a passive still fires on an immune-to-be target, then the gate holds", 0,
         [](BattleFixture& f, BattleObj*, BattleObj* t) {
             BuffStateDetail last = buffRow("fixtureLastStand", eBuffImmune);
             // The threshold is a share of the maximum: 0.5 x 1000 = 500. At 400 points the target
             // is below it, so the passive grants immunity before the hit is taken off and the
             // loss is 0.
             last.passSkillBuffPercent = 0.5f;
             f.addBuffRow(last);
             t->setPassiveSkillDetail(
                 f.makePassiveRow([](PassiveSkillDetailsInfo& p) { p.buff = "fixtureLastStand"; }));
             t->setBloodValue(400);
         }},
        {"a passive by hit points fires at the value", 0,
         [](BattleFixture& f, BattleObj*, BattleObj* t) {
             BuffStateDetail last = buffRow("fixtureLastStandValue", eBuffImmune);
             // Threshold and current points are both 400, which fixes the comparison as inclusive.
             // The percent stays unset, so only the value can trigger the passive.
             last.passSkillBuffValue = 400;
             f.addBuffRow(last);
             t->setPassiveSkillDetail(
                 f.makePassiveRow([](PassiveSkillDetailsInfo& p) { p.buff = "fixtureLastStandValue"; }));
             t->setBloodValue(400);
         }},
        {"a passive above its threshold does not fire", 100,
         [](BattleFixture& f, BattleObj*, BattleObj* t) {
             BuffStateDetail last = buffRow("fixtureLastStandHigh", eBuffImmune);
             // 0.3 x 1000 is 300, and 400 points lie above that, so no immunity comes and the full
             // 100 lands.
             last.passSkillBuffPercent = 0.3f;
             f.addBuffRow(last);
             t->setPassiveSkillDetail(
                 f.makePassiveRow([](PassiveSkillDetailsInfo& p) { p.buff = "fixtureLastStandHigh"; }));
             t->setBloodValue(400);
         }},
        {"a passive naming no buff does nothing", 100,
         [](BattleFixture& f, BattleObj*, BattleObj* t) {
             // No row of this name is registered. The lookup failure must be logged and skipped,
             // with the hit going on as usual.
             t->setPassiveSkillDetail(
                 f.makePassiveRow([](PassiveSkillDetailsInfo& p) { p.buff = "noSuchBuff"; }));
             t->setBloodValue(400);
         }},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
        Hero* t = blank(f.addHero(eBattleGroupEnemy, 0, 1, 1, 350));
        SkillObj* s = f.giveSkill(a, eSkillManiSpecial, skillRow(2, 3, 100, 0, 0, 0));
        if (c.setUp) c.setUp(f, a, t);
        // Read after the setup, because several setups lower the hit points to 400; reading
        // earlier would count that drop as damage.
        const float before = t->getBloodValue();
        // The capture has to exist before the hit, since the message checked below is written
        // during it.
        engine::LogCapture log;
        battle()->damageTargetsOfSkill(s, {t});
        EXPECT_EQ(before - t->getBloodValue(), c.expectedLoss);
        // The row is recognised by the words "no buff" in its title. Rewording that title would
        // silently drop the two checks below.
        if (std::string(c.name).find("no buff") != std::string::npos) {
            EXPECT_TRUE(log.contains("names buff noSuchBuff that does not exist"));
            EXPECT_EQ(t->getCurBuffState(), eBuffNone);
        }
    }
}

TEST(BattleDamage, PassiveFiresOncePerBattle) {
    BattleFixture f;
    Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
    Hero* t = blank(f.addHero(eBattleGroupEnemy, 0, 1, 1, 350));
    SkillObj* s = f.giveSkill(a, eSkillManiSpecial, skillRow(2, 3, 100, 0, 0, 0));
    BuffStateDetail last = buffRow("fixtureShortStand", eBuffImmune);
    last.passSkillBuffPercent = 0.5f;
    // No clock runs in this test, so the duration does not end the immunity; disableBuffState does
    // that by hand between the two hits.
    last.time = 1;
    f.addBuffRow(last);
    t->setPassiveSkillDetail(
        f.makePassiveRow([](PassiveSkillDetailsInfo& p) { p.buff = "fixtureShortStand"; }));
    t->setBloodValue(400);
    battle()->damageTargetsOfSkill(s, {t});
    // The flag is what stops a second firing. At 400 points the threshold of 500 is still met on
    // the second hit, so without the flag the target would turn immune again and stay at 400.
    EXPECT_TRUE(t->isPassvieSkillHasUsed());
    t->disableBuffState();
    battle()->damageTargetsOfSkill(s, {t});
    EXPECT_EQ(t->getBloodValue(), 300) << "the passive fired once; the second hit lands";
}

TEST(BattleDamage, BuffInflictionByDrawWorldBossBonusAndHealStep) {
    {
        BattleFixture f;
        Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
        Hero* t = blank(f.addHero(eBattleGroupEnemy, 0, 1, 1, 350));
        f.addBuffRow(buffRow("neverStun", eBuffStun, 0));
        SkillObj* s = f.giveSkill(a, eSkillManiSpecial, skillRow(2, 3, 10, 0, 0, 0, 1, 100, "neverStun"));
        // Probability 0 is tested from both sides: a draw of 1 lies above it and misses, while the
        // draw of 0 set further down equals it and inflicts. A row with probability 0 is thus
        // rare, not impossible.
        BattleRandom::setSource([] { return 1u; });
        battle()->damageTargetsOfSkill(s, {t});
        EXPECT_EQ(t->getCurBuffState(), eBuffNone);
        BattleRandom::setSource([] { return 0u; });
        battle()->damageTargetsOfSkill(s, {t});
        EXPECT_EQ(t->getCurBuffState(), eBuffStun) << "probability 0 still inflicts on a draw of 0";
        BattleRandom::clearSource();
    }
    {
        BattleFixture f({.battleType = eWorldBossBattleType});
        Boss* boss = f.addBoss(1);
        // With the record's defence at 0 the divisor is 1, which leaves only the bonus to see: 100
        // x (1 + 0.5) = 150.
        boss->getInfo()->defend = 0;
        Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
        SkillObj* s = f.giveSkill(a, eSkillManiSpecial, skillRow(2, 0, 100, 0, 0, 0));
        battle()->setDamageAdditionPercent(0.5f);
        const float before = boss->getBloodValue();
        battle()->damageTargetsOfSkill(s, {boss});
        EXPECT_EQ(before - boss->getBloodValue(), 150);
        // The total of the side counts the bonus as well, 150 and not the bare 100.
        EXPECT_EQ(battle()->getDamageTotal(eBattleGroupOur), 150);
    }
    {
        BattleFixture f;
        Hero* a = blank(f.addHero(eBattleGroupOur, 1, 1, 1, 300));
        Hero* friendUnit = blank(f.addHero(eBattleGroupOur, 0, 1, 1, 320));
        // Lowered first so that the 60 points have room: 500 becomes 560. The same 60 goes into
        // the side's healing total, apart from its damage total.
        friendUnit->setBloodValue(500);
        SkillObj* s = f.giveSkill(a, eSkillManiSpecial, skillRow(1, 0, 60, 0, 0, 0));
        battle()->damageTargetsOfSkill(s, {friendUnit});
        EXPECT_EQ(friendUnit->getBloodValue(), 560);
        EXPECT_EQ(battle()->getHealTotal(eBattleGroupOur), 60);
        // The attack numbers and the side come from the skill's master. A skill can outlast its
        // caster, so the damage step has to cope with null here.
        s->setMaster(nullptr);
        battle()->damageTargetsOfSkill(s, {friendUnit});
        EXPECT_EQ(friendUnit->getBloodValue(), 560) << "a skill without its master does nothing";
    }
}

TEST(BattleDamage, BossHitAndItsCritical) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    Boss* boss = f.addBoss(1);
    ASSERT_NE(boss, nullptr);
    // The 2000 points matter for the last skill, whose percent part is 0.25 x 2000 = 500.
    Hero* t = blank(f.addHero(eBattleGroupOur, 0, 1, 1, 300), 2000);
    // Less the penetration of 10 this leaves 50, so the divisor is 1.5 and the 300 of the first
    // skill becomes 200.
    t->setAttri(eAttriDef, 60);          // boss 1: skill 1 physical, armour penetration 10
    t->setAttri(eAttriMagicResist, 50);  // skill 2 magic, magic penetration 10
    // A draw of 99 misses both the critical and the bleed, which gives the plain amounts first.
    BattleRandom::setSource([] { return 99u; });
    battle()->calculateDamageFromBoss(0, t);
    EXPECT_EQ(2000 - t->getBloodValue(), 200);  // 300 / 1.5
    t->setBloodValue(2000);
    // Any buff left by the first skill is removed, so the check for no buff below speaks about the
    // second attack alone.
    t->disableBuffState();
    // The index counts from 0, so 2 is the last of the boss's three skills. Unlike
    // calculateDamage, this call takes the points off the target itself.
    battle()->calculateDamageFromBoss(2, t);
    EXPECT_EQ(2000 - t->getBloodValue(), 1000);  // (900 + 0.25 x 2000) / ((50 - 10) x 0.01 + 1)
    EXPECT_EQ(t->getCurBuffState(), eBuffNone) << "a draw of 99 misses the bleed of 35 %";
    t->setBloodValue(2000);
    BattleRandom::setSource([] { return 0u; });
    // The same attack with a draw of 0: the critical raises 1000 to 1500, and 0 also falls within
    // the 35 % for the bleed.
    battle()->calculateDamageFromBoss(2, t);
    EXPECT_EQ(2000 - t->getBloodValue(), 1500) << "critical x 1.5";
    EXPECT_EQ(t->getCurBuffState(), eBuffBleed);
    BattleRandom::clearSource();
    // An index past the last skill must leave the target alone, so the loss still reads 1500 from
    // the attack before.
    battle()->calculateDamageFromBoss(7, t);
    EXPECT_EQ(2000 - t->getBloodValue(), 1500) << "no fourth skill";
}

// ---- searches

TEST(BattleSearch, NearestWithTiesZeroDistanceAndViewCutOff) {
    BattleFixture f;
    Soldier* p = f.addSoldier(eBattleGroupEnemy, 0, 1, 1000);
    // Hero and first soldier both stand 100 away from the searcher, inside this view. Soldiers are
    // scanned after heroes, so the tie goes to the soldier.
    p->setViewRange(200);
    f.giveSkill(p, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
    Hero* hero = f.addHero(eBattleGroupOur, 0, 1, 1, 900);
    Soldier* s1 = f.addSoldier(eBattleGroupOur, 0, 1, 1100);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), s1)
        << "tie: the later in scan order";
    EXPECT_EQ(p->getTarget(), s1);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), nullptr)
        << "a general search with a target keeps it";
    EXPECT_EQ(p->getTarget(), s1);
    // A general search by a unit that has a target returns null without looking, so the target is
    // cleared before each new search here.
    p->setTarget(nullptr);
    Soldier* s2 = f.addSoldier(eBattleGroupOur, 0, 1, 1050);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), s2);
    p->setTarget(nullptr);
    // A best distance of 0 also stands for "nothing found yet". The soldier on the searcher's own
    // spot is therefore replaced by the next one in the scan, even though that one is 150 away.
    s2->setPositionX(1000);  // distance 0: any later candidate replaces it
    Soldier* s3 = f.addSoldier(eBattleGroupOur, 0, 1, 1150);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), s3);
    p->setTarget(nullptr);
    // All others move to distance 500, out of view, so the next two searches depend on one soldier
    // alone. At 201 it is missed and at 200 it is found: the edge belongs to the view.
    for (BattleObj* o : std::vector<BattleObj*>{hero, s1, s2}) o->setPositionX(1500);
    s3->setPositionX(1201);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), nullptr) << "view is 200";
    s3->setPositionX(1200);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), s3);
}

TEST(BattleSearch, WhoMaySearchWithWhichFormAndOwnSideSkills) {
    BattleFixture f;
    Hero* ourHero = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    ourHero->setViewRange(500);
    f.giveSkill(ourHero, eSkillManiSpecial, skillRow(1, 0, 10, 0, 0, 0));
    Soldier* enemy = f.addSoldier(eBattleGroupEnemy, 0, 1, 1100);
    f.giveSkill(enemy, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
    // There are two forms of the search, and each refuses the wrong caller with null: this one
    // does not serve our heroes, and the one on the next line serves nobody else.
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(ourHero, eSkillManiSpecial), nullptr);
    EXPECT_EQ(battle()->ourHeroFindFrontNearestUnFavouriteTarget(enemy, eSkillManiGeneral), nullptr);
    Soldier* friendUnit = f.addSoldier(eBattleGroupOur, 0, 1, 1050);
    EXPECT_EQ(battle()->ourHeroFindFrontNearestUnFavouriteTarget(ourHero, eSkillManiSpecial), friendUnit)
        << "our heroes' own-side search takes the unhurt too";
    ourHero->setTarget(nullptr);
    Soldier* enemyHealer = f.addSoldier(eBattleGroupEnemy, 6, 1, 1200);
    enemyHealer->setViewRange(500);
    f.giveSkill(enemyHealer, eSkillManiSpecial, skillRow(1, 0, 10, 0, 0, 0));
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(enemyHealer, eSkillManiSpecial), nullptr)
        << "nobody is hurt";
    // One missing point is enough to count as hurt. For units other than our heroes an own-side
    // search passes over friends at full hit points.
    enemy->setBloodValue(enemy->getBloodMaxValue() - 1);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(enemyHealer, eSkillManiSpecial), enemy);
    f.giveSkill(enemyHealer, eSkillManiDerived1, skillRow(0, 0, 10, 0, 0, 0));
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(enemyHealer, eSkillManiDerived1), enemyHealer)
        << "self skill";
    // An index without a skill gives null rather than a failure.
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(enemyHealer, 7), nullptr);
}

TEST(BattleSearch, FavouriteFilterAndBuildingsAsGroundTargets) {
    BattleFixture f;
    f.addBuildings();
    Soldier* p = f.addSoldier(eBattleGroupOur, 0, 1, 2300);
    p->setViewRange(400);
    p->setTargetSiteKind(eUnitSiteLand);
    Soldier* rider = f.addSoldier(eBattleGroupEnemy, 4, 1, 2600);
    // This soldier is nearer, at 50 against the rider's 300, but of another type. It would win if
    // the favourite filter were skipped.
    f.addSoldier(eBattleGroupEnemy, 0, 1, 2350);
    p->setFavouriteTarget(2, 4);
    EXPECT_EQ(battle()->findNearestFavouriteTarget(p, eSkillManiGeneral), rider);
    p->setTarget(nullptr);
    p->setFavouriteTarget(0, eBattleBuildingWall);
    EXPECT_EQ(battle()->findNearestFavouriteTarget(p, eSkillManiGeneral),
              BBuildingsManager::getInstance()->getEnemyWall())
        << "buildings are ground units, so a wall can be found";
    p->setTarget(nullptr);
    // Kind 9 does not exist. The favourite search then finds nothing and does not fall back to the
    // nearest unit.
    p->setFavouriteTarget(9, 0);
    EXPECT_EQ(battle()->findNearestFavouriteTarget(p, eSkillManiGeneral), nullptr);
    p->setTarget(nullptr);
    p->setTargetSiteKind(eUnitSiteSky);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), nullptr) << "no flying enemy";
}

TEST(BattleSearch, OurHeroesSeeOnlyBuildingsInFront) {
    BattleFixture f;
    f.addBuildings();
    BattleBuilding* wall = BBuildingsManager::getInstance()->getEnemyWall();
    // The hero stands 40 past the wall and faces right, so the wall is the closest building yet
    // lies behind it. The large view makes sure that facing, not distance, decides.
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, wall->getPositionX() + 40);
    h->setViewRange(1000);
    BattleObj* found = battle()->ourHeroFindFrontNearestUnFavouriteTarget(h, eSkillManiGeneral);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, wall) << "the wall is behind";
    h->setTarget(nullptr);
    h->setDirection(eBattleDirectionLeft);
    EXPECT_EQ(battle()->ourHeroFindFrontNearestUnFavouriteTarget(h, eSkillManiGeneral), wall);

    // A flying soldier of type 6 never scans buildings.
    Soldier* flyer = f.addSoldier(eBattleGroupEnemy, 6, 1, 200);
    flyer->setBattleObjType(eBattleObjSoldierSky);
    flyer->setViewRange(1000);
    f.giveSkill(flyer, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
    // At 2900 the hero is out of the flyer's view of 1000, which leaves our buildings as the only
    // things it could find.
    h->setPositionX(2900);
    EXPECT_EQ(battle()->findNearestUnFavouriteTarget(flyer, eSkillManiGeneral), nullptr);
}

// The search as the battle runs it (a soldier search that found nobody is remembered) and the same
// search with nothing remembered must agree; the searcher is left without a target and with the
// memo the first search left.
BattleObj* searchAsRunAndFresh(BattleObj* p, int* remembered = nullptr) {
    // Counted before the search runs, since the search itself may set or drop the memo. The total
    // shows how often a remembered result was there to be used.
    if (remembered && p->soldierSearchMemo().valid) ++*remembered;
    BattleObj* got = battle()->findNearestFavouriteThenAnyTarget(p, eSkillManiGeneral);
    const BattleObj::SoldierSearchMemo left = p->soldierSearchMemo();
    // Without this the second search would see a target, return null at once and disagree for the
    // wrong reason.
    p->setTarget(nullptr);
    // Dropping the memo forces a real scan, whose answer is the reference for the one before.
    p->soldierSearchMemo().valid = false;
    BattleObj* fresh = battle()->findNearestFavouriteThenAnyTarget(p, eSkillManiGeneral);
    EXPECT_EQ(got, fresh) << "at x " << p->getPositionX();
    p->setTarget(nullptr);
    // Putting back the first search's memo keeps the test honest: with the memo of the fresh scan
    // in place, an outdated one would be renewed on every frame and never caught.
    p->soldierSearchMemo() = left;
    return got;
}

// Whatever brings a soldier into a remembered empty search is seen on the frame it happens.
TEST(BattleSearch, RememberedEmptySearchSeesEachChangeOnItsFrame) {
    struct Case {
        const char* what;
        int targetType;
        // Places the soldier to be found and returns it; `change` is one frame's change.
        std::function<Soldier*(BattleFixture&)> place;
        // The soldier is passed by reference to a pointer because in one case it does not exist at
        // first: the change creates it and hands it back for the final comparison.
        std::function<void(BattleFixture&, Soldier* p, Soldier*& s)> change;
        float foundAtX;  // the walker's x when the soldier is first found; NAN: any
        bool searcherWalks = false;
    };
    const Case cases[] = {
        {"the searcher walks into view", 2,
         [](BattleFixture& f) { return f.addSoldier(eBattleGroupOur, 0, 1, 1300); },
         [](BattleFixture&, Soldier* p, Soldier*&) { p->setPositionX(p->getPositionX() + 1); }, 1100, true},
        {"the soldier walks into view", 2,
         [](BattleFixture& f) { return f.addSoldier(eBattleGroupOur, 0, 1, 1300); },
         [](BattleFixture&, Soldier*, Soldier*& s) { s->setPositionX(s->getPositionX() - 1); }, 1200},
        {"a hidden army soldier shows", 2,
         [](BattleFixture& f) { return f.addArmySoldier(eBattleGroupOur, 0, 1, 1100, false); },
         [](BattleFixture&, Soldier*, Soldier*& s) { s->setVisible(true); }, NAN},
        {"a soldier joins in view", 2, [](BattleFixture&) -> Soldier* { return nullptr; },
         [](BattleFixture& f, Soldier*, Soldier*& s) { s = f.addSoldier(eBattleGroupOur, 0, 1, 1150); }, NAN},
        {"a healer's friend is hurt", 1,
         [](BattleFixture& f) { return f.addSoldier(eBattleGroupEnemy, 0, 1, 1100); },
         [](BattleFixture&, Soldier*, Soldier*& s) { s->setBloodValue(s->getBloodMaxValue() - 1); }, NAN},
        {"a soldier becomes one the searcher can hit", 2,
         [](BattleFixture& f) {
             Soldier* s = f.addSoldier(eBattleGroupOur, 0, 1, 1100);
             // The soldier is close enough at distance 100 but counts as flying, and the searcher
             // only hits land units. Only the change of site, not of position, makes it a target.
             s->setUnitSiteKind(eUnitSiteSky);
             return s;
         },
         [](BattleFixture&, Soldier*, Soldier*& s) { s->setUnitSiteKind(eUnitSiteLand); }, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleFixture f;
        Soldier* p = f.addSoldier(eBattleGroupEnemy, 0, 1, 1000);
        p->setViewRange(200);
        p->setTargetSiteKind(eUnitSiteLand);
        f.giveSkill(p, eSkillManiGeneral, skillRow(c.targetType, 0, 10, 0, 0, 0));
        Soldier* s = c.place(f);
        EXPECT_EQ(searchAsRunAndFresh(p), nullptr);
        // The precondition of each case: if the empty search were not remembered, the frames below
        // would only test plain scans.
        ASSERT_TRUE(p->soldierSearchMemo().valid) << "the empty search is remembered";
        BattleObj* found = nullptr;
        // The two walking cases need 100 frames, from a distance of 300 down to the view of 200.
        // The limit of 300 ends the loop if the soldier is never found.
        for (int frame = 0; frame < 300 && !found; ++frame) {
            c.change(f, p, s);
            found = searchAsRunAndFresh(p);
        }
        EXPECT_EQ(found, s);
        if (!std::isnan(c.foundAtX) && found) {
            // The exact position catches a memo kept too long: one frame late, the searcher would
            // stand at 1101, or the soldier at 1199.
            EXPECT_EQ(c.searcherWalks ? p->getPositionX() : s->getPositionX(), c.foundAtX)
                << "found on the first frame it is in view";
        }
    }
}

// A walk through a moving crowd, with deaths, hurt friends and army soldiers showing: the
// remembered searches answer as fresh ones, frame by frame.
TEST(BattleSearch, RememberedSearchesAgreeWithFreshOnesThroughABattle) {
    BattleFixture f;
    f.addBuildings();
    // A fixed seed makes a failure repeatable. Adding or removing a call to next shifts every
    // later number and so changes the whole course of the walk.
    uint32_t r = 777;
    auto next = [&r](int n) {
        r = r * 1103515245u + 12345u;
        // The lowest eight bits are dropped because they repeat after short cycles in a generator
        // of this kind. The result lies between 0 and n - 1, so n must be above 0.
        return static_cast<int>((r >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<Soldier*> crowd;
    for (int i = 0; i < 40; ++i)
        crowd.push_back(f.addSoldier(eBattleGroupOur, next(8), 1, 1200.0f + next(1500)));
    std::vector<Soldier*> hidden;
    for (int i = 0; i < 6; ++i)
        hidden.push_back(f.addArmySoldier(eBattleGroupOur, next(8), 1, 1200.0f + next(1500), false));
    // In 600 frames this searcher goes from 200 to 2600 and the healer from 3000 down to 1200, so
    // both start outside the crowd, with empty searches, and then pass through it.
    Soldier* p = f.addSoldier(eBattleGroupEnemy, 0, 1, 200);
    p->setViewRange(150);
    p->setTargetSiteKind(eUnitSiteBoth);
    f.giveSkill(p, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
    Soldier* healer = f.addSoldier(eBattleGroupOur, 0, 1, 3000);
    healer->setViewRange(120);
    healer->setTargetSiteKind(eUnitSiteBoth);
    // The healer looks for its own side and finds only hurt friends, so its memo has to notice
    // lost hit points as well as movement.
    f.giveSkill(healer, eSkillManiGeneral, skillRow(1, 0, 10, 0, 0, 0));
    int remembered = 0, found = 0;
    for (int frame = 0; frame < 600; ++frame) {
        p->setPositionX(p->getPositionX() + 4);
        healer->setPositionX(healer->getPositionX() - 3);
        for (Soldier* s : crowd)
            if (next(3) == 0) s->setPositionX(s->getPositionX() - static_cast<float>(next(3)));
        if (frame % 37 == 0) {
            Soldier* s = crowd[static_cast<std::size_t>(next(static_cast<int>(crowd.size())))];
            s->setBloodValue(s->getBloodMaxValue() - 1);
        }
        if (frame % 53 == 0) {
            Soldier* s = crowd[static_cast<std::size_t>(next(static_cast<int>(crowd.size())))];
            // The same soldier can be drawn again on a later round; one that is already dead is
            // not put through its death a second time.
            if (s->getCurStateId() != eStateSoldierDead) {
                s->setBloodValue(0);
                // The state is set by hand because no clock runs here that would turn zero hit
                // points into a death.
                s->getStateMachine()->setCurStateById(eStateSoldierDead);
            }
        }
        // The six hidden soldiers appear one at a time, the last on frame 355, so the later frames
        // run without this change.
        if (frame % 71 == 0 && !hidden.empty()) {
            hidden.back()->setVisible(true);
            hidden.pop_back();
        }
        found += searchAsRunAndFresh(p, &remembered) != nullptr;
        found += searchAsRunAndFresh(healer, &remembered) != nullptr;
    }
    // Guards the test itself: if no memo were ever in place, both searches would be plain scans
    // and would agree trivially.
    EXPECT_GT(remembered, 100) << "the walk reuses remembered searches";
    EXPECT_GT(found, 10) << "and finds soldiers on the way";
}

// ---- explosion collection

TEST(BattleExplosion, CastersTargetTwiceAndTheMaximum) {
    BattleFixture f;
    Hero* caster = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    SkillObj* s = f.giveSkill(caster, eSkillManiSpecial, skillRow(2, 0, 10, 0, 0, 0, 2, 100));
    Soldier* e1 = f.addSoldier(eBattleGroupEnemy, 0, 1, 1050);
    Soldier* e2 = f.addSoldier(eBattleGroupEnemy, 0, 1, 1080);
    Soldier* far = f.addSoldier(eBattleGroupEnemy, 0, 1, 1300);
    s->setPosition(1040, 0);
    // The list starts with a unit that is out of reach, 260 from the explosion. It must be gone
    // afterwards, which shows that old contents are replaced.
    std::vector<BattleObj*> out{far};
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, (std::vector<BattleObj*>{e1, e2})) << "scan order, at most two";
    // The target takes the first of the two places, the scan fills the second with the other
    // enemy, and the list is full before the target comes up again.
    caster->setTarget(e2);
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, (std::vector<BattleObj*>{e2, e1})) << "the target first, then the scan until full";
    caster->setTarget(far);
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, (std::vector<BattleObj*>{far, e1})) << "the target whatever its distance";

    // Within reach the target is listed twice, and hit twice.
    SkillObj* wide = f.giveSkill(caster, eSkillManiDerived1, skillRow(2, 3, 10, 0, 0, 0, 3, 100));
    wide->setPosition(1040, 0);
    caster->setTarget(e1);
    battle()->findTargetsForSkillsExplode(wide, out);
    EXPECT_EQ(out, (std::vector<BattleObj*>{e1, e1, e2}));
    const float before = e1->getBloodValue();
    battle()->damageTargetsOfSkill(wide, out);
    // Needed beside the next check, which would also hold if nobody were hurt, as 0 equals 2 x 0.
    EXPECT_GT(before - e1->getBloodValue(), 0);
    EXPECT_EQ(before - e1->getBloodValue(), 2 * (e2->getBloodMaxValue() - e2->getBloodValue()));

    SkillObj* none = f.giveSkill(caster, eSkillManiDerived2, skillRow(2, 3, 10, 0, 0, 0, 0, 100));
    // With a maximum of 0 the search returns before it clears the list, so a caller that reuses a
    // list keeps the old entries.
    out = {far};
    battle()->findTargetsForSkillsExplode(none, out);
    EXPECT_EQ(out, std::vector<BattleObj*>{far}) << "a skill of no targets leaves the list alone";
}

// The caster's target comes first only when it is of the skill's side: an own-side skill released
// while the caster aims at an enemy lists (and heals) its own side alone.
TEST(BattleExplosion, TheTargetComesFirstOnlyOnTheSkillsSide) {
    BattleFixture f;
    Hero* caster = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    Soldier* friendNear = f.addSoldier(eBattleGroupOur, 0, 1, 1050);
    Soldier* foe = f.addSoldier(eBattleGroupEnemy, 0, 1, 1060);
    SkillObj* own = f.giveSkill(caster, eSkillManiDerived1, skillRow(1, 0, 10, 0, 0, 0, 3, 100));
    SkillObj* other = f.giveSkill(caster, eSkillManiDerived2, skillRow(2, 0, 10, 0, 0, 0, 3, 100));
    own->setPosition(1040, 0);
    other->setPosition(1040, 0);
    struct Case {
        SkillObj* skill;
        BattleObj* target;
        // Heroes come before soldiers in the scan, and the caster itself, 40 from the explosion,
        // counts as a unit of its own side. That is why it stands ahead of the near friend.
        std::vector<BattleObj*> expected;
    } cases[] = {
        {own, foe, {caster, friendNear}},
        {own, friendNear, {friendNear, caster, friendNear}},
        {other, foe, {foe, foe}},
        {other, friendNear, {foe}},
    };
    for (const Case& c : cases) {
        // The trace is the row number, found by pointer distance. This needs c to be a reference
        // into the array; a copy would break it.
        SCOPED_TRACE(&c - cases);
        caster->setTarget(c.target);
        std::vector<BattleObj*> out;
        battle()->findTargetsForSkillsExplode(c.skill, out);
        EXPECT_EQ(out, c.expected);
    }
    // At half its hit points the enemy could visibly gain from a heal as well as lose from a hit,
    // so an unchanged value rules out both.
    foe->setBloodValue(foe->getBloodMaxValue() / 2);
    const float foeHp = foe->getBloodValue();
    caster->setTarget(foe);
    std::vector<BattleObj*> out;
    battle()->findTargetsForSkillsExplode(own, out);
    battle()->damageTargetsOfSkill(own, out);
    EXPECT_EQ(foe->getBloodValue(), foeHp) << "the enemy is neither healed nor hit";
}

TEST(BattleExplosion, NothingBehindAStandingWallForOurSide) {
    BattleFixture f;
    f.addBuildings();
    BBuildingsManager* b = BBuildingsManager::getInstance();
    Hero* caster = f.addHero(eBattleGroupOur, 0, 1, 1, 2500);
    SkillObj* s = f.giveSkill(caster, eSkillManiSpecial, skillRow(2, 0, 10, 0, 0, 0, 5, 1000));
    // The reach of 1000 covers the camp and both storages too, so only the standing wall keeps
    // them off the list.
    s->setPosition(2600, 0);
    std::vector<BattleObj*> out;
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, std::vector<BattleObj*>{b->getEnemyWall()});
    // Zero hit points alone do not open the way. The wall has to enter its destroyed state, which
    // happens when the battle steps, hence the clock and the two steps.
    b->getEnemyWall()->setBloodValue(0);
    f.startClock();
    f.step(2);
    ASSERT_EQ(b->getEnemyWall()->getCurStateId(), eStateBBuildingDestroyed);
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out.size(), 3u) << "the enemy camp and both storages once the wall is down";

    // The enemy lists every building in reach.
    Hero* enemy = f.addHero(eBattleGroupEnemy, 0, 1, 1, 100);
    SkillObj* es = f.giveSkill(enemy, eSkillManiSpecial, skillRow(2, 0, 10, 0, 0, 0, 5, 200));
    es->setPosition(50, 0);
    es->setSkillDir(eSkillDirectionLeft);
    battle()->findTargetsForSkillsExplode(es, out);
    // Only the camp is looked for, because other buildings in reach may be listed too and their
    // order is not the point here.
    EXPECT_TRUE(std::find(out.begin(), out.end(), b->getCamp(eBattleGroupOur)) != out.end());
}

TEST(BattleExplosion, WorldBossOnlyTheBoss) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    Boss* boss = f.addBoss(1);
    Hero* caster = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    caster->setTargetSiteKind(eUnitSiteBoth);
    f.addHero(eBattleGroupEnemy, 0, 1, 1, 1010);
    SkillObj* s = f.giveSkill(caster, eSkillManiSpecial, skillRow(2, 0, 10, 0, 0, 0, 5, 100));
    const int left = boss->getBodyRectXBorderInLibInMap(-1);
    // With a reach of 100, a spot 101 before the boss's left border is just too far, and 100 is
    // just enough.
    s->setPosition(static_cast<float>(left - 101), 0);
    std::vector<BattleObj*> out;
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_TRUE(out.empty());
    s->setPosition(static_cast<float>(left - 100), 0);
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, std::vector<BattleObj*>{boss});
    s->setPosition(static_cast<float>(left + 500), 0);
    battle()->findTargetsForSkillsExplode(s, out);
    EXPECT_EQ(out, std::vector<BattleObj*>{boss}) << "past the boss's border it is always reached";
}

// ---- boss collectors

TEST(BattleBossCollectors, AreaBulletPhysicsAndView) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    Boss* boss = f.addBoss(1);  // fire sea reach 250, skill reaches 250, 400, 600
    ASSERT_NE(boss, nullptr);
    const float bx = boss->getPositionX();
    // The very large hit points keep each unit alive through several boss skills, so a later
    // collector does not skip somebody for being dead.
    Hero* near = blank(f.addHero(eBattleGroupOur, 0, 1, 1, bx - 100), 100000);
    Hero* mid = blank(f.addHero(eBattleGroupOur, 1, 1, 1, bx - 300), 100000);
    Soldier* far = blank(f.addSoldier(eBattleGroupOur, 0, 1, bx - 1200), 100000);
    Soldier* hidden = blank(f.addArmySoldier(eBattleGroupOur, 0, 1, bx - 50, false), 100000);

    auto lost = [](BattleObj* u) { return u->getBloodMaxValue() - u->getBloodValue(); };
    engine::RefPtr<engine::Node> fireSea(engine::Node::create());
    // That makes the left edge bx - 262.5: the unit at bx - 100 is inside, the one at bx - 300
    // just outside.
    fireSea->setPositionX(bx - 100);  // left = int(bx - 100 - 125 x 1.3)
    boss->setFireSeaNode(fireSea.get());
    battle()->bossFindAndDamageTargetsInAreaBySkillIndex(0);
    EXPECT_GT(lost(near), 0);
    EXPECT_EQ(lost(mid), 0) << "left of the fire";
    EXPECT_EQ(lost(far), 0);
    EXPECT_EQ(lost(hidden), 0) << "hidden army soldiers are not there yet";
    boss->setFireSeaNode(nullptr);

    engine::RefPtr<engine::Node> bullet(engine::Node::create());
    // The bullet is placed exactly on the middle unit, which the fire before did not reach, so its
    // loss can only come from the bullet.
    bullet->setPositionX(bx - 300);
    boss->setBulletNode(bullet.get());
    battle()->bossFindAndDamageTargetsWithBulletBySkillIndex(1);
    EXPECT_GT(lost(mid), 0) << "the bullet is inside its box";
    EXPECT_EQ(lost(far), 0);
    boss->setBulletNode(nullptr);

    const float farBefore = lost(far);
    battle()->bossFindAndDamageTargetsWithPhysicsBySkillIndex(2);
    EXPECT_EQ(lost(far), farBefore) << "its body ends left of the boss";
    // Ten points left of the boss's box the unit's centre is still outside, but its body reaches
    // in. The collector goes by bodies, not by centres.
    far->setPositionX(boss->getAniBoundingBoxInMap().origin.x - 10);
    battle()->bossFindAndDamageTargetsWithPhysicsBySkillIndex(2);
    EXPECT_GT(lost(far), farBefore);

    // View: distance from the boss's front to the unit within the skill's reach.
    for (BattleObj* u : std::vector<BattleObj*>{near, mid, far}) u->setPositionX(100);
    EXPECT_FALSE(battle()->isAnyOneInBossSkillView(2));
    const float front = bx - 0.5f * boss->getAniWidth();
    // Exactly 600 from the boss's front: within the reach of the skill at index 2, beyond the 400
    // of index 1. Index 3 has no skill and sees nobody.
    mid->setPositionX(front - 600);
    EXPECT_TRUE(battle()->isAnyOneInBossSkillView(2));
    EXPECT_FALSE(battle()->isAnyOneInBossSkillView(1));
    EXPECT_FALSE(battle()->isAnyOneInBossSkillView(3));
}

// ---- range and facing

TEST(BattleRanges, WarningRangesAndFacing) {
    BattleFixture f;
    f.addBuildings();
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 1000);
    f.giveSkill(h, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));  // warning range 100
    // Without a target the answer is false.
    EXPECT_FALSE(battle()->isTargetInGenSkillWarningRange(h));
    Soldier* e = f.addSoldier(eBattleGroupEnemy, 0, 1, 1100);
    h->setTarget(e);
    EXPECT_TRUE(battle()->isTargetInGenSkillWarningRange(h));
    e->setPositionX(1101);
    EXPECT_FALSE(battle()->isTargetInGenSkillWarningRange(h));
    EXPECT_FALSE(battle()->isTargetInHeroDerSkill1WarningRange(h)) << "no derived skill";

    BattleBuilding* wall = BBuildingsManager::getInstance()->getEnemyWall();
    // The hero stands 100 from the wall's near edge, not from its centre. Measured to the centre,
    // the distance would be larger by half the wall's width and out of range.
    h->setPositionX(wall->getPositionX() - 0.5f * wall->getAniWidth() - 100);
    h->setTarget(wall);
    EXPECT_TRUE(battle()->isTargetInGenSkillWarningRange(h)) << "measured to the wall's near half";

    battle()->refreshDirectionAccordingToTarget(h);
    EXPECT_EQ(h->getDirection(), eBattleDirectionRight);
    h->setTarget(nullptr);
    // A unit without a target turns to its side's default direction, which is left for the enemy.
    e->setTarget(nullptr);
    battle()->refreshDirectionAccordingToTarget(e);
    EXPECT_EQ(e->getDirection(), eBattleDirectionLeft);

    h->setTarget(e);
    h->setDirection(eBattleDirectionLeft);
    // The target is only 5 away but on the right of a hero facing left. Since this unit may not
    // turn, the target is dropped instead.
    e->setPositionX(h->getPositionX() + 5);
    battle()->refreshTargetWithCantChangeDirection(h);
    EXPECT_EQ(h->getTarget(), nullptr) << "behind a unit that cannot turn";
}

// A broken speed row sends a unit off to an endless position; the range checks still answer.
TEST(BattleRanges, UnitsAtEndlessPositionsAreOutOfEveryRange) {
    struct Case {
        const char* name;
        // In the last row both ends are finite, yet their difference of 6e38 exceeds the float
        // range of about 3.4e38 and becomes infinite. Testing the positions alone for infinity
        // would miss it.
        float unitX, targetX;
    };
    const Case cases[] = {
        {"unit at minus infinity", -INFINITY, 1000},
        {"target at infinity", 1000, INFINITY},
        {"both ends of the float range", -3e38f, 3e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, c.unitX);
        f.giveSkill(h, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
        // Both skills are given because a missing one would answer false by itself and hide what
        // the distance does.
        f.giveSkill(h, eSkillManiDerived1, skillRow(2, 0, 10, 0, 0, 0));
        Soldier* e = f.addSoldier(eBattleGroupEnemy, 0, 1, c.targetX);
        h->setTarget(e);
        EXPECT_FALSE(battle()->isTargetInGenSkillWarningRange(h));
        EXPECT_FALSE(battle()->isTargetInHeroDerSkill1WarningRange(h));
    }
}

}  // namespace

namespace {

// The search through the soldier index finds what a scan of the whole lists finds.
TEST(BattleSearch, IndexedSearchMatchesAFullScan) {
    BattleFixture f;
    std::vector<Soldier*> enemies;
    uint32_t r = 12345;
    auto next = [&r](int n) {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 60; ++i)
        enemies.push_back(f.addSoldier(eBattleGroupEnemy, next(8), 1, 100.0f + next(2800)));
    // About half of the army soldiers stay hidden; both the index and the full scan have to leave
    // those out.
    for (int i = 0; i < 10; ++i)
        f.addArmySoldier(eBattleGroupEnemy, next(8), 1, 100.0f + next(2800), next(2) == 0);
    Soldier* p = f.addSoldier(eBattleGroupOur, 4, 1, 0);
    p->setTargetSiteKind(eUnitSiteBoth);
    f.giveSkill(p, eSkillManiGeneral, skillRow(2, 0, 10, 0, 0, 0));
    auto fullScan = [&]() -> BattleObj* {
        BattleObj* best = nullptr;
        // Zero means "none yet" and also a real distance of 0, the same double meaning the
        // battle's search has, so that both agree on who replaces a soldier standing on the
        // searcher's spot.
        int bestD = 0;
        std::vector<BattleObj*> scan(BSoldiersManager::getInstance()->getSoldiers(eBattleGroupEnemy).begin(),
                                     BSoldiersManager::getInstance()->getSoldiers(eBattleGroupEnemy).end());
        // Order matters: ties go to the later unit, so army soldiers have to follow the ordinary
        // ones as they do in the battle.
        for (Soldier* s : BArmySoldiersManager::getInstance()->getArmySoldiers(eBattleGroupEnemy))
            if (s->isVisible()) scan.push_back(s);
        for (BattleObj* c : scan) {
            if (c->getCurStateId() == eStateSoldierDead) continue;
            // The distance is cut to a whole number before it is compared: 10.5 counts as 10 and
            // is inside a view of 10.
            const int d = std::abs(static_cast<int>(c->getPositionX() - p->getPositionX()));
            if (d > p->getViewRange()) continue;
            if (bestD == 0 || d <= bestD) best = c, bestD = d;
        }
        return best;
    };
    for (int round = 0; round < 300; ++round) {
        // Half positions on some rounds bring that cutting into play, on both sides of the
        // searcher.
        p->setPositionX(static_cast<float>(next(3000)) + 0.5f * static_cast<float>(next(2)));
        // The view can be 0 as well; then only units whose cut distance is 0 may be found.
        p->setViewRange(next(400));
        Soldier* moved = enemies[static_cast<std::size_t>(next(static_cast<int>(enemies.size())))];
        // Moving one soldier by -150 to 149 each round means that the index has to follow changes
        // of position, not just the layout it began with.
        moved->setPositionX(moved->getPositionX() + static_cast<float>(next(300) - 150));
        // Random positions would seldom meet exactly, so every seventh round a soldier is put on
        // the searcher's spot to bring up the distance of 0.
        if (round % 7 == 0) enemies[static_cast<std::size_t>(next(60))]->setPositionX(p->getPositionX());
        p->setTarget(nullptr);
        EXPECT_EQ(battle()->findNearestUnFavouriteTarget(p, eSkillManiGeneral), fullScan())
            << "round " << round;
    }
}

}  // namespace
