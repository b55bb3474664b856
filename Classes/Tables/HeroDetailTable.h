#pragma once
// Numbers of a hero type by quality and level. Shared by the player's table
// ("HeroDetailInfo.json") and the computer-controlled enemies' table ("YHeroDetailInfo.json"),
// which differ only by the enemy flag of their rows.

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"

struct HeroDetail {
    int isEnemy = 0;  // 1 for rows of the enemy table
    int type = 0;
    int quality = 0;
    int level = 0;
    int passSkillId = 0;
    int passSkillLevel = 0;
    int commonSkillId = 0;
    int commonSkillLevel = 0;
    int derSkill1Id = 0;
    int derSkill1Level = 0;
    int derSkill2Id = 0;
    int derSkill2Level = 0;
    int hp = 0;
    int attackType = 0;
    int hobbyType = 0;
    int hobbyTypeObjID = 0;
    float attackInterval = 0;  // seconds
    float speed = 0;
    int view = 0;
    float landAttack = 0;
    float defend = 0;
    float skyAttack = 0;
    float heroHurt = 0;
    float buildHurt = 0;
    int returnCry = 0;
    int returnMagic = 0;
    int kind = 0;
    float addPercent = 0;  // rate
    int site = 0;          // 0 ground, 1 flying
    int targetSite = 0;
    int distanceWall = 0;
    int magicResist = 0;
    int attack = 0;
    float attackLand = 0;  // multipliers
    float attackSky = 0;
    float attackHero = 0;
    float attackBuild = 0;
    int fighting = 0;
};

class HeroDetailTable : public TableBase {
  public:
    ~HeroDetailTable() override;

    void Clear() override;
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with these three id numbers, or null.
    HeroDetail* getTableItem(int type, int quality, int level) const;
    const ListedRows<HeroDetail>::List& getRows() const { return rows_.all(); }

  protected:
    explicit HeroDetailTable(int isEnemy) : isEnemy_(isEnemy) {}

  private:
    int isEnemy_;
    ListedRows<HeroDetail> rows_;
};
