#pragma once
// A soldier as a battle unit (also the army support soldiers): its look by look level, its row's
// numbers, the computed attributes of its type's battle record, its shadow and death animation.

#include <cstdint>
#include <string>

#include "Logic/Battle/BattleObj.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableSoldiersInstitute.h"

struct BSoldierInfo;

class Soldier : public BattleObj {
  public:
    static constexpr int kMaxLevel = 10;
    static constexpr int kSheetCount = 12;  // "newSoldier000" .. "newSoldier011"

    // Null when a row is missing or the armature does not load. Without a record the row's own
    // numbers stand in for the computed attributes.
    static Soldier* create(SoldiersInstituteInfo* look, SoldiersDetailsInfo* row, BSoldierInfo* record);
    static Soldier* create(const SoldiersDetailsInfo* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(SoldiersInstituteInfo* look, SoldiersDetailsInfo* row, BSoldierInfo* record);
    virtual bool init(const SoldiersDetailsInfo* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }

    // The armature of a look level (clamped to 1..10); "" without one.
    static std::string armatureNameForLevel(const SoldiersInstituteInfo& look, int level);
    // The sheet number at characters 7..9 of an armature name; -1 outside 0..11.
    static int sheetNumberOf(const std::string& armatureName);

    int getType() const { return type_; }
    int getUnitType() const override { return type_; }
    int getLevel() const { return level_; }
    int getPopulationNum() const { return population_; }
    bool isDeathOver() const { return deathOver_; }
    // Counts every soldier's end of death, so a manager can tell that none ended since it last
    // looked without visiting its soldiers.
    static uint64_t deathsOverSoFar() { return deathsOver_; }
    const SoldiersDetailsInfo* getDetail() const { return row_; }
    engine::Sprite* getShadow() const { return shadow_; }

    void playDeadEffect();
    void setArmyGroupIconOnHead(int icon);

  protected:
    Soldier() = default;
    void applyNumbers(const SoldiersDetailsInfo* row);

    int type_ = -1;
    int level_ = -1;
    int population_ = 0;
    void markDeathOver() {
        deathOver_ = true;
        ++deathsOver_;
    }
    bool deathOver_ = false;
    bool deathPlayed_ = false;
    engine::Armature* deadEffect_ = nullptr;
    const SoldiersDetailsInfo* row_ = nullptr;

  private:
    static inline uint64_t deathsOver_ = 0;
};
