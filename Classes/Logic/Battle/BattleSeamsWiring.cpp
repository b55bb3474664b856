#include "Logic/Battle/BattleSeamsWiring.h"

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Views/HomeScene/HomeSceneSeams.h"

namespace BattleSeamsWiring {

void wireAll() {
    auto setIcon = [](int group, int icon) {
        BArmySoldiersManager::getInstance()->setArmyIconID(group, icon);
    };
    HomeSceneSeams::Battle battle;
    battle.setArmyIconID = setIcon;
    battle.initEnemyArmySoldierInfos = [](const Json::Value& reply) {
        BArmySoldiersManager::getInstance()->initEnemyArmySoldierInfos(reply);
    };
    HomeSceneSeams::setBattle(std::move(battle));
    ArmyManager::setArmyIconHook(setIcon);
    BattleConfigurationManager::setArmyAddRatesHook([](float reputation, float robbed, float experience) {
        BArmySoldiersManager::getInstance()->setArmyAddRates(reputation, robbed, experience);
    });
}

}  // namespace BattleSeamsWiring
