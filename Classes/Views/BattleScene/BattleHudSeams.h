#pragma once
// What the battle HUD and the result dialog ask of our army support, wired in at launch. An
// unfilled member logs once and does the default named beside it.

#include <functional>

namespace BattleHudSeams {

struct Hooks {
    // Our army support's icon id. Unfilled: 1.
    std::function<int()> armyIconId;
    // Our army support, as the result dialog reads it. Unfilled: no army (rates 0, not a member),
    // the soldier count from our army soldier records.
    std::function<bool()> isArmyExist;
    std::function<double()> armyExpAddRate;
    std::function<double()> armyRobResAddRate;
    std::function<double()> armyReputationAddRate;
    std::function<int()> ourArmySoldiersNum;
};

void set(Hooks hooks);
const Hooks& get();

int armyIconId();
bool isArmyExist();
double armyExpAddRate();
double armyRobResAddRate();
double armyReputationAddRate();
int ourArmySoldiersNum();

}  // namespace BattleHudSeams
