#include "Logic/Battle/BArmySoldiersManager.h"

#include "Logic/Battle/BattleMapManager.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseArmy() {
    Singleton<BArmySoldiersManager>::release();
}
GAME_JOIN_RESET("BArmySoldiersManager", releaseArmy);
const std::vector<Soldier*> kNone;
}  // namespace

BArmySoldiersManager::BArmySoldiersManager() {
    SceneRegistry::joinRelease("BArmySoldiersManager", releaseArmy);
}

BArmySoldiersManager::~BArmySoldiersManager() {
    if (Singleton<BattleMapManager>::exists())
        for (auto& side : soldiers_)
            for (Soldier* s : side) BattleMapManager::getInstance()->getUnitIndex().remove(s);
    for (auto& side : infos_)
        for (BSoldierInfo* info : side) delete info;
}

void BArmySoldiersManager::addArmySoldierInfo(int side, const BSoldierInfo& info) {
    if (isBattleSide(side)) infos_[side].push_back(new BSoldierInfo(info));
}

const std::vector<BSoldierInfo*>& BArmySoldiersManager::getArmySoldierInfos(int side) const {
    static const std::vector<BSoldierInfo*> none;
    return isBattleSide(side) ? infos_[side] : none;
}

void BArmySoldiersManager::addArmySoldier(int side, Soldier* soldier, bool visible) {
    if (!isBattleSide(side) || !soldier) return;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldier->setVisible(visible);
    soldiers_[side].push_back(soldier);
    BattleMapManager::getInstance()->getUnitIndex().insert(soldier, side,
                                                           BattleUnitIndex::kArmySeqBase + nextSeq_++);
}

const std::vector<Soldier*>& BArmySoldiersManager::getArmySoldiers(int side) const {
    return isBattleSide(side) ? soldiers_[side] : kNone;
}

void BArmySoldiersManager::update(float dt) {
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
            if (s->isVisible()) {
                s->update(dt);
                if (s->isDead() && s->getStateMachine()) {
                    s->getStateMachine()->setCurStateById(eStateSoldierDead);
                    s->playDeadEffect();
                }
            }
            ++it;
        }
    }
}

void BArmySoldiersManager::pauseAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->pause();
}

void BArmySoldiersManager::resumeAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->resume();
}
