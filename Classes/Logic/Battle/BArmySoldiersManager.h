#pragma once
// The army support soldiers of both sides. Hidden ones (not yet revealed) always follow the
// visible ones; only visible ones take part in searches and explosions.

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

    void addArmySoldier(int side, Soldier* soldier, bool visible);
    const std::vector<Soldier*>& getArmySoldiers(int side) const;
    bool hasArmySoldiersGroup(int side) const { return !getArmySoldiers(side).empty(); }
    // The side has no army soldier left (hidden ones keep it alive).
    bool isAllArmySoldiersDead(int side) const { return getArmySoldiers(side).empty(); }

    // The side's army support soldiers set off (once); their march follows their own rules.
    void startArmySoldiers(int side) {
        if (isBattleSide(side)) started_[side] = true;
    }
    bool isArmySoldiersStarted(int side) const { return isBattleSide(side) && started_[side]; }

    // One record per army soldier type of a side (their attributes are computed before battle).
    void addArmySoldierInfo(int side, const BSoldierInfo& info);
    const std::vector<BSoldierInfo*>& getArmySoldierInfos(int side) const;

    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    std::vector<Soldier*> soldiers_[2];
    std::vector<BSoldierInfo*> infos_[2];
    bool started_[2] = {false, false};
    uint64_t nextSeq_ = 0;
};
