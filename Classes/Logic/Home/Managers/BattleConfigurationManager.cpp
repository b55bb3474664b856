/*
 * Keeps the player's and the enemy's battle lineup, the list of soldiers the player can add, and
 * the countdown for finding a rival. Server replies fill both lineups through one reader. The own
 * lineup is then edited by hero slot and soldier type, and is matched against the real army
 * whenever it is read. Adding a soldier goes by index into the available list, so that list must
 * have been built first. The army addition rates from the own reply are not stored but passed on
 * through a hook.
 */
#include "Logic/Home/Managers/BattleConfigurationManager.h"

#include <algorithm>

#include "Logic/Home/Managers/SoldiersManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

// Kept outside the manager, so the hook can be set before the manager exists and is not lost with
// it.
struct AddRatesHook {
    std::function<void(float, float, float)> fn;
    bool loggedUnwired = false;
};

AddRatesHook& addRatesHook() {
    static AddRatesHook hook;
    return hook;
}

// The head icon of a soldier type at a level from the look table, either list; "" when the type
// has no row or the level is outside the list.
std::string soldierIcon(int type, int level, bool maxList) {
    const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(type);
    if (!row) {
        gLogf(eLogJson, "FAILED @ [Lineup] soldier type {} has no look row", type);
        return "";
    }
    // The two lists give different icons for the same level: server lineups use the max list,
    // while the refreshed own lineup and the available list use the other.
    const std::string& icon =
        SoldiersInstituteInfo::atLevel(maxList ? row->maxPicHeadIconNames : row->picHeadIconNames, level);
    if (icon.empty())
        gLogf(eLogJson, "FAILED @ [Lineup] soldier type {} has no icon of level {}", type, level);
    return icon;
}

}  // namespace

// A reset also drops the hook and its logged flag, so the hook must be set again afterwards.
GAME_JOIN_RESET("BattleConfigurationManager", [] {
    Singleton<BattleConfigurationManager>::release();
    addRatesHook() = AddRatesHook();
});
// This release leaves the hook in place, unlike the reset above.
[[maybe_unused]] static const bool joinedRelease = SceneRegistry::defineRelease(
    "BattleConfigurationManager", [] { Singleton<BattleConfigurationManager>::release(); });

void BattleConfigurationManager::readLineup(const Json::Value& reply, sBattleConfigurationInfo& out,
                                            bool own) {
    using namespace JsonAccess;
    // The target is a member that is filled again with each reply, so the old entries must go
    // first.
    out.heroes.clear();
    out.soldiers.clear();
    out.mainLevel = getInt(reply, "mainLevel");
    out.mainHP = getInt(reply, "mainHP");
    out.mainDF = getInt(reply, "mainDF");
    out.wallHP = getInt(reply, "wallHP");
    out.wallDF = getInt(reply, "wallDF");
    out.resHP = getInt(reply, "resHP");
    out.resDF = getInt(reply, "resDF");
    const Json::Value& heroes = getArray(reply, "heros");
    // The own lineup gets a fixed number of slots even when the reply lists fewer heroes, because
    // heroes are later placed and removed by slot.
    const unsigned heroCount = own ? static_cast<unsigned>(kHeroSlots) : heroes.size();
    for (unsigned i = 0; i < heroCount; ++i) {
        const Json::Value& h = element(heroes, i);
        sPrewarHeroInfo hero;
        hero.id = getInt64(h, "id");
        hero.type = getInt(h, "type");
        hero.level = getInt(h, "level");
        hero.quality = getInt(h, "quality");
        // Enemy ids 7, 0 and 9 give two heroes, whereas the own lineup keeps the 0 in its place as
        // a free slot for insertBattleHeroType.
        if (own || hero.id > 0) out.heroes.push_back(hero);
    }
    for (const Json::Value& s : getArray(reply, "soldiers")) {
        sPrewarSoldiersInfo soldier;
        soldier.type = getInt(s, "type");
        soldier.level = getInt(s, "level");
        soldier.count = getInt(s, "count");
        soldier.icon = soldierIcon(soldier.type, soldier.level, true);
        out.soldiers.push_back(std::move(soldier));
    }
    out.icon = getInt(reply, "icon");
}

void BattleConfigurationManager::setBattleConfigurationInfoToLib(const Json::Value& reply) {
    readLineup(reply, own, true);
    const Json::Value& additions = JsonAccess::getArray(reply, "additions");
    // The rates are passed on in the order of the reply's array.
    const float rates[3] = {static_cast<float>(JsonAccess::toDouble(JsonAccess::element(additions, 0))),
                            static_cast<float>(JsonAccess::toDouble(JsonAccess::element(additions, 1))),
                            static_cast<float>(JsonAccess::toDouble(JsonAccess::element(additions, 2)))};
    AddRatesHook& hook = addRatesHook();
    // Without a hook the rates are dropped, not saved for later; the flag limits the log to one
    // line until a reset.
    if (hook.fn) {
        hook.fn(rates[0], rates[1], rates[2]);
    } else if (!hook.loggedUnwired) {
        hook.loggedUnwired = true;
        gLogAlwaysf("FAILED @ [Lineup] army additions not handed on: no battle army-soldier manager wired");
    }
}

void BattleConfigurationManager::setEnemyBattleConfigurationInfoToLib(const Json::Value& reply) {
    readLineup(reply, enemy, false);
}

void BattleConfigurationManager::refreshOwnSoldiers() {
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    for (sPrewarSoldiersInfo& entry : own.soldiers) {
        // A negative type marks an empty place. It gets a count of 0 and so falls to the removal
        // below, as does a type with no soldiers left in the army.
        entry.count = entry.type < 0 ? 0 : soldiers->getSoldierNumFromArmy(entry.type);
        if (entry.type < 0) continue;
        entry.level = soldiers->getSoldierCurLevel(entry.type);
        // At a level of 0 or less the earlier icon stays.
        if (entry.level > 0) entry.icon = soldierIcon(entry.type, entry.level, false);
    }
    own.soldiers.erase(std::remove_if(own.soldiers.begin(), own.soldiers.end(),
                                      [](const sPrewarSoldiersInfo& e) { return e.count == 0; }),
                       own.soldiers.end());
}

// Returns the live lineup, so what the caller changes in it stays. The refresh may drop entries,
// so positions from an earlier read may no longer fit.
sBattleConfigurationInfo& BattleConfigurationManager::getBattleConfigurationInfo() {
    refreshOwnSoldiers();
    return own;
}

// Gives the caller a copy, which later edits of the lineup do not touch.
void BattleConfigurationManager::getBattleInfo(sBattleConfigurationInfo& out) {
    refreshOwnSoldiers();
    out = own;
    out.soldiers.erase(std::remove_if(out.soldiers.begin(), out.soldiers.end(),
                                      [](const sPrewarSoldiersInfo& e) { return e.type < 0; }),
                       out.soldiers.end());
}

// Looks through all slots for a duplicate before filling the first free one, so a hero can't stand
// twice. An id of 0 is refused too, since it either matches a free slot or finds none. Just the id
// is written, not type, level or quality.
bool BattleConfigurationManager::insertBattleHeroType(long long heroId) {
    for (const sPrewarHeroInfo& h : own.heroes)
        if (h.id == heroId) return false;
    for (sPrewarHeroInfo& h : own.heroes) {
        if (h.id == 0) {
            h.id = heroId;
            return true;
        }
    }
    return false;
}

// Takes the slot index, not a hero id. The slot is reset in place instead of erased, so the other
// heroes keep their positions.
bool BattleConfigurationManager::deleteBattleHeroType(long long slot) {
    if (slot < 0 || slot >= static_cast<long long>(own.heroes.size())) return false;
    sPrewarHeroInfo& h = own.heroes[static_cast<std::size_t>(slot)];
    if (h.id == 0) return false;
    h = sPrewarHeroInfo();
    return true;
}

// One hero is enough; soldiers play no part.
bool BattleConfigurationManager::isHaveBattleConfiguration() const {
    return std::any_of(own.heroes.begin(), own.heroes.end(),
                       [](const sPrewarHeroInfo& h) { return h.id != 0; });
}

// n is a position in the list last built by getNewSoldiersMessage: with 3 entries, 0 to 2 are
// accepted. A type already in the lineup is refused.
bool BattleConfigurationManager::insertBattleSoldiersType(int n) {
    if (n < 0 || n >= static_cast<int>(available.size())) {
        gLogf(eLogJson, "FAILED @ [Lineup] no available soldier entry {} of {}", n, available.size());
        return false;
    }
    const sPrewarSoldiersInfo& add = available[static_cast<std::size_t>(n)];
    if (own.soldiers.size() >= kMaxSoldierEntries) return false;
    for (const sPrewarSoldiersInfo& e : own.soldiers)
        if (e.type == add.type) return false;
    for (sPrewarSoldiersInfo& e : own.soldiers) {
        // An empty place is reused before the list grows.
        if (e.type < 0) {
            e = add;
            return true;
        }
    }
    own.soldiers.push_back(add);
    return true;
}

bool BattleConfigurationManager::deleteBattleSoldiersType(int soldierType) {
    auto it = std::find_if(own.soldiers.begin(), own.soldiers.end(),
                           [soldierType](const sPrewarSoldiersInfo& e) { return e.type == soldierType; });
    if (it == own.soldiers.end()) return false;
    // Erased for real, so later entries move up, unlike the hero slots.
    own.soldiers.erase(it);
    return true;
}

// Rebuilds the list from the current army on each call. The returned reference is to the member
// itself, so the next call changes its contents and the indices insertBattleSoldiersType takes.
std::vector<sPrewarSoldiersInfo>& BattleConfigurationManager::getNewSoldiersMessage() {
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    available.clear();
    for (SoldierType type : soldiers->getSoldierTypesInCurArmy()) {
        sPrewarSoldiersInfo entry;
        entry.type = static_cast<int>(type);
        entry.level = soldiers->getSoldierCurLevel(type);
        entry.count = soldiers->getSoldierNumFromArmy(type);
        entry.icon = soldierIcon(entry.type, entry.level, false);
        const SoldiersDetailsInfo* row = soldiers->getSoldierInfo(type, entry.level);
        // Without a details row the entry is still offered, with a fighting value of 0.
        entry.fighting = row ? row->fighting : 0;
        available.push_back(std::move(entry));
    }
    return available;
}

float BattleConfigurationManager::startFindRivalCDRollBackTime() {
    // The constant is turned into milliseconds: 30 gives 30000.
    findRivalCD = static_cast<float>(TableConstant::getInstance()->getNumById(36)) * 1000.0f;
    return findRivalCD;
}

void BattleConfigurationManager::update(float dt) {
    // A negative value means that no countdown is running.
    if (findRivalCD < 0.0f) return;
    findRivalCD -= dt * 1000.0f;
    // Any overshoot is set to exactly -1: 10 ms left and a frame of 0.016 s give -6, which becomes
    // -1.
    if (findRivalCD < 0.0f) setFindRivalCDRollBackTime(-1.0f);
}

// Rates that arrived before the hook was set are not sent again; the next own lineup reply brings
// new ones.
void BattleConfigurationManager::setArmyAddRatesHook(std::function<void(float, float, float)> hook) {
    addRatesHook().fn = std::move(hook);
}
