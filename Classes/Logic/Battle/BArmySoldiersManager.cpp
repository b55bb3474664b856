#include "Logic/Battle/BArmySoldiersManager.h"

#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseArmy() {
    Singleton<BArmySoldiersManager>::release();
}
GAME_JOIN_RESET("BArmySoldiersManager", releaseArmy);
const std::vector<Soldier*> kNone;
bool validSide(int side) {
    return side == eBattleGroupOur || side == eBattleGroupEnemy;
}
}  // namespace

BArmySoldiersManager::BArmySoldiersManager() {
    SceneRegistry::joinRelease("BArmySoldiersManager", releaseArmy);
}

void BArmySoldiersManager::addArmySoldier(int side, Soldier* soldier, bool visible) {
    if (!validSide(side) || !soldier) return;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldier->setVisible(visible);
    soldiers_[side].push_back(soldier);
}

const std::vector<Soldier*>& BArmySoldiersManager::getArmySoldiers(int side) const {
    return validSide(side) ? soldiers_[side] : kNone;
}

void BArmySoldiersManager::update(float dt) {
    for (auto& side : soldiers_) {
        for (auto it = side.begin(); it != side.end();) {
            Soldier* s = *it;
            if (s->getCurStateId() == eStateSoldierDead) {
                it = side.erase(it);
                s->leaveBattle();
                continue;
            }
            if (s->isVisible()) {
                s->update(dt);
                if (s->isDead() && s->getStateMachine())
                    s->getStateMachine()->setCurStateById(eStateSoldierDead);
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
