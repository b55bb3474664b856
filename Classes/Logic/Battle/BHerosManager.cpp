#include "Logic/Battle/BHerosManager.h"

#include "Logic/Battle/BattleEngine.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseHeros() {
    Singleton<BHerosManager>::release();
}
GAME_JOIN_RESET("BHerosManager", releaseHeros);
const std::vector<Hero*> kNone;
bool validSide(int side) {
    return side == eBattleGroupOur || side == eBattleGroupEnemy;
}
}  // namespace

BHerosManager::BHerosManager() {
    SceneRegistry::joinRelease("BHerosManager", releaseHeros);
}

void BHerosManager::addHero(int side, Hero* hero) {
    if (!validSide(side) || !hero) return;
    hero->setBattleGroupType(static_cast<BattleGroupType>(side));
    hero->setButtonIndex(static_cast<int>(heros_[side].size()));
    heros_[side].push_back(hero);
}

const std::vector<Hero*>& BHerosManager::getHeros(int side) const {
    return validSide(side) ? heros_[side] : kNone;
}

Hero* BHerosManager::getHeroByIndex(int side, int i) const {
    if (!validSide(side) || i < 0 || i >= static_cast<int>(heros_[side].size())) return nullptr;
    return heros_[side][i];
}

int BHerosManager::getHerosTotalNum(int side) const {
    return validSide(side) ? static_cast<int>(heros_[side].size()) : 0;
}

bool BHerosManager::isAllHerosDead(int side) const {
    for (Hero* h : getHeros(side))
        if (h) return false;
    return true;
}

void BHerosManager::update(float dt) {
    if (!BattleEngine::getInstance()->isBattleTimeExist()) return;
    for (auto& side : heros_) {
        for (Hero*& hero : side) {
            if (!hero) continue;
            if (hero->getCurStateId() == eStateHeroDead) {
                Hero* gone = hero;
                hero = nullptr;
                gone->leaveBattle();
                continue;
            }
            hero->update(dt);
            if (hero->isDead() && hero->getCurStateId() != eStateHeroDead && hero->getStateMachine())
                hero->getStateMachine()->setCurStateById(eStateHeroDead);
        }
    }
}

void BHerosManager::pauseAll() {
    for (auto& side : heros_)
        for (Hero* h : side)
            if (h) h->pause();
}

void BHerosManager::resumeAll() {
    for (auto& side : heros_)
        for (Hero* h : side)
            if (h) h->resume();
}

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
