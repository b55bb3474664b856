#pragma once
// The building classes by kind. Kinds without their own behaviour only forward to Building;
// the barracks, soldier institute and legion camp add their queues and cool-down.

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Managers/SoldiersManager.h"

class MainCampBuilding : public Building {
  public:
    // Also hands the level to the analytics account while analytics are on.
    void setLevel(int value) override;
};

class HousesBuilding : public Building {};
class StorageBuilding : public Building {};
class GoldBuilding : public Building {};
class WaterCrystalBuilding : public Building {};
class MagicCrystalBuilding : public Building {};
class HeroHouseBuilding : public Building {};
class WeaponsFactoryBuilding : public Building {};

// The production queue lives in BarracksQueue (worked by the soldier and barracks managers);
// the building shows it on its bar and its two room markers.
class BarracksBuilding : public Building, public BarracksQueue {
  public:
    static constexpr int kRoomMarkerZ = 100000;

    using Building::init;
    bool init(sHomeBuildItemInfo* row, int level) override;
    void update(float dt) override;
    // The type is among the detail's open ids.
    bool getSoldierOpenState(int type) const;

    engine::Sprite* getRoomMarker() const { return roomMarker.get(); }
    engine::Sprite* getNoRoomMarker() const { return noRoomMarker.get(); }

  private:
    engine::WeakRef<engine::Sprite> roomMarker;
    engine::WeakRef<engine::Sprite> noRoomMarker;
};

class SoldiersInstituteBuilding : public Building, public InstituteResearch {
  public:
    void update(float dt) override;
};

class LegionCampBuilding : public Building {
  public:
    using Building::init;
    bool init(sHomeBuildItemInfo* row, int level) override;
    void update(float dt) override;

    // Stores the cool-down left; above 0 it sets status 8 without switching the machine.
    void setCDTime(float ms);
    float getCDTime() const { return cdLeft; }
    void setCDTotalTime(float minutes) { cdTotal = minutes * 60 * 1000; }
    float getCDTotalTime() const { return cdTotal; }
    void curCD(float dt);

  private:
    float cdLeft = 0;
    float cdTotal = 0;
};
