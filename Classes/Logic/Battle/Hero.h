#pragma once
// A hero as a battle unit: built from its look row and battle record (armature by level, sprite
// sheets, the numbers row's combat values, the computed attributes, equipment icons and effects),
// with its HUD button, its star decoration and its death animation.

#include <string>

#include "Logic/Battle/BattleObj.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Tables/HeroDetailTable.h"
#include "Tables/TableHeroProperty.h"

class Hero : public BattleObj {
  public:
    static constexpr int kMaxLevel = 50;
    static constexpr int kSheetCount = 11;  // "newHero000" .. "newHero010"

    // Null when the look row or record is missing or the armature does not load.
    static Hero* create(HeroProperty* property, HeroInfo* record);
    // A hero straight from its numbers row with the given armature (tests, tools); the row's own
    // numbers stand in for computed attributes.
    static Hero* create(const HeroDetail* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(HeroProperty* property, HeroInfo* record);
    virtual bool init(const HeroDetail* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }
    void onEnter() override;

    // The armature of a hero level (clamped to 1..50); "" without one.
    static std::string armatureNameForLevel(const HeroProperty& property, int level);
    // The sheet number written at characters 4..6 of an armature name; -1 outside 0..10.
    static int sheetNumberOf(const std::string& armatureName);

    void addBloodValue(float v) override;
    void loseBloodValue(float v) override;

    int getType() const { return type_; }
    int getUnitType() const override { return type_; }
    int getButtonIndex() const override { return buttonIndex_; }
    int getIndexOfButtons() const { return buttonIndex_; }
    void setButtonIndex(int index) { buttonIndex_ = index; }
    void setIndexOfButtons(int index) { buttonIndex_ = index; }
    long long getHeroID() const { return heroId_; }
    void setHeroID(long long id) { heroId_ = id; }
    int getLevel() const { return level_; }
    int getStarLev() const { return starLev_; }
    int getMapZOrder() const { return mapZOrder_; }
    void setMapZOrder(int z) { mapZOrder_ = z; }
    const HeroDetail* getDetail() const { return row_; }

    engine::Sprite* getEquipIcon(int slot) const {
        return slot >= 0 && slot < 3 ? equipIcons_[slot] : nullptr;
    }
    engine::Armature* getStarEffect() const { return starEffect_; }
    engine::Armature* getEquipMaxLevEffect() const { return equipMaxLev_; }
    engine::Sprite* getShadow() const { return shadow_; }
    bool hasDeathEffect() const { return deadEffect_ != nullptr; }
    engine::Armature* getDeathEffect() const { return deadEffect_; }

    // The death animation plays (once); when it ends the hero is queued for removal and hidden.
    void playDeadEffect();

  protected:
    Hero() = default;
    void applyNumbers(const HeroDetail* row);
    void addDeathEffect();
    void addEquipmentLooks(const HeroInfo& record);
    void onDeathMovement(engine::Armature*, engine::MovementEventType type, const std::string&);

    int type_ = -1;
    int buttonIndex_ = -1;
    long long heroId_ = 0;
    int level_ = -1;
    int starLev_ = -1;
    int mapZOrder_ = 0;
    const HeroDetail* row_ = nullptr;
    engine::Sprite* equipIcons_[3] = {nullptr, nullptr, nullptr};
    engine::Armature* starEffect_ = nullptr;
    engine::Armature* equipMaxLev_ = nullptr;
    engine::Armature* deadEffect_ = nullptr;
    bool deathHandled_ = false;
    bool deathPlayed_ = false;
};
