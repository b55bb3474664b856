/*
 * Counts down the barracks' production queues and turns finished entries into army soldiers. A
 * queue lives on its barracks as two parallel lists, types and counts, beside a map of unit times,
 * the time left for the soldier in work and a total. The server's list or a local order fills the
 * lists and then the unit times, and both are needed, because the frame step passes over a
 * barracks whose head has no unit time. When the time is up, the step takes one soldier off the
 * head, hands it to SoldiersManager and recomputes the total.
 */
#include "Logic/Home/Managers/BarracksManager.h"

#include <algorithm>

#include "Tables/TableSoldiersDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

// The queues hang on the barracks in SoldiersManager, so the manager itself holds no more than the
// record of the last finished soldier.
void releaseBarracksManager() {
    Singleton<BarracksManager>::release();
}
GAME_JOIN_RESET("BarracksManager", releaseBarracksManager);
// The constant exists for the side effect of its initializer, which joins the scene registry; the
// same release is also joined to the reset registry above.
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("BarracksManager", releaseBarracksManager);

BarracksQueue* barracksOf(long long id) {
    return SoldiersManager::getInstance()->getBarracks(id);
}

// The level is looked up at the moment of the call, so after a level change the same type gives
// another row. Callers must expect null when the table has no such row.
const SoldiersDetailsInfo* rowAtCurrentLevel(int type) {
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    return soldiers->getSoldierInfo(type, soldiers->getSoldierCurLevel(type));
}

// The unit time a barracks keeps for a type; false when it keeps none.
bool keptUnitTime(BarracksQueue* barracks, SoldierType type, float& out) {
    const std::map<SoldierType, int>& times = barracks->getCDCreatingSoldiersTimes();
    // A lookup with find, because operator[] would insert a time of 0 for a type that has none and
    // the queue would then seem ready to run.
    auto it = times.find(type);
    if (it == times.end()) return false;
    out = static_cast<float>(it->second);
    return true;
}

// Both lists must lose the same index, otherwise the counts would belong to the wrong types from
// there on. The kept unit time stays and is dropped separately through removedTypes.
void eraseEntry(BarracksQueue* barracks, int index) {
    std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    types.erase(types.begin() + index);
    counts.erase(counts.begin() + index);
}

// After the head entry left: the next one starts from the beginning.
void startNextEntry(BarracksQueue* barracks) {
    if (barracks->getCDCreatingSoldiersType().empty()) {
        barracks->setCurCDCreatingRemainTime(0);
        barracks->setCDTotalTime(0);
        return;
    }
    // Stays 0 when the new head has no kept time.
    float next = 0;
    keptUnitTime(barracks, barracks->getCDCreatingSoldiersType().front(), next);
    barracks->setCurCDCreatingRemainTime(next);
    barracks->setCDTotalTime(barracks->getCDTotalTime() - next);
}

}  // namespace

// Returns -1 without a row, which callers can tell from a real unit time; a fraction in the row's
// time is cut off.
int BarracksManager::unitTimeOf(int type) {
    const SoldiersDetailsInfo* row = rowAtCurrentLevel(type);
    return row ? static_cast<int>(row->timeMake) : -1;
}

void BarracksManager::update(float dt) {
    procSoldiersCreatingCD(dt);
}

void BarracksManager::procSoldiersCreatingCD(float dt) {
    // Copied: moving a soldier into the army may not change the registry, but a later manager might.
    const std::map<long long, BarracksQueue*> registry =
        SoldiersManager::getInstance()->getBarrackBuildings();
    for (const auto& [id, barracks] : registry) {
        // Idle barracks must be left out here, since the next line reads the front of the type
        // list.
        if (!barracks || isCreatingSoldierCurBarrackByBarracksBuilding(barracks)) continue;
        const SoldierType head = barracks->getCDCreatingSoldiersType().front();
        float unit = 0;
        if (!keptUnitTime(barracks, head, unit)) continue;
        std::vector<SoldierType> removed;
        // Tested before counting down, so a soldier whose time runs out in this frame is delivered
        // in the next one. A barracks delivers at most one soldier per frame, however large dt is.
        if (barracks->getCurCDCreatingRemainTime() <= 0) {
            gLog(eLogHomeSoldier, "OK @ [HomeSoldier] --- Soldier Create Over 1 TIME_UP! ");
            // A single record shared by the whole registry: when two barracks finish in the same
            // frame, the one with the higher id overwrites the other, as the map runs in id order.
            finished.pending = true;
            finished.soldierType = head;
            finished.barracksId = id;
            finished.count = 1;
            deleteCDCreatingSoldiers(id, head, removed, 1);
            SoldiersManager* soldiers = SoldiersManager::getInstance();
            soldiers->insertSoldiersToArmy(head, soldiers->getSoldierCurLevel(head), 1);
        } else {
            barracks->curCDCreatingRemainTimeCounting(dt);
        }
        // Replaces the total that the removal adjusted step by step with one computed afresh from
        // the queue.
        updateCDCreatingRemainTotalTime(id);
        // The list is empty unless the last soldier of the head entry has just left; then the
        // type's unit time goes too.
        deleteCDCreatingSoldiersCDTimeList(barracks, removed);
    }
}

void BarracksManager::initSoldierCDCreatingList(long long id, const Json::Value& reply) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return;
    std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    // The reply replaces the queue instead of adding to it, so a repeated reply does not double
    // the counts.
    types.clear();
    counts.clear();
    const Json::Value& make = JsonAccess::getArray(reply, "make");
    for (unsigned i = 0; i < JsonAccess::size(make); ++i) {
        const Json::Value& row = JsonAccess::element(make, i);
        const int type = JsonAccess::getInt(row, "type", eSoldierNone);
        const int count = JsonAccess::getInt(row, "count");
        if (!isSoldierType(type) || count <= 0) {
            gLogf(eLogHomeSoldier, "FAILED @ [HomeSoldier] --- barracks {} queue entry {} x{} skipped", id,
                  type, count);
            continue;
        }
        // A type stays one entry.
        const int at = barracks->getCreatingSoldierIndexBySoldierType(static_cast<SoldierType>(type));
        // Rows of the same type are merged at the first one's place: 2 and later 4 of a type
        // become one entry of 6. Lookups and the unit times go by type and rely on this.
        if (at >= 0) {
            counts[at] += count;
        } else {
            types.push_back(static_cast<SoldierType>(type));
            counts.push_back(count);
        }
    }
    barracks->setCurCDCreatingRemainTime(JsonAccess::getFloat(reply, "remain"));
    // Must follow the filling of the list, because it goes through the queued types.
    initBarrackCDCreatingSoldiersTimes(id);
}

void BarracksManager::insertCDCreatingSoldiers(long long id, int type, int count) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return;
    if (!isSoldierType(type) || count <= 0) {
        gLogf(eLogHomeSoldier, "FAILED @ [HomeSoldier] --- {} soldiers of type {} not queued", count, type);
        return;
    }
    const SoldierType kind = static_cast<SoldierType>(type);
    std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    const int at = barracks->getCreatingSoldierIndexBySoldierType(kind);
    if (at >= 0) {
        counts[at] += count;
    } else {
        types.push_back(kind);
        counts.push_back(count);
        // Starts the clock when the new entry is the head, that is, when the queue was empty.
        // Behind another head the running countdown is left alone, as it is when an already queued
        // type just grows.
        if (barracks->getCurCDCreatingRemainTime() <= 0 && types.front() == kind && counts.front() >= 0) {
            const SoldiersDetailsInfo* row = rowAtCurrentLevel(type);
            barracks->setCurCDCreatingRemainTime(row ? row->timeMake : 0.0f);
        }
    }
    initBarrackCDCreatingSoldiersTimes(id);
}

void BarracksManager::specialdeleteCDCreatingSoldiers(long long id, int type,
                                                      std::vector<SoldierType>& removedTypes, int count) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks || !isSoldierType(type)) return;
    const SoldierType kind = static_cast<SoldierType>(type);
    const int at = barracks->getCreatingSoldierIndexBySoldierType(kind);
    if (at < 0) return;
    std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    float unit = 0;
    // Read before anything is removed, because the total is corrected with this unit time.
    const bool hasUnit = keptUnitTime(barracks, kind, unit);
    // With 5 queued, cancelling 2 leaves 3 and takes two unit times off the total; the soldier in
    // work keeps its countdown. Cancelling 5 or more removes the entry.
    const int left = counts[at] - count;
    if (left > 0) {
        counts[at] = left;
        barracks->setCDTotalTime(barracks->getCDTotalTime() - static_cast<float>(count) * unit);
        return;
    }
    counts[at] = 0;
    // The caller is expected to pass this list to deleteCDCreatingSoldiersCDTimeList, so a type
    // without a kept time need not be reported.
    if (hasUnit) removedTypes.push_back(kind);
    eraseEntry(barracks, at);
    // Removing the head ends the countdown of its soldier, so the next entry begins with its full
    // unit time. Removing a later entry leaves the countdown as it is.
    if (at == 0) {
        startNextEntry(barracks);
    } else if (hasUnit) {
        barracks->setCDTotalTime(barracks->getCDTotalTime() - static_cast<float>(count) * unit);
    }
}

void BarracksManager::deleteCDCreatingSoldiers(long long id, int, std::vector<SoldierType>& removedTypes,
                                               int count) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks || barracks->getCDCreatingSoldiersType().empty()) return;
    const SoldierType head = barracks->getCDCreatingSoldiersType().front();
    std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    float unit = 0;
    const bool hasUnit = keptUnitTime(barracks, head, unit);
    counts.front() -= count;
    if (counts.front() > 0) {
        gLog(eLogHomeSoldier, "this soldier is first!!!");
        // The next soldier of the same entry starts with the full unit time; what the last one ran
        // below zero is not carried over.
        barracks->setCurCDCreatingRemainTime(unit);
        barracks->setCDTotalTime(barracks->getCDTotalTime() - static_cast<float>(count) * unit);
        return;
    }
    counts.front() = 0;
    if (hasUnit) removedTypes.push_back(head);
    eraseEntry(barracks, 0);
    startNextEntry(barracks);
}

void BarracksManager::deleteCDCreatingSoldiersCDTimeList(BarracksQueue* barracks,
                                                         const std::vector<SoldierType>& types) {
    if (!barracks) return;
    for (SoldierType type : types) barracks->getCDCreatingSoldiersTimes().erase(type);
}

void BarracksManager::clearAllCDCreatingSoldiersAndAllRemainTimes(long long id) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return;
    barracks->clearAllCDSoldiersAndRemainTimes();
    // Emptied along with the queue, so that no type keeps a unit time without an entry.
    barracks->getCDCreatingSoldiersTimes().clear();
}

void BarracksManager::initBarrackCDCreatingSoldiersTimes(long long id) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return;
    for (SoldierType type : barracks->getCDCreatingSoldiersType()) {
        const int unit = unitTimeOf(type);
        if (unit < 0) {
            gLogf(eLogHomeSoldier, "FAILED @ [HomeSoldier] --- no soldier row for type {} at its level",
                  static_cast<int>(type));
            continue;
        }
        // Overwrites a time kept earlier, which brings in the value for the type's present level.
        // A type without a row keeps whatever it had.
        barracks->getCDCreatingSoldiersTimes()[type] = unit;
    }
}

void BarracksManager::updateCDCreatingRemainTotalTime(long long id) {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return;
    const std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    const std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    if (types.empty()) {
        barracks->setCDTotalTime(0);
        return;
    }
    const SoldiersDetailsInfo* head = rowAtCurrentLevel(types.front());
    // Without a row for the head, its elapsed part can't be worked out, so the former total stays.
    if (!head) return;
    float total = 0;
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i) {
        if (const SoldiersDetailsInfo* row = rowAtCurrentLevel(types[i]))
            total += static_cast<float>(counts[i]) * row->timeMake;
    }
    // The sum counts the soldier in work in full, so its elapsed part comes off: 3 soldiers of
    // 20000 with 5000 left give 60000 - (20000 - 5000) = 45000.
    barracks->setCDTotalTime(total - (head->timeMake - barracks->getCurCDCreatingRemainTime()));
}

bool BarracksManager::isCreatingSoldierCurBarrackByBarracksBuilding(BarracksQueue* barracks) const {
    return barracks && barracks->getCDCreatingSoldiersType().empty() &&
           barracks->getCDCreatingSoldiersNum().empty();
}

int BarracksManager::getCDCreatingSoldiersTotalNum() const {
    // Summed by id through the overload below, where an unknown barracks counts as 0.
    int total = 0;
    for (const auto& [id, barracks] : SoldiersManager::getInstance()->getBarrackBuildings())
        total += getCDCreatingSoldiersTotalNum(id);
    return total;
}

int BarracksManager::getCDCreatingSoldiersTotalNum(long long id) const {
    BarracksQueue* barracks = barracksOf(id);
    if (!barracks) return 0;
    int total = 0;
    for (int count : barracks->getCDCreatingSoldiersNum()) total += count;
    return total;
}

float BarracksManager::getCDCreatingSoldiersTotalTime(long long id) const {
    BarracksQueue* barracks = barracksOf(id);
    return barracks ? barracks->getCDTotalTime() : -1.0f;
}

int BarracksManager::getCDCreatingSoldiersPopulaceTotalNum(long long id) const {
    return SoldiersManager::getInstance()->getCDCreatingSoldiersPopulaceTotalNum(id);
}

int BarracksManager::getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const {
    return SoldiersManager::getInstance()->getAllBarracksBuildingCDCreateSoldiersPopulaceNum();
}
