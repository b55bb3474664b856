/*
 * Parses the server's detail reply for one building into plain fields and keeps the player's
 * population and storage maxima in step with it. The caps live in FinancesManager, so a reply
 * moves them by a difference rather than setting them. That fixes the order: the caps are adjusted
 * while the old numbers are still held, and only then are the fields overwritten. The soldier
 * entries are owned raw pointers, freed before each refill and on destruction.
 */
#include "Logic/Home/Buildings/BuildingDetail.h"

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Utils/JsonAccess.h"

using namespace JsonAccess;

namespace {
std::vector<int> readInts(const Json::Value& list) {
    std::vector<int> out;
    for (unsigned i = 0; i < size(list); ++i) out.push_back(toInt(element(list, i)));
    return out;
}
}  // namespace

BuildingDetail::~BuildingDetail() {
    clearSoldiers();
}

void BuildingDetail::clearSoldiers() {
    for (BuildSoldierInfo* s : nextSoldiers) delete s;
    nextSoldiers.clear();
}

std::vector<int> BuildingDetail::readCapacity(const Json::Value& list) {
    // After the padding, indexes 0 to 2 can be read without a size check, even for an empty list;
    // longer lists keep their extra entries.
    std::vector<int> out = readInts(list);
    while (out.size() < 3) out.push_back(0);
    return out;
}

void BuildingDetail::adjustCaps(const Json::Value& reply) {
    if (!building) return;
    FinancesManager* finances = FinancesManager::getInstance();
    const int level = building->getLevel();
    // The -1 that value starts with marks a detail no reply has filled yet, so the first reply
    // leaves the cap alone. Later, at level 3 with 20 stored and 30 in the reply, the cap rises by
    // 10.
    if (building->getBuildingType() == eBuildingHouses && value != -1) {
        const int old = level == 1 ? 0 : value;
        const int now = getInt(reply, "value");
        finances->setResouceMaxNum(eFinancesPopulation,
                                   finances->getResouceMax(eFinancesPopulation) + now - old);
    }
    if (building->getBuildingType() == eBuildingStorage && !capacity.empty()) {
        // Read without padding, so a resource the reply does not list keeps its cap rather than
        // losing the old share.
        const std::vector<int> fresh = readInts(getArray(reply, "capacity"));
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            const int kind = i < 3 ? static_cast<int>(i) : eFinancesMagicCrystal;
            const int old = (level == 1 || i >= capacity.size()) ? 0 : capacity[i];
            finances->setResouceMaxNum(kind, finances->getResouceMax(kind) + fresh[i] - old);
        }
    }
}

void BuildingDetail::setByJsonData(const Json::Value& reply) {
    adjustCaps(reply);
    value = getInt(reply, "value");
    capacity = readCapacity(getArray(reply, "capacity"));
    openIds = readInts(getArray(reply, "openId"));
    description = getString(reply, "dec");
    nextValue = getInt(reply, "next_value");
    nextCapacity = readCapacity(getArray(reply, "next_capacity"));
    nextOpenIds = readInts(getArray(reply, "next_openId"));
    // At level 0 the build time and the costs of the next step keep their earlier values, whatever
    // the reply holds.
    if (building && building->getLevel() > 0) {
        buildTime = getFloat(reply, "costTime");
        nextGold = getInt(reply, "next_gold");
        nextCrystal = getInt(reply, "next_crystal");
        nextMagic = getInt(reply, "next_magic");
        nextRune = getInt(reply, "next_rune");
        nextOpenLevel = getInt(reply, "next_openLevel");
    }
    if (building && isProducerType(building->getBuildingType())) {
        outputTime = getInt(reply, "outputTime");
        cacheTime = getFloat(reply, "cacheTime");
        nextCacheTime = getFloat(reply, "nextCacheTime");
        remain = getInt(reply, "remain");
    }
    clearSoldiers();
    const Json::Value& soldiers = getArray(reply, "nextSoldier");
    for (unsigned i = 0; i < size(soldiers); ++i) {
        auto* s = new BuildSoldierInfo();
        s->soldierType = getInt(element(soldiers, i), "soldierType");
        s->soldierLevel = getInt(element(soldiers, i), "soldierLevel");
        nextSoldiers.push_back(s);
    }
}
