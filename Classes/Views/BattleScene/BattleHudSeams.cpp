#include "Views/BattleScene/BattleHudSeams.h"

#include <set>
#include <string>

#include "Logic/Base/StateID.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/Hero.h"
#include "Tables/TableSoldiersDetails.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace BattleHudSeams {
namespace {
struct State {
    Hooks hooks;
    std::set<std::string> noted;
};
State& state() {
    static State s;
    return s;
}
GAME_JOIN_RESET("BattleHudSeams", [] { state() = State{}; });

void unwired(const char* name) {
    if (state().noted.insert(name).second)
        gLogAlwaysf("WARNING @ [BattleHudSeams] --- {} is not wired; the default runs", name);
}
}  // namespace

void set(Hooks hooks) {
    state().hooks = std::move(hooks);
}

const Hooks& get() {
    return state().hooks;
}

bool deploySoldier(int index) {
    if (state().hooks.deploySoldier) return state().hooks.deploySoldier(index);
    unwired("deploySoldier");
    return false;
}

float soldierCoolDown(int index) {
    if (state().hooks.soldierCoolDown) return state().hooks.soldierCoolDown(index);
    unwired("soldierCoolDown");
    const std::vector<BSoldierInfo*>& records =
        BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur);
    if (index < 0 || index >= static_cast<int>(records.size())) return 0;
    const SoldiersDetailsInfo* row =
        TableSoldiersDetails::getInstance()->TryGetTableItemByID(records[index]->type, records[index]->level);
    return row && row->cd > 0 ? row->cd : 0;
}

void castBigSkill(Hero* hero) {
    if (!hero) return;
    if (state().hooks.castBigSkill) return state().hooks.castBigSkill(hero);
    unwired("castBigSkill");
    if (StateMachine* machine = hero->getStateMachine()) machine->setCurStateById(eStateHeroSkill, true);
}

int armyIconId() {
    if (state().hooks.armyIconId) return state().hooks.armyIconId();
    unwired("armyIconId");
    return 1;
}

int enemySoldiersWaterCrystal() {
    if (state().hooks.enemySoldiersWaterCrystal) return state().hooks.enemySoldiersWaterCrystal();
    unwired("enemySoldiersWaterCrystal");
    return 0;
}

void pauseDrops() {
    if (state().hooks.pauseDrops) return state().hooks.pauseDrops();
    unwired("pauseDrops");
}

void resumeDrops() {
    if (state().hooks.resumeDrops) return state().hooks.resumeDrops();
    unwired("resumeDrops");
}

bool isArmyExist() {
    if (state().hooks.isArmyExist) return state().hooks.isArmyExist();
    unwired("isArmyExist");
    return false;
}

namespace {
double rate(const std::function<double()>& fn, const char* name) {
    if (fn) return fn();
    unwired(name);
    return 0;
}
}  // namespace

double armyExpAddRate() {
    return rate(state().hooks.armyExpAddRate, "armyExpAddRate");
}

double armyRobResAddRate() {
    return rate(state().hooks.armyRobResAddRate, "armyRobResAddRate");
}

double armyReputationAddRate() {
    return rate(state().hooks.armyReputationAddRate, "armyReputationAddRate");
}

int ourArmySoldiersNum() {
    if (state().hooks.ourArmySoldiersNum) return state().hooks.ourArmySoldiersNum();
    unwired("ourArmySoldiersNum");
    int n = 0;
    for (const BSoldierInfo* info : BArmySoldiersManager::getInstance()->getArmySoldierInfos(eBattleGroupOur))
        n += info->count;
    return n;
}

}  // namespace BattleHudSeams
