/*
 * Turns the server's raid-report replies into lists of report records and keeps the flag for new
 * reports. Both list setters go through readList, which replaces the target list and lets each
 * record fill itself from its JSON element. The hint flag comes from a separate reply and is not
 * touched when a list is loaded.
 */
#include "Logic/Home/Managers/BattleReportManager.h"

#include <algorithm>
#include <climits>

#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("BattleReportManager", [] { Singleton<BattleReportManager>::release(); });
// Registration happens as a side effect of initialising this constant; nothing reads its value,
// hence the maybe_unused.
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("BattleReportManager", [] { Singleton<BattleReportManager>::release(); });

void BattleReportDetail::setByJsonData(const Json::Value& value) {
    using namespace JsonAccess;
    id = getInt64(value, "id");
    pid = getInt64(value, "pid");
    nickyName = getString(value, "nickyName");
    partyName = getString(value, "partyName");
    // Honour comes as a 64-bit number; an absurd one saturates rather than wraps.
    honor = static_cast<int>(std::clamp<long long>(getInt64(value, "honor"), INT_MIN, INT_MAX));
    // Emptied first, as hero is below, so that filling the same record twice replaces its entries
    // instead of appending to them.
    soldier.clear();
    for (const Json::Value& s : getArray(value, "soldier")) {
        sSoldiers one;
        one.soldierType = getInt(s, "soldierType");
        one.soldierLevel = getInt(s, "soldierLevel");
        one.soldierCount = getInt(s, "soldierCount");
        soldier.push_back(one);
    }
    hero.clear();
    for (const Json::Value& h : getArray(value, "hero")) {
        sHeroes one;
        one.heroType = getInt(h, "heroType");
        one.heroLevel = getInt(h, "heroLevel");
        one.heroQuality = getInt(h, "heroQuality");
        hero.push_back(one);
    }
    gold = getInt(value, "gold");
    crystal = getInt(value, "crystal");
    magicCrystal = getInt(value, "magicCrystal");
    time = getInt64(value, "time");
    status = getInt(value, "status");
    star = getInt(value, "star");
    pvpHonor = getInt64(value, "pvpHonor");
    revenge = getInt(value, "revenge");
    partyIcon = getInt(value, "partyIcon");
    useIcon = getInt(value, "useIcon");
}

// The old list is dropped before parsing, so a reply without reports leaves it empty. Reports keep
// the order of the reply.
void BattleReportManager::readList(const Json::Value& reply, std::vector<BattleReportDetail>& list) {
    list.clear();
    for (const Json::Value& element : JsonAccess::getArray(reply, "report")) {
        BattleReportDetail report;  // fresh per report: no entries carried over from the previous one
        report.setByJsonData(element);
        list.push_back(std::move(report));
    }
}

void BattleReportManager::setByJsonDataInDefendList(const Json::Value& reply) {
    readList(reply, defendList);
}

void BattleReportManager::setByJsonDataInAttackList(const Json::Value& reply) {
    readList(reply, attackList);
}

void BattleReportManager::setShowHintByJsonData(const Json::Value& reply) {
    // The default of -1 sends a reply without a status to the last branch, so it cannot pass for
    // status 0 and raise the flag.
    const int status = JsonAccess::getInt(reply, "status", -1);
    if (status == 0) {
        showHint = true;
    } else if (status == 1) {
        showHint = false;
    } else {
        gLogf(eLogJson, "FAILED @ [Report] hint status {} is neither 0 nor 1; flag kept", status);
    }
}
