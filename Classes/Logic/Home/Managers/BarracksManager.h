#pragma once
// Works the barracks production queues: the server keeps the authoritative queue, the client
// mirrors it so that the home map and the production dialog can count down without asking, and
// moves each finished soldier into the army the moment its time runs out. The queues live on the
// barracks (SoldiersManager's registry, by building id). Main thread only.

#include <json/value.h>

#include <vector>

#include "Logic/Home/Managers/SoldiersManager.h"
#include "Utils/Singleton.h"

class BarracksManager : public Singleton<BarracksManager> {
  public:
    // The last soldier finished; the building information dialog reads and resets it.
    struct FinishedSoldier {
        long long barracksId = -1;
        int count = 0;
        int soldierType = -1;
        bool pending = false;
    };

    BarracksManager() = default;
    virtual ~BarracksManager() = default;

    // The per-frame production step (dt in seconds).
    void update(float dt);
    void procSoldiersCreatingCD(float dt);

    // The production-list reply ("make" [{"type", "count"}], "remain" ms).
    void initSoldierCDCreatingList(long long id, const Json::Value& reply);
    void insertCDCreatingSoldiers(long long id, int type, int count);
    // Cancel: count soldiers off that type's entry; entries that disappear go to removedTypes.
    void specialdeleteCDCreatingSoldiers(long long id, int type, std::vector<SoldierType>& removedTypes,
                                         int count);
    // Head removal used by the production step (the type is not consulted).
    void deleteCDCreatingSoldiers(long long id, int type, std::vector<SoldierType>& removedTypes, int count);
    void deleteCDCreatingSoldiersCDTimeList(BarracksQueue* barracks, const std::vector<SoldierType>& types);
    void clearAllCDCreatingSoldiersAndAllRemainTimes(long long id);
    void initBarrackCDCreatingSoldiersTimes(long long id);
    void updateCDCreatingRemainTotalTime(long long id);

    // True exactly when the queue is empty (the barracks is idle); false for a null barracks.
    bool isCreatingSoldierCurBarrackByBarracksBuilding(BarracksQueue* barracks) const;
    int getCDCreatingSoldiersTotalNum() const;
    int getCDCreatingSoldiersTotalNum(long long id) const;
    // -1 for an unknown barracks.
    float getCDCreatingSoldiersTotalTime(long long id) const;
    int getCDCreatingSoldiersPopulaceTotalNum(long long id) const;
    int getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const;

    FinishedSoldier& getFinishedSoldier() { return finished; }
    void resetFinishedSoldier() { finished = FinishedSoldier(); }

  private:
    static int unitTimeOf(int type);

    FinishedSoldier finished;
};
