#pragma once
// A hero as a battle unit: its table row's combat numbers, its type and its HUD button.

#include <string>

#include "Logic/Battle/BattleObj.h"
#include "Tables/HeroDetailTable.h"

class Hero : public BattleObj {
  public:
    // Null when the row is missing or the armature does not load.
    static Hero* create(const HeroDetail* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(const HeroDetail* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }

    int getType() const { return type_; }
    int getUnitType() const override { return type_; }
    int getButtonIndex() const override { return buttonIndex_; }
    void setButtonIndex(int index) { buttonIndex_ = index; }
    const HeroDetail* getDetail() const { return row_; }

  protected:
    Hero() = default;

    int type_ = -1;
    int buttonIndex_ = -1;
    const HeroDetail* row_ = nullptr;
};
