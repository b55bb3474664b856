// Server replies, bent out of shape, through the player-state managers and then through what the
// game reads of them next: getters, lookups by id, a second reply on top, the per-frame steps and
// the release on the way back to login.
//
// An input is a short list of steps. Each step picks a reply reader and either a realistic reply
// with a few values replaced (missing, null, string, array, object, zero, negative, huge,
// fraction, an extra element or key), or raw bytes read as JSON.

#include <json/json.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/RankingManager.h"
#include "Logic/Home/Managers/RivalDetail.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBoss.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Tables/TableBase.h"
#include "Tables/TableRegistry.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/testing/Driver.h"

namespace {

// Inputs stay small so that a bounded run explores shapes, not sizes.
constexpr std::size_t kMaxInput = 1024;
// With up to eight mutations a step, this bounds the work of one input; bytes beyond what the
// steps and the final reads take are ignored.
constexpr int kMaxSteps = 6;
// Checked by mutate() before it wraps or copies a value. Copying an element that already contains
// copies could otherwise double the reply again and again.
constexpr unsigned kMaxNodes = 3000;

// A cursor over the input, which it does not own. After the end next() keeps returning 0, so an
// input of any length is complete: missing choices read as zero, and no caller has to check first.
class Bytes {
  public:
    Bytes(const uint8_t* data, std::size_t size) : p(data), n(size) {}
    bool empty() const { return n == 0; }
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::string take(std::size_t len) {
        // Clipped to what is left, so the result can be shorter than asked for, or empty.
        len = std::min(len, n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }

  private:
    const uint8_t* p;
    std::size_t n;
};

// Text that is not valid JSON gives a null value, the same as the text "null". Callers pass that
// null on as a reply, since managers may be handed one. The parser is built once and reused.
Json::Value parse(const std::string& text) {
    static std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        // jsoncpp throws when nesting passes this limit, and the catch below turns that into a
        // null value. It also bounds the recursion of nodes() on a freshly parsed reply.
        builder["stackLimit"] = 64;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value v;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &v, nullptr)) return Json::Value();
    } catch (const std::exception&) {
        return Json::Value();
    }
    return v;
}

// Keys the managers read; an added key is drawn from here.
const char* const kKeys[] = {
    "id",
    "type",
    "level",
    "count",
    "status",
    "remain",
    "index",
    "soldiers",
    "heros",
    "buildings",
    "reward",
    "rewards",
    "time",
    "result",
    "parid",
    "pid",
    "icon",
    "players",
    "parties",
    "fbs",
    "chapters",
    "days",
    "signs",
    "online",
    "make",
    "capacity",
    "next_capacity",
    "value",
    "mainLevel",
    "costTime",
    "cd",
    "hp",
    "hp_max",
    "ranking",
    "bossList",
    "curTime",
    "start",
    "end",
    "additions",
    "equips",
    "skills",
    "quality",
    "typeId",
    "rune",
    "gold",
    "crystal",
    "magicCrystal",
    "maxCapacity",
    "today",
    "month",
    "lastLogin",
    "curIndex",
    "openLevel",
    "x",
    "y",
    "helpList",
    "joinList",
    "report",
    "soldier",
    "hero",
    "weapon",
    "armour",
    "adorn",
    "num",
    "items",
    "servers",
    "port",
    "channel",
    "complated",
    "target",
    "nextSoldier",
    "outputTime",
    "cacheTime",
    "nextCacheTime",
    "maxValue",
    "maxCacheTime",
    "worker",
    "max_gold",
    "max_crystal",
    "max_magic",
    "max_populace",
    "populace",
    "honor",
    "everydayReward",
    "everyweekReward",
    "donation",
    "hurt",
    "side",
    "newOpenHeros",
    "soul",
    "unlockReq",
};

// Twenty kinds, chosen by remainder. They cover wrong types, empty containers, both ends of the
// 32-bit and 64-bit ranges, and fractions, since readers convert the same field to different
// widths. Most kinds ignore the second byte.
Json::Value interesting(uint8_t kind, uint8_t extra) {
    switch (kind % 20) {
        case 0:
            return Json::Value();
        case 1:
            return Json::Value("");
        case 2:
            return Json::Value("7");
        case 3:
            return Json::Value(Json::arrayValue);
        case 4:
            return Json::Value(Json::objectValue);
        case 5:
            return Json::Value(0);
        case 6:
            return Json::Value(-1);
        case 7:
            return Json::Value(INT_MAX);
        case 8:
            return Json::Value(INT_MIN);
        case 9:
            return Json::Value(std::numeric_limits<Json::Int64>::max());
        case 10:
            return Json::Value(std::numeric_limits<Json::Int64>::min());
        case 11:
            return Json::Value(std::numeric_limits<Json::UInt64>::max());
        case 12:
            return Json::Value(1e300);
        case 13:
            return Json::Value(-1e300);
        case 14:
            return Json::Value(0.5);
        case 15:
            return Json::Value(-2.5);
        case 16:
            return Json::Value(true);
        case 17:
            // The second byte is read as signed, for small values near the ones replies carry: 5
            // stays 5, and 200 becomes -56.
            return Json::Value(static_cast<int>(static_cast<int8_t>(extra)));
        case 18:
            // A whole number that a double holds exactly but a 32-bit integer cannot.
            return Json::Value(1e10);
        default:
            // Infinity has no notation in standard JSON, so setting the value directly is the way
            // to try it here.
            return Json::Value(std::numeric_limits<double>::infinity());
    }
}

// Counts the value itself and everything below it: {"a": [1, 2]} gives 4, for the object, the
// array and two numbers.
unsigned nodes(const Json::Value& v) {
    unsigned n = 1;
    if (v.isArray() || v.isObject())
        for (const Json::Value& c : v) n += nodes(c);
    return n;
}

// Walks down from root by the bytes and replaces, removes, wraps or copies what it lands on.
void mutate(Json::Value& root, Bytes& in) {
    // Stays null while the walk is at the root. Once set, key or index tells how the current value
    // hangs from its parent, and which of the two counts depends on the parent's type.
    Json::Value* parent = nullptr;
    Json::Value* at = &root;
    std::string key;
    Json::ArrayIndex index = 0;
    // Zero to five levels down, stopping early at a scalar or an empty container. On {"heros":
    // [{...}, {...}]}, a depth of 2 with a second byte of 1 ends at the second hero, with the
    // array as parent and index 1.
    for (int depth = in.next() % 6; depth > 0; --depth) {
        if (at->isObject() && at->size() > 0) {
            const std::vector<std::string> names = at->getMemberNames();
            // jsoncpp lists the names in a fixed order, so the same bytes always lead to the same
            // member and a stored input can be replayed.
            key = names[in.next() % names.size()];
            parent = at;
            at = &(*at)[key];
        } else if (at->isArray() && at->size() > 0) {
            index = in.next() % at->size();
            parent = at;
            at = &(*at)[index];
        } else {
            break;
        }
    }
    const uint8_t op = in.next();
    const uint8_t extra = in.next();
    // Remainders 4 to 7 share the default branch, so half of the operation bytes put an odd value
    // in place, and the other four operations share the rest.
    switch (op % 8) {
        case 0:  // missing
            // Removing goes through the parent, because a missing key and a key with a null value
            // are different cases for a reader. The root has no parent and becomes null instead.
            // The pointer to the removed value is not used after this.
            if (parent && parent->isObject()) {
                parent->removeMember(key);
            } else if (parent && parent->isArray()) {
                // removeIndex() hands the removed element out through its second argument; it is
                // not needed further.
                Json::Value gone;
                parent->removeIndex(index, &gone);
            } else {
                *at = Json::Value();
            }
            return;
        case 1:  // wrapped in an array
            // The value is copied into the new array before the array takes its place: {"level":
            // 3} becomes {"level": [3]}.
            if (nodes(root) < kMaxNodes) {
                Json::Value a(Json::arrayValue);
                a.append(*at);
                *at = a;
            }
            return;
        case 2:  // one more element of the same kind
            // Applies to array elements and does nothing elsewhere. The size of the copy is
            // counted in advance, as one element can be a large part of the reply.
            if (parent && parent->isArray() && nodes(root) + nodes(*at) < kMaxNodes) parent->append(*at);
            return;
        case 3:  // a key the readers know, with an odd value
            // An object gains the key, or has it overwritten if it is already there. Anything else
            // is replaced by an odd value, as it cannot take a key.
            if (at->isObject())
                (*at)[kKeys[extra % (sizeof kKeys / sizeof kKeys[0])]] = interesting(in.next(), in.next());
            else
                *at = interesting(extra, in.next());
            return;
        // The kind mixes the rest of the operation byte with the extra byte: operation 12 and
        // extra 5 give 12 / 8 + 5 = 6, which interesting() turns into -1.
        default:
            *at = interesting(op / 8 + extra, extra);
            return;
    }
}

struct Reader {
    const char* seed;
    // Takes the reply, possibly changed, and one more input byte, which some readers use to choose
    // a target such as a hero, a building id or a list. It must accept JSON of any shape.
    std::function<void(const Json::Value&, uint8_t)> apply;
};

long long anyId(uint8_t b) {
    // Ids from kBuildingList mixed with ones it lacks: 0, -1, 12 and 8589934593. The last is 2 to
    // the power 33 plus 1, so an id cut down to 32 bits would turn into 1 and hit another
    // building.
    static const long long ids[] = {0, 1, 2, 3, 6, 7, 8, 9, 11, -1, 8589934593LL, 12};
    return ids[b % (sizeof ids / sizeof ids[0])];
}

HeroInfo* someHero(uint8_t b) {
    const auto& list = HerosManager::getInstance()->getHeroList();
    // Null until a hero reply has been applied, and also after one that left no heroes; the caller
    // then skips its step. The check also guards the remainder below against a size of zero.
    if (list.empty()) return nullptr;
    return list[b % list.size()];
}

WorldBoss* someBoss(uint8_t b) {
    const std::vector<WorldBoss*> list = WorldBossManager::getInstance()->getBossList();
    // Works like someHero(): without a boss list from an earlier step, the steps for awards,
    // ranking and trend do nothing.
    if (list.empty()) return nullptr;
    return list[b % list.size()];
}

// Holds types 0 to 10 once each, under ids 1 to 11, and statuses 0 to 6 each at least once. Keep
// that spread when changing it, since other seeds and anyId() refer to these ids.
const char* const kBuildingList = R"({"buildings": [
    {"id": 1, "type": 0, "level": 3, "status": 0, "remain": 0, "openLevel": 1, "costTime": 3000,
     "gold": 100, "crystal": 50, "magicCrystal": 0, "rune": 0, "maxValue": 0, "maxCacheTime": 0},
    {"id": 2, "type": 1, "level": 2, "status": 2, "remain": 2000, "openLevel": 1, "costTime": 3000,
     "maxPopulation": 20},
    {"id": 3, "type": 2, "level": 1, "status": 0, "openLevel": 1, "maxCapacity": [1000, 1000, 10]},
    {"id": 4, "type": 3, "level": 2, "status": 5, "openLevel": 1, "maxValue": 500, "maxCacheTime": 3600000},
    {"id": 5, "type": 4, "level": 1, "status": 0, "openLevel": 1, "maxValue": 300, "maxCacheTime": 7200000},
    {"id": 6, "type": 6, "level": 1, "status": 0, "openLevel": 1},
    {"id": 7, "type": 7, "level": 1, "status": 6, "remain": 5000, "openLevel": 2},
    {"id": 8, "type": 8, "level": 1, "status": 0, "openLevel": 3},
    {"id": 9, "type": 9, "level": 1, "status": 3, "openLevel": 4},
    {"id": 10, "type": 10, "level": 0, "status": 4, "openLevel": 5},
    {"id": 11, "type": 5, "level": 1, "status": 1, "remain": 1000, "openLevel": 2, "maxValue": 9}]})";

// Refers to building 3 of kBuildingList, so the reply finds its building when the city has been
// loaded first.
const char* const kBuildingDetail = R"({"result": 0, "id": 3, "value": 500, "capacity": [1000, 1000, 10],
    "openId": [1, 2], "dec": "d", "next_value": 600, "next_capacity": [2000, 2000, 20], "next_openId": [3],
    "costTime": 60000, "next_gold": 100, "next_crystal": 50, "next_magic": 0, "next_rune": 1,
    "next_openLevel": 4, "outputTime": 1200000, "cacheTime": 3600000, "nextCacheTime": 7200000,
    "remain": 200, "nextSoldier": [1, 2]})";

// Used for the player's own line-up and for the enemy's. Its hero ids are the ones in the hero
// list seed, so lookups from the line-up can succeed when both replies are in.
const char* const kLineup = R"({"mainLevel": 4, "mainHP": 1000, "mainDF": 10, "wallHP": 900, "wallDF": 5,
    "resHP": 300, "resDF": 2, "icon": 2,
    "heros": [{"id": 8589934593, "type": 1, "level": 5, "quality": 2}, {"id": 7, "type": 2, "level": 1, "quality": 1}],
    "additions": [0.1, 0.2, 0.3],
    "soldiers": [{"type": 1, "level": 3, "count": 9}, {"type": 2, "level": 1, "count": 4}]})";

// Position matters: LLVMFuzzerTestOneInput applies entries 5 (heroes) and 12 (the building list)
// by number, and the input bytes choose by position too. Add new readers at the end, or adjust
// those two numbers.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> list = {
        {R"({"servers": [{"ip": "127.0.0.1", "port": 9000, "name": "one", "status": 1},
                         {"ip": "10.0.0.2", "port": 9001, "name": "two", "status": 0}]})",
         [](const Json::Value& v, uint8_t b) {
             UserManager* u = UserManager::getInstance();
             u->setServersInfo(v);
             // Signed, so that bytes from 128 up give negative indexes: 255 asks for server -1.
             // The seed has servers 0 and 1.
             u->setCurServerByIndex(static_cast<int8_t>(b));
             (void)u->getServersInfo();
             // Hands the manager a pointer it has just given out, so setting the current server to
             // itself is tried as well.
             if (ServerInfo* s = u->getCurServerInfo()) u->setCurServerInfo(s);
         }},
        {R"({"status": 1, "time": 5000})",
         [](const Json::Value& v, uint8_t) { UserManager::getInstance()->setUserStateData(v); }},
        {R"({"side": 1, "nickyName": "mayor", "honor": 100, "ranking": 5, "rankingChange": 1, "guideStep": 9,
            "code": 1, "freeRandomSkillTimes": 2, "heroBaseCost": 10, "heroHighCost": 100, "skillRandomCost": 5,
            "openStore": 1, "max_crystal": 10000, "max_gold": 10000, "max_magic": 100, "max_populace": 50,
            "worker": 2, "crystal": 500, "gold": 600, "magicCrystal": 3, "rune": 40, "populace": 10,
            "freeWorker": 1, "skillPoint": 4, "maxWorker": 5, "nextWorkerCost": 250, "curPower": 20,
            "moreTime": 60000, "vip": 0, "buyPowerCount": 1, "fighting": 300})",
         [](const Json::Value& v, uint8_t) { UserManager::getInstance()->setUserInfoByJson(v); }},
        {R"({"items": [{"itemid": 1, "rune": 60, "cost": 6, "cost_d": 0.99, "addition": 0},
                       {"itemid": 2, "rune": 300, "cost": 30, "cost_d": 4.99, "addition": 30}]})",
         [](const Json::Value& v, uint8_t) { UserManager::getInstance()->setPayStoreInfo(v); }},
        {R"({"cmd": 1004, "result": 0, "id": 3})",
         [](const Json::Value& v, uint8_t b) {
             // The low three bits choose the command stored and the next three the one fetched.
             // Byte 9 stores and fetches 1001; byte 1 stores 1001 and fetches 1000, which may be
             // empty or left by an earlier step.
             UserManager::getInstance()->insertCmdData(1000 + b % 8, v);
             (void)UserManager::getInstance()->getAndCleanCmdData(1000 + (b / 8) % 8);
         }},
        {R"({"heros": [{"id": 8589934593, "type": 1, "level": 5, "quality": 2, "soul": 10, "status": 1,
                        "unlockType": 0, "unlockReq": 1},
                       {"id": 7, "type": 2, "level": 1, "quality": 1, "soul": 0, "status": 0,
                        "unlockType": 1, "unlockReq": 3}],
            "newOpenHeros": [7]})",
         [](const Json::Value& v, uint8_t) { HerosManager::getInstance()->setHeroInfoByJson(v); }},
        {R"({"ability": 120, "type": 1, "level": 5, "quality": 2, "exp": 30, "cd": 60000, "totalCd": 120000,
            "cdCost": 3, "upLevelExp": 100, "upStarSoul": 20, "upStarType": 1, "upStarCost": 500,
            "skills": [{"type": 1, "level": 2, "lock": 0, "limit": 5}, {"type": 2, "level": 1, "lock": 1, "limit": 3},
                       {"type": 3, "level": 1, "lock": 1, "limit": 3}, {"type": 4, "level": 1, "lock": 0, "limit": 1}],
            "equips": [{"type": 0, "index": 1, "level": 2}, {"type": 2, "index": 3, "level": 1}]})",
         [](const Json::Value& v, uint8_t b) {
             // Needs a hero from an earlier step. A hero can get this reply several times, each on
             // top of the details already there.
             if (HeroInfo* h = someHero(b)) h->setHeroDetailByJson(v);
         }},
        {R"({"soldiers": [{"type": 1, "level": 2, "count": 3}, {"type": 2, "level": 1, "count": 10},
                          {"type": 4, "level": 3, "count": 1}]})",
         [](const Json::Value& v, uint8_t) { SoldiersManager::getInstance()->initSoldiersToArmy(v); }},
        {R"({"soldiers": [{"type": 1, "level": 2}, {"type": 2, "level": 1}, {"type": 3, "level": 1}]})",
         [](const Json::Value& v, uint8_t) { SoldiersManager::getInstance()->setSoldiersResearchList(v); }},
        {R"({"soldiers": [{"type": 1, "level": 2}, {"type": 2, "level": 1}]})",
         [](const Json::Value& v, uint8_t b) {
             // The building id comes from the byte and not from the reply, so the list can be
             // filed under a building that does not exist.
             SoldiersManager::getInstance()->initBarrackSoldierList(anyId(b), v);
         }},
        {R"({"make": [{"type": 1, "count": 3, "remain": 2000}, {"type": 2, "count": 1, "remain": 0}]})",
         [](const Json::Value& v, uint8_t b) {
             SoldiersManager::getInstance()->initSoldierCDCreatingList(anyId(b), v);
         }},
        {R"({"soldiers": [{"type": 1, "level": 2, "status": 1, "remain": 1000}, {"type": 2, "level": 1, "status": 0}]})",
         [](const Json::Value& v, uint8_t b) {
             SoldiersManager::getInstance()->initInstituteSoldierListAndCDList(anyId(b), v);
         }},
        {kBuildingList,
         [](const Json::Value& v, uint8_t) {
             BuildingsManager* m = BuildingsManager::getInstance();
             m->createBuildingList(v);
             // One node serves the whole run. The extra retain keeps it alive when nothing else
             // refers to it; without it, the static pointer could outlast the node.
             static engine::Node* map = [] {
                 engine::Node* n = engine::Node::create();
                 n->retain();
                 return n;
             }();
             // Emptied before the new buildings go in, so the map does not show those of an
             // earlier reply next to them.
             map->removeAllChildren();
             m->addBuildingsToMap(map);
             m->updateBuildingsUnlockStatus();
         }},
        {R"({"mainLevel": 2, "mainHP": 1000, "mainDF": 10, "wallHP": 500, "wallDF": 5, "resHP": 300, "resDF": 3,
            "heroUpLevelCost": 100, "heroGainExp": 10, "maxPower": 30})",
         [](const Json::Value& v, uint8_t b) {
             BuildingsManager::getInstance()->setMainBuildingInfo(v, static_cast<int8_t>(b));
         }},
        {kBuildingDetail,
         [](const Json::Value& v, uint8_t b) {
             // One byte chooses both command and target. Byte 138 gives command 138 % 11 = 6,
             // which is 1097, and as its top bit is set, the id becomes anyId(138), which is 8.
             // Without the top bit the reply keeps its own id.
             static const int cmds[] = {1004, 1005, 1006, 1007, 1008, 1020, 1097, 1087, 1098, 1096, 2002};
             Json::Value reply = v;
             // Works on a copy, as the reply is const here. The object test is needed because
             // jsoncpp does not allow setting a member on an array or a scalar.
             if (reply.isObject() && (b & 0x80)) reply["id"] = Json::Int64(anyId(b));
             if (HomeCityRequests* r = BuildingsManager::getInstance()->requests())
                 r->responseEvent(cmds[b % (sizeof cmds / sizeof cmds[0])], reply);
         }},
        {R"({"parid": 8589934593, "name": "wolves", "icon": 3, "dec": "we hunt", "openStatus": 1, "honor": 100,
            "curHonor": 5000, "curPlayer": 2,
            "players": [{"pid": 1, "nickyName": "a", "role": 2, "honor": 10, "rankingChange": 1, "donation": 5},
                        {"pid": 2, "nickyName": "b", "role": 0, "honor": 3, "rankingChange": -1, "donation": 0}]})",
         [](const Json::Value& v, uint8_t b) {
             ArmyManager* a = ArmyManager::getInstance();
             // Odd bytes first register the id the seed carries, so that the same reply is read
             // both with and without that id known.
             if (b & 1) a->insertArmyId(8589934593LL);
             a->setArmyInfoByJsonData(v);
         }},
        {R"({"parties": [{"parid": 8589934593, "name": "x", "icon": 1, "curPlayer": 12, "openStatus": 2},
                         {"parid": 2, "icon": 9}]})",
         [](const Json::Value& v, uint8_t) {
             ArmyManager::getInstance()->setRecommendArmyListByJsonData(v);
         }},
        {R"({"result": 0, "parties": [{"parid": 8589934593, "name": "x", "openStatus": 1, "icon": 2,
            "curHonor": 10, "curPlayer": 3, "change": 1, "ranking": 1}]})",
         [](const Json::Value& v, uint8_t) { ArmyManager::getInstance()->setTopArmyListByJsonData(v); }},
        {R"({"joinList": [{"jid": 8589934600, "pid": 1, "nickyName": "c", "honor": 4}, {"jid": 3, "pid": 2}]})",
         [](const Json::Value& v, uint8_t b) {
             ArmyManager::getInstance()->setArmyApplicationByJsonData(v);
             // Both ids are in the seed, so the delete normally hits; after a mutation the entry
             // may be gone or changed, and the delete then has to cope with an id it cannot find.
             ArmyManager::getInstance()->deleteArmyApplicationInfoByJid(b & 1 ? 3 : 8589934600LL);
         }},
        {R"({"result": 0, "everydayRewardStatus": 1, "everyweekRewardStatus": 0,
            "additions": [{"level": 1, "curDonation": 10, "nextDonation": 20, "addPercent": 0.5},
                          {"level": 2, "curDonation": 0, "nextDonation": 30, "addPercent": 0.1}, {"level": 3}],
            "everydayReward": [{"gold": 9, "crystal": 9, "magicCrystal": 9, "rune": 9},
                               {"gold": 0, "crystal": 100, "magicCrystal": 0, "rune": 5}],
            "everyweekReward": [{"gold": 1, "crystal": 0, "magicCrystal": 2, "rune": 0}]})",
         [](const Json::Value& v, uint8_t) { ArmyManager::getInstance()->setAwardByJsonData(v); }},
        {R"({"result": 0, "index": 2, "level": 7, "donation": 85})",
         [](const Json::Value& v, uint8_t) { ArmyManager::getInstance()->setDonateByJsonData(v); }},
        {R"({"helpList": [{"pid": 4294967297, "nickyName": "d", "populace": 5, "maxPopulace": 20, "time": 60000,
            "dec": "help", "acceptCount": 1}]})",
         [](const Json::Value& v, uint8_t) { ArmyManager::getInstance()->setSupportListByJsonData(v); }},
        {R"({"icon": 6, "soldiers": [{"type": 1, "level": 2, "count": 3}, {"type": 4, "level": 1, "count": 10}]})",
         [](const Json::Value& v, uint8_t) {
             ArmyManager::getInstance()->setMineGroupSupportSoldierListByJsonData(v);
         }},
        {R"({"cd": 120000, "rune": 3})",
         [](const Json::Value& v, uint8_t) {
             ArmyManager::getInstance()->setApplicationCDTimeByJsonData(v);
         }},
        {R"({"fbs": [{"star": 3, "gold": 100, "crystal": 50, "open": 1}, {"star": 0, "gold": 200, "crystal": 0, "open": 0}],
            "chapters": [{"status": 1, "reward": [{"type": 3, "typeId": 0, "count": 10}, {"type": 4, "typeId": 2, "count": 1}]}]})",
         [](const Json::Value& v, uint8_t) { PVEManager::getInstance()->setPVELevelList(v); }},
        {R"({"skillPoint": 5, "exp": 120, "soul": 3, "costPower": 6})",
         [](const Json::Value& v, uint8_t) { PVEManager::getInstance()->setPVERewardInfo(v); }},
        {R"({"curTime": 1700000000000, "bossList": [
            {"id": 1, "name": "ogre", "level": 10, "start": 1700000600000, "end": 1700004200000, "hurtRate": 1.5,
             "heartenCost": 10, "hurtAdd": 0.1},
            {"id": 8589934593, "name": "wyrm", "level": 20, "start": 1699999000000, "end": 1700009000000}]})",
         [](const Json::Value& v, uint8_t) { WorldBossManager::getInstance()->setBossListByJson(v); }},
        {R"({"rewards": [{"type": 0, "typeId": 0, "count": 100}, {"type": 4, "typeId": 2, "count": 1}]})",
         [](const Json::Value& v, uint8_t b) {
             // Odd bytes fill the award list and even ones the extra list. The same boss can be
             // chosen again later, so a second list on top of the first is covered.
             if (WorldBoss* w = someBoss(b))
                 (b & 1 ? w->setAwardListByJsonData(v) : w->setExtraAwardListByJsonData(v));
         }},
        {R"({"ranking": [{"pid": 1, "nickyName": "a", "index": 1, "hurt": 5000, "side": 1,
                          "rewards": [{"type": 0, "typeId": 0, "count": 10}]},
                         {"pid": 2, "nickyName": "b", "index": 2, "hurt": 100, "side": 2}]})",
         [](const Json::Value& v, uint8_t b) {
             if (WorldBoss* w = someBoss(b)) w->setRankListByJsonData(v);
         }},
        {R"({"hp": 5000, "hp_max": 10000, "cd": 30000})",
         [](const Json::Value& v, uint8_t b) {
             if (WorldBoss* w = someBoss(b)) w->setTrendInfoByJson(v);
         }},
        {R"({"players": [{"pid": 1, "name": "a", "partyName": "p", "partyIcon": 2, "honor": 500, "pvpCount": 10,
                          "winRate": 0.5, "ranking": 1, "rankingChange": 2},
                         {"pid": 2, "name": "b", "ranking": 2}]})",
         [](const Json::Value& v, uint8_t) {
             RankingManager::getInstance()->setByJsonDataInRankDetailList(v);
         }},
        {R"({"result": 0, "id": 8589934593, "mid": "m1", "name": "task", "dec": "build", "reward": [100, 50, 0, 1],
            "heroSoul": 2, "soulCount": 3, "complated": 1, "target": 4})",
         [](const Json::Value& v, uint8_t) { TaskManager::getInstance()->getCurTask().setTaskInfo(v); }},
        {R"({"id": 8589934593, "complated": 4})",
         [](const Json::Value& v, uint8_t) { TaskManager::getInstance()->setTaskProgressByJson(v); }},
        {R"({"cmd": 3002, "id": 5, "channel": 0, "pid": 3, "nickyName": "a", "content": "hello", "side": 1, "type": 0})",
         [](const Json::Value& v, uint8_t) { ChatManager::getInstance()->setByJsonDataInChatDetailList(v); }},
        {R"({"type": 1, "report": [
            {"id": 9007199254740993, "pid": 7, "nickyName": "a", "partyName": "p", "honor": 3, "useIcon": -1,
             "time": 3600000, "gold": 10, "crystal": 5, "magicCrystal": 1, "status": 1, "star": 2, "pvpHonor": 4,
             "revenge": 0, "partyIcon": 2,
             "soldier": [{"soldierType": 1, "soldierLevel": 2, "soldierCount": 3}],
             "hero": [{"heroType": 2, "heroLevel": 10, "heroQuality": 3}]},
            {"id": 2, "soldier": [{"soldierType": 8, "soldierLevel": 1, "soldierCount": 9}]}]})",
         [](const Json::Value& v, uint8_t b) {
             // Bit 0 chooses the attack or the defend list, and bit 1 also passes the reply on for
             // the hint. The first report id in the seed is 2 to the power 53 plus 1, which a
             // double cannot hold, so an id that passes through a double comes out changed.
             BattleReportManager* m = BattleReportManager::getInstance();
             if (b & 1)
                 m->setByJsonDataInAttackList(v);
             else
                 m->setByJsonDataInDefendList(v);
             if (b & 2) m->setShowHintByJsonData(v);
         }},
        {kLineup,
         [](const Json::Value& v, uint8_t) {
             BattleConfigurationManager::getInstance()->setBattleConfigurationInfoToLib(v);
         }},
        {kLineup,
         [](const Json::Value& v, uint8_t) {
             BattleConfigurationManager::getInstance()->setEnemyBattleConfigurationInfoToLib(v);
         }},
        {R"({"id": 8589934593, "nickName": "rival", "honor": 85, "win": 3, "lost": 1, "mainLevel": 4, "gold": 500,
            "crystal": 300, "magicCrystal": 2, "guildName": "g", "Sign": "s", "parId": 8589934595, "ranking": 3,
            "fighting": 77})",
         [](const Json::Value& v, uint8_t) {
             // The detail object is filled in place through the reference the manager returns, so
             // readers of the manager see the new values at once.
             BattleConfigurationManager::getInstance()->getRivalDetail().setByJsonData(v);
         }},
        {R"({"num": 1,
            "weapon": [{"id": 8589934593, "index": 1, "level": 1, "status": 3, "unlockType": 0, "unlockReq": 1},
                       {"id": 2, "index": 1, "level": 2, "status": 2}],
            "armour": [{"id": 3, "index": 2, "level": 1, "status": 2}],
            "adorn": [{"id": 4, "index": 1, "level": 1, "status": 0, "unlockType": 1, "unlockReq": 2}]})",
         [](const Json::Value& v, uint8_t) { EquipManager::getInstance()->createEquipList(v); }},
        {R"({"lastLogin": 2, "days": [{"status": 1, "rewards": [{"type": 3, "typeId": 0, "count": 20}]},
                                      {"status": 0, "rewards": [{"type": 0, "typeId": 0, "count": 100}]},
                                      {"status": 0, "rewards": [{"type": 4, "typeId": 2, "count": 1}]}]})",
         [](const Json::Value& v, uint8_t) {
             ActivityManager::getInstance()->setLoginRewardDetailByJson(v);
         }},
        {R"({"resignCost": 5, "signed": 1, "month": 2, "today": 3, "signs": [1, 1, 0, 1]})",
         [](const Json::Value& v, uint8_t) { ActivityManager::getInstance()->setSignInInfoByJson(v); }},
        {R"({"rewards": [{"status": 2, "type": 3, "count": 10}, {"status": 3, "type": 0, "count": 500}]})",
         [](const Json::Value& v, uint8_t) { ActivityManager::getInstance()->setContinuesInfoByJson(v); }},
        {R"({"curIndex": 1, "status": 0, "remain": 2000,
            "online": [{"time": 600000, "reward": [{"type": 0, "count": 100, "typeId": 0}]},
                       {"time": 1200000, "reward": [{"type": 3, "count": 5, "typeId": 0}]}]})",
         [](const Json::Value& v, uint8_t) {
             ActivityManager::getInstance()->setOnlineRewardDetailByJson(v);
         }},
        {R"({"start": 1700000000000, "end": 1700003600000, "open": 0, "sum": 10, "remain": 1, "sumRune": 100,
            "curRune": 0, "time": 1})",
         [](const Json::Value& v, uint8_t) { ActivityManager::getInstance()->setQueAndAnsInfoByJson(v); }},
        {R"({"index": 4, "reward": 5, "content": "2 + 2 = 4?"})",
         [](const Json::Value& v, uint8_t) { ActivityManager::getInstance()->setCurQueInfoByJson(v); }},
        {R"({"status": 0, "reward": [{"type": 3, "typeId": 0, "count": 60, "rate": 1.5}, {"type": 4, "typeId": 2, "count": 5}]})",
         [](const Json::Value& v, uint8_t) { ActivityManager::getInstance()->setFistyPayInfoByJson(v); }},
        {R"({"reward": [{"type": 0, "typeId": 0, "count": 1}, {"type": 2, "count": 3}]})",
         [](const Json::Value& v, uint8_t) {
             ActivityManager::getInstance()->setCodeRewardDataByJsonData(v);
         }},
    };
    return list;
}

// What the screens read once the replies are in.
void readBack(uint8_t b) {
    // Must work in any state: before the first reply, after broken ones and after the release.
    // Most results are dropped, as making the calls is the point. Some calls change state, such as
    // the status updates and the line-up edits, so two reads in a row need not see the same thing.
    UserManager* u = UserManager::getInstance();
    (void)u->getServersInfo();
    (void)u->getPayStoreInfo();
    (void)u->getStoreItemNames();

    HerosManager* heroes = HerosManager::getInstance();
    for (HeroInfo* h : heroes->getHeroList()) {
        // Runs from -1 to beyond the skill count, and the equipment loop from -1 to the count
        // itself, so indexes just outside the range are asked for on each hero.
        for (int i = -1; i <= HeroInfo::kActiveSkillCount + 1; ++i) (void)h->getSkillBaseInfoByIndex(i);
        for (int t = -1; t <= eEquipTypeTotalNum; ++t) (void)h->getEquipBaseInfoByType(t);
        (void)heroes->getHeroBaseInfoByType(h->type);
        (void)heroes->getHeroDetail(h->type, h->quality, h->level, 0);
        (void)heroes->getHeroMaxLevByHeroStarLev(h->quality);
        (void)heroes->getResFrameName(b % 6, h->type);
    }
    (void)heroes->getHeroInfoById(8589934593LL);
    (void)heroes->getHeroInfoByType(b % 8);
    (void)heroes->getOwnHeroInfo();
    // Run after the single lookups, because these work over the heroes as a whole and meet the odd
    // levels, types and qualities a broken reply left behind.
    heroes->updateHeroStatus();
    heroes->countAttriValue();
    heroes->countConfigHeroAttriValue();
    (void)heroes->countAllConfigHeroFighting();

    SoldiersManager* soldiers = SoldiersManager::getInstance();
    (void)soldiers->getSoldierTotalNumFromArmy();
    (void)soldiers->getSoldierTotalPopulationNumFromArmy();
    // The current level of each type goes straight into the info lookup, so an odd level from a
    // reply travels on as it would from a screen.
    for (SoldierType t : soldiers->getSoldierTypesInCurArmy()) {
        (void)soldiers->getSoldierNumFromArmy(t);
        (void)soldiers->getSoldierTotalNumBySoldierTypeFromArmy(t);
        (void)soldiers->getSoldierInfo(t, soldiers->getSoldierCurLevel(t));
        (void)soldiers->getSoldierMaxLevelByType(t);
    }
    for (SoldierType t : soldiers->getSoldierOpenList()) (void)soldiers->getSoldierCurLevel(t);
    (void)soldiers->getAllBarracksBuildingCDCreateSoldiersPopulaceNum();
    BarracksManager* barracks = BarracksManager::getInstance();
    (void)barracks->getCDCreatingSoldiersTotalNum();
    // Both ways of asking are used: by building id for the totals and by the queue itself for the
    // rest.
    for (auto& [id, queue] : soldiers->getBarrackBuildings()) {
        (void)barracks->getCDCreatingSoldiersTotalNum(id);
        (void)barracks->getCDCreatingSoldiersTotalTime(id);
        (void)barracks->getCDCreatingSoldiersPopulaceTotalNum(id);
        (void)barracks->isCreatingSoldierCurBarrackByBarracksBuilding(queue);
        for (SoldierType t : queue->getCDCreatingSoldiersType())
            (void)queue->getCreatingSoldierIndexBySoldierType(t);
    }

    BuildingsManager* buildings = BuildingsManager::getInstance();
    for (Building* building : buildings->getBuildingList()) {
        (void)BuildingsManager::isProducerStoreFull(building);
        (void)buildings->getBuildingByBuildId(building->getId());
        for (int i = -1; i <= 4; ++i) (void)building->getCost(i);
    }
    // Types in the seed run from 0 to 10, so this goes one past each end.
    for (int kind = -1; kind <= 11; ++kind) {
        (void)buildings->getBuildingByBuildType(kind);
        (void)buildings->getBuildingsNumByBuildType(kind);
        (void)buildings->getMaxLevel(kind);
        // Set to zero first, so that the values are defined even for a type that has no place on
        // the map.
        int x = 0, y = 0, w = 0, h = 0;
        (void)buildings->getBuildingPos(kind, x, y, w, h);
        std::vector<long long> ids;
        (void)buildings->getBuildingsIDByBuildType(kind, ids);
    }
    (void)buildings->getMainCampLevel();
    (void)buildings->IsHasBuildStorageAtNeedLev();
    (void)buildings->getMainBuildingInfoList();

    ArmyManager* army = ArmyManager::getInstance();
    (void)army->getArmyInfoById(8589934593LL);
    for (sArmyInfo* a : army->getAllArmyInfo()) {
        (void)ArmyManager::getArmyIconStringByType(a->icon);
        (void)army->getArmyStateStringByType(a->openStatus);
    }
    // There may be no own army; its members are read just when there is one.
    if (sArmyInfo* own = army->getOwnArmyInfo())
        for (sArmyMemberInfo* m : own->members) (void)army->getArmyRoleStringByType(m->role);
    for (const sOneArmyInfo& a : army->getTopArmyList()) (void)ArmyManager::getArmyIconStringByType(a.icon);
    for (int i = -1; i <= 3; ++i) {
        (void)army->getDonateNameByIndex(i);
        (void)army->getDonateAddNameByIndex(i);
    }
    // The call passes no length along, so this array must stay at least as long as whatever
    // getAwardIconInfo() fills in.
    int icons[16] = {};
    (void)army->getAwardIconInfo(icons, b % 3);
    (void)army->getApplicationCDTime();

    PVEManager* pve = PVEManager::getInstance();
    // The size is cast to a signed type on purpose. Compared with an unsigned size, -1 would turn
    // into a huge number and the loop would not run at all. An empty list still gives the indexes
    // -1 and 0.
    for (int i = -1; i <= static_cast<int>(pve->getLevelList().size()); ++i) {
        (void)pve->getIsOpenByID(i);
        (void)pve->getStartNumByID(i);
        (void)pve->getGoldNumByID(i);
        (void)pve->getCrystalNumByID(i);
    }
    for (int t = 0; t < 3; ++t) (void)pve->getRewardNumByType(static_cast<PVERewardType>(t));

    WorldBossManager* bosses = WorldBossManager::getInstance();
    (void)bosses->getShowTimeBoss();
    (void)bosses->selfIsInRankList(b % 4);
    for (WorldBoss* w : bosses->getBossList()) {
        (void)bosses->getWorldBossById(w->id);
        (void)bosses->getBossTempleteInfo(w->templeteType);
        // Both award lists go through the icon lookup, so an award type or typeId that no table
        // knows reaches it.
        for (const AwardInfo* a : w->getAwardList()) (void)WorldBossManager::getResIconByAward(a);
        for (const AwardInfo* a : w->getExtraAwardList()) (void)WorldBossManager::getResIconByAward(a);
    }

    RankingManager* ranking = RankingManager::getInstance();
    for (long long i = -1; i <= static_cast<long long>(ranking->getRankListsSize()); ++i)
        (void)ranking->getmRankDetailLists(i);
    (void)ranking->getmRankingLevelEND();

    (void)TaskManager::getInstance()->isTaskComplete();
    (void)ChatManager::getInstance()->getChatListsforPublic();
    (void)BattleReportManager::getInstance()->getAttackLists();
    (void)BattleReportManager::getInstance()->getDefendLists();

    BattleConfigurationManager* lineups = BattleConfigurationManager::getInstance();
    (void)lineups->getBattleConfigurationInfo();
    sBattleConfigurationInfo copy;
    lineups->getBattleInfo(copy);
    (void)lineups->isHaveBattleConfiguration();
    (void)lineups->getNewSoldiersMessage();
    // Changes the line-up after it was read: odd bytes add a soldier type and the seed's hero,
    // even bytes take some out, whether present or not. The next frames and the next read work on
    // the result.
    if (b & 1) {
        lineups->insertBattleSoldiersType(b % 8);
        lineups->insertBattleHeroType(8589934593LL);
    } else {
        lineups->deleteBattleSoldiersType(b % 8);
        lineups->deleteBattleHeroType(b % 4);
    }

    EquipManager* equips = EquipManager::getInstance();
    // From -1 to the page count inclusive, so the pages just outside the valid ones are asked for
    // too.
    for (int page = -1; page <= EquipManager::kPageCount; ++page) {
        // Declared inside the loop, so that each page starts from zeros and sums cannot carry over
        // from the page before.
        float attributes[EquipManager::kAttriCount] = {};
        int fighting = 0;
        equips->getEquipAttriValue(page, attributes, fighting);
        for (int t = 0; t < eEquipTypeTotalNum; ++t) {
            (void)equips->getEquipedByPageAndType(page, static_cast<EquipType>(t));
            (void)equips->getEquipListByPageAndType(page, static_cast<EquipType>(t));
        }
    }
    (void)equips->getEquipInfoById(8589934593LL);
    equips->updateStatus();

    ActivityManager* activity = ActivityManager::getInstance();
    (void)activity->getActivityLoginIsOpen();
    std::vector<int> open;
    activity->getOpenActivityList(open);
    for (int a = -1; a <= 8; ++a) (void)activity->getActivityIsTip(a);
    (void)activity->isHaveTip();
    (void)activity->getRemainTime();
    // There is no sign-in detail until a reply has brought one. Signing changes the record, so it
    // depends on bit 1, and reads without the change are covered too.
    if (SignInDetail* s = activity->getSignInDetail()) {
        (void)s->getSignedNum();
        (void)s->getReSignedNum();
        if (b & 2) (void)s->setAddSigned();
    }
    // The question about the time is asked only when online reward data exists.
    if (activity->getOnlineRewardDetail()) (void)activity->isTimeOver();
    for (ResourceDetails* r : activity->getCodeRewardDate())
        (void)ActivityManager::getResPathByType(r->type, r->typeId);
    (void)activity->markFirstPayBought();
}

void frames(uint8_t b) {
    static const float steps[] = {1.0f / 60.0f, 0.5f, 3600.0f, 0.0f};
    // The low two bits choose the step and the rest the number of rounds, one to three. Byte 6
    // gives 6 % 4 = 2, a step of 3600, and 1 + (6 / 4) % 3 = 2 rounds. The long step lets
    // countdowns jump past their end, and the zero step must move nothing along.
    const float dt = steps[b % 4];
    for (int i = 0; i < 1 + (b / 4) % 3; ++i) {
        BuildingsManager::getInstance()->update(dt);
        SoldiersManager::getInstance()->update(dt);
        BarracksManager::getInstance()->update(dt);
        HerosManager::getInstance()->update(dt);
        ActivityManager::getInstance()->update(dt);
        WorldBossManager::getInstance()->update(dt);
        BattleConfigurationManager::getInstance()->update(dt);
    }
}

// The sample data set's plain tables, from the source tree.
void loadTables() {
    const std::string tables = std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/";
    for (const TableRegistry::Entry& e : TableRegistry::entries()) {
        TableBase* t = e.table();
        std::ifstream in(tables + t->GetJasonFileName());
        std::stringstream text;
        text << in.rdbuf();
        // A missing file reads as empty text, which parse() turns into null, so a table without
        // its file is loaded from null and no error is raised here. Check GAME_SOURCE_DIR if
        // tables seem empty.
        t->loadFromJson(parse(text.str()));
    }
}

}  // namespace

// libFuzzer calls this once before the first input, so the costly set-up is not repeated.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Thousands of log lines a second say nothing here; REPLY_FUZZ_LOG=1 shows them.
    if (!std::getenv("REPLY_FUZZ_LOG")) engine::setLogSink([](engine::LogLevel, const std::string&) {});
    // Static, so that it lives on through all inputs instead of ending with this function.
    static engine::testing::Driver driver;
    loadTables();
    // The tables are only read here; they stay loaded across inputs.
    ResetRegistry::join("Tables", [] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Bytes in(data, size);
    // Starts each input from fresh managers, so that a result depends on the input's own bytes and
    // can be replayed alone.
    ResetRegistry::resetAll();
    UserManager::getInstance()->setUserCampType(1 + in.next() % 2);
    // The city and the heroes come first in a real session; most steps build on them.
    const auto& list = readers();
    const uint8_t start = in.next();
    // Bits 0 and 1 load the unbroken building and hero lists by their positions in readers(). With
    // both bits clear, the steps meet managers that have neither.
    if (start & 1) list[12].apply(parse(list[12].seed), 0);
    if (start & 2) list[5].apply(parse(list[5].seed), 0);
    // Ends early when the bytes run out. An empty input makes no steps, but the reads, frames and
    // release below still run on fresh managers.
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        const Reader& r = list[in.next() % list.size()];
        // Carries three choices. Byte 145 has 145 % 8 = 1, so the seed is used; 145 / 8 % 8 = 2
        // gives three mutations; and its top bit asks for a read right after this step.
        const uint8_t mode = in.next();
        Json::Value reply;
        if (mode % 8 == 0) {
            // A length byte, then up to that many bytes of text. If they are not JSON the reply is
            // null, and it is applied all the same.
            reply = parse(in.take(in.next()));
        } else {
            // The seed is parsed anew for each step, so mutations from an earlier step do not pile
            // up in it.
            reply = parse(r.seed);
            for (int op = mode / 8 % 8; op >= 0; --op) mutate(reply, in);
        }
        r.apply(reply, in.next());
        if (mode & 0x80) readBack(in.next());
    }
    // Read before and after the frames, since countdowns that end and status changes made there
    // can leave the managers in a state no reply would set directly.
    readBack(in.next());
    frames(in.next());
    readBack(in.next());
    // One bit chooses between the two ways out of a session. The read that follows checks that the
    // getters still answer once the managers have been released.
    SceneRegistry::runReleases(in.next() & 1 ? SceneRegistry::Sequence::BackToLogin
                                             : SceneRegistry::Sequence::Restart);
    readBack(0);
    // Fresh again before returning, so that what stays allocated between inputs is a leak.
    ResetRegistry::resetAll();
    return 0;
}
