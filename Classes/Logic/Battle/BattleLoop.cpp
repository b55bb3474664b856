/*
 * Advances the battle's singletons one after another with the same dt.
 */
#include "Logic/Battle/BattleLoop.h"

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BuffStatesManager.h"

namespace BattleLoop {

void runFrame(float dt) {
    // The engine goes first, so its clock and result check see the units as the previous frame
    // left them. A last unit that dies in a manager further down is noticed by this check one
    // frame later.
    BattleEngine::getInstance()->update(dt);
    BattleMapManager::getInstance()->update(dt);
    // Skills run before the managers the HUD can pause.
    BSkillsManager::getInstance()->update(dt);
    BHerosManager::getInstance()->update(dt);
    BSoldiersManager::getInstance()->update(dt);
    BArmySoldiersManager::getInstance()->update(dt);
    BBossManager::getInstance()->update(dt);
    BBuildingsManager::getInstance()->update(dt);
    BDropsManager::getInstance()->update(dt);
    BuffStatesManager::getInstance()->update(dt);
}

}  // namespace BattleLoop
