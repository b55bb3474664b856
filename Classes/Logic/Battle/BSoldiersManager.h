#pragma once
// The soldiers of both sides: one record per soldier type of a side (how many the line-up holds
// and how many are on the field already) and the live soldiers in deployment order.

#include <cstdint>
#include <list>
#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Soldier.h"
#include "Utils/Singleton.h"

struct BSoldierInfo {
    int type = -1;
    int level = 0;
    int iconLevel = -1;  // the look level, -1: the real one
    int count = 0;       // in the line-up
    int deployed = 0;    // sent onto the field so far
    int dead = 0;        // reported with the result
    // Computed once before the battle by the heroes manager; the soldiers copy them.
    float attri[eAttriTypeTotalNum] = {};
};

class BSoldiersManager : public Singleton<BSoldiersManager> {
  public:
    BSoldiersManager();
    virtual ~BSoldiersManager();

    void addBSoldierInfo(int side, const BSoldierInfo& info);
    const std::vector<BSoldierInfo*>& getBSoldierInfos(int side) const;
    BSoldierInfo* getOneBSoldierInfo(int side, int type) const;

    // A created soldier joins the side's live list (and counts as deployed for its record).
    void addSoldier(int side, Soldier* soldier);
    const std::list<Soldier*>& getSoldiers(int side) const;
    // Every record of the side is fully deployed and no soldier of it is alive.
    bool isAllDead(int side) const;

    // A soldier whose HP ran out turns dead; a dead soldier leaves on the next frame.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    std::vector<BSoldierInfo*> infos_[2];
    std::list<Soldier*> soldiers_[2];
    uint64_t nextSeq_ = 0;
};
