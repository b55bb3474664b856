#pragma once
// The battle buildings of both sides: their records from the line-up, the buildings on the map
// (camps, the enemy's wall with its gate and its two storages, the army flags; in a world-boss
// battle only the gate effect on our side), the enemy's loot totals, and what the battle asks of
// them.

#include <json/value.h>

#include <optional>
#include <vector>

#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/BattleTypes.h"
#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class BBuildingsManager : public Singleton<BBuildingsManager> {
  public:
    BBuildingsManager();
    virtual ~BBuildingsManager();

    // Records of a side from its line-up ("mainLevel", "mainHP", "mainDF", "wallHP", "wallDF",
    // "resHP", "resDF"; each storage gets half of the storage values). The enemy's line-up also
    // gives the loot totals ("gold", "crystal", "magicCrystal").
    void initBattleBuildingInfos(int side, const Json::Value& lineUp);
    // A campaign level's enemy: the same, with storages of no defence.
    void initBattleBuildingInfosForPVE(int side, const Json::Value& lineUp);
    void setBattleBuildingInfo(int side, int kind, const BattleBuildingInfo& info);
    BattleBuildingInfo* getBattleBuildingInfos(int side, int kind) const;
    void freeBattleBuildingInfos(int side);
    void setLootTotals(int gold, int crystal, int magicCrystal);
    int getGoldMax() const { return gold_; }
    int getWaterCrystalMax() const { return crystal_; }
    int getMagicCrystalMax() const { return magic_; }

    // Creation and placement on battle layer 0 (W its width, G the y of ground lane 0).
    void createCamp(int side);
    void createArmyGroup(int side);
    void createEnemyStorage();
    void createEnemyWall();
    void createOurDoor();
    void addCampsToMap();
    void addArmyGroupsToMap();
    void addEnemyStorageToMap();
    void addEnemyWallToMap();
    void addOurDoorToMap();
    // The whole set-up for the running battle's kind, in the map's order.
    void createAndPlaceAll();

    // Only while the battle clock runs. Once both storages are down the rest of the loot moves.
    void update(float dt);

    // Asked by every target search.
    const std::vector<BattleBuilding*>& getAllBuildings(int side) const {
        return isBattleSide(side) ? buildings_[side] : kNoBuildings;
    }
    void deleteBuildingFromVecBuildings(int side, BattleBuilding* building);
    // Asked by every walking step.
    BattleBuilding* getCamp(int side) const { return isBattleSide(side) ? camps_[side] : nullptr; }
    BattleBuilding* getEnemyWall() const { return wall_; }
    engine::Sprite* getEnemyAsisWall() const { return wallOverlay_.get(); }
    engine::Armature* getEnemyDoor() const { return gate_.get(); }
    BattleBuilding* getEnemyStorage(int i) const { return i == 0 || i == 1 ? storages_[i] : nullptr; }
    BattleBuilding* getArmyGroup(int side) const { return isBattleSide(side) ? flags_[side] : nullptr; }
    engine::ParticleSystem* getOurDoor() const { return ourDoor_.get(); }

    // Where our heroes meet the enemy wall (its x less a third of its armature's width), for the
    // tutorial's listening test; nothing in a battle without a wall.
    std::optional<double> getEnemyWallFrontX() const;
    bool isEnemyWallDestroyed() const;
    bool isEnemyStoragesDestroyed() const;
    bool isEnemyCampDestroyed() const;
    bool isOurCampDestroyed() const;
    bool isAnyEnemyBuildingDestroyed() const;
    int getEnemyStoragesTotalBlood() const;
    int getEnemyStoragesTotalLoseBlood() const;

    void pauseAll();
    void resumeAll();

    // For the tutorial: kind 1 the wall, 2 the first storage, 0 the side's camp. False when there
    // is no such building.
    bool getBuildingPos(int kind, int side, int& x, int& y, int& width, int& height) const;
    // Its rectangle on screen, clipped to the visible width.
    bool getBuildingRect(int kind, int side, engine::Rect& rect) const;

  private:
    BattleBuilding* makeBuilding(int kind, const BattleBuildingInfo* info, int side);
    BattleBuilding* buildingOf(int kind, int side) const;
    void readLineUp(int side, const Json::Value& lineUp, bool storageDefence);
    template <class F>
    void forEachBuilding(F fn) const {
        for (BattleBuilding* b :
             {camps_[0], camps_[1], flags_[0], flags_[1], wall_, storages_[0], storages_[1]})
            if (b) fn(b);
    }

    // Every building made, held until the battle's managers are released.
    std::vector<engine::RefPtr<BattleBuilding>> owned_;
    static inline const std::vector<BattleBuilding*> kNoBuildings;
    std::vector<BattleBuilding*> buildings_[2];
    BattleBuilding* camps_[2] = {nullptr, nullptr};
    BattleBuilding* wall_ = nullptr;
    engine::RefPtr<engine::Sprite> wallOverlay_;
    engine::RefPtr<engine::Armature> gate_;
    BattleBuilding* storages_[2] = {nullptr, nullptr};
    BattleBuilding* flags_[2] = {nullptr, nullptr};
    engine::RefPtr<engine::ParticleSystem> ourDoor_;
    engine::RefPtr<engine::ParticleBatchNode> ourDoorBatch_;
    BattleBuildingInfo* infos_[2][eBattleBuildingTypeTotalNum] = {};
    int gold_ = 0;
    int crystal_ = 0;
    int magic_ = 0;
};
