#pragma once
// A soldier as a battle unit (also the army support soldiers): its row's numbers and type.

#include <string>

#include "Logic/Battle/BattleObj.h"
#include "Tables/SoldiersDetailsTable.h"

class Soldier : public BattleObj {
  public:
    static Soldier* create(const SoldiersDetailsInfo* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(const SoldiersDetailsInfo* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }

    int getType() const { return type_; }
    int getUnitType() const override { return type_; }
    const SoldiersDetailsInfo* getDetail() const { return row_; }

  protected:
    Soldier() = default;

    int type_ = -1;
    const SoldiersDetailsInfo* row_ = nullptr;
};
