#pragma once
// What the battle reads of the player state: the kind of battle being fought, the campaign level
// and whether analytics are on. One narrow door, so the rules do not reach into the home
// managers all over.

namespace BattleContext {

// A BattleKind value (-1 no battle, 0 raid, 1 campaign, 2 world boss).
int battleType();
bool isWorldBoss();
int campaignLevel();
bool isOuterNet();

}  // namespace BattleContext
