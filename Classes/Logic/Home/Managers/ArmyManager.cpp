/*
 * Holds the army data that replies bring and answers lookups on it. Full army records sit in one
 * list that owns them, and ownArmy only points into that list, so replacing or freeing an entry
 * has to move or clear that pointer first. Recommended armies and the two support lists are freed
 * and rebuilt by each reply, while the top list, awards and donations change only when the reply's
 * result is 0. The award reply creates the donation options that a later donation reply updates by
 * index. Display texts and table constants are read once, in the constructor.
 */
#include "Logic/Home/Managers/ArmyManager.h"

#include <algorithm>

#include "Tables/TableConstant.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

struct IconHook {
    std::function<void(int, int)> fn;
    bool loggedUnwired = false;
};

// A function-local static is built on first use, so setting the hook does not depend on static
// initialisation order, and the hook outlives the manager.
IconHook& iconHook() {
    static IconHook hook;
    return hook;
}

template <class T>
void freeAll(std::vector<T*>& list) {
    for (T* p : list) delete p;
    list.clear();
}

// The caller owns the record. With members, curPlayer is the length of the players list and the
// reply's own curPlayer is not read; without them, it comes from the reply and members stays
// empty.
sArmyInfo* readArmy(const Json::Value& v, bool withMembers) {
    using namespace JsonAccess;
    auto* army = new sArmyInfo();
    army->parid = getInt64(v, "parid");
    army->name = getString(v, "name");
    army->icon = getInt(v, "icon");
    army->dec = getString(v, "dec");
    army->openStatus = getInt(v, "openStatus");
    army->honor = getInt64(v, "honor");
    army->curHonor = getInt64(v, "curHonor");
    if (!withMembers) {
        army->curPlayer = getInt(v, "curPlayer");
        return army;
    }
    for (const Json::Value& p : getArray(v, "players")) {
        auto* member = new sArmyMemberInfo();
        member->pid = getInt64(p, "pid");
        member->nickyName = getString(p, "nickyName");
        member->role = getInt(p, "role");
        member->honor = getInt64(p, "honor");
        member->rankingChange = getInt(p, "rankingChange");
        member->donation = getInt(p, "donation");
        army->members.push_back(member);
    }
    army->curPlayer = static_cast<int>(army->members.size());
    return army;
}

eDonate readDonate(const Json::Value& v) {
    using namespace JsonAccess;
    eDonate d;
    d.level = getInt(v, "level");
    d.curDonation = getInt64(v, "curDonation");
    d.nextDonation = getInt64(v, "nextDonation");
    d.addPercent = getFloat(v, "addPercent");
    return d;
}

// The last element of the list counts; an empty list gives nothing.
sArmyReward readLastReward(const Json::Value& list) {
    using namespace JsonAccess;
    sArmyReward r;
    const unsigned n = size(list);
    if (n == 0) return r;
    const Json::Value& last = element(list, n - 1);
    r.gold = getInt(last, "gold");
    r.crystal = getInt(last, "crystal");
    r.magicCrystal = getInt(last, "magicCrystal");
    r.rune = getInt(last, "rune");
    return r;
}

// Returns a reference, so the fallback has to be static: a local string would be gone before the
// caller copies it.
const std::string& textOf(const std::array<std::string, 3>& texts, int value, const char* what) {
    static const std::string empty;
    if (value < 0 || value >= static_cast<int>(texts.size())) {
        gLogf(eLogJson, "FAILED @ [Army] {} {} is outside 0-2", what, value);
        return empty;
    }
    return texts[static_cast<std::size_t>(value)];
}

}  // namespace

// The reset also drops the icon hook, which must then be set again, and re-arms the unwired
// message; the scene release below leaves the hook in place.
GAME_JOIN_RESET("ArmyManager", [] {
    Singleton<ArmyManager>::release();
    iconHook() = IconHook();
});
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("ArmyManager", [] { Singleton<ArmyManager>::release(); });

sArmyInfo::~sArmyInfo() {
    freeAll(members);
}

ArmyManager::ArmyManager() {
    LanguageManager* texts = LanguageManager::getInstance();
    // The state ids run downwards, so open status 0 shows text 881 and 2 shows 879; the role ids
    // run upwards.
    const int stateIds[3] = {881, 880, 879};
    const int roleIds[3] = {921, 922, 923};
    for (std::size_t i = 0; i < 3; ++i) {
        stateTexts[i] = texts->getStrByID(stateIds[i]);
        roleTexts[i] = texts->getStrByID(roleIds[i]);
        donateNames[i] = texts->getStrByID(950 + static_cast<int>(i));
        donateAddNames[i] = texts->getStrByID(964 + static_cast<int>(i));
    }
    const TableConstant* constants = TableConstant::getInstance();
    // Both arrays fill in step: index 2 takes constant 140 for the number and 146 for the
    // contribution.
    for (std::size_t i = 0; i < 6; ++i) {
        donateNums[i] = constants->getNumById(138 + static_cast<int>(i));
        donateContributions[i] = constants->getNumById(144 + static_cast<int>(i));
    }
    for (std::size_t i = 0; i < 3; ++i) thresholds[i] = constants->getNumById(154 + static_cast<int>(i));
}

ArmyManager::~ArmyManager() {
    freeArmies();
    freeAll(recommended);
    freeAll(supports);
    freeAll(mineSupports);
}

void ArmyManager::freeArmies() {
    // Cleared first because it points at an entry of the list being freed.
    ownArmy = nullptr;
    freeAll(armies);
}

void ArmyManager::setApplicationCDTimeByJsonData(const Json::Value& reply) {
    supportCD = std::max<long long>(0, JsonAccess::getInt64(reply, "cd"));
    supportCDPrice = JsonAccess::getInt(reply, "rune");
}

void ArmyManager::setArmyInfoByJsonData(const Json::Value& reply) {
    sArmyInfo* army = readArmy(reply, true);
    // A known parid is replaced at its place in the list, so a repeated reply adds no second entry
    // and the order stays. Pointers to the old record end here.
    auto same = std::find_if(armies.begin(), armies.end(),
                             [army](const sArmyInfo* a) { return a->parid == army->parid; });
    if (same != armies.end()) {
        // Moved before the delete; otherwise ownArmy would be left pointing at freed memory.
        if (ownArmy == *same) ownArmy = army;
        delete *same;
        *same = army;
    } else {
        armies.push_back(army);
    }
    // Covers the player's own army arriving for the first time, when ownArmy has no entry to point
    // at yet.
    if (army->parid == ownArmyId) ownArmy = army;
}

void ArmyManager::setRecommendArmyListByJsonData(const Json::Value& reply) {
    freeAll(recommended);
    for (const Json::Value& v : JsonAccess::getArray(reply, "parties"))
        recommended.push_back(readArmy(v, false));
}

void ArmyManager::setTopArmyListByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    // A reply without a result reads as -1 and counts as failed, so the previous list is kept.
    if (getInt(reply, "result", -1) != 0) return;
    topList.clear();
    for (const Json::Value& v : getArray(reply, "parties")) {
        sOneArmyInfo row;
        row.parid = getInt64(v, "parid");
        row.name = getString(v, "name");
        row.openStatus = getInt(v, "openStatus");
        row.icon = getInt(v, "icon");
        row.curHonor = getInt64(v, "curHonor");
        row.curPlayer = getInt(v, "curPlayer");
        row.change = getInt(v, "change");
        row.ranking = getInt64(v, "ranking");
        topList.push_back(std::move(row));
    }
}

void ArmyManager::setArmyApplicationByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    applications.clear();
    for (const Json::Value& v : getArray(reply, "joinList")) {
        sArmyApplicationInfo a;
        a.jid = getInt64(v, "jid");
        a.pid = getInt64(v, "pid");
        a.nickyName = getString(v, "nickyName");
        a.honor = getInt64(v, "honor");
        applications.push_back(std::move(a));
    }
}

void ArmyManager::deleteArmyApplicationInfoByJid(long long jid) {
    auto it = std::find_if(applications.begin(), applications.end(),
                           [jid](const sArmyApplicationInfo& a) { return a.jid == jid; });
    if (it != applications.end()) applications.erase(it);
}

void ArmyManager::setAwardByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    if (getInt(reply, "result", -1) != 0) return;
    award.donates.clear();
    for (const Json::Value& v : getArray(reply, "additions")) award.donates.push_back(readDonate(v));
    award.everydayRewardStatus = getInt(reply, "everydayRewardStatus");
    award.everyweekRewardStatus = getInt(reply, "everyweekRewardStatus");
    award.everydayReward = readLastReward(getArray(reply, "everydayReward"));
    award.everyweekReward = readLastReward(getArray(reply, "everyweekReward"));
}

void ArmyManager::setDonateByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    if (getInt(reply, "result", -1) != 0) return;
    // The index refers to the options loaded by setAwardByJsonData, so while that list is empty
    // every index is rejected. With three options, 0 to 2 pass and 3 is logged and dropped. The
    // option's new figures are read from the top level of the reply.
    const int index = getInt(reply, "index", -1);
    if (index < 0 || index >= static_cast<int>(award.donates.size())) {
        gLogf(eLogJson, "FAILED @ [Army] donation index {} names no option", index);
        return;
    }
    award.donates[static_cast<std::size_t>(index)] = readDonate(reply);
    donation = getInt64(reply, "donation");
}

void ArmyManager::setSupportListByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    freeAll(supports);
    for (const Json::Value& v : getArray(reply, "helpList")) {
        auto* s = new ArmySupportInfo();
        s->pid = getInt64(v, "pid");
        s->nickyName = getString(v, "nickyName");
        s->populace = getInt(v, "populace");
        s->maxPopulace = getInt(v, "maxPopulace");
        s->time = getInt64(v, "time");
        s->dec = getString(v, "dec");
        s->acceptCount = getInt(v, "acceptCount");
        supports.push_back(s);
    }
}

void ArmyManager::setMineGroupSupportSoldierListByJsonData(const Json::Value& reply) {
    using namespace JsonAccess;
    freeAll(mineSupports);
    long long total = 0;
    for (const Json::Value& v : getArray(reply, "soldiers")) {
        auto* s = new sArmyMineGroupSupportInfo();
        s->type = getInt(v, "type");
        s->level = getInt(v, "level");
        s->count = getInt(v, "count");
        total += s->count;
        mineSupports.push_back(s);
    }
    // Summed in 64 bits and then cut to the int range: two counts of 2,000,000,000 make
    // 4,000,000,000, stored as 2,147,483,647. A negative sum becomes 0.
    mineSupportTotal = static_cast<int>(std::clamp<long long>(total, 0, 0x7fffffff));
    const int icon = getInt(reply, "icon");
    IconHook& hook = iconHook();
    // Without a hook the icon is dropped, not kept for later, and only the first such reply is
    // logged until a reset.
    if (hook.fn) {
        hook.fn(0, icon);
    } else if (!hook.loggedUnwired) {
        hook.loggedUnwired = true;
        gLogAlwaysf("FAILED @ [Army] support icon {} not handed on: no battle army-soldier manager wired",
                    icon);
    }
}

// The manager keeps ownership, and the pointer ends when that army's record is replaced or freed.
// Null means no such army is held.
sArmyInfo* ArmyManager::getArmyInfoById(long long parid) const {
    for (sArmyInfo* a : armies)
        if (a->parid == parid) return a;
    return nullptr;
}

std::string ArmyManager::getArmyIconStringByType(int icon) {
    return fmt::format("newArmyIcon1/ArmyIcon_{}.png", icon);
}

std::string ArmyManager::getArmyStateStringByType(int openStatus) const {
    return textOf(stateTexts, openStatus, "open status");
}

std::string ArmyManager::getArmyRoleStringByType(int role) const {
    return textOf(roleTexts, role, "role");
}

std::string ArmyManager::getDonateNameByIndex(int index) const {
    return textOf(donateNames, index, "donation");
}

std::string ArmyManager::getDonateAddNameByIndex(int index) const {
    return textOf(donateAddNames, index, "donation bonus");
}

// Writes the kinds with a non-zero amount to out without gaps and returns how many, so out needs
// room for 4 ints. Kinds 0 to 3 follow the order of the amounts array: 100, 0, 5, 0 writes 0 and 2
// and returns 2. A null out or an unknown set returns 0 and writes nothing.
int ArmyManager::getAwardIconInfo(int* out, int set) const {
    if (out == nullptr || (set != 0 && set != 1)) return 0;
    const sArmyReward& r = set == 0 ? award.everydayReward : award.everyweekReward;
    const int amounts[4] = {r.gold, r.crystal, r.magicCrystal, r.rune};
    int n = 0;
    for (int kind = 0; kind < 4; ++kind)
        if (amounts[kind] != 0) out[n++] = kind;
    return n;
}

void ArmyManager::setArmyIconHook(std::function<void(int group, int icon)> hook) {
    iconHook().fn = std::move(hook);
}
