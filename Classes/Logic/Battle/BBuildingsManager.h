#pragma once
// The battle buildings of both sides: their records from the line-up, the buildings on the map,
// the loot totals of the enemy, and what the battle asks of them.

#include <vector>

#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/BattleTypes.h"
#include "Utils/Singleton.h"

class BBuildingsManager : public Singleton<BBuildingsManager> {
  public:
    BBuildingsManager();
    virtual ~BBuildingsManager();

    // Records of a side, set before the buildings are created.
    void setBattleBuildingInfo(int side, int kind, const BattleBuildingInfo& info);
    BattleBuildingInfo* getBattleBuildingInfos(int side, int kind) const;
    void freeBattleBuildingInfos(int side);
    void setLootTotals(int gold, int crystal, int magicCrystal);
    int getGoldMax() const { return gold_; }
    int getWaterCrystalMax() const { return crystal_; }
    int getMagicCrystalMax() const { return magic_; }

    // Creation and placement on battle layer 0 (W its width, G the y of ground lane 0).
    void createCamp(int side);
    void createEnemyStorage();
    void createEnemyWall();
    void addCampsToMap();
    void addEnemyStorageToMap();
    void addEnemyWallToMap();
    void createAndPlaceAll();

    void update(float dt);

    const std::vector<BattleBuilding*>& getAllBuildings(int side) const;
    void deleteBuildingFromVecBuildings(int side, BattleBuilding* building);
    BattleBuilding* getCamp(int side) const;
    BattleBuilding* getEnemyWall() const { return wall_; }
    BattleBuilding* getEnemyStorage(int i) const { return i == 0 || i == 1 ? storages_[i] : nullptr; }

    bool isEnemyWallDestroyed() const;
    bool isEnemyStoragesDestroyed() const;
    bool isEnemyCampDestroyed() const;
    bool isOurCampDestroyed() const;
    bool isAnyEnemyBuildingDestroyed() const;
    int getEnemyStoragesTotalBlood() const;
    int getEnemyStoragesTotalLoseBlood() const;

    void pauseAll();
    void resumeAll();

  private:
    BattleBuilding* makeBuilding(int kind, const BattleBuildingInfo* info, int side);

    std::vector<BattleBuilding*> buildings_[2];
    BattleBuilding* camps_[2] = {nullptr, nullptr};
    BattleBuilding* wall_ = nullptr;
    BattleBuilding* storages_[2] = {nullptr, nullptr};
    BattleBuildingInfo* infos_[2][eBattleBuildingTypeTotalNum] = {};
    int gold_ = 0;
    int crystal_ = 0;
    int magic_ = 0;
};
