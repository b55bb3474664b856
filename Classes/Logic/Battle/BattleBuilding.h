#pragma once
// A camp, wall, storage or army flag as a battle unit. Buildings are ground units for target
// matching (site kind 0), so searches and explosions find them. Normal until its hit points are
// gone, then Destroyed for good; an army flag is never destroyed.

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
    // Null when the row or record is missing or the armature does not load.
    static BattleBuilding* create(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info);

    using BattleObj::init;
    virtual bool init(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info);
    GameObjType getGameObjType() override { return eGameObjBattleBuilding; }

    // Hit points and their bars, placed by kind and side.
    void initBloodValue(float hp) override;
    // The attack switches of the tutorial may block the hit; a storage drops loot first; the
    // falling effects show in any case.
    void loseBloodValue(float damage) override;
    void showLoseOrAddBloodNum(int n, bool lose) override;

    int getType() const { return kind_; }
    int getUnitType() const override { return kind_; }
    int getBuildingDefence() const override { return defence_; }
    // Falling effect i (0..2), null when the row names none.
    engine::Armature* getFallingEffect(int i) const;
    // The armature's bounding-box size (zero without one).
    engine::Size getAniSize() const;

  protected:
    BattleBuilding() = default;
    void showFallingEffects();

    int kind_ = eBattleBuildingNone;
    int defence_ = 0;
    engine::Armature* falling_[sBattleBuildItemInfo::kFallingCount] = {nullptr, nullptr, nullptr};
};
