/*
 * Keeps the account and session data that server replies deliver: the server list, the player's
 * profile, store items, replies parked by command, notes about new buildings or soldiers, and the
 * battle sheets to unload. A user info reply is split here, with profile values staying in this
 * manager and resources going to FinancesManager. The server entries are owned through raw
 * pointers and the current server points at one of them, so it is set to null before they are
 * deleted.
 */
#include "Logic/Home/Managers/UserManager.h"

#include "Logic/Home/Managers/FinancesManager.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/Analytics.h"

namespace {

void releaseUserManager() {
    Singleton<UserManager>::release();
}
GAME_JOIN_RESET("UserManager", releaseUserManager);
[[maybe_unused]] const bool joinedRelease = SceneRegistry::defineRelease("UserManager", releaseUserManager);

// Text ids in the order of the store rows: setPayStoreInfo pairs them by position, so reordering
// them renames the items on sale.
constexpr int kStoreItemNameIds[UserManager::kStoreItemNameCount] = {1053, 1054, 1055, 1056, 1057, 1058};

// Derives the texture's cache key from a sheet's name: "a.plist" gives "a.pvr.ccz", and a name
// without the ending, such as "a", gives the same. The length is compared first because the
// unsigned subtraction would wrap around for a name shorter than ".plist".
std::string textureOfSheet(const std::string& plist) {
    static const std::string kPlist = ".plist";
    if (plist.size() >= kPlist.size() &&
        plist.compare(plist.size() - kPlist.size(), kPlist.size(), kPlist) == 0)
        return plist.substr(0, plist.size() - kPlist.size()) + ".pvr.ccz";
    return plist + ".pvr.ccz";
}

}  // namespace

UserManager::UserManager() = default;

std::vector<std::string> UserManager::getStoreItemNames() const {
    // Looked up on use: the running client makes this manager before the texts are loaded.
    const LanguageManager* texts = LanguageManager::getInstance();
    std::vector<std::string> names;
    for (int id : kStoreItemNameIds) names.push_back(texts->getStrByID(id));
    return names;
}

UserManager::~UserManager() {
    curServer = nullptr;
    for (ServerInfo* server : servers) delete server;
}

void UserManager::setUid(long long value) {
    uid = value;
    gLogf(eLogSocket, "UserID = {}", value);
}

// Replaces the whole list and selects its first server, or none when the reply lists no servers.
// Pointers to the old entries are invalid after this call, so callers must fetch the current
// server again.
void UserManager::setServersInfo(const Json::Value& reply) {
    curServer = nullptr;
    for (ServerInfo* server : servers) delete server;
    servers.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "servers");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        auto* server = new ServerInfo;
        server->ip = JsonAccess::getString(row, "ip");
        server->port = JsonAccess::getInt(row, "port");
        server->name = JsonAccess::getString(row, "name");
        server->status = JsonAccess::getInt(row, "status");
        servers.push_back(server);
    }
    if (!servers.empty()) curServer = servers.front();
}

// Returns copies, which stay valid when a later reply replaces the list. They can't be passed to
// setCurServerInfo, which compares addresses.
std::vector<ServerInfo> UserManager::getServersInfo() const {
    std::vector<ServerInfo> copy;
    for (const ServerInfo* server : servers) copy.push_back(*server);
    return copy;
}

// An index outside the list leaves the current server as it was.
bool UserManager::setCurServerByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(servers.size())) return false;
    curServer = servers[static_cast<std::size_t>(index)];
    return true;
}

// Accepts null, which deselects, or a pointer to an entry of the own list, matched by address and
// not by content. Anything else is logged and the selection stays, so the current server never
// points at an object this manager does not own.
void UserManager::setCurServerInfo(ServerInfo* server) {
    if (server == nullptr) {
        curServer = nullptr;
        return;
    }
    for (ServerInfo* own : servers) {
        if (own == server) {
            curServer = server;
            return;
        }
    }
    gLogf(eLogSocket, "FAILED @ [Socket] --- server {} is not in the server list", server->name);
}

// The account name is written first and independently of the password, so it is still stored when
// keeping the password fails; that failure is only logged.
void UserManager::saveUsersLoginInfo(const std::string& account, const std::string& pass) {
    CCUserdefaultBase64* settings = CCUserdefaultBase64::getInstance();
    settings->setStringForKey_Base64(SettingsKeys::kAccountName, account);
    if (!settings->setSecretForKey(SettingsKeys::kPassword, pass))
        gLogf(eLogSocket, "FAILED @ [Socket] --- the password could not be kept for the next start");
}

// The step is stored in every case, but reported to analytics only on the outer net.
// setUserInfoByJson also comes through here, so a user info reply reports the step again even if
// it has not changed.
void UserManager::setGuideStep(int step) {
    if (outerNet) {
        TDCCTalkingDataGA::EventParamMap params;
        params["新手引导步数"] = std::to_string(step);
        TDCCTalkingDataGA::onEvent("新手引导", params);
    }
    guideStep = step;
}

void UserManager::setUserStateData(const Json::Value& push) {
    userState.status = JsonAccess::getInt(push, "status");
    userState.time = JsonAccess::getInt64(push, "time");
}

void UserManager::setUserInfoByJson(const Json::Value& reply) {
    using JsonAccess::getInt;
    setUserCampType(getInt(reply, "side"));
    setNickName(JsonAccess::getString(reply, "nickyName"));
    setHonor(JsonAccess::getInt64(reply, "honor"));
    setRanking(JsonAccess::getInt64(reply, "ranking"));
    setRankingChange(getInt(reply, "rankingChange"));
    setGuideStep(getInt(reply, "guideStep"));
    setCode(getInt(reply, "code"));
    setFreeRandomSkillTimes(getInt(reply, "freeRandomSkillTimes"));
    setBaseHeroRecruitNum(getInt(reply, "heroBaseCost"));
    setHighHeroRecruitNum(getInt(reply, "heroHighCost"));
    setHeroSkillConstNum(getInt(reply, "skillRandomCost"));
    setOpenStore(getInt(reply, "openStore"));

    // Caps first, so that each amount is clamped against its new cap.
    FinancesManager* finances = FinancesManager::getInstance();
    finances->setResouceMaxNum(eFinancesCrystal, getInt(reply, "max_crystal"));
    finances->setResouceMaxNum(eFinancesGold, getInt(reply, "max_gold"));
    finances->setResouceMaxNum(eFinancesMagicCrystal, getInt(reply, "max_magic"));
    finances->setResouceMaxNum(eFinancesPopulation, getInt(reply, "max_populace"));
    // For workers the cap is "worker" and the amount is "freeWorker": 3 workers with 1 idle are
    // stored as 1 of 3. "maxWorker" is a separate figure, passed on below.
    finances->setResouceMaxNum(eFinancesWorker, getInt(reply, "worker"));
    finances->setResouceNum(eFinancesCrystal, getInt(reply, "crystal"));
    finances->setResouceNum(eFinancesGold, getInt(reply, "gold"));
    finances->setResouceNum(eFinancesMagicCrystal, getInt(reply, "magicCrystal"));
    // Runes and skill points get no cap from this reply, unlike the other amounts set here.
    finances->setResouceNum(eFinancesRune, getInt(reply, "rune"));
    finances->setResouceNum(eFinancesPopulation, getInt(reply, "populace"));
    finances->setResouceNum(eFinancesWorker, getInt(reply, "freeWorker"));
    finances->setResouceNum(eFinancesSkillPoint, getInt(reply, "skillPoint"));
    finances->setMaxWorker(getInt(reply, "maxWorker"));
    finances->setNextWorkerCost(getInt(reply, "nextWorkerCost"));

    setCurPower(getInt(reply, "curPower"));
    setPower_moreTime(JsonAccess::getInt64(reply, "moreTime"));
    setVip(getInt(reply, "vip"));
    setBuyPowerCount(getInt(reply, "buyPowerCount"));
    setFightValue(getInt(reply, "fighting"));
}

// Rebuilds the store list from scratch, so items missing from the new reply disappear.
void UserManager::setPayStoreInfo(const Json::Value& reply) {
    payStore.clear();
    const std::vector<std::string> storeItemNames = getStoreItemNames();
    const Json::Value& items = JsonAccess::getArray(reply, "items");
    for (unsigned i = 0; i < JsonAccess::size(items); ++i) {
        const Json::Value& row = JsonAccess::element(items, i);
        PayStoreInfo info;
        info.itemId = JsonAccess::getInt(row, "itemid");
        info.rune = JsonAccess::getInt(row, "rune");
        info.cost = JsonAccess::getDouble(row, "cost");
        info.cost_d = JsonAccess::getDouble(row, "cost_d");
        info.addition = JsonAccess::getInt(row, "addition");
        // Names go by row position, not by "itemid". In a reply with seven items, rows 0 to 5 take
        // the six names, while row 6 is logged and still added without one.
        if (i < storeItemNames.size()) {
            info.name = storeItemNames[i];
        } else {
            gLogf(eLogJson, "FAILED @ [Json] --- store item {} has no name (only {} names)", i,
                  storeItemNames.size());
        }
        payStore.push_back(std::move(info));
    }
}

void UserManager::insertCmdData(int cmd, const Json::Value& reply) {
    cmdCache.emplace(cmd, reply);
}

// Hands a parked reply out once, as the entry is erased with the call; a command with nothing
// parked gives a null value. The reply is moved out before the erase, which destroys the stored
// element.
Json::Value UserManager::getAndCleanCmdData(int cmd) {
    auto it = cmdCache.find(cmd);
    if (it == cmdCache.end()) return Json::Value();
    Json::Value out = std::move(it->second);
    cmdCache.erase(it);
    return out;
}

void UserManager::addNewBuildOrSoldierInfo(const std::string& text, const std::string& icon, bool flag) {
    newBuildOrSoldier.push_back({text, icon, flag});
}

// A note counts only if it has both a text and an icon; incomplete ones stay in the list but do
// not make this true.
bool UserManager::IsHadNewBuildOrSoldierInfo() const {
    for (const NewBuildOrSoldierInfo& note : newBuildOrSoldier)
        if (!note.text.empty() && !note.icon.empty()) return true;
    return false;
}

// Frames and textures sit in two separate caches, so each sheet has to be dropped from both. The
// list is emptied afterwards, which makes a second call do nothing until new sheets are recorded.
void UserManager::removeBattleResouce() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (const std::string& plist : battleSheets) {
        frames->removeSpriteFramesFromFile(plist);
        textures->removeTextureForKey(textureOfSheet(plist));
    }
    battleSheets.clear();
}
