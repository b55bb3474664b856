// Damage, healing, target searches and explosion collection of the battle engine.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/BattleObj.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/BuffStatesManager.h"
#include "Logic/Battle/SkillObj.h"
#include "Tables/TableConstant.h"
#include "Utils/LogHelper.h"

namespace {

// Row ids in the constant table, read through constantRate.
constexpr int kConstBossReduction = 153;
constexpr int kConstCriticalMultiplier = 179;
constexpr int kSkySoldierThatSkipsBuildings = 6;
// A remembered soldier search: its bounds keep this far from anyone found but for the distance
// (float rounding stays well inside it), for views and positions of a real battle field.
constexpr float kMemoMargin = 2.0f;
// Past this view or position the search memo is not used, as float steps there could eat up the
// margin.
constexpr int kMemoMaxView = 1 << 20;
constexpr float kMemoMaxX = 1e6f;

// The table stores rates in ten-thousandths: 15000 becomes 1.5.
float constantRate(int id) {
    return static_cast<float>(TableConstant::getInstance()->getNumById(id)) / 10000.0f;
}

bool isHero(const BattleObj* o) {
    return o->getBattleObjType() == eBattleObjHeroLand || o->getBattleObjType() == eBattleObjHeroSky;
}

bool isSoldier(const BattleObj* o) {
    return o->getBattleObjType() == eBattleObjSoldierLand || o->getBattleObjType() == eBattleObjSoldierSky;
}

// Both the target scan and the explosion collection ask this, so such a unit neither aims at
// buildings nor hits them with its skills.
bool skipsBuildings(const BattleObj* p) {
    return p->getBattleObjType() == eBattleObjSoldierSky && p->getUnitType() == kSkySoldierThatSkipsBuildings;
}

int otherSide(int side) {
    if (side == eBattleGroupOur) return eBattleGroupEnemy;
    if (side == eBattleGroupEnemy) return eBattleGroupOur;
    return eBattleGroupNone;
}

// The side a skill of this target type reaches from the caster; eBattleGroupNone for none.
int sideOfSkill(const BattleObj* caster, int targetType) {
    if (targetType == 1) return caster->getBattleGroupType();
    if (targetType == 2) return otherSide(caster->getBattleGroupType());
    return eBattleGroupNone;
}

// The gap is cut to a whole number before it is compared, so a gap of 100.9 counts as 100 and is
// still inside a view of 100.
int absDistance(float a, float b) {
    return std::abs(BattleMath::toIntSat(a - b));
}

// The bound beyondView compares with: absDistance(a, b) > view exactly when |a - b| >= view + 1,
// while that sum is exact in a float.
float viewLimit(int view) {
    // From 2^24 up a float can no longer hold view + 1 exactly. Infinity makes beyondView answer
    // false there, which leaves the decision to absDistance.
    return view < (1 << 24) ? static_cast<float>(view) + 1.0f : std::numeric_limits<float>::infinity();
}

// True only when absDistance(a, b) is surely above the view: the float test skips the saturating
// conversion for the many candidates far away; NaNs and huge gaps go the exact way.
inline bool beyondView(float a, float b, float limit) {
    const float gap = std::fabs(a - b);
    return gap >= limit && gap < 2.0e9f;
}

// The building edge nearer to someone looking (or moving) that way.
float nearQuarter(const BattleObj* building, int facing) {
    // The point lies a quarter of the width from the centre: a building at 500 with width 200
    // gives 450 to someone facing right and 550 for any other facing.
    const float w = building->getAniWidth();
    return facing == eBattleDirectionRight ? building->getPositionX() - 0.25f * w
                                           : building->getPositionX() + 0.25f * w;
}

bool buildingQualifies(const BattleObj* b) {
    return b && b->getUnitType() != eBattleBuildingArmyGroup &&
           b->getCurStateId() != eStateBBuildingDestroyed;
}

}  // namespace

// ---- damage

int BattleEngine::calculateDamage(BattleObj* A, BattleObj* T, int m) {
    if (!A || !T) return 0;
    SkillObj* S = A->getSkillByManifestation(m);
    if (!S || !S->getSkillDetail()) return 0;
    const bool boss = BattleContext::isWorldBoss();

    float K = 1.0f;
    // Against the world boss the per-kind rates and the favourite bonus stay at 1; elsewhere a
    // kind with no rate of its own gets 0, which makes the result 0.
    if (!boss) {
        switch (T->getBattleObjType()) {
            case eBattleObjHeroLand:
            case eBattleObjHeroSky:
                K = A->getOnHeroAttackAdditionRate();
                break;
            case eBattleObjSoldierLand:
                K = A->getOnLandAttackAdditionRate();
                break;
            case eBattleObjSoldierSky:
                K = A->getOnSkyAttackAdditionRate();
                break;
            case eBattleObjBuilding:
                K = A->getOnBuildingAttackAdditionRate();
                break;
            default:
                K = 0.0f;
        }
    }
    const float F = !boss && favouriteMatches(A, T) ? A->getFavouriteAttackAddPercent() : 1.0f;

    float C = 1.0f;
    if (m == eSkillManiGeneral) {
        // Kept as the game has it: "<=" makes a chance of 0 still critical once in 100.
        const int r = BattleRandom::draw(100);
        // With a chance of 0.25 the bound is 25, so the rolls 0 to 25 are critical: 26 in 100.
        if (r <= BattleMath::toIntSat(A->getAttri(eAttriCriticalChance) * 100.0f))
            C = constantRate(kConstCriticalMultiplier);
    }
    // Shrinks just the share taken from the target's maximum blood, so percent damage cannot melt
    // a world boss; the other parts of the sum are untouched.
    const float R = boss ? constantRate(kConstBossReduction) : 0.0f;

    const float fixed = S->getFixedHurt();
    // A general attack takes its percent damage from the attacker's attributes, other skills from
    // the skill itself.
    const float pct = m == eSkillManiGeneral ? A->getAttri(eAttriPercentDamage) : S->getPercentHurt();
    const float maxHP = T->getBloodMaxValue();
    const float ra = S->getSkillDetail()->ratioAttack;
    const float atk = A->getAttri(eAttriAtk);
    const float rm = S->getSkillDetail()->ratioMagic;
    const float ap = A->getAttri(eAttriAbilityPower);

    float def = 0, pen = 0, steal = 0;
    const int targetType = S->getTargetType();
    // Self and own-side skills keep def, pen and steal at 0, so a heal is not reduced by the
    // friend's defence and pays nothing back to the healer.
    if (targetType != 0 && targetType != 1) {
        const int dmgType = S->getSkillDetail()->damageType;
        // Type 0 pairs defence with armour penetration and life steal, type 1 pairs magic
        // resistance with magic penetration and spell vamp. Other types go on with zeros.
        if (dmgType == 0 || dmgType == 1) {
            BBossInfo* info = BBossManager::getInstance()->getBossInfo();
            if (boss) {
                def = info ? static_cast<float>(dmgType == 0 ? info->defend : info->magicResist) : 0.0f;
            } else if (T->getBattleObjType() == eBattleObjBuilding) {
                def = static_cast<float>(T->getBuildingDefence());
            } else {
                def = T->getAttri(dmgType == 0 ? eAttriDef : eAttriMagicResist);
            }
            pen = A->getAttri(dmgType == 0 ? eAttriArmorPenetration : eAttriMagicPenetration);
            steal = A->getAttri(dmgType == 0 ? eAttriLifeSteal : eAttriSpellVamp);
        }
    }

    // With pct 0.1, maxHP 1000, R 0, fixed 20, ra 1.5, atk 200 and no magic part, base is 100 + 20
    // + 300 = 420. K 1.5 and C 2 raise it to 1260 before the defence divisor. With R 0.9 the first
    // term would be 10 instead of 100.
    const float base = ((pct * maxHP) * (1.0f - R) + fixed + ra * atk) + rm * ap;
    const float scaled = ((K * F) * C) * base;
    const double result = static_cast<double>(scaled) / BattleMath::damageDivisor(def, pen);
    int amount = BattleMath::toIntSat(result);
    if (amount < 0) amount = 0;  // no hit ever heals (nor a heal wounds)
    // Steal is a share of the clamped amount: 400 damage at 0.25 gives the attacker 100. It does
    // not see the target's remaining blood.
    A->addBloodValue(static_cast<float>(BattleMath::toIntSat(static_cast<float>(amount) * steal)));
    return amount;
}

// The big type picks the kind (0 building, 1 hero, 2 soldier) and the small type must equal the
// unit type. scanTargets codes favourites the same way, so change both together.
bool BattleEngine::favouriteMatches(const BattleObj* A, const BattleObj* T) const {
    const int small = A->getFavouriteTargetSmallType();
    switch (A->getFavouriteTargetBigType()) {
        case 1:
            return isHero(T) && T->getUnitType() == small;
        case 2:
            return isSoldier(T) && T->getUnitType() == small;
        case 0:
            return T->getBattleObjType() == eBattleObjBuilding && T->getUnitType() == small;
        default:
            return false;
    }
}

// Fires a unit's passive buff once, when its blood is low enough. damageTargetsOfSkill and
// calculateDamageFromBoss call it before the blood is taken, so it judges the blood left by
// earlier hits: the hit that crosses the threshold does not fire it, the next one does.
void BattleEngine::applyPassiveTrigger(BattleObj* U) {
    PassiveSkillDetailsInfo* passive = U->getPassiveSkillDetail();
    if (!passive || U->getCurBuffState() != eBuffNone || U->isPassvieSkillHasUsed()) return;
    const int kind = U->getBattleObjType();
    if (kind == eBattleObjNone || kind == eBattleObjUnused || kind == eBattleObjBuilding ||
        kind == eBattleObjBoss)
        return;
    if (passive->buff.empty()) return;
    BuffStateDetail* detail = BuffStatesManager::getInstance()->getDetailByString(passive->buff);
    if (!detail) {
        gLogAlwaysf("FAILED @ [BattleEngine] --- passive skill {} names buff {} that does not exist",
                    passive->id, passive->buff);
        return;
    }
    bool fire = false;
    // A nonzero value is an absolute threshold and wins over the percent. With value 500 the buff
    // fires at 500 blood or less; with value 0 and percent 0.25 it fires at 250 of 1000. A maximum
    // of 0 counts as an empty bar.
    if (detail->passSkillBuffValue != 0) {
        fire = U->getBloodValue() <= static_cast<float>(detail->passSkillBuffValue);
    } else {
        const double share = U->getBloodMaxValue() > 0 ? static_cast<double>(U->getBloodValue()) /
                                                             static_cast<double>(U->getBloodMaxValue())
                                                       : 0.0;
        fire = share <= static_cast<double>(detail->passSkillBuffPercent);
    }
    if (!fire) return;
    U->disableBuffState();
    U->activeBuffState(detail, nullptr);
    // Set only after a real activation, so a check that fails leaves the passive available for
    // later hits.
    U->setPassiveSkillHasUsed(true);
}

// A running buff blocks a new one, so buffs neither stack nor replace each other here. The random
// draw comes last: a unit already buffed, a building or an unknown buff name spends none, and
// moving the draw up would change the outcome of every later roll.
void BattleEngine::applyBuffInfliction(BattleObj* U, const std::string& buffName, BattleObj* source) {
    if (U->getCurBuffState() != eBuffNone) return;
    const int kind = U->getBattleObjType();
    if (kind == eBattleObjNone || kind == eBattleObjUnused || kind == eBattleObjBuilding) return;
    BuffStateDetail* detail = BuffStatesManager::getInstance()->getDetailByString(buffName);
    if (!detail) return;
    // Kept as the game has it: "<=" makes a probability of 0 still inflict once in 100.
    if (static_cast<float>(BattleRandom::draw(100)) <= detail->probability) {
        U->disableBuffState();
        U->activeBuffState(detail, source);
    }
}

// Raises an amount while the dealer carries the damage-up buff. A null dealer is allowed, since
// the boss path may have no unit.
int BattleEngine::applyDamageUp(BattleObj* dealer, int amount) const {
    if (!dealer || dealer->getCurBuffState() != eBuffDamageUp || !dealer->getCurBuffStateDetail())
        return amount;
    const BuffStateDetail* d = dealer->getCurBuffStateDetail();
    // A value of 0 selects the percent form and a percent of 0 the flat form: 200 becomes 250 with
    // percent 0.25 or with value 50. If both are set the amount stays as it was.
    if (d->value == 0)
        return BattleMath::toIntSat(static_cast<float>(amount) + static_cast<float>(amount) * d->percent);
    if (d->percent == 0) return BattleMath::addSat(amount, d->value);
    return amount;
}

// Applies a skill to a collected list, as damage for target type 2 and as healing for the rest. A
// unit listed twice is treated twice, which findTargetsForSkillsExplode relies on.
void BattleEngine::damageTargetsOfSkill(SkillObj* S, const std::vector<BattleObj*>& targets) {
    if (!S || !S->getMaster() || !S->getSkillDetail()) return;
    BattleObj* caster = S->getMaster();
    const bool boss = BattleContext::isWorldBoss();
    const int m = S->getSkillManiType();
    const std::string buff = S->getStringBufID();
    const bool otherSideSkill = S->getTargetType() == 2;
    for (BattleObj* U : targets) {
        if (!U) continue;
        if (otherSideSkill) {
            // Passive first, then the skill's buff, then the immunity test: a passive that grants
            // immunity blocks this very hit and also keeps the skill's buff off, because the unit
            // is then already buffed.
            applyPassiveTrigger(U);
            applyBuffInfliction(U, buff, caster);
            // Leaves before calculateDamage, so an immune target costs no critical roll and gives
            // the caster no life steal.
            if (U->getCurBuffState() == eBuffImmune) continue;
            int amount = calculateDamage(caster, U, m);
            amount = applyDamageUp(caster, amount);
            // A damageBonus_ of 0.5 turns 200 into 300. It comes after the damage-up buff, so the
            // two multiply when that buff is a percent.
            if (boss) amount = BattleMath::toIntSat(static_cast<float>(amount) * (1.0f + damageBonus_));
            if (amount < 0) amount = 0;
            U->loseBloodValue(static_cast<float>(amount));
            countDamage(caster, amount, false);
        } else {
            // Healing fires no passive, ignores immunity and gets no damage-up, but it does take
            // the world boss bonus.
            applyBuffInfliction(U, buff, caster);
            int amount = calculateDamage(caster, U, m);
            if (boss) amount = BattleMath::toIntSat(static_cast<float>(amount) * (1.0f + damageBonus_));
            if (amount < 0) amount = 0;
            U->addBloodValue(static_cast<float>(amount));
            countDamage(caster, amount, true);
        }
    }
}

// The boss's counterpart to calculateDamage: it reads its numbers from the info arrays at index i,
// and also takes the blood itself. Without a boss unit it falls back to the manager's info, so
// bossUnit may be null further down.
void BattleEngine::calculateDamageFromBoss(int i, BattleObj* T) {
    Boss* bossUnit = BBossManager::getInstance()->getBoss();
    BBossInfo* info = bossUnit ? bossUnit->getInfo() : BBossManager::getInstance()->getBossInfo();
    if (!T || !info || i < 0 || i >= BBossInfo::kSkillCount) return;
    float C = 1.0f;
    // Skill index 2 is the one that can be critical, and so the one that spends a critical draw
    // here.
    if (i == 2) {
        const int r = BattleRandom::draw(100);
        if (r <= BattleMath::toIntSat(info->criticalChance3 * 100.0f))
            C = constantRate(kConstCriticalMultiplier);
    }
    const float att = static_cast<float>(info->att[i]);
    const float rate = info->powerRate[i];
    const float maxHP = T->getBloodMaxValue();
    float def = 0, pen = 0;
    if (info->damageType[i] == 0) {
        def = T->getAttri(eAttriDef);
        pen = static_cast<float>(info->armorPenetration);
    } else if (info->damageType[i] == 1) {
        def = T->getAttri(eAttriMagicResist);
        pen = static_cast<float>(info->magicPenetration);
    }
    // Same order as for soldiers and heroes: passive, buff, immunity. The critical draw has
    // already been spent by then, even if the target turns out immune.
    applyPassiveTrigger(T);
    applyBuffInfliction(T, info->buff[i], bossUnit);
    if (T->getCurBuffState() == eBuffImmune) return;
    // With att 300, rate 0.25 and maxHP 2000 the sum is 800; a critical rate of 1.5 makes it 1200
    // before the divisor.
    int amount = BattleMath::toIntSat((C * (att + rate * maxHP)) / BattleMath::damageDivisorF(def, pen));
    amount = applyDamageUp(bossUnit, amount);
    if (amount < 0) amount = 0;
    T->loseBloodValue(static_cast<float>(amount));
    if (amount > 0) damageTotal_[eBattleGroupEnemy] += amount;
}

// ---- boss collectors

std::vector<BattleObj*> BattleEngine::bossCandidates() const {
    std::vector<BattleObj*> out;
    for (Hero* h : BHerosManager::getInstance()->getHeros(eBattleGroupOur))
        if (h && h->getCurStateId() != eStateHeroDead) out.push_back(h);
    for (Soldier* s : BSoldiersManager::getInstance()->getSoldiers(eBattleGroupOur))
        if (s && s->getCurStateId() != eStateSoldierDead) out.push_back(s);
    for (Soldier* s : BArmySoldiersManager::getInstance()->getArmySoldiers(eBattleGroupOur))
        if (s && s->isVisible() && s->getCurStateId() != eStateSoldierDead) out.push_back(s);
    return out;
}

// Hits whoever stands between the fire and the boss, borders included. Without a fire node the
// boss's own position stands in for it.
void BattleEngine::bossFindAndDamageTargetsInAreaBySkillIndex(int i) {
    Boss* boss = BBossManager::getInstance()->getBoss();
    if (!boss || !boss->getInfo() || i < 0 || i >= BBossInfo::kSkillCount) return;
    const float fireX =
        boss->getFireSeaNode() ? boss->getFireSeaNode()->getPositionX() : boss->getPositionX();
    // The left edge goes past the fire by half of distance[0] times 1.3: a fire at 1000 and a
    // distance of 400 give 1000 - 260 = 740. The entry used is distance[0], whatever i is.
    const int left =
        BattleMath::toIntSat(static_cast<double>(fireX) - (boss->getInfo()->distance[0] / 2) * 1.3);
    const int right = BattleMath::toIntSat(boss->getPositionX());
    // Targets are gathered before the first one is hurt, so the effects of a hit cannot change who
    // else is in reach.
    std::vector<BattleObj*> hit;
    for (BattleObj* u : bossCandidates()) {
        const float x = u->getPositionX();
        if (static_cast<float>(left) <= x && x <= static_cast<float>(right)) hit.push_back(u);
    }
    for (BattleObj* u : hit) calculateDamageFromBoss(i, u);
}

// The bullet is a single x position: a unit is hit when that x lies within its animation box,
// edges included, so overlapping units are hit together.
void BattleEngine::bossFindAndDamageTargetsWithBulletBySkillIndex(int i) {
    Boss* boss = BBossManager::getInstance()->getBoss();
    if (!boss || i < 0 || i >= BBossInfo::kSkillCount) return;
    const float b = boss->getBulletNode() ? boss->getBulletNode()->getPositionX() : boss->getPositionX();
    std::vector<BattleObj*> hit;
    for (BattleObj* u : bossCandidates()) {
        const engine::Rect box = u->getAniBoundingBoxInMap();
        if (box.origin.x <= b && b <= box.origin.x + box.size.width) hit.push_back(u);
    }
    for (BattleObj* u : hit) calculateDamageFromBoss(i, u);
}

void BattleEngine::bossFindAndDamageTargetsWithPhysicsBySkillIndex(int i) {
    Boss* boss = BBossManager::getInstance()->getBoss();
    if (!boss || i < 0 || i >= BBossInfo::kSkillCount) return;
    const float L = boss->getAniBoundingBoxInMap().origin.x;
    std::vector<BattleObj*> hit;
    for (BattleObj* u : bossCandidates()) {
        const engine::Rect body = u->getBodyRectInLibByBoneName("boneBody");
        // There is a near limit but no far one: whoever's body reaches the boss box's left edge,
        // or stands anywhere to the right of it, is hit.
        if (L <= body.origin.x + body.size.width) hit.push_back(u);
    }
    for (BattleObj* u : hit) calculateDamageFromBoss(i, u);
}

bool BattleEngine::isAnyOneInBossSkillView(int i) {
    Boss* boss = BBossManager::getInstance()->getBoss();
    if (!boss || !boss->getInfo() || i < 0 || i >= BBossInfo::kSkillCount) return false;
    // Distance is measured from the boss's left side, not its centre: at 2000 with width 400 the
    // front is 1800, so a unit at 1500 is in view for a distance of 300.
    const float front = boss->getPositionX() - 0.5f * boss->getAniWidth();
    for (BattleObj* u : bossCandidates())
        if (absDistance(u->getPositionX(), front) <= boss->getInfo()->distance[i]) return true;
    return false;
}

// ---- searches

BattleObj* BattleEngine::findNearestUnFavouriteTarget(BattleObj* p, int m) {
    return search(p, m, {false, false, false});
}

BattleObj* BattleEngine::findNearestFavouriteTarget(BattleObj* p, int m) {
    return search(p, m, {false, true, false});
}

BattleObj* BattleEngine::ourHeroFindFrontNearestUnFavouriteTarget(BattleObj* p, int m) {
    return search(p, m, {true, false, true});
}

BattleObj* BattleEngine::ourHeroFindFrontNearestFavouriteTarget(BattleObj* p, int m) {
    return search(p, m, {true, true, true});
}

// One walk over the candidates finds both the nearest target and the nearest favourite, so callers
// need not scan twice. When settled is true the answer was fixed before the walk and callers
// return early as it is; otherwise they choose from any and favourite and set the target
// themselves.
BattleEngine::Found BattleEngine::scanTargets(BattleObj* P, int m, bool ourHeroOnly,
                                              bool frontOnlyBuildings) {
    Found f;
    f.settled = true;
    if (!P) return f;
    const bool ourHero = P->getBattleGroupType() == eBattleGroupOur && isHero(P);
    if (ourHeroOnly != ourHero) return f;
    SkillObj* S = nullptr;
    if (m == eSkillManiGeneral) {
        // A general attack holds on to the target it has; special and derived skills search even
        // when one is set.
        if (P->getTarget()) return f;
        S = P->getGenSkill();
    } else if (m >= eSkillManiSpecial && m <= eSkillManiDerived2) {
        S = P->getSkillByManifestation(m);
    }
    if (!S || !S->getSkillDetail()) return f;
    const int targetType = S->getTargetType();
    if (targetType == 0) {
        // A self skill needs no search: the caster becomes its own target here, and the callers
        // set nothing more.
        P->setTarget(P);
        f.early = P;
        return f;
    }
    const int side = sideOfSkill(P, targetType);
    if (side == eBattleGroupNone) return f;
    f.settled = false;
    // Own-side searches take wounded friends alone, except on the path for our heroes, which
    // accepts healthy ones too.
    const bool woundedOnly = targetType == 1 && !ourHeroOnly;
    const int big = P->getFavouriteTargetBigType();
    const int small = P->getFavouriteTargetSmallType();
    const float px = P->getPositionX();
    const int view = P->getViewRange();
    const float limit = viewLimit(view);

    int favouriteD = 0, anyD = 0;  // 0: nothing chosen yet
    // Kept as the game has it: ties go to the later candidate, and a choice at distance 0 is
    // replaced by any later one.
    auto consider = [&](BattleObj* c, int d, bool favouriteKind) {
        if (d > view) return;
        if (woundedOnly && !(c->getBloodValue() < c->getBloodMaxValue())) return;
        // With distances 40, 30 and 30 in scan order the third candidate wins, so the order of the
        // walks below is part of the result.
        if (anyD == 0 || d <= anyD) {
            f.any = c;
            anyD = d;
        }
        if (favouriteKind && c->getUnitType() == small && (favouriteD == 0 || d <= favouriteD)) {
            f.favourite = c;
            favouriteD = d;
        }
    };
    auto unitOk = [&](BattleObj* c, StateID dead) {
        // The searcher is left out, so a healer does not choose itself here.
        return c && P->isTargetUnitSiteKindMatching(c) && c != P && c->getCurStateId() != dead;
    };
    // The filters are all required, so the cheap distance goes first.
    auto unit = [&](BattleObj* c, StateID dead, bool favouriteKind) {
        if (!c) return;
        const float cx = c->getPositionX();
        if (beyondView(cx, px, limit)) return;
        const int d = absDistance(cx, px);
        if (d > view || !unitOk(c, dead)) return;
        consider(c, d, favouriteKind);
    };
    for (Hero* h : BHerosManager::getInstance()->getHeros(side)) unit(h, eStateHeroDead, big == 1);

    // Soldiers, then army soldiers, in list order: the index hands out those near enough in that
    // order, and the exact tests keep the rest out, as a scan of the lists would.
    BattleUnitIndex& index = BattleMapManager::getInstance()->getUnitIndex();
    // One more than the view, because absDistance cuts fractions off: with view 100 a unit 100.9
    // away still counts and must be handed out by the index.
    const float reach = static_cast<float>(view) + 1.0f;
    // Sequence numbers from kArmySeqBase up belong to army soldiers, and those count only while
    // visible.
    auto shown = [](BattleObj* s, uint64_t seq) {
        return seq < BattleUnitIndex::kArmySeqBase || s->isVisible();
    };
    // Most searches find no soldier, frame after frame, while the searcher walks on empty ground:
    // that answer is remembered for as long as it provably stays the same.
    BattleObj::SoldierSearchMemo& memo = P->soldierSearchMemo();
    const int siteKind = P->getTargetSiteKind();
    // Outside these limits the bounds could not be trusted to the margin, so the search asks the
    // index afresh and drops what was remembered. When the memo does hold, the soldier part is
    // skipped entirely, while heroes and buildings are still scanned.
    const bool memoFits =
        view >= 0 && view <= kMemoMaxView && std::fabs(px) < kMemoMaxX && !index.hasOdd(side);
    if (!memoFits) {
        memo.valid = false;
        // Static to reuse its storage between searches; its contents last only until the next
        // call.
        static std::vector<BattleObj*> near;
        index.query(side, px - reach, px + reach, near);
        for (BattleObj* s : near)
            if (shown(s, s->getUnitIndexSeq())) unit(s, eStateSoldierDead, big == 2);
    } else if (!(memo.valid && memo.side == side && memo.woundedOnly == woundedOnly && memo.view == view &&
                 memo.targetSiteKind == siteKind && px >= memo.xLo && px <= memo.xHi &&
                 index.quietSince(side, memo.bLo, memo.bHi, memo.stamp))) {
        // The query's buckets: whoever there could be found but for its distance bounds where the
        // searcher may stand (a wider look would outlast more walking, but costs more than it saves).
        int bLo = 0, bHi = 0;
        BattleUnitIndex::bucketRange(px - reach, px + reach, bLo, bHi);
        const float margin = static_cast<float>(view) + kMemoMargin;
        // Units outside the buckets lie left of the first or right of the last. While the searcher
        // stays view + 2 inside those borders they remain out of view, so the borders give the
        // first limits on where the empty answer holds.
        float xLo = static_cast<float>(bLo) * BattleUnitIndex::kBucketWidth + margin;
        float xHi = static_cast<float>(bHi + 1) * BattleUnitIndex::kBucketWidth - margin;
        struct Hit {
            uint64_t seq;
            BattleObj* unit;
            int d;
        };
        static std::vector<Hit> hits;
        hits.clear();
        bool inOrder = true;
        index.forEachIn(side, bLo, bHi, [&](BattleObj* c, uint64_t seq) {
            if (!shown(c, seq) || !unitOk(c, eStateSoldierDead)) return;
            // Units dropped by these filters do not narrow the bounds. The memo keeps nothing
            // about them, so only quietSince can end it when one heals, is wounded or shows up.
            if (woundedOnly && !(c->getBloodValue() < c->getBloodMaxValue())) return;
            const float cx = c->getPositionX();
            const int d = absDistance(cx, px);
            if (d <= view) {
                if (!hits.empty() && hits.back().seq > seq) inOrder = false;
                hits.push_back({seq, c, d});
            } else if (cx < px) {
                // A unit that fits but stands too far away limits the walk towards it: at 300 with
                // view 100 the searcher may go left down to 402 before looking again.
                xLo = std::max(xLo, cx + margin);
            } else {
                xHi = std::min(xHi, cx - margin);
            }
        });
        // Visiting bucket by bucket can break list order. Since ties go to the later candidate,
        // the order must be restored before consider sees the hits.
        if (!inOrder)
            std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.seq < b.seq; });
        for (const Hit& h : hits) consider(h.unit, h.d, big == 2);
        // Only an empty result is kept. The margin is wider than the query's reach, so a searcher
        // close to a bucket border can already be outside the bounds; then nothing is remembered.
        memo.valid = hits.empty() && xLo <= px && px <= xHi;
        if (memo.valid) {
            memo.side = side;
            memo.woundedOnly = woundedOnly;
            memo.view = view;
            memo.targetSiteKind = siteKind;
            memo.bLo = bLo;
            memo.bHi = bHi;
            memo.xLo = xLo;
            memo.xHi = xHi;
            memo.stamp = BattleUnitIndex::now();
        }
    }

    // Buildings come last, so one at the same distance as a unit takes the choice from it.
    if (!skipsBuildings(P)) {
        const int facing = P->getDirection();
        for (BattleBuilding* b : BBuildingsManager::getInstance()->getAllBuildings(side)) {
            // Every test is required: the distance, which turns most buildings away, goes first.
            const float q = nearQuarter(b, facing);
            if (beyondView(q, px, limit)) continue;
            const float bx = b->getPositionX();
            if (frontOnlyBuildings) {
                // In front is judged by the building's centre, while the distance uses its near
                // quarter. A facing that is neither left nor right finds no building.
                const bool inFront = facing == eBattleDirectionRight  ? bx > px
                                     : facing == eBattleDirectionLeft ? bx < px
                                                                      : false;
                if (!inFront) continue;
            }
            if (b->getUnitType() == eBattleBuildingArmyGroup || !unitOk(b, eStateBBuildingDestroyed))
                continue;
            consider(b, absDistance(q, px), big == 0);
        }
    }
    return f;
}

// Sets the target only on a find, so a failed search leaves the previous target in place.
BattleObj* BattleEngine::search(BattleObj* P, int m, const SearchForm& form) {
    const Found f = scanTargets(P, m, form.ourHeroOnly, form.frontOnlyBuildings);
    if (f.settled) return f.early;
    BattleObj* best = form.favourite ? f.favourite : f.any;
    if (best) P->setTarget(best);
    return best;
}

// Gives what a favourite search followed by a general one would, from a single scan. It uses the
// form that turns our heroes away.
BattleObj* BattleEngine::findNearestFavouriteThenAnyTarget(BattleObj* P, int m) {
    const Found f = scanTargets(P, m, false, false);
    if (f.settled) return f.early;
    // The favourite search sets its find; the general one then stops at that target for the
    // general attack, and for any other skill looks again and sets the nearest of any kind.
    if (f.favourite) {
        P->setTarget(f.favourite);
        if (m == eSkillManiGeneral) return f.favourite;
    }
    // A favourite find implies that f.any is set too, as consider fills both, so a special skill
    // ends with the nearest target even if a favourite was found.
    if (f.any) P->setTarget(f.any);
    return f.any;
}

// ---- explosion collection

void BattleEngine::findTargetsForSkillsExplode(SkillObj* S, std::vector<BattleObj*>& out) {
    if (!S || S->getTargetMaxNum() == 0) return;
    out.clear();
    BattleObj* caster = S->getMaster();
    if (!caster) return;
    const int targetType = S->getTargetType();
    const int maxNum = S->getTargetMaxNum();
    const int x = BattleMath::toIntSat(S->getPositionX());
    const int L = S->getSkillRangeLength();

    if (BattleContext::isWorldBoss() && targetType == 2) {
        Boss* boss = BBossManager::getInstance()->getBoss();
        if (!boss || !caster->isTargetUnitSiteKindMatching(boss) || boss->getCurStateId() == eStateBossDead)
            return;
        // The test is one-sided: with the border at 1500 and L 200 an explosion at 1300 reaches,
        // and so does one that has already passed the border, where the difference is negative.
        if (boss->getBodyRectXBorderInLibInMap(-1) - x > L) return;
        out.push_back(boss);
        return;
    }
    if (targetType == 0) {
        out.push_back(caster);
        return;
    }
    const int side = sideOfSkill(caster, targetType);
    if (side == eBattleGroupNone) return;
    // Kept as the game has it: the caster's target comes first and is not left out of the scan,
    // so within reach it is listed (and hit) twice and counts twice against the maximum. Only a
    // target of the skill's side comes first: an own-side skill never heals the enemy it aims at.
    if (BattleObj* t = caster->getTarget(); t && t->getBattleGroupType() == side) out.push_back(t);

    auto full = [&] { return static_cast<int>(out.size()) >= maxNum; };
    // Unlike the search filter, this one lets the caster through, so an own-side explosion can
    // also heal the one who cast it.
    auto unitOk = [&](BattleObj* c, StateID dead) {
        return c && caster->isTargetUnitSiteKindMatching(c) && c->getCurStateId() != dead &&
               absDistance(c->getPositionX(), static_cast<float>(x)) <= L;
    };
    for (Hero* h : BHerosManager::getInstance()->getHeros(side)) {
        if (!unitOk(h, eStateHeroDead)) continue;
        if (full()) return;
        out.push_back(h);
    }
    for (Soldier* s : BSoldiersManager::getInstance()->getSoldiers(side)) {
        if (!unitOk(s, eStateSoldierDead)) continue;
        if (full()) return;
        out.push_back(s);
    }
    for (Soldier* s : BArmySoldiersManager::getInstance()->getArmySoldiers(side)) {
        if (!s || !s->isVisible() || !unitOk(s, eStateSoldierDead)) continue;
        if (full()) return;
        out.push_back(s);
    }
    // Skipping buildings also skips the wall, so the wall does not shield anything from such a
    // caster.
    if (skipsBuildings(caster)) return;
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    BattleBuilding* wall = buildings->getEnemyWall();
    const bool wallStands = wall && wall->getCurStateId() != eStateBBuildingDestroyed;
    const bool ourCaster = caster->getBattleGroupType() == eBattleGroupOur;
    for (BattleBuilding* b : buildings->getAllBuildings(side)) {
        if (!buildingQualifies(b)) continue;
        // A skill without direction reaches buildings at whatever distance; a directed one is
        // measured to the quarter nearer to where it comes from.
        const int dir = S->getSkillDir();
        const bool reaches =
            dir == eSkillDirectionNone || absDistance(nearQuarter(b, dir), static_cast<float>(x)) <= L;
        if (!reaches) continue;
        if (ourCaster && wallStands && b != wall) continue;  // nothing behind a standing wall
        if (full()) return;
        out.push_back(b);
        // While the wall stands it is the one building our casters can hit, so the loop has
        // nothing left to find.
        if (ourCaster && wallStands) return;
    }
}

// ---- range and facing

bool BattleEngine::isTargetInGenSkillWarningRange(BattleObj* P) {
    if (!P || !P->getTarget() || !P->getGenSkill()) return false;
    BattleObj* t = P->getTarget();
    int point = 0;
    if (t->getBattleObjType() == eBattleObjBuilding) {
        // A building at 1000 with width 200 is met at 900 by someone facing right; from 700 that
        // is a distance of 200, in range for a warning range of 200 or more.
        const float h = P->getDirection() == eBattleDirectionRight ? -0.5f : 0.5f;
        point = BattleMath::toIntSat(t->getPositionX() + h * t->getAniWidth());
    } else if (t->getBattleObjType() == eBattleObjBoss) {
        point = t->getBodyRectXBorderInLibInMap(-1);
    } else {
        point = BattleMath::toIntSat(t->getPositionX());
    }
    // Wide: a unit that a broken speed row sent off the map saturates at the int range.
    const long long d = static_cast<long long>(point) - BattleMath::toIntSat(P->getPositionX());
    return P->getGenSkillWarningRange() >= std::llabs(d);
}

// The same test for derived skills, with two differences: the range comes from the given skill,
// and a building is met at its body border instead of half its animation width.
static bool derivedInRange(BattleObj* P, SkillObj* skill) {
    if (!P || !P->getTarget() || !skill) return false;
    BattleObj* t = P->getTarget();
    int point = 0;
    if (t->getBattleObjType() == eBattleObjBuilding) {
        point = t->getBodyRectXBorderInLibInMap(P->getDirection() == eBattleDirectionRight ? -1 : 1);
    } else if (t->getBattleObjType() == eBattleObjBoss) {
        point = t->getBodyRectXBorderInLibInMap(-1);
    } else {
        point = BattleMath::toIntSat(t->getPositionX());
    }
    const long long d = static_cast<long long>(point) - BattleMath::toIntSat(P->getPositionX());
    return skill->getSkillWarningRange() >= std::llabs(d);
}

bool BattleEngine::isTargetInHeroDerSkill1WarningRange(BattleObj* P) {
    // P is tested here as well, because its skill is fetched before derivedInRange can make its
    // own null check.
    return P && derivedInRange(P, P->getDerSkill1());
}

bool BattleEngine::isTargetInHeroDerSkill2WarningRange(BattleObj* P) {
    return P && derivedInRange(P, P->getDerSkill2());
}

// Turns a unit towards its target. At exactly the same x neither test holds and the old direction
// stays, which avoids flipping back and forth. Without a target the sides face each other: ours
// right, the enemy left.
void BattleEngine::refreshDirectionAccordingToTarget(BattleObj* P) {
    if (!P) return;
    if (BattleObj* t = P->getTarget()) {
        if (t->getPositionX() > P->getPositionX()) P->setDirection(eBattleDirectionRight);
        if (t->getPositionX() < P->getPositionX()) P->setDirection(eBattleDirectionLeft);
        return;
    }
    if (P->getBattleGroupType() == eBattleGroupEnemy) P->setDirection(eBattleDirectionLeft);
    if (P->getBattleGroupType() == eBattleGroupOur) P->setDirection(eBattleDirectionRight);
}

// For units that may not turn: a target that is no longer on the facing side is dropped, which
// leaves the unit free to search again. An equal x counts as the left side, so a unit facing left
// keeps such a target and one facing right lets it go.
void BattleEngine::refreshTargetWithCantChangeDirection(BattleObj* P) {
    if (!P || !P->getTarget()) return;
    const float tx = P->getTarget()->getPositionX(), px = P->getPositionX();
    const bool onFacingSide = (tx > px && P->getDirection() == eBattleDirectionRight) ||
                              (tx <= px && P->getDirection() == eBattleDirectionLeft);
    if (!onFacingSide) P->setTarget(nullptr);
}
