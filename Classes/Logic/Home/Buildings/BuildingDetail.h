#pragma once
// What the server says about one building's current and next level (the building detail reply),
// plus the maxima of its kind from the building list.

#include <json/value.h>

#include <string>
#include <vector>

class Building;

struct BuildSoldierInfo {
    int soldierType = 0;
    int soldierLevel = 0;
};

class BuildingDetail {
  public:
    explicit BuildingDetail(Building* building) : building(building) {}
    ~BuildingDetail();
    BuildingDetail(const BuildingDetail&) = delete;
    BuildingDetail& operator=(const BuildingDetail&) = delete;

    // Fills the detail from a 1004 reply. Houses and storage first move the player's caps by the
    // change against the previous reply; the first reply after creation only stores.
    void setByJsonData(const Json::Value& reply);

    // Capacity lists are padded with 0 to at least three entries.
    static std::vector<int> readCapacity(const Json::Value& list);

    int value = -1;
    std::vector<int> capacity;
    std::vector<int> openIds;
    std::string description;
    int nextValue = 0;
    std::vector<int> nextCapacity;
    std::vector<int> nextOpenIds;
    float buildTime = 0;  // ms
    int nextGold = 0;
    int nextCrystal = 0;
    int nextMagic = 0;
    int nextRune = 0;
    int nextOpenLevel = 0;
    int outputTime = 0;  // ms the server counted since the last collection
    float cacheTime = 0;
    float nextCacheTime = 0;
    int remain = 0;
    std::vector<BuildSoldierInfo*> nextSoldiers;
    int maxValue = 0;
    float maxCacheTime = 0;
    std::vector<int> maxCapacity;
    int maxPopulation = 0;
    Building* building = nullptr;

  private:
    void adjustCaps(const Json::Value& reply);
    void clearSoldiers();
};
