#pragma once
// The army support soldiers of both sides: one record per (type, level), the army's icon over their
// heads, the army bonus rates the result shows, and the soldiers themselves, created hidden before
// the battle and revealed one per interval once their side has started. Hidden ones (not yet
// revealed) always follow the visible ones; only visible ones take part in searches and explosions,
// but hidden ones keep their side alive.

#include <json/value.h>

#include <cstdint>
#include <vector>

#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Soldier.h"
#include "Utils/Singleton.h"

class BArmySoldiersManager : public Singleton<BArmySoldiersManager> {
  public:
    BArmySoldiersManager();
    virtual ~BArmySoldiersManager();

    // ---- records
    // A support reply's "soldiers" (every element) and "icon"; our side's counts make our total.
    void initArmySoldierInfos(const Json::Value& reply, int side);
    void initEnemyArmySoldierInfos(const Json::Value& reply);
    // Ours from the player's received support (campaign battles).
    void initOurArmySoldierInfos();
    // One record per army soldier type of a side (their attributes are computed before battle).
    void addArmySoldierInfo(int side, const BSoldierInfo& info);
    const std::vector<BSoldierInfo*>& getArmySoldierInfos(int side) const;

    void setArmyIconID(int side, int icon);
    int getArmyIconID(int side) const { return isBattleSide(side) ? icon_[side] : -1; }
    void setOurArmySoldiersNum(int n) { ourTotal_ = n; }
    int getOurArmySoldiersNum() const { return ourTotal_; }
    void setArmyAddRates(float reputation, float robbedResources, float experience) {
        reputationRate_ = reputation, robRate_ = robbedResources, expRate_ = experience;
    }
    float getArmyReputationAddRate() const { return reputationRate_; }
    float getArmyRobResAddRate() const { return robRate_; }
    float getArmyExpAddRate() const { return expRate_; }
    void setArmyExist(bool exist) { armyExist_ = exist; }
    bool isArmyExist() const { return armyExist_; }

    // ---- soldiers
    // Every army soldier of both sides, hidden on a random lane at its side's edge of the map.
    void loadAllArmySoldiersBeforeAndAddToMap();
    void addArmySoldier(int side, Soldier* soldier, bool visible);
    const std::vector<Soldier*>& getArmySoldiers(int side) const;
    bool isArmySoldier(const Soldier* soldier) const;
    // The side received records (even empty ones) or has army soldiers.
    bool hasArmySoldiersGroup(int side) const {
        return isBattleSide(side) && (hasGroup_[side] || !soldiers_[side].empty());
    }
    void setHasArmySoldiersGroup(int side, bool has) {
        if (isBattleSide(side)) hasGroup_[side] = has;
    }
    // The side has no army soldier left (hidden ones keep it alive).
    bool isAllArmySoldiersDead(int side) const { return getArmySoldiers(side).empty(); }

    // The side's army support soldiers set off (once): one is revealed per interval.
    void startArmySoldiers(int side) {
        if (isBattleSide(side)) started_[side] = true;
    }
    bool isArmySoldiersStarted(int side) const { return isBattleSide(side) && started_[side]; }
    bool isArmySoldiersStart(int side) const { return isArmySoldiersStarted(side); }
    // Seconds between two reveals.
    static double revealInterval();

    // An army soldier leaving dead counts on every record of its type and level.
    void countDeath(Soldier* soldier);

    // Auto start of ours, the reveals, then upkeep of the visible soldiers.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    void freeRecords(int side);
    void addRecord(int side, int type, int level, int count);
    void updateIfOutOurArmySoldiers();
    void updateArmyCD(float dt);
    void updateArmySoldiers(float dt);

    std::vector<Soldier*> soldiers_[2];
    std::vector<BSoldierInfo*> infos_[2];
    bool hasGroup_[2] = {false, false};
    bool started_[2] = {false, false};
    float revealTimer_[2] = {0, 0};
    int icon_[2] = {-1, -1};
    int ourTotal_ = 0;
    float reputationRate_ = 0, robRate_ = 0, expRate_ = 0;
    bool armyExist_ = false;
    uint64_t nextSeq_ = 0;
};
