/*
 * Keeps the hero records of both sides, works out the final attributes of heroes and soldiers,
 * makes the heroes and drives them each frame. Replies fill records_, countAttriAndSetToBattlObj
 * computes numbers into them, createHerosList builds a hero per record and addHerosToMap places
 * them. A hero's index in heros_ is also its button index, its lane and its key in the removal
 * queue, so a lost hero leaves a null slot and the list is not closed up. Death takes two steps:
 * update changes the hero's state, and removeQueued later takes out whatever was queued.
 */
#include "Logic/Battle/BHerosManager.h"

#include <algorithm>
#include <cmath>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableYHeroDetail.h"
#include "Tables/TableYSoldiersDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseHeros() {
    Singleton<BHerosManager>::release();
}
GAME_JOIN_RESET("BHerosManager", releaseHeros);
// getDeadHeroIDs returns a reference, so an invalid side needs an empty list that outlives the
// call.
const std::vector<long long> kNoIds;

using Modifiers = float[eAttriTypeTotalNum];

// Attribute 12 stands for all three cool-down reductions.
void addFanned(Modifiers& m, int attribute, float number) {
    if (attribute == eAttriSpeSkillCD) {
        for (int k = eAttriSpeSkillCD; k <= eAttriDerSkill2CD; ++k) m[k] += number;
    } else {
        m[attribute] += number;
    }
}

// Adds the equipment's table values on top of what the record holds. It has to run after the
// hero's own passive, which assigns its attribute instead of adding. Attack speed and cool-down
// reduction are still fractions at this point and become intervals later.
void addEquipment(HeroInfo& record) {
    for (EquipBaseInfo* e : record.equips) {
        // An index of -1 marks an empty equipment slot.
        if (!e || e->index == -1) continue;
        const EquipDetailsInfo* d = TableEquipDetails::getInstance()->TryGetTableItemByID(e->index, e->level);
        if (!d) {
            gLogAlwaysf("FAILED @ [BHerosManager] --- hero {} wears equipment {} level {} without a row",
                        record.id, e->index, e->level);
            continue;
        }
        auto& a = record.attributes;
        a[eAttriHP] += static_cast<float>(d->hp);
        a[eAttriAtk] += static_cast<float>(d->atk);
        a[eAttriDef] += static_cast<float>(d->def);
        a[eAttriMagicResist] += static_cast<float>(d->magicResist);
        a[eAttriAbilityPower] += static_cast<float>(d->abilityPower);
        a[eAttriCriticalChance] += d->criticalChance;
        a[eAttriLifeSteal] += d->lifeSteal;
        a[eAttriSpellVamp] += d->spellVamp;
        a[eAttriArmorPenetration] += static_cast<float>(d->armorPenetration);
        a[eAttriMagicPenetration] += static_cast<float>(d->magicPenetration);
        a[eAttriAttackSpeed] += d->attackSpeed;
        a[eAttriPercentDamage] += d->percentDamage;
        for (int k = eAttriSpeSkillCD; k <= eAttriDerSkill2CD; ++k) a[k] += d->cdReduction;
    }
}

// A skill without a table row counts as power rate 0.
float powerRateOf(int skillId, int level) {
    const SkillDetailsInfo* s = TableSkillDetails::getInstance()->TryGetTableItemByID(skillId, level);
    return s ? s->powerRate : 0.0f;
}

void soldierAttributes(BSoldierInfo& info, const SoldiersDetailsInfo* row, const Modifiers& bonus,
                       const Modifiers& malus) {
    float* a = info.attri;
    // Starts from the own side's bonus less the opponents' malus; the row's values are added on
    // top.
    for (int k = 0; k < eAttriTypeTotalNum; ++k) a[k] = bonus[k] - malus[k];
    if (row) {
        a[eAttriHP] += row->hp;
        a[eAttriAtk] += static_cast<float>(row->attack);
        a[eAttriDef] += row->defend;
        a[eAttriMagicResist] += static_cast<float>(row->magicResist);
        // Attack speed is overwritten: the slot ends up holding an interval that the bonus
        // shortens. An interval of 2 with a bonus of 0.25 gives 1.5.
        a[eAttriAttackSpeed] = row->attackInterval * (1 - bonus[eAttriAttackSpeed]);
        a[eAttriPercentDamage] = powerRateOf(row->skillId, row->skillLevel) + bonus[eAttriPercentDamage];
    } else {
        gLogAlwaysf("FAILED @ [BHerosManager] --- soldier type {} level {} has no row", info.type,
                    info.level);
        a[eAttriAttackSpeed] = 0;
        a[eAttriPercentDamage] = bonus[eAttriPercentDamage];
    }
    // A malus larger than the value stops at 0: defence 10 with a malus of 15 gives 0, not -5.
    for (int k = 0; k < eAttriTypeTotalNum; ++k) a[k] = std::max(a[k], 0.0f);
}
}  // namespace

BHerosManager::BHerosManager() {
    SceneRegistry::joinRelease("BHerosManager", releaseHeros);
}

BHerosManager::~BHerosManager() = default;

// ---- records

void BHerosManager::initBattleHero(const Json::Value& reply, int side) {
    // Only ids are taken from this reply; setHeroInfoByJson fills in the rest by matching them.
    // Entries with id 0 are skipped and the later ones move up, so ids 7, 0, 9 end in slots 0 and
    // 1.
    if (!isBattleSide(side)) return;
    records_[side].clear();
    const Json::Value& list = JsonAccess::getArray(reply, "heros");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const long long id = JsonAccess::getInt64(JsonAccess::element(list, i), "id");
        if (id == 0) continue;
        auto record = std::make_unique<HeroInfo>();
        record->id = id;
        addBattleHeroInfo(side, std::move(record));
    }
}

// Takes ownership in any case: a refused record is destroyed with the argument. The limit matches
// the slot range that addHerosToMap gives a z order to.
bool BHerosManager::addBattleHeroInfo(int side, std::unique_ptr<HeroInfo> record) {
    if (!isBattleSide(side) || !record) return false;
    if (static_cast<int>(records_[side].size()) >= kMaxHeroSlots) {
        gLogAlwaysf("FAILED @ [BHerosManager] --- side {} already has {} heroes, hero {} dropped", side,
                    kMaxHeroSlots, record->id);
        return false;
    }
    records_[side].push_back(std::move(record));
    return true;
}

void BHerosManager::setHeroInfoByJson(const Json::Value& reply) {
    // The reply names a hero but no side, so both sides are searched, side 0 first, and the first
    // match takes the detail.
    const long long hid = JsonAccess::getInt64(reply, "hid");
    for (auto& side : records_)
        for (auto& r : side)
            if (r->id == hid) {
                r->setHeroDetailByJson(reply);
                return;
            }
    gLogf(eLogJson, "FAILED @ [BHerosManager] --- hero detail {} names no battle hero", hid);
}

void BHerosManager::initEnemyBattleHeros_PVE(const Json::Value& reply) {
    records_[eBattleGroupEnemy].clear();
    const Json::Value& list = JsonAccess::getArray(reply, "heroList");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& e = JsonAccess::element(list, i);
        auto record = std::make_unique<HeroInfo>();
        // Campaign enemies get their position in the list as their id.
        record->id = i;
        record->type = JsonAccess::getInt(e, "type");
        record->quality = JsonAccess::getInt(e, "quality");
        record->level = JsonAccess::getInt(e, "level");
        const HeroDetail* row =
            TableYHeroDetail::getInstance()->getTableItem(record->type, record->quality, record->level);
        // A missing row is only reported. The null row is passed on and the record is still added,
        // so the later heroes keep their slots.
        if (!row)
            gLogAlwaysf("FAILED @ [BHerosManager] --- enemy hero ({}, {}, {}) has no row", record->type,
                        record->quality, record->level);
        record->setHeroDetailByTableItem_PVE(row, e);
        addBattleHeroInfo(eBattleGroupEnemy, std::move(record));
    }
}

HeroInfo* BHerosManager::getBattleHeroInfoByIndex(int side, int i) const {
    if (!isBattleSide(side) || i < 0 || i >= static_cast<int>(records_[side].size())) return nullptr;
    return records_[side][i].get();
}

int BHerosManager::getBattleHeroSizeByType(int side) const {
    return isBattleSide(side) ? static_cast<int>(records_[side].size()) : 0;
}

// ---- attributes

void BHerosManager::countAttriAndSetToBattlObj(bool enemyFromCampaignTables) {
    // Two passes are needed: a malus works on the opposing side, so the passives of both sides
    // must be gathered before any hero's final numbers can be worked out.
    Modifiers bonus[2] = {}, malus[2] = {};
    for (int side = 0; side < 2; ++side) {
        for (auto& r : records_[side]) {
            // Starting from zero lets the whole count be repeated without adding equipment twice.
            r->attributes.fill(0);
            const SkillBaseInfo* p = r->getPassiveSkill();
            const PassiveSkillDetailsInfo* row =
                p ? TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(p->type, p->level) : nullptr;
            // An attribute of -1 means the passive changes none. Otherwise object 0 affects the
            // hero alone, 1 the hero's whole side and 2 the opposing side. An attribute outside
            // the table's range is reported and skipped, since it would index past the arrays.
            if (row && row->attribute != -1) {
                if (row->attribute < 0 || row->attribute >= eAttriTypeTotalNum) {
                    gLogAlwaysf("FAILED @ [BHerosManager] --- passive skill {} names attribute {}", row->id,
                                row->attribute);
                } else if (row->object == 0) {
                    if (row->attribute == eAttriSpeSkillCD) {
                        for (int k = eAttriSpeSkillCD; k <= eAttriDerSkill2CD; ++k)
                            r->attributes[k] = row->number;
                    } else {
                        r->attributes[row->attribute] = row->number;
                    }
                } else if (row->object == 1) {
                    addFanned(bonus[side], row->attribute, row->number);
                } else if (row->object == 2) {
                    addFanned(malus[side], row->attribute, row->number);
                }
            }
            addEquipment(*r);
        }
    }
    for (int side = 0; side < 2; ++side) {
        const Modifiers& b = bonus[side];
        // The malus comes from the other side's passives.
        const Modifiers& m = malus[1 - side];
        const bool enemyTables = enemyFromCampaignTables && side == eBattleGroupEnemy;
        for (auto& r : records_[side]) {
            auto& a = r->attributes;
            // Campaign tables serve only the enemy side, and only when asked for; our heroes use
            // the normal table in either case.
            const HeroDetailTable* table =
                enemyTables ? static_cast<const HeroDetailTable*>(TableYHeroDetail::getInstance())
                            : TableHeroDetail::getInstance();
            const HeroDetail* row = table->getTableItem(r->type, r->quality, r->level);
            if (!row)
                gLogAlwaysf("FAILED @ [BHerosManager] --- hero ({}, {}, {}) has no numbers row", r->type,
                            r->quality, r->level);
            // These attributes are plain sums. Attack speed, percent damage and the cool-downs
            // have their own formulas below.
            for (int k = eAttriHP; k <= eAttriMagicPenetration; ++k) a[k] += b[k] - m[k];
            if (row) {
                a[eAttriHP] += static_cast<float>(row->hp);
                a[eAttriAtk] += static_cast<float>(row->attack);
                a[eAttriDef] += row->defend;
                a[eAttriMagicResist] += static_cast<float>(row->magicResist);
            }
            // The slot held a reduction fraction and now gets the resulting interval: a row
            // interval of 2, an own fraction of 0.1 and a side bonus of 0.2 give 2 * 0.7 = 1.4.
            // Without a row it becomes 0.
            a[eAttriAttackSpeed] =
                (row ? row->attackInterval : 0.0f) * (1 - a[eAttriAttackSpeed] - b[eAttriAttackSpeed]);
            a[eAttriPercentDamage] += (row ? powerRateOf(row->commonSkillId, row->commonSkillLevel) : 0.0f) +
                                      b[eAttriPercentDamage];
            for (int i = 0; i < HeroInfo::kActiveSkillCount; ++i) {
                const SkillBaseInfo* s = r->getSkillBaseInfoByIndex(i);
                if (!s || s->level <= 0) continue;  // keeps the reduction fraction
                // Active skill i belongs to the i-th cool-down attribute, so the order of the
                // skills and of those enum values must stay the same.
                const int k = eAttriSpeSkillCD + i;
                const SkillDetailsInfo* d =
                    TableSkillDetails::getInstance()->TryGetTableItemByID(s->type, s->level);
                if (!d) {
                    gLogAlwaysf("FAILED @ [BHerosManager] --- hero {} skill {} level {} has no row", r->id,
                                s->type, s->level);
                    continue;
                }
                // The fraction is replaced by the final cool-down: a time of 10 with an own 0.1
                // and a side bonus of 0.1 gives 8.
                a[k] = static_cast<float>(d->cdTime) * (1 - a[k] - b[k]);
            }
            // Reductions adding up to more than 1 would make an interval negative; it is held at
            // 0.
            for (float& v : a) v = std::max(v, 0.0f);
        }
        const SoldiersDetailsTable* soldiers =
            enemyTables ? static_cast<const SoldiersDetailsTable*>(TableYSoldiersDetails::getInstance())
                        : TableSoldiersDetails::getInstance();
        // Soldiers and army soldiers get the side-wide bonus and malus but nothing from a hero's
        // own passive or equipment. Their records must already be in their managers, or they are
        // left without attributes from here.
        for (BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(side))
            soldierAttributes(*info, soldiers->TryGetTableItemByID(info->type, info->level), b, m);
        for (BSoldierInfo* info : BArmySoldiersManager::getInstance()->getArmySoldierInfos(side))
            soldierAttributes(*info, soldiers->TryGetTableItemByID(info->type, info->level), b, m);
    }
}

// ---- units

void BHerosManager::createHerosList(int side) {
    // Meant to run once per side: heroes are appended and the crystal sum grows with each call.
    // Starting from an empty list, record i becomes hero i.
    if (!isBattleSide(side)) return;
    for (int i = 0; i < static_cast<int>(records_[side].size()); ++i) {
        HeroInfo* r = records_[side][i].get();
        HeroProperty* look = nullptr;
        if (!TableHeroProperty::getInstance()->TryGetTableItemByID(r->type, &look) || !look) {
            gLogAlwaysf("FAILED @ [BHerosManager] --- hero type {} has no look row", r->type);
            look = nullptr;
        }
        Hero* hero = look ? Hero::create(look, r) : nullptr;
        if (!hero) {
            // Keeps the slot, so the other heroes' buttons and lanes stay where they are.
            heros_[side].push_back(nullptr);
            continue;
        }
        // removeQueued later reports this id among the dead.
        hero->setHeroID(r->id);
        addHero(side, hero);
        // Adds up what the enemy heroes will drop, using the same calculation that fills the drop
        // when one leaves.
        if (side == eBattleGroupEnemy)
            enemyCrystal_ += BattleEngine::getInstance()->calculateEnemyHeroDropedWaterCrystalNum(hero);
    }
}

void BHerosManager::addHerosToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const bool boss = BattleContext::isWorldBoss();
    for (int side = 0; side < 2; ++side) {
        for (Hero* hero : heros_[side]) {
            if (!hero || hero->getParent()) continue;
            const int i = hero->getButtonIndex();
            // Later slots are drawn in front: slot 0 gets 601 and slot 2 gets 1001. An index
            // outside the slots gets -1.
            const int z = i >= 0 && i < kMaxHeroSlots ? 601 + 200 * i : -1;
            hero->setMapZOrder(z);
            layer->addChild(hero, z);
            const float y = std::trunc(map->getGroundYLinePosOnBattleLayer(i).y);
            // Enemy heroes start at the right end of the layer. In a world-boss battle each hero
            // starts half its own width from the left edge instead.
            float x = map->getLayerWidth(eBMapLayerBattle);
            if (boss) {
                x = 0.5f * hero->getAniWidth();
            } else if (side == eBattleGroupOur) {
                // Our heroes start at the right edge of our camp, so the camp has to be placed
                // first: a camp at x 0 and 400 wide gives 200. Without a camp they start at 0.
                BattleObj* camp = BBuildingsManager::getInstance()->getCamp(eBattleGroupOur);
                x = camp ? camp->getPositionX() + 0.5f * camp->getAniWidth() : 0.0f;
            }
            hero->setPosition(x, y);
            // Facing the other side from the start: a skill cast before any target was found
            // (one aimed at the hero itself) takes its way from it.
            hero->setDirection(side == eBattleGroupOur ? eBattleDirectionRight : eBattleDirectionLeft);
        }
    }
}

void BHerosManager::bothOurAndEnemyHerosStartGo() {
    for (auto& side : heros_)
        for (Hero* h : side)
            if (h && h->getStateMachine()) h->getStateMachine()->setCurStateById(eStateHeroMove, false);
}

bool BHerosManager::getHeroPos(int& x, int side) const {
    // Reports the first slot that still has a hero; x is left untouched when there is none.
    for (Hero* h : getHeros(side))
        if (h) {
            x = static_cast<int>(h->getPositionX());
            return true;
        }
    return false;
}

void BHerosManager::resumeOurHeroByIndex(int i) {
    if (Hero* h = getHeroByIndex(eBattleGroupOur, i)) h->resume();
}

// The index is the current list size, and empty slots count too, so it matches the position the
// hero is stored at.
void BHerosManager::addHero(int side, Hero* hero) {
    if (!isBattleSide(side) || !hero) return;
    hero->setBattleGroupType(static_cast<BattleGroupType>(side));
    hero->setButtonIndex(static_cast<int>(heros_[side].size()));
    heros_[side].push_back(hero);
}

Hero* BHerosManager::getHeroByIndex(int side, int i) const {
    if (!isBattleSide(side) || i < 0 || i >= static_cast<int>(heros_[side].size())) return nullptr;
    return heros_[side][i];
}

// Counts slots, including those emptied by death, so the number does not fall as heroes die.
int BHerosManager::getHerosTotalNum(int side) const {
    return isBattleSide(side) ? static_cast<int>(heros_[side].size()) : 0;
}

// A hero in its dead state still counts until removeQueued empties its slot. A side without heroes
// counts as all dead, so the answer means little before createHerosList has run.
bool BHerosManager::isAllHerosDead(int side) const {
    for (Hero* h : getHeros(side))
        if (h) return false;
    return true;
}

const std::vector<long long>& BHerosManager::getDeadHeroIDs(int side) const {
    return isBattleSide(side) ? deadIds_[side] : kNoIds;
}

// Removal is only queued, because the request can come while update walks the hero list. An index
// already waiting is not added again, since a dead hero may be reported on several frames.
void BHerosManager::addDeleteHeroIndex(int side, int index) {
    if (!isBattleSide(side)) return;
    auto& q = removals_[side];
    if (std::find(q.begin(), q.end(), index) == q.end()) q.push_back(index);
}

void BHerosManager::removeQueued(int side) {
    for (int index : removals_[side]) {
        Hero* hero = getHeroByIndex(side, index);
        if (!hero) continue;
        // The slot is emptied, not erased: the other heroes' button indices must go on matching
        // their positions.
        heros_[side][index] = nullptr;
        deadIds_[side].push_back(hero->getHeroID());
        // The special skill is reached through the hero, so its effects are cleared before the
        // hero leaves.
        if (SkillObj* spe = hero->getSpeSkill()) BSkillsManager::getInstance()->deleteSpeSkillsBySkill(spe);
        // An enemy hero leaves its drop where it fell (ours leave none).
        BDropsManager::getInstance()->leaveDropForUnit(hero);
        // Comes last because the drop takes its position, height and z order from the hero.
        hero->leaveBattle();
    }
    removals_[side].clear();
}

void BHerosManager::update(float dt) {
    BattleEngine* engine = BattleEngine::getInstance();
    if (!engine->isBattleTimeExist()) return;
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    // The enemy's army group sets out once one of our heroes has crossed a quarter of the layer, x
    // 750 on a layer of 3000. The started check keeps it to a single start, and neither a
    // world-boss battle nor a decided one triggers it.
    const float quarter = 0.25f * BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
    const bool armyMayStart = !BattleContext::isWorldBoss() && engine->getBattleResult() == eBattleResultNone;
    for (int side = 0; side < 2; ++side) {
        for (Hero* hero : heros_[side]) {
            if (!hero) continue;
            if (side == eBattleGroupOur && armyMayStart && hero->getPositionX() >= quarter &&
                army->hasArmySoldiersGroup(eBattleGroupEnemy) &&
                !army->isArmySoldiersStarted(eBattleGroupEnemy))
                army->startArmySoldiers(eBattleGroupEnemy);
            if (hero->getCurStateId() == eStateHeroDead) {
                // The death animation's end queues the hero; without one it goes on the next frame.
                if (!hero->hasDeathEffect()) addDeleteHeroIndex(side, hero->getButtonIndex());
                continue;
            }
            hero->update(dt);
            // Tested after the hero's own frame, so a hero that dies in it changes state at once.
            // The dead branch above sees it from the next frame and no longer updates it.
            if (hero->isDead() && hero->getStateMachine()) {
                hero->getStateMachine()->setCurStateById(eStateHeroDead);
                hero->playDeadEffect();
            }
        }
        // Runs after the loop, when no iteration over this side's list is in progress.
        removeQueued(side);
    }
    if (BattleHudPort* hud = BattleHud::current()) {
        for (Hero* hero : heros_[eBattleGroupOur]) {
            if (!hero) continue;
            const int state = hero->getCurStateId();
            // The warning shows at a third of full hit points or less: with a maximum of 900 it
            // appears at 300 and is hidden at 301. A decided battle, a cheering hero or a dead one
            // hides it whatever the hit points.
            const bool hide = state == eStateHeroDead || state == eStateHeroCheer ||
                              engine->getBattleResult() != eBattleResultNone ||
                              hero->getBloodValue() > hero->getBloodMaxValue() / 3;
            if (hide) {
                hud->hideBloodWarning(hero->getButtonIndex());
            } else {
                hud->showBloodWarning(hero->getButtonIndex());
            }
        }
    }
}

void BHerosManager::pauseAll() {
    // Slots emptied by death are skipped, here and when resuming.
    for (auto& side : heros_)
        for (Hero* h : side)
            if (h) h->pause();
}

void BHerosManager::resumeAll() {
    for (auto& side : heros_)
        for (Hero* h : side)
            if (h) h->resume();
}

// Changes a single unit directly, apart from the side-wide count above. The number is added to the
// current value, so calls add up: 100 with a passive of 20 applied twice gives 140. A null
// argument or an attribute out of range changes nothing and returns false.
bool BHerosManager::applyPassiveAttribute(BattleObj* unit, const PassiveSkillDetailsInfo* passive) {
    if (!unit || !passive) return false;
    if (passive->attribute < 0 || passive->attribute >= eAttriTypeTotalNum) {
        gLogAlwaysf(
            "FAILED @ [BHerosManager] --- passive skill {} names attribute {}, not one of the fifteen",
            passive->id, passive->attribute);
        return false;
    }
    unit->setAttri(passive->attribute, unit->getAttri(passive->attribute) + passive->number);
    return true;
}
