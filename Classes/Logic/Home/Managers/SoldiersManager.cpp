/*
 * Tracks the player's army, the highest known level of each soldier type, and the queues of the
 * barracks and institutes. Buildings register their queue objects by id, and most queue methods
 * start by looking that id up and do nothing when it is unknown. Server replies fill the army and
 * the lists; everything that reports a level passes through setSoldierCurLevel, which never lowers
 * it. Table rows for population and research time are then chosen by that level. update runs the
 * research clocks each frame, and takeInstituteRefresh tells a poller that an institute view needs
 * redrawing.
 */
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/Levels.h"

#include <algorithm>
#include <utility>

#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "platform/Analytics.h"

namespace {

void releaseSoldiersManager() {
    Singleton<SoldiersManager>::release();
}
GAME_JOIN_RESET("SoldiersManager", releaseSoldiersManager);
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("SoldiersManager", releaseSoldiersManager);

// Maximum levels sit in consecutive constants by soldier type, so type 0 reads constant 95, type 3
// reads 98 and the last of the twelve reads 106.
constexpr int kFirstMaxLevelConstant = 95;
constexpr int kMaxLevelConstants = 12;

// Both ends are included: 76 to 95 gives 20 ids. A last below first gives an empty list.
std::vector<int> idRange(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// Types arrive as plain ints from replies and callers, so this runs before they are cast to
// SoldierType; where names the caller in the log.
bool checkType(int type, const char* where) {
    if (isSoldierType(type)) return true;
    gLogf(eLogHomeSoldier, "FAILED @ [HomeSoldier] --- {}: soldier type {} is out of range", where, type);
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Queue state of the buildings

void BarracksQueue::curCDCreatingRemainTimeCounting(float dt) {
    // dt is in seconds and the remaining time in milliseconds, so a frame of 0.02 takes off 20. It
    // stops at 0, which means finished.
    remainTime -= dt * 1000.0f;
    if (remainTime < 0) remainTime = 0;
}

void BarracksQueue::clearAllCDSoldiersAndRemainTimes() {
    queueTypes.clear();
    queueCounts.clear();
    remainTime = 0;
    totalTime = 0;
}

// Position of the type's first entry in the creation queue, or -1 when it is not queued.
int BarracksQueue::getCreatingSoldierIndexBySoldierType(SoldierType type) const {
    auto it = std::find(queueTypes.begin(), queueTypes.end(), type);
    return it == queueTypes.end() ? -1 : static_cast<int>(it - queueTypes.begin());
}

void InstituteResearch::curCDInsitutingRemainTimeCounting(float dt) {
    remainTime -= dt * 1000.0f;
    if (remainTime < 0) remainTime = 0;
}

// The per-type research times are kept apart from these fields, so a full reset has to clear them
// as well; clearAllCDInstitutingSoldiersAndAllRemainTimes does both.
void InstituteResearch::clearAllCDSoldiersAndRemainTimes() {
    queue.clear();
    statuses.clear();
    remainTime = 0;
    totalTime = 0;
}

// ---------------------------------------------------------------------------------------------
// Construction

SoldiersManager::SoldiersManager() {
    readSoldierTypeMaxLevelToConst();
    initSoldierGoodAtTatgetType();
}

SoldiersManager::~SoldiersManager() = default;

void SoldiersManager::readSoldierTypeMaxLevelToConst() {
    // Cleared first so that reading again does not append a second set and shift the index away
    // from the type.
    maxLevels.clear();
    const TableConstant* constants = TableConstant::getInstance();
    for (int i = 0; i < kMaxLevelConstants; ++i)
        maxLevels.push_back(constants->getNumById(kFirstMaxLevelConstant + i));
}

void SoldiersManager::initSoldierGoodAtTatgetType() {
    texts.goodAtTarget[0] = {0, 500, 2, 10};
    texts.goodAtTarget[1] = idRange(76, 95);
    texts.goodAtTarget[2] = idRange(139, 150);
    texts.goodAtTarget[3] = {501, 502, 503};
    texts.attackMode = {493, 494, 495, 496};
    texts.further[0] = {497, 498, 499};
    texts.further[1] = {509, 510, 511, 512};
    texts.further[2] = {513, 514, 515, 516};
    texts.further[3] = {492};
}

// ---------------------------------------------------------------------------------------------
// Registries

void SoldiersManager::insertBarracksBuilding(long long id, BarracksQueue* barracks) {
    // emplace keeps the first object registered under an id, so a building that is replaced must
    // be erased before its successor is inserted. The manager does not own the object, and -1 is
    // refused as an id.
    if (!barracks || id == -1) return;
    barracksRegistry.emplace(id, barracks);
}

void SoldiersManager::insertSoldiersInstituteBuilding(long long id, InstituteResearch* institute) {
    if (!institute || id == -1) return;
    instituteRegistry.emplace(id, institute);
}

// The id alone does not tell which kind of building it is, so both registries are tried; erasing
// an absent id does nothing.
void SoldiersManager::eraseBuilding(long long id) {
    barracksRegistry.erase(id);
    instituteRegistry.erase(id);
}

BarracksQueue* SoldiersManager::getBarracks(long long id) const {
    auto it = barracksRegistry.find(id);
    return it == barracksRegistry.end() ? nullptr : it->second;
}

InstituteResearch* SoldiersManager::getInstitute(long long id) const {
    auto it = instituteRegistry.find(id);
    return it == instituteRegistry.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Army

namespace {
// Totals of counts the server sent saturate instead of wrapping into negative armies.
int clampCount(long long n) {
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
}
}  // namespace

void SoldiersManager::initSoldiersToArmy(const Json::Value& reply) {
    // Only the army is emptied. Known levels stay, so a type that is missing from the reply keeps
    // its level.
    army.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "soldiers");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        insertSoldiersToArmy(JsonAccess::getInt(row, "type", eSoldierNone), JsonAccess::getInt(row, "level"),
                             JsonAccess::getInt(row, "count"));
    }
}

// Adds to the count held for this type and level, or opens a new entry. Negative levels and counts
// are refused, while a count of 0 still opens an entry and records the level.
void SoldiersManager::insertSoldiersToArmy(int type, int level, int count) {
    if (!checkType(type, "insertSoldiersToArmy")) return;
    if (level < 0 || count < 0) {
        gLogf(eLogHomeSoldier, "FAILED @ [HomeSoldier] --- {} soldiers of type {} at level {} refused", count,
              type, level);
        return;
    }
    const SoldierType kind = static_cast<SoldierType>(type);
    auto typeIt = army.find(kind);
    if (typeIt != army.end()) {
        auto levelIt = typeIt->second.find(level);
        if (levelIt != typeIt->second.end()) {
            // Summed in 64 bits and capped: 2147483600 held plus 100 more gives 2147483647 rather
            // than a negative count.
            const long long sum = static_cast<long long>(levelIt->second) + count;
            levelIt->second = sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
            return;
        }
    }
    army[kind][level] = count;
    // Needed just for a new entry, since an existing one reported its level when it was opened.
    setSoldierCurLevel(type, level);
}

void SoldiersManager::deleteSoldiersFromArmy(int type, int level, int count) {
    if (!isSoldierType(type)) return;
    auto typeIt = army.find(static_cast<SoldierType>(type));
    if (typeIt == army.end()) return;
    auto levelIt = typeIt->second.find(level);
    if (levelIt == typeIt->second.end()) return;
    // Removing more than are held leaves 0. The entry itself stays, so readers must expect levels
    // with no soldiers.
    levelIt->second = count >= levelIt->second ? 0 : levelIt->second - count;
}

int SoldiersManager::getSoldierNumFromArmy(int type) const {
    if (!isSoldierType(type)) return 0;
    auto it = army.find(static_cast<SoldierType>(type));
    if (it == army.end()) return 0;
    long long total = 0;
    // Adds up all levels of the type in 64 bits and narrows once at the end.
    for (const auto& [level, count] : it->second) total += count;
    return clampCount(total);
}

int SoldiersManager::getSoldierTotalNumFromArmy() const {
    long long total = 0;
    for (const auto& [type, levels] : army) total += getSoldierNumFromArmy(type);
    return clampCount(total);
}

std::vector<SoldierType> SoldiersManager::getSoldierTypesInCurArmy() const {
    std::vector<SoldierType> types;
    // Walks the enum rather than the map and asks for the count, so types come in ascending order
    // and those whose entries have dropped to 0 are left out.
    for (int type = eSoldierFoot; type < eSoldierTypeTotalNum; ++type)
        if (getSoldierNumFromArmy(type) > 0) types.push_back(static_cast<SoldierType>(type));
    return types;
}

// Population of one type: 10 soldiers that take 2 places each give 20. The places come from the
// row of the type's current level and apply to soldiers of all levels; without a row the result is
// 0.
int SoldiersManager::getSoldierTotalNumBySoldierTypeFromArmy(int type) const {
    const int count = getSoldierNumFromArmy(type);
    if (count == 0) return 0;
    const SoldiersDetailsInfo* row = getSoldierInfo(type, getSoldierCurLevel(type));
    return row ? clampCount(static_cast<long long>(count) * row->taken) : 0;
}

int SoldiersManager::getSoldierTotalPopulationNumFromArmy() const {
    long long total = 0;
    for (const auto& [type, levels] : army) total += getSoldierTotalNumBySoldierTypeFromArmy(type);
    return clampCount(total);
}

// Moves a whole creation queue into the army at once. The queue is only read here, so emptying it
// is left to the caller.
void SoldiersManager::insertAllCDSoldiersToArmy(long long barracksId) {
    BarracksQueue* barracks = getBarracks(barracksId);
    if (!barracks) return;
    const std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    const std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    const std::map<SoldierType, int>& producible = barracks->getSoldiersList();
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i) {
        auto level = producible.find(types[i]);
        // The level this barracks produces at comes first; the type's current level is used when
        // the barracks does not list the type.
        const int at = level != producible.end() ? level->second : getSoldierCurLevel(types[i]);
        insertSoldiersToArmy(types[i], at, counts[i]);
    }
    // Statistics are sent only when the user manager reports the outer net. The event counts one
    // sped-up finish, whatever the number of soldiers.
    if (UserManager::getInstance()->isOuterNet()) {
        TDCCTalkingDataGA::EventParamMap params;
        params["加速造完士兵次数"] = "1";
        TDCCTalkingDataGA::onEvent("士兵", params);
    }
}

// ---------------------------------------------------------------------------------------------
// Levels and rows

int SoldiersManager::getSoldierCurLevel(int type) const {
    // -1 means the level is not known, which keeps it apart from a real level 0.
    if (!isSoldierType(type)) return -1;
    auto it = curLevels.find(static_cast<SoldierType>(type));
    return it == curLevels.end() ? -1 : it->second;
}

void SoldiersManager::setSoldierCurLevel(int type, int level) {
    if (!checkType(type, "setSoldierCurLevel")) return;
    // A level only goes up: after 5, a report of 3 from older soldiers in the army changes
    // nothing.
    auto [it, inserted] = curLevels.emplace(static_cast<SoldierType>(type), level);
    if (!inserted && level > it->second) it->second = level;
}

void SoldiersManager::setSoldiersResearchList(const Json::Value& reply) {
    const Json::Value& list = JsonAccess::getArray(reply, "soldiers");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        setSoldierCurLevel(JsonAccess::getInt(row, "type", eSoldierNone), JsonAccess::getInt(row, "level"));
    }
}

int SoldiersManager::getSoldierMaxLevelByType(int type) const {
    // The bound is the number of constants read, not the enum, so a type without a constant gets
    // -1.
    if (type < 0 || type >= static_cast<int>(maxLevels.size())) return -1;
    return maxLevels[type];
}

SoldiersDetailsInfo* SoldiersManager::getSoldierInfo(int type, int level) const {
    return TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level);
}

// ---------------------------------------------------------------------------------------------
// Production figures

int SoldiersManager::getCDCreatingSoldiersPopulaceTotalNum(long long barracksId) const {
    BarracksQueue* barracks = getBarracks(barracksId);
    if (!barracks) return 0;
    const std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    const std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    int total = 0;
    // Types and counts are parallel lists, so the walk ends with the shorter one. A type without a
    // table row adds nothing.
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i) {
        if (const SoldiersDetailsInfo* row = getSoldierInfo(types[i], getSoldierCurLevel(types[i])))
            total += counts[i] * row->taken;
    }
    return total;
}

int SoldiersManager::getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const {
    int total = 0;
    for (const auto& [id, barracks] : barracksRegistry) total += getCDCreatingSoldiersPopulaceTotalNum(id);
    return total;
}

void SoldiersManager::initBarrackSoldierList(long long barracksId, const Json::Value& reply) {
    BarracksQueue* barracks = getBarracks(barracksId);
    if (!barracks) return;
    std::map<SoldierType, int>& producible = barracks->getSoldiersList();
    // The reply is the full list, so types the barracks no longer offers disappear. Their known
    // levels remain in the manager.
    producible.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "soldiers");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        const int type = JsonAccess::getInt(row, "type", eSoldierNone);
        if (!checkType(type, "initBarrackSoldierList")) continue;
        const int level = JsonAccess::getInt(row, "level");
        producible[static_cast<SoldierType>(type)] = level;
        setSoldierCurLevel(type, level);
    }
}

void SoldiersManager::initSoldierCDCreatingList(long long barracksId, const Json::Value& reply) {
    BarracksManager::getInstance()->initSoldierCDCreatingList(barracksId, reply);
}

// ---------------------------------------------------------------------------------------------
// Research

int SoldiersManager::researchTime(int type) const {
    const SoldiersDetailsInfo* row = getSoldierInfo(type, getSoldierCurLevel(type));
    return row ? row->timeResearch : 0;
}

void SoldiersManager::initInstituteSoldierListAndCDList(long long instituteId, const Json::Value& reply) {
    InstituteResearch* institute = getInstitute(instituteId);
    if (!institute) return;
    institute->getSoldiersList().clear();
    institute->getSoldiersInstituteStatus().clear();
    // The open list is rebuilt together with the institute's own lists, so it reflects the last
    // institute reply handled.
    openList.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "soldiers");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        const int type = JsonAccess::getInt(row, "type", eSoldierNone);
        if (!checkType(type, "initInstituteSoldierListAndCDList")) continue;
        const SoldierType kind = static_cast<SoldierType>(type);
        openList.push_back(kind);
        const int level = JsonAccess::getInt(row, "level");
        institute->getSoldiersList()[kind] = level;
        setSoldierCurLevel(type, level);
        const int status = JsonAccess::getInt(row, "status");
        institute->getSoldiersInstituteStatus()[kind] = status;
        // Only the type under research brings a remaining time. It is stored here without queueing
        // the type; insertCDInstitutingSoldiers does that and keeps a time that is still running.
        if (status == eInstituteResearch)
            institute->setCurCDInsitutingRemainTime(static_cast<float>(JsonAccess::getInt(row, "remain")));
    }
}

// Recomputes the time of each queued type in all institutes, since a level gained in one place
// changes the row used everywhere.
void SoldiersManager::updateInstitutingTimes() {
    for (auto& [id, institute] : instituteRegistry) {
        if (!institute) continue;
        for (SoldierType type : institute->getCDInstitutingSoldiers())
            institute->getCDInstitutingSoldiersTimes()[type] = researchTime(type);
    }
}

void SoldiersManager::insertCDInstitutingSoldiers(long long instituteId, int type, int) {
    InstituteResearch* institute = getInstitute(instituteId);
    if (!institute || !checkType(type, "insertCDInstitutingSoldiers")) return;
    const SoldierType kind = static_cast<SoldierType>(type);
    std::vector<SoldierType>& queue = institute->getCDInstitutingSoldiers();
    // A type is queued once; asking again leaves the queue and the clock alone and just refreshes
    // the times.
    if (std::find(queue.begin(), queue.end(), kind) == queue.end()) {
        queue.push_back(kind);
        auto status = institute->getSoldiersInstituteStatus().find(kind);
        if (status != institute->getSoldiersInstituteStatus().end()) status->second = eInstituteResearch;
        // Being at the front right after push_back means the queue was empty. The clock is then
        // started, unless time from a reply is still running on it.
        if (institute->getCurCDInsitutingRemainTime() <= 0 && queue.front() == kind) {
            // The research in work is the one towards the next level.
            const SoldiersDetailsInfo* next = getSoldierInfo(type, nextLevel(getSoldierCurLevel(type)));
            institute->setCurCDInsitutingRemainTime(next ? static_cast<float>(next->timeResearch) : 0.0f);
        }
    }
    updateInstitutingTimes();
}

void SoldiersManager::deleteCDInstitutingSoldiers(long long instituteId, int type, int) {
    InstituteResearch* institute = getInstitute(instituteId);
    if (!institute || !isSoldierType(type)) return;
    const SoldierType kind = static_cast<SoldierType>(type);
    std::vector<SoldierType>& queue = institute->getCDInstitutingSoldiers();
    auto it = std::find(queue.begin(), queue.end(), kind);
    if (it == queue.end()) return;
    // erase returns the entry after the removed one, so when the front goes, this is the type that
    // moves up.
    it = queue.erase(it);
    std::map<SoldierType, int>& times = institute->getCDInstitutingSoldiersTimes();
    times.erase(kind);
    float next = 0;
    if (it != queue.end()) {
        auto time = times.find(*it);
        next = time != times.end() ? static_cast<float>(time->second) : 0.0f;
    }
    institute->setCurCDInsitutingRemainTime(next);
}

void SoldiersManager::cancelCDInsitituting(long long instituteId) {
    InstituteResearch* institute = getInstitute(instituteId);
    if (!institute) return;
    institute->setCurCDInsitutingRemainTime(0);
    institute->setCDTotalTime(0);
    instituteRefreshDue = true;
}

void SoldiersManager::clearAllCDInstitutingSoldiersAndAllRemainTimes(long long instituteId) {
    InstituteResearch* institute = getInstitute(instituteId);
    if (!institute) return;
    // The times must go too: update takes a filled times map with a clock at 0 as finished
    // research and would raise a level.
    institute->clearAllCDSoldiersAndRemainTimes();
    institute->getCDInstitutingSoldiersTimes().clear();
}

void SoldiersManager::updateInstituteTotalTime(InstituteResearch* institute) {
    const std::vector<SoldierType>& queue = institute->getCDInstitutingSoldiers();
    if (queue.empty()) {
        institute->setCDTotalTime(0);
        instituteRefreshDue = true;
        return;
    }
    float total = 0;
    for (SoldierType type : queue) total += static_cast<float>(researchTime(type));
    // Takes the elapsed part of the front research off the sum. With times of 100 and 200 and 40
    // remaining on the first, 60 are done and the total is 300 - 60 = 240.
    const float done =
        static_cast<float>(researchTime(queue.front())) - institute->getCurCDInsitutingRemainTime();
    institute->setCDTotalTime(total - done);
}

void SoldiersManager::update(float dt) {
    // Copied: what runs below may register or drop institutes.
    const std::map<long long, InstituteResearch*> institutes = instituteRegistry;
    for (const auto& [id, institute] : institutes) {
        if (!institute || institute->getCDInstitutingSoldiersTimes().empty()) continue;
        // The frame that brings the clock to 0 only counts; completion follows on the next update.
        if (institute->getCurCDInsitutingRemainTime() > 0) {
            institute->curCDInsitutingRemainTimeCounting(dt);
        } else {
            const SoldierType done = institute->getCDInstitutingSoldiersTimes().begin()->first;
            gLog(eLogHomeSoldier, "OK @ [HomeSoldier] --- Soldier Institute Over 1 TIME_UP! ");
            deleteCDInstitutingSoldiers(id, done, 1);
            // The level rises before the times below are read, because researchTime depends on the
            // current level.
            setSoldierCurLevel(done, nextLevel(getSoldierCurLevel(done)));
            const std::map<SoldierType, int>& times = institute->getCDInstitutingSoldiersTimes();
            institute->setCurCDInsitutingRemainTime(
                times.empty() ? 0.0f : static_cast<float>(researchTime(times.begin()->first)));
            institute->getSoldiersInstituteStatus()[done] = eInstituteOver;
        }
        // Runs after counting and after completion alike, so the total matches the queue as this
        // frame leaves it.
        updateInstituteTotalTime(institute);
    }
}

// Reading clears the flag, so several requests between two polls lead to one refresh and a second
// reader would miss it.
bool SoldiersManager::takeInstituteRefresh() {
    const bool due = instituteRefreshDue;
    instituteRefreshDue = false;
    return due;
}
