#pragma once
// Look of each hero type ("HeroProperty.json"), keyed by "Type"; the first row of a type wins.

#include <string>
#include <vector>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct HeroProperty {
    static constexpr int kAniCount = 50;

    int type = 0;
    int heroName = 0;  // text id
    std::string picBodyIconNameMax;
    std::string picHeadIconNameMin;
    std::string picHeadIconNameMax;
    std::vector<std::string> aniResNames;  // entry n - 1 is the animation of hero level n
    int description = 0;                   // text id
    int attackType = 0;
    int heroKind = 0;
    std::string herosoul;
    std::string heroSkillSoundEffect;
    std::string heroSkillPersonSound;

    // Animation of a hero level (1-based); "" outside 1..50.
    const std::string& getAniResName(int level) const;
};

class TableHeroProperty : public TableBase, public Singleton<TableHeroProperty> {
  public:
    TableHeroProperty() = default;
    ~TableHeroProperty() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "HeroProperty.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    bool TryGetTableItemByID(int heroType, HeroProperty** out) const;
    const KeyedRows<int, HeroProperty>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, HeroProperty> rows_;
};
