#pragma once
// What the battle reads of the player state: the kind of battle being fought, the campaign
// level and whether analytics are on. One narrow door, so the rules never reach into the home
// managers directly.

#include <string>

namespace BattleContext {

// A BattleKind value (-1 no battle, 0 raid, 1 campaign, 2 world boss).
int battleType();
bool isWorldBoss();
int campaignLevel();
bool isOuterNet();

// Stand-in values, used until the player-state managers answer (tests set them here).
void setBattleType(int type);
void setCampaignLevel(int level);
void setOuterNet(bool on);

}  // namespace BattleContext
