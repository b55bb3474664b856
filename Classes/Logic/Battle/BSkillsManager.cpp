/*
 * Builds the skill objects of a battle, keeps them in lists per side and steps them on each
 * update. createSkillsListForHeros reads the units and records held by BHerosManager, so both must
 * exist first; buildSkill makes each object and links it to its unit, and the result goes into the
 * hero's slot. Special skills reach the battle layer separately, through addSpeSkillsToMap, while
 * the other skills are added as they are created. Soldiers' skills are appended to a list that
 * grows with each soldier. An empty hero slot is null, so the walks over the lists test for it.
 */
#include "Logic/Battle/BSkillsManager.h"

#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/FetchAhead.h"
#include "Logic/Battle/Soldier.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Tables/TableHeroDetail.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
// Joined to both the reset registry and the scene registry, so either of them can release the
// singleton.
void releaseSkills() {
    Singleton<BSkillsManager>::release();
}
GAME_JOIN_RESET("BSkillsManager", releaseSkills);
// The list getters return references, so a bad side needs an empty list that outlives the call.
const std::vector<Skill*> kNone;
constexpr int kSkillZ = 2000;
}  // namespace

// The four hero lists get three nulls per side, which lets later code write slot i directly.
// soldiers_ stays empty because it is filled by appending.
BSkillsManager::BSkillsManager() {
    SceneRegistry::joinRelease("BSkillsManager", releaseSkills);
    for (Lists* l : {&spe_, &gen_, &der1_, &der2_})
        for (auto& side : *l) side.assign(kSlots, nullptr);
}

BSkillsManager::~BSkillsManager() = default;

// A bad side, an index out of range and an empty slot all give null, so callers need only one
// test.
Skill* BSkillsManager::at(const Lists& lists, int side, int i) {
    if (!isBattleSide(side) || i < 0 || i >= static_cast<int>(lists[side].size())) return nullptr;
    return lists[side][i];
}

// Passes fn the side, whether the skill is a special one, and the skill. The range loops hold
// iterators into the lists, so fn must not add or remove entries; update walks by index instead.
template <class Fn>
void BSkillsManager::forEach(Fn fn) const {
    for (int side = 0; side < 2; ++side)
        for (const Lists* l : {&spe_, &gen_, &der1_, &der2_, &soldiers_})
            for (Skill* s : (*l)[side])
                if (s) fn(side, l == &spe_, s);
}

// Links the skill to its unit by manifestation but puts it in none of the manager's lists: the
// caller stores the result or hands it to registerSkill, otherwise update never reaches it.
Skill* BSkillsManager::buildSkill(BattleObj* master, int side, int skillId, int level,
                                  SkillManifestationType m) {
    if (!master) {
        gLogAlwaysf("FAILED @ [BSkillsManager] --- skill {} has no unit to use it", skillId);
        return nullptr;
    }
    Skill* skill = Skill::create();
    if (!skill) return nullptr;
    switch (m) {
        case eSkillManiSpecial:
            master->setSpeSkill(skill);
            break;
        case eSkillManiGeneral:
            master->setGenSkill(skill);
            break;
        case eSkillManiDerived1:
            master->setDerSkill1(skill);
            break;
        case eSkillManiDerived2:
            master->setDerSkill2(skill);
            break;
        default:
            break;
    }
    // The two init calls take no arguments, so the master, id and level are set on the skill
    // before them.
    skill->setMaster(master);
    skill->setSkillID(skillId);
    skill->setSkillLev(level);
    skill->initAnimationData();
    skill->initAttackData();
    skill->setBattleGroupType(static_cast<BattleGroupType>(side));
    skill->setSkillManiType(m);
    skill->setSkillBulletSound();
    skill->setSkillExplodeSound();
    return skill;
}

void BSkillsManager::createSkillsListForHeros(int side) {
    if (!isBattleSide(side)) return;
    BHerosManager* heros = BHerosManager::getInstance();
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    for (int i = 0; i < heros->getHerosTotalNum(side) && i < kSlots; ++i) {
        Hero* hero = heros->getHeroByIndex(side, i);
        HeroInfo* record = heros->getBattleHeroInfoByIndex(side, i);
        // A hero that is gone or has no record is skipped without shifting the later ones, so slot
        // i keeps matching button i.
        if (!hero || !record) continue;
        // An entry of level 0 counts as absent, just like a missing one, and no skill is built for
        // it.
        auto entry = [&](int k) -> const SkillBaseInfo* {
            const SkillBaseInfo* s = record->getSkillBaseInfoByIndex(k);
            return s && s->level > 0 ? s : nullptr;
        };
        const HeroDetail* row =
            TableHeroDetail::getInstance()->getTableItem(record->type, record->quality, record->level);
        if (const SkillBaseInfo* s = entry(0))
            spe_[side][i] = buildSkill(hero, side, s->type, s->level, eSkillManiSpecial);
        // The general attack comes from the table row for the hero's type, quality and level, not
        // from the record's skill entries; an id of -1 means there is none.
        if (row && row->commonSkillId != -1)
            gen_[side][i] =
                buildSkill(hero, side, row->commonSkillId, row->commonSkillLevel, eSkillManiGeneral);
        if (const SkillBaseInfo* s = entry(1))
            der1_[side][i] = buildSkill(hero, side, s->type, s->level, eSkillManiDerived1);
        if (const SkillBaseInfo* s = entry(2))
            der2_[side][i] = buildSkill(hero, side, s->type, s->level, eSkillManiDerived2);
        // The special skill is left out here. Without a layer the others still stay in their lists
        // and are updated.
        for (Skill* s : {gen_[side][i], der1_[side][i], der2_[side][i]})
            if (s && layer) {
                layer->addChild(s, kSkillZ);
                s->setVisible(true);
            }
        // A passive skill makes no skill object: the hero just receives its detail row.
        if (const SkillBaseInfo* p = entry(HeroInfo::kPassiveSkillIndex)) {
            if (PassiveSkillDetailsInfo* d =
                    SkillsManager::getInstance()->getPassiveSkillDetail(p->type, p->level)) {
                hero->setPassiveSkillDetail(d);
            } else {
                gLogAlwaysf("FAILED @ [BSkillsManager] --- passive skill {} level {} has no row", p->type,
                            p->level);
            }
        }
        // The slot already holds this pointer; the call sets the direction and resets the states,
        // and does nothing for a hero without a special skill.
        setSpeSkill(side, i, spe_[side][i]);
    }
}

// Storing one skill resets the state machines of all the side's special skills, not just the new
// one. When three heroes are filled in order, the first skill is reset three times and the last
// once.
void BSkillsManager::setSpeSkill(int side, int i, Skill* skill) {
    if (!skill || !isBattleSide(side) || i < 0 || i >= kSlots) return;
    spe_[side][i] = skill;
    skill->setSkillDir(side == eBattleGroupOur ? eSkillDirectionRight : eSkillDirectionLeft);
    for (Skill* s : spe_[side])
        if (s)
            if (auto* m = dynamic_cast<SkillStateMachine*>(s->getStateMachine()))
                m->refreshStatesToDefault(side);
}

void BSkillsManager::addSpeSkillsToMap() {
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    if (!layer) return;
    // A skill that already has a parent is passed over, so a repeated call adds only the new ones.
    for (auto& side : spe_)
        for (Skill* s : side)
            if (s && !s->getParent()) layer->addChild(s, kSkillZ);
}

void BSkillsManager::createGenSkillsListForSoldiers(int side, Soldier* soldier,
                                                    const SoldiersDetailsInfo* row) {
    if (!row || !soldier || !isBattleSide(side)) {
        gLogAlwaysf("no has soldier data in this vector");
        return;
    }
    // An id of -1 is a normal soldier without an attack skill, so it returns without the log line
    // that missing data gets.
    if (row->skillId == -1) return;
    Skill* s = buildSkill(soldier, side, row->skillId, row->skillLevel, eSkillManiGeneral);
    if (!s) return;
    soldiers_[side].push_back(s);
    if (engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle)) {
        layer->addChild(s, kSkillZ);
        s->setVisible(true);
    }
}

// The master's type picks the list, so i matters only for heroes, and a skill without a master is
// filed with the soldiers'. The skill is not put on the layer here.
void BSkillsManager::registerSkill(int side, int i, Skill* skill) {
    if (!skill || !isBattleSide(side)) return;
    BattleObj* m = skill->getMaster();
    const bool hero =
        m && (m->getBattleObjType() == eBattleObjHeroLand || m->getBattleObjType() == eBattleObjHeroSky);
    if (!hero) {
        soldiers_[side].push_back(skill);
        return;
    }
    if (i < 0 || i >= kSlots) return;
    switch (skill->getSkillManiType()) {
        case eSkillManiSpecial:
            setSpeSkill(side, i, skill);
            break;
        case eSkillManiGeneral:
            gen_[side][i] = skill;
            break;
        case eSkillManiDerived1:
            der1_[side][i] = skill;
            break;
        case eSkillManiDerived2:
            der2_[side][i] = skill;
            break;
        default:
            break;
    }
}

void BSkillsManager::usingSkill(SkillObj* skill) {
    if (!skill || !skill->getStateMachine()) return;
    const State* cur = skill->getStateMachine()->getCurState();
    // Without this return, a second call during the chant would enter the chant state again.
    if (cur && cur->getId() == eStateSkillChant) return;
    skill->getStateMachine()->setCurStateById(eStateSkillChant, false);
}

// An enemy skill needs only its own cool-down to be over. One of ours also needs its HUD button to
// be ready, so without a HUD the answer is false.
bool BSkillsManager::isSpeSkillCDOver(int side, int i) const {
    Skill* s = getSpeSkillByIndex(side, i);
    if (!s || !s->isSkillCDOver()) return false;
    if (side == eBattleGroupEnemy) return true;
    BattleHudPort* hud = BattleHud::current();
    return hud && hud->isHeroSkillButtonReady(i);
}

bool BSkillsManager::isDerSkill1CDOver(int side, int i) const {
    Skill* s = getDerSkill1ByIndex(side, i);
    return s && s->isSkillCDOver();
}

bool BSkillsManager::isDerSkill2CDOver(int side, int i) const {
    Skill* s = getDerSkill2ByIndex(side, i);
    return s && s->isSkillCDOver();
}

// Empties the slot but does not release the object. The slot stays in the list as null, so the
// other indices do not move.
void BSkillsManager::deleteSpeSkillsBySkill(SkillObj* skill) {
    if (!skill) return;
    for (auto& side : spe_)
        for (Skill*& s : side)
            if (s == skill) {
                s = nullptr;
                return;
            }
}

const std::vector<Skill*>& BSkillsManager::getSpeSkills(int side) const {
    return isBattleSide(side) ? spe_[side] : kNone;
}

const std::vector<Skill*>& BSkillsManager::getSoldierSkills(int side) const {
    return isBattleSide(side) ? soldiers_[side] : kNone;
}

void BSkillsManager::update(float dt) {
    // Read once, so a change made by a skill during this pass takes effect on the next update.
    const bool coldOurs = BattleEngine::getInstance()->getCanColdSkill();
    // forEach's order, with the skills ahead fetched in stages.
    for (int side = 0; side < 2; ++side)
        for (const Lists* l : {&spe_, &gen_, &der1_, &der2_, &soldiers_}) {
            const std::vector<Skill*>& v = (*l)[side];
            const bool special = l == &spe_;
            // The size is taken before the walk: with five skills listed, a sixth appended to this
            // list meanwhile waits for the next update. The second bound in the loop covers a list
            // that shrinks.
            const std::size_t n = v.size();
            for (std::size_t i = 0; i < n && i < v.size(); ++i) {
                // Most skills are idle: short steps, so a longer look ahead.
                fetchAhead<12>(v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
                Skill* s = v[i];
                // While the tutorial holds our cool-downs, our special skills stand entirely still.
                if (!s || (special && side == eBattleGroupOur && !coldOurs)) continue;
                s->update(dt);
            }
        }
}

void BSkillsManager::pauseAll() {
    forEach([](int, bool, Skill* s) { s->pause(); });
}

void BSkillsManager::resumeAll() {
    forEach([](int, bool, Skill* s) { s->resume(); });
}
