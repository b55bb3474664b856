#pragma once
// The battle launch from the home screen: the set-up dialog sends the first requests of a chain
// with one of the home scene's three battle handlers as callback (campaign, raid, world boss);
// the handlers fill the battle-side managers from the line-up and army-support replies, ask the
// detail of every battle hero (1502), and after the last detail switch to the transfer scene.
// A campaign level's info reply (2001) loads its enemy side before the level dialog shows.
//
// The soldier, building and army-support managers of the battle are reached through the pieces
// below; a piece nobody filled logs once and the chain goes on without it.

#include <json/value.h>

#include <functional>

class Dialog;

namespace battlecmd {
enum : int {
    CMD_PVE_LEVEL_INFO = 2001,
    CMD_MINE_GROUP_SUPPORT_INFO = 1098,
    CMD_GET_FIGHT_CONFIGURATION = 2002,
    CMD_SAVE_HERO_CONFIG = 2003,
    CMD_SAVE_SOLDIER_CONFIG = 2004,
    CMD_FIND_RIVAL = 2007,
    CMD_PVP_START = 2008,
    CMD_WORLD_BOSS_ATTACK = 2053,
    CMD_WORLD_BOSS_TREND = 2056,
};
}  // namespace battlecmd

namespace HomeBattleLaunch {

// Group 0 is the player's side, 1 the enemy's.
struct BattleSide {
    std::function<void(const Json::Value& reply, int group)> initBSoldierInfos;
    std::function<void(int group, const Json::Value& reply)> initBattleBuildingInfos;
    std::function<void(const Json::Value& reply, int group)> initArmySoldierInfos;
    // The own line-up's "additions": reputation, robbed resources, experience.
    std::function<void(float, float, float)> setArmyAddRates;
    std::function<void(bool)> setArmyExist;
    // The enemy side of a campaign level, from its level info reply.
    std::function<void(const Json::Value& reply)> initEnemyBSoldierInfos_PVE;
    std::function<void(int group, const Json::Value& reply)> initBattleBuildingInfosForPVE;
};

void setBattleSide(BattleSide side);
const BattleSide& battleSide();

// The level dialog's list rebuild ("PVEInfoDialog"'s refreshScrollView), run each time it is
// shown by the level info reply or by the set-up dialog's return; unset, it logs once.
void setLevelDialogRefresh(std::function<void(Dialog*)> refresh);
void refreshLevelDialog(Dialog* level);

}  // namespace HomeBattleLaunch
