#include "Logic/Battle/BSoldiersManager.h"

#include "Logic/Battle/BattleMapManager.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseSoldiers() {
    Singleton<BSoldiersManager>::release();
}
GAME_JOIN_RESET("BSoldiersManager", releaseSoldiers);
const std::vector<BSoldierInfo*> kNoInfos;
const std::list<Soldier*> kNoSoldiers;
}  // namespace

BSoldiersManager::BSoldiersManager() {
    SceneRegistry::joinRelease("BSoldiersManager", releaseSoldiers);
}

BSoldiersManager::~BSoldiersManager() {
    if (Singleton<BattleMapManager>::exists())
        for (auto& side : soldiers_)
            for (Soldier* s : side) BattleMapManager::getInstance()->getUnitIndex().remove(s);
    for (auto& side : infos_)
        for (BSoldierInfo* info : side) delete info;
}

void BSoldiersManager::addBSoldierInfo(int side, const BSoldierInfo& info) {
    if (isBattleSide(side)) infos_[side].push_back(new BSoldierInfo(info));
}

const std::vector<BSoldierInfo*>& BSoldiersManager::getBSoldierInfos(int side) const {
    return isBattleSide(side) ? infos_[side] : kNoInfos;
}

BSoldierInfo* BSoldiersManager::getOneBSoldierInfo(int side, int type) const {
    for (BSoldierInfo* info : getBSoldierInfos(side))
        if (info->type == type) return info;
    return nullptr;
}

void BSoldiersManager::addSoldier(int side, Soldier* soldier) {
    if (!isBattleSide(side) || !soldier) return;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldiers_[side].push_back(soldier);
    BattleMapManager::getInstance()->getUnitIndex().insert(soldier, side, nextSeq_++);
    if (BSoldierInfo* info = getOneBSoldierInfo(side, soldier->getType())) ++info->deployed;
}

const std::list<Soldier*>& BSoldiersManager::getSoldiers(int side) const {
    return isBattleSide(side) ? soldiers_[side] : kNoSoldiers;
}

bool BSoldiersManager::isAllDead(int side) const {
    for (const BSoldierInfo* info : getBSoldierInfos(side))
        if (info->deployed < info->count) return false;
    return getSoldiers(side).empty();
}

void BSoldiersManager::update(float dt) {
    for (auto& side : soldiers_) {
        for (auto it = side.begin(); it != side.end();) {
            Soldier* s = *it;
            if (s->getCurStateId() == eStateSoldierDead) {
                // Leaves once its death animation has ended.
                if (!s->isDeathOver()) {
                    ++it;
                    continue;
                }
                it = side.erase(it);
                BattleMapManager::getInstance()->getUnitIndex().remove(s);
                s->leaveBattle();
                continue;
            }
            s->update(dt);
            if (s->isDead() && s->getStateMachine()) {
                s->getStateMachine()->setCurStateById(eStateSoldierDead);
                s->playDeadEffect();
            }
            ++it;
        }
    }
}

void BSoldiersManager::pauseAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->pause();
}

void BSoldiersManager::resumeAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->resume();
}
