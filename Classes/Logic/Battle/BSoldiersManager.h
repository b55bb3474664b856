#pragma once
// The soldiers of both sides: one record per soldier type of a side (how many the line-up holds,
// how many are on the field already, their cool-down), the hidden pool every soldier of the battle
// is created into before it starts, the live soldiers in deployment order, and the enemy's own
// deployment in random batches.

#include <json/value.h>

#include <cstdint>
#include <list>
#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Soldier.h"
#include "Utils/Singleton.h"

struct BSoldierInfo {
    int type = -1;
    int level = 0;
    int iconLevel = -1;      // the look level, -1: the real one (and the player's table)
    int count = 0;           // in the line-up
    int deployed = 0;        // sent onto the field so far
    int dead = 0;            // reported with the result
    float coolDownTime = 0;  // seconds between two deployments of the type
    float coolDownLeft = 0;  // 0: ready
    // Computed once before the battle by the heroes manager; the soldiers copy them.
    float attri[eAttriTypeTotalNum] = {};
};

class BSoldiersManager : public Singleton<BSoldiersManager> {
  public:
    // Our records beyond the HUD's soldier buttons have no button to deploy them.
    static constexpr int kMaxOurRecords = 6;
    // The enemy deploys only while fewer of its soldiers are on the field.
    static constexpr int kMaxEnemyAlive = 15;

    BSoldiersManager();
    virtual ~BSoldiersManager();

    // ---- records
    // A line-up reply's "soldiers" (those with a count above 0), the cool-down from the player's
    // table; 0.5 s in the scripted first battle.
    void initBSoldierInfos(const Json::Value& reply, int side);
    // A campaign level's "soldierList" (every element), the cool-down from the enemy table.
    void initEnemyBSoldierInfos_PVE(const Json::Value& reply);
    // False (and logged) when the side has no place for it.
    bool addBSoldierInfo(int side, const BSoldierInfo& info);
    const std::vector<BSoldierInfo*>& getBSoldierInfos(int side) const;
    BSoldierInfo* getOneBSoldierInfo(int side, int type) const;
    int getSoldiersTotalNum(int side) const;

    // ---- pool and deployment
    // Every soldier of both sides, hidden on a random lane at its side's edge of the map, with its
    // general attack.
    void loadAllSoldiersBeforeAndAddToMap();
    int getHiddenSoldiersNum(int side, int index) const;
    // The last pooled soldier of record `index`, shown and joined to the side's live list; the
    // caller keeps the record's books. Null when the pool is empty.
    Soldier* createSoldier(int index, int side);
    // Record `index` sends one soldier when it is off its cool-down and has soldiers left: the
    // record counts it and starts its cool-down. What the HUD's soldier buttons call.
    Soldier* deploySoldier(int index, int side);
    int getEnemyAllSoldiersWaterCrystalNum() const { return enemyCrystal_; }

    // A soldier placed by hand joins the side's live list (and counts as deployed for its record).
    void addSoldier(int side, Soldier* soldier);
    const std::list<Soldier*>& getSoldiers(int side) const;
    // Every record of the side is fully deployed and no soldier of it is alive.
    bool isAllDead(int side) const;

    // One dead soldier, army support soldiers included: the first record of its type counts it.
    void countDeath(Soldier* soldier);

    // ---- enemy deployment state
    float getEnemyWait() const { return enemyWait_; }
    float getEnemyGap() const { return enemyGap_; }
    int getEnemyBatchSize() const { return batchSize_; }
    int getEnemyBatchCount() const { return batchCount_; }

    // Auto deployment of ours, upkeep of the live soldiers, then cool-downs and the enemy's
    // deployment.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    void join(int side, Soldier* soldier);
    void autoDeployOurs();
    void updateSoldiers(float dt);
    void updateColdTime(float dt);
    void deployEnemy();
    void drawBatch();
    void freeRecords(int side);
    void freePool();

    std::vector<BSoldierInfo*> infos_[2];
    std::list<Soldier*> soldiers_[2];
    std::vector<std::vector<Soldier*>> pool_[2];
    std::vector<int> candidates_;
    uint64_t nextSeq_ = 0;
    // The leaving pass runs only when a death ended since it last ran (or one it passed over
    // had ended already): most frames nobody leaves.
    uint64_t deathsOverSeen_ = 0;
    bool deathOverLeft_ = true;
    int enemyCrystal_ = 0;
    float enemyWait_ = 0;
    float enemyGap_ = 0;
    int batchSize_ = 0;
    int batchCount_ = 0;
    // The first batch is drawn on the first counted frame, from the battle's seeded source.
    bool batchDrawn_ = false;
};
