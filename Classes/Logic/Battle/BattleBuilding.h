#pragma once
// A camp, wall, storage or army flag as a battle unit. Buildings are ground units for target
// matching (site kind 0), so searches and explosions find them.

#include <string>

#include "Logic/Battle/BattleObj.h"
#include "Tables/TableBattleBuildProperty.h"

struct BattleBuildingInfo {
    int level = 0;
    int HP = 0;
    int defence = 0;
};

class BattleBuilding : public BattleObj {
  public:
    static BattleBuilding* create(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info);

    using BattleObj::init;
    virtual bool init(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info);
    GameObjType getGameObjType() override { return eGameObjBattleBuilding; }

    void loseBloodValue(float damage) override;

    int getType() const { return kind_; }
    int getUnitType() const override { return kind_; }
    int getBuildingDefence() const override { return defence_; }

  protected:
    BattleBuilding() = default;

    int kind_ = eBattleBuildingNone;
    int defence_ = 0;
};
