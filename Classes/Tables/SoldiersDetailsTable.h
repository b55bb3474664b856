#pragma once
// Numbers of a soldier type by level. Shared by the player's table ("soldier_iphone.json") and
// the campaign enemies' table ("Ysoldier_iphone.json"): the enemy rows carry the enemy flag and a
// model id, and no fighting value. Name and description ids come from the soldier's
// SoldiersInstitute row, which must be loaded first.

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"

struct SoldiersDetailsInfo {
    int type = 0;
    int level = 0;
    int modeId = -1;  // enemy rows only
    int isEnemy = 0;
    int name = 0;  // text id, copied
    int des = 0;   // text id, copied
    int taken = 0;
    int goldMake = 0;
    int crystalMake = 0;
    int magicCrystalMake = 0;
    int runeMake = 0;
    int speedUpRuneMake = 0;
    float timeMake = 0;  // ms
    float hp = 0;
    int site = 0;  // 0 ground, 1 flying
    int targetSite = 0;
    float attackInterval = 0;
    float speed = 0;
    int viewRange = 0;
    int timeResearch = 0;  // ms
    int goldResearch = 0;
    int crystalResearch = 0;
    int magicCrystalResearch = 0;
    int runeResearch = 0;
    int speedUpRuneResearch = 0;
    int hobbyType = 0;
    int skillId = 0;
    int skillLevel = 0;
    int skillModeId = 0;
    int attackMode = 0;
    float landAttack = 0;
    float defend = 0;
    float skyAttack = 0;
    float heroHurt = 0;
    float buildHurt = 0;
    int hobbyTypeObjID = 0;
    float addPercent = 0;  // rate
    float cd = 0;
    int distanceWall = 0;
    int donation = 0;
    int magicResist = 0;
    int attack = 0;
    float attackLand = 0;  // multipliers
    float attackSky = 0;
    float attackHero = 0;
    float attackBuild = 0;
    int fighting = 0;  // player rows only
};

class SoldiersDetailsTable : public TableBase {
  public:
    ~SoldiersDetailsTable() override;

    void Clear() override;
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that type and level, or null.
    SoldiersDetailsInfo* TryGetTableItemByID(int type, int level) const;
    const ListedRows<SoldiersDetailsInfo>::List& getRows() const { return rows_.all(); }

  protected:
    explicit SoldiersDetailsTable(int isEnemy) : isEnemy_(isEnemy) {}

  private:
    int isEnemy_;
    ListedRows<SoldiersDetailsInfo> rows_;
};
