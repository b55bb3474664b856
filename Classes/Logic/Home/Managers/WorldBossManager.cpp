/*
 * Turns the server's boss list into owned WorldBoss objects and runs their clocks down locally
 * between replies. A reply gives absolute times, which become seconds remaining; update() then
 * lowers them and raises the refresh flag when a start or an end is reached. The current boss is
 * only a borrowed pointer into the list, so it has to be dropped and looked up again whenever the
 * list is rebuilt.
 */
#include "Logic/Home/Managers/WorldBossManager.h"

#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

void releaseWorldBossManager() {
    Singleton<WorldBossManager>::release();
}
GAME_JOIN_RESET("WorldBossManager", releaseWorldBossManager);
// Nothing reads this bool; it exists so that its initializer registers the release function during
// static initialisation.
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("WorldBossManager", releaseWorldBossManager);

// One countdown step, held at 0; true when it reached 0 in this step.
bool countDown(double& seconds, float dt) {
    // A clock already at 0 reports false, so each expiry is signalled once and not on every later
    // frame.
    if (seconds <= 0) {
        seconds = 0;
        return false;
    }
    // With 0.01 left and a dt of 0.016 the result is -0.006, which is set to 0 and reported as
    // reached.
    seconds -= dt;
    if (seconds > 0) return false;
    seconds = 0;
    return true;
}

}  // namespace

WorldBossManager::~WorldBossManager() {
    clearList();
}

void WorldBossManager::clearList() {
    curBoss = nullptr;
    for (WorldBoss* boss : bosses) delete boss;
    bosses.clear();
}

void WorldBossManager::setBossListByJson(const Json::Value& reply) {
    // The current boss is freed with the old list; it is found again by id below.
    const bool hadCurrent = curBoss != nullptr;
    // Copied now because clearList() deletes the object curBoss points to.
    const long long currentId = hadCurrent ? curBoss->id : 0;
    clearList();
    curTime = JsonAccess::getInt64(reply, "curTime");
    const Json::Value& list = JsonAccess::getArray(reply, "bossList");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        auto* boss = new WorldBoss;
        boss->id = JsonAccess::getInt64(row, "id");
        boss->name = JsonAccess::getString(row, "name");
        boss->level = JsonAccess::getInt(row, "level");
        boss->start = JsonAccess::getInt64(row, "start");
        boss->end = JsonAccess::getInt64(row, "end");
        if (const BBossInfo* detail = TableBossDetail::getInstance()->getBossDetailById(boss->id)) {
            boss->templeteType = detail->type;
        } else {
            // The boss stays in the list, with templeteType left at -1.
            gLogf(eLogJson, "FAILED @ [Json] --- world boss {} has no row in BossDetail.json", boss->id);
        }
        // In doubles: times far apart (or garbage) must not overflow the subtraction.
        boss->timeToStart = (static_cast<double>(boss->start) - static_cast<double>(curTime)) / 1000.0;
        // Milliseconds to seconds: an end 90000 ms after curTime gives 90.0. A time already past
        // gives a negative value, which the next update() sets to 0 without raising refresh.
        boss->timeLeft = (static_cast<double>(boss->end) - static_cast<double>(curTime)) / 1000.0;
        boss->hurtRate = JsonAccess::getFloat(row, "hurtRate");
        boss->heartenCost = JsonAccess::getInt(row, "heartenCost");
        boss->hurtAdd = JsonAccess::getFloat(row, "hurtAdd");
        boss->setExtraAwardListByJsonData(row);
        bosses.push_back(boss);
    }
    // Awards, ranking, hp and cd are not filled here, so the new object starts with them empty or
    // 0 until their setters run.
    if (hadCurrent) curBoss = getWorldBossById(currentId);
}

WorldBoss* WorldBossManager::getWorldBossById(long long id) const {
    for (WorldBoss* boss : bosses)
        if (boss->id == id) return boss;
    return nullptr;
}

BossTempleteInfo* WorldBossManager::getBossTempleteInfo(int type) const {
    return TableBossTemplete::getInstance()->TryGetTableItemByID(type);
}

// List order decides when several bosses qualify. The limit is exclusive: 1799.9 s before the
// start counts, exactly 1800 does not. A boss with both clocks at 0 is over and is skipped.
WorldBoss* WorldBossManager::getShowTimeBoss() const {
    for (WorldBoss* boss : bosses) {
        const bool soon = boss->timeToStart > 0 && boss->timeToStart < kShowBeforeStartSeconds;
        const bool running = boss->timeToStart <= 0 && boss->timeLeft > 0;
        if (soon || running) return boss;
    }
    return nullptr;
}

// The ranking may be shorter than n, so both bounds are checked; an n of 0 or less gives false.
bool WorldBossManager::selfIsInRankList(int n) const {
    if (!curBoss) return false;
    const long long uid = UserManager::getInstance()->getUid();
    const std::vector<BossRankInfo*>& rows = curBoss->getRankList();
    for (int i = 0; i < n && i < static_cast<int>(rows.size()); ++i)
        if (rows[i]->pid == uid) return true;
    return false;
}

// timeLeft also runs before the start, since both clocks count from the same curTime: 600 s to the
// start and 4200 s to the end leave 3600 s once the boss appears. An expired cd does not raise
// refresh.
void WorldBossManager::update(float dt) {
    for (WorldBoss* boss : bosses) {
        countDown(boss->cd, dt);
        if (countDown(boss->timeToStart, dt)) refresh = true;
        if (countDown(boss->timeLeft, dt)) refresh = true;
    }
}

// Types 4 and 9 look up the same hero row but take different pictures from it, and type 8 uses
// typeId as an equipment id. A null award, an unknown type or a missing row gives an empty string.
std::string WorldBossManager::getResIconByAward(const AwardInfo* award) {
    if (!award) return "";
    switch (award->type) {
        case 0:
            return "icon/icon_002.png";
        case 1:
            return "icon/icon_003.png";
        case 2:
            return "icon/icon_004.png";
        case 3:
            return "icon/icon_018.png";
        case 4: {
            const HeroProperty* hero = HerosManager::getInstance()->getHeroBaseInfoByType(award->typeId);
            return hero ? hero->herosoul : "";
        }
        case 5:
            return "icon/icon_055.png";
        case 6:
            return "icon/icon_056.png";
        case 7:
            return "icon/icon_059.png";
        case 8: {
            const EquipAttribute* equip = TableEquipAttribute::getInstance()->getTableItem(award->typeId);
            return equip ? equip->icon : "";
        }
        case 9: {
            const HeroProperty* hero = HerosManager::getInstance()->getHeroBaseInfoByType(award->typeId);
            return hero ? hero->picHeadIconNameMin : "";
        }
        default:
            return "";
    }
}
