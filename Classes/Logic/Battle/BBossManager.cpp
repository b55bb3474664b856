#include "Logic/Battle/BBossManager.h"

#include "Logic/Battle/BattleUnitMachine.h"
#include "Tables/TableBossDetail.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseBoss() {
    Singleton<BBossManager>::release();
}
GAME_JOIN_RESET("BBossManager", releaseBoss);
}  // namespace

BBossManager::BBossManager() {
    SceneRegistry::joinRelease("BBossManager", releaseBoss);
}

void BBossManager::setBossInfo(long long id) {
    info_ = TableBossDetail::getInstance()->getBossDetailById(id);
}

void BBossManager::update(float dt) {
    if (boss_) {
        boss_->update(dt);
        if (boss_->isDead() && boss_->getCurStateId() != eStateBossDead && boss_->getStateMachine())
            boss_->getStateMachine()->setCurStateById(eStateBossDead);
    }
    remain_ -= dt;
    if (remain_ < 0) remain_ = 0;
}

void BBossManager::pauseAll() {
    if (boss_) boss_->pause();
}

void BBossManager::resumeAll() {
    if (boss_) boss_->resume();
}
