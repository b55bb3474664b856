/*
 * Forwards the battle views' questions about army support to the hooks given to set(), and answers
 * with a default where a hook is empty. One shared State holds the hooks and the names already
 * warned about. set() replaces all hooks at once, so a member left empty in the new set falls back
 * to its default.
 */
#include "Views/BattleScene/BattleHudSeams.h"

#include <set>
#include <string>

#include "Logic/Battle/BArmySoldiersManager.h"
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
    // insert() reports true only for a name not yet in the set, so a missing hook warns once until
    // the reset entry empties the set.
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

int armyIconId() {
    if (state().hooks.armyIconId) return state().hooks.armyIconId();
    unwired("armyIconId");
    return 1;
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
    // Adds up the records' counts: 10, 5 and 0 give 15.
    int n = 0;
    for (const BSoldierInfo* info : BArmySoldiersManager::getInstance()->getArmySoldierInfos(eBattleGroupOur))
        n += info->count;
    return n;
}

}  // namespace BattleHudSeams
