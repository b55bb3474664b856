/*
 * Connects the home side to the battle managers by handing it lambdas, so the home code can call
 * them without including their headers. wireAll fills two tables of callbacks, one for battle
 * set-up and one for launch replies, and sets two single hooks on the army and configuration
 * managers. A lambda looks its manager up when it is called, so the wiring itself asks for no
 * manager instance.
 */
#include "Logic/Battle/BattleSeamsWiring.h"

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Views/HomeScene/HomeBattleLaunch.h"
#include "Views/HomeScene/HomeSceneSeams.h"

namespace BattleSeamsWiring {

void wireAll() {
    // Shared by the set-up table and the ArmyManager hook below, so both routes to an army icon
    // end in the same call.
    auto setIcon = [](int group, int icon) {
        BArmySoldiersManager::getInstance()->setArmyIconID(group, icon);
    };
    HomeSceneSeams::Battle battle;
    battle.setArmyIconID = setIcon;
    battle.initEnemyArmySoldierInfos = [](const Json::Value& reply) {
        BArmySoldiersManager::getInstance()->initEnemyArmySoldierInfos(reply);
    };
    // The table is moved away here, so fields have to be filled before this line.
    HomeSceneSeams::setBattle(std::move(battle));
    ArmyManager::setArmyIconHook(setIcon);
    BattleConfigurationManager::setArmyAddRatesHook([](float reputation, float robbed, float experience) {
        BArmySoldiersManager::getInstance()->setArmyAddRates(reputation, robbed, experience);
    });

    // The launch's replies fill the battle's sides.
    HomeBattleLaunch::BattleSide side;
    // Argument order differs between the callbacks: soldier replies come before the group,
    // building replies after it. Each lambda keeps the order of the manager method it forwards to.
    side.initBSoldierInfos = [](const Json::Value& reply, int group) {
        BSoldiersManager::getInstance()->initBSoldierInfos(reply, group);
    };
    side.initBattleBuildingInfos = [](int group, const Json::Value& reply) {
        BBuildingsManager::getInstance()->initBattleBuildingInfos(group, reply);
    };
    side.initArmySoldierInfos = [](const Json::Value& reply, int group) {
        BArmySoldiersManager::getInstance()->initArmySoldierInfos(reply, group);
    };
    // Forwards to the same setter as the configuration hook above, so whichever runs last decides
    // the rates.
    side.setArmyAddRates = [](float reputation, float robbed, float experience) {
        BArmySoldiersManager::getInstance()->setArmyAddRates(reputation, robbed, experience);
    };
    side.setArmyExist = [](bool exist) { BArmySoldiersManager::getInstance()->setArmyExist(exist); };
    side.initEnemyBSoldierInfos_PVE = [](const Json::Value& reply) {
        BSoldiersManager::getInstance()->initEnemyBSoldierInfos_PVE(reply);
    };
    side.initBattleBuildingInfosForPVE = [](int group, const Json::Value& reply) {
        BBuildingsManager::getInstance()->initBattleBuildingInfosForPVE(group, reply);
    };
    HomeBattleLaunch::setBattleSide(std::move(side));
}

}  // namespace BattleSeamsWiring
