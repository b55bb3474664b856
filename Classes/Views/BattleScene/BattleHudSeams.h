#pragma once
// What the battle HUD asks of battle rules that are wired in at launch: sending one of our soldiers
// onto the field, the cool-down between two sends of a record, and a hero starting its big skill.
// An unfilled member logs once and does the default named beside it.

#include <functional>

class Hero;

namespace BattleHudSeams {

struct Hooks {
    // Our soldier record `index` sends one soldier; true when one went (the record counts it).
    // Unfilled: nothing is sent.
    std::function<bool(int index)> deploySoldier;
    // Seconds between two sends of our record `index`. Unfilled: the "cd" of the record's soldier
    // row (type, level), 0 without one.
    std::function<float(int index)> soldierCoolDown;
    // Our hero starts its big skill. Unfilled: its machine is forced into the hero skill state.
    std::function<void(Hero* hero)> castBigSkill;
    // Our army support's icon id. Unfilled: 1.
    std::function<int()> armyIconId;
    // The water crystal every enemy soldier of the battle carries. Unfilled: 0.
    std::function<int()> enemySoldiersWaterCrystal;
    // The drops hold still / go on around a big-skill cut-in. Unfilled: nothing.
    std::function<void()> pauseDrops;
    std::function<void()> resumeDrops;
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

bool deploySoldier(int index);
float soldierCoolDown(int index);
void castBigSkill(Hero* hero);
int armyIconId();
int enemySoldiersWaterCrystal();
void pauseDrops();
void resumeDrops();
bool isArmyExist();
double armyExpAddRate();
double armyRobResAddRate();
double armyReputationAddRate();
int ourArmySoldiersNum();

}  // namespace BattleHudSeams
