/*
 * Answers the battle's questions about the player by asking the home singletons anew on each call;
 * nothing is cached, so an answer follows their current state.
 */
#include "Logic/Battle/BattleContext.h"

#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/UserManager.h"

namespace BattleContext {

int battleType() {
    return static_cast<int>(GlobleManager::getInstance()->getBattleType());
}

bool isWorldBoss() {
    return battleType() == eWorldBossBattleType;
}

int campaignLevel() {
    return GlobleManager::getInstance()->getCurPVELevel();
}

bool isOuterNet() {
    return UserManager::getInstance()->isOuterNet();
}

}  // namespace BattleContext
