#pragma once
// The player's soldiers: the army by type and level, the research level reached per type and its
// maximum, the barracks and soldier institutes of the home map, the research queue with its
// per-frame countdown and the text ids of the soldier information screen. The server is the
// authority; between replies the research timers run here. Main thread only.
//
// The queues themselves live on the buildings: a barracks building is a BarracksQueue and a
// soldier institute an InstituteResearch, registered here by building id (not owned).

#include <json/value.h>

#include <functional>
#include <map>
#include <vector>

#include "Utils/Singleton.h"

struct SoldiersDetailsInfo;

enum SoldierType {
    eSoldierNone = -1,
    eSoldierFoot = 0,
    eSoldierHunter = 1,
    eSoldierFlyMonster = 2,
    eSoldierDemoMan = 3,
    eSoldierRider = 4,
    eSoldierMage = 5,
    eSoldierClergy = 6,
    eSoldierFlyDragon = 7,
    eSoldierTypeTotalNum = 8,
};

inline bool isSoldierType(int type) {
    return type >= eSoldierFoot && type < eSoldierTypeTotalNum;
}

enum SoldierInstituteStatus {
    eInstituteNormal = 0,
    eInstituteResearch = 1,
    eInstituteOver = 2,
    eInstituteLock = 3,
};

// The production queue of one barracks. Entry 0 of the queue is the soldier in work; a type occurs
// at most once. Times in ms.
class BarracksQueue {
  public:
    BarracksQueue() = default;
    virtual ~BarracksQueue() = default;

    // What this barracks can train, with the level.
    std::map<SoldierType, int>& getSoldiersList() { return producible; }
    std::vector<SoldierType>& getCDCreatingSoldiersType() { return queueTypes; }
    std::vector<int>& getCDCreatingSoldiersNum() { return queueCounts; }
    // Production time of one soldier per queued type.
    std::map<SoldierType, int>& getCDCreatingSoldiersTimes() { return unitTimes; }
    float getCurCDCreatingRemainTime() const { return remainTime; }
    void setCurCDCreatingRemainTime(float ms) { remainTime = ms; }
    float getCDTotalTime() const { return totalTime; }
    void setCDTotalTime(float ms) { totalTime = ms; }
    // Counts the soldier in work down by dt seconds, not below 0.
    void curCDCreatingRemainTimeCounting(float dt);
    virtual void clearAllCDSoldiersAndRemainTimes();
    // Queue position of a type, or -1.
    int getCreatingSoldierIndexBySoldierType(SoldierType type) const;

  private:
    std::map<SoldierType, int> producible;
    std::vector<SoldierType> queueTypes;
    std::vector<int> queueCounts;
    std::map<SoldierType, int> unitTimes;
    float remainTime = 0;
    float totalTime = 0;
};

// The research state of one soldier institute. Times in ms.
class InstituteResearch {
  public:
    InstituteResearch() = default;
    virtual ~InstituteResearch() = default;

    std::map<SoldierType, int>& getSoldiersList() { return levels; }
    std::map<SoldierType, int>& getSoldiersInstituteStatus() { return statuses; }
    std::vector<SoldierType>& getCDInstitutingSoldiers() { return queue; }
    std::map<SoldierType, int>& getCDInstitutingSoldiersTimes() { return researchTimes; }
    float getCurCDInsitutingRemainTime() const { return remainTime; }
    void setCurCDInsitutingRemainTime(float ms) { remainTime = ms; }
    float getCDTotalTime() const { return totalTime; }
    // A value at or below 0 stores 0.
    void setCDTotalTime(float ms) { totalTime = ms > 0 ? ms : 0; }
    void curCDInsitutingRemainTimeCounting(float dt);
    // Empties the queue and the statuses and zeroes both times.
    virtual void clearAllCDSoldiersAndRemainTimes();

  private:
    std::map<SoldierType, int> levels;
    std::map<SoldierType, int> statuses;
    std::vector<SoldierType> queue;
    std::map<SoldierType, int> researchTimes;
    float remainTime = 0;
    float totalTime = 0;
};

class SoldiersManager : public Singleton<SoldiersManager> {
  public:
    // Text ids of the soldier information screen.
    struct TextTables {
        std::vector<int> goodAtTarget[4];  // by hobby type
        std::vector<int> attackMode;
        std::vector<int> further[4];
    };

    SoldiersManager();
    virtual ~SoldiersManager();
    SoldiersManager(const SoldiersManager&) = delete;
    SoldiersManager& operator=(const SoldiersManager&) = delete;

    // Registries: an id already present keeps its entry; a null building or id -1 is ignored.
    void insertBarracksBuilding(long long id, BarracksQueue* barracks);
    void insertSoldiersInstituteBuilding(long long id, InstituteResearch* institute);
    // For the buildings manager when a building goes away.
    void eraseBuilding(long long id);
    std::map<long long, BarracksQueue*>& getBarrackBuildings() { return barracksRegistry; }
    std::map<long long, InstituteResearch*>& getInstituteBuildings() { return instituteRegistry; }
    BarracksQueue* getBarracks(long long id) const;
    InstituteResearch* getInstitute(long long id) const;

    // Army.
    void initSoldiersToArmy(const Json::Value& reply);
    void insertSoldiersToArmy(int type, int level, int count);
    void deleteSoldiersFromArmy(int type, int level, int count);
    int getSoldierNumFromArmy(int type) const;
    int getSoldierTotalNumFromArmy() const;
    std::vector<SoldierType> getSoldierTypesInCurArmy() const;
    // Count times "taken" at the type's current level.
    int getSoldierTotalNumBySoldierTypeFromArmy(int type) const;
    int getSoldierTotalPopulationNumFromArmy() const;
    const std::map<SoldierType, std::map<int, int>>& getArmy() const { return army; }
    // The whole queue of a barracks joins the army (speed-up); the queue is left to the caller.
    void insertAllCDSoldiersToArmy(long long barracksId);

    // Levels and table rows. Types outside 0-7 read -1 / null and change nothing.
    int getSoldierCurLevel(int type) const;
    void setSoldierCurLevel(int type, int level);
    void setSoldiersResearchList(const Json::Value& reply);
    int getSoldierMaxLevelByType(int type) const;
    SoldiersDetailsInfo* getSoldierInfo(int type, int level) const;
    std::vector<SoldierType> getSoldierOpenList() const { return openList; }

    // Production figures over the barracks queues.
    int getCDCreatingSoldiersPopulaceTotalNum(long long barracksId) const;
    int getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const;
    void initBarrackSoldierList(long long barracksId, const Json::Value& reply);
    void initSoldierCDCreatingList(long long barracksId, const Json::Value& reply);

    // Research.
    long long getCurInstituteId() const { return curInstituteId; }
    void setCurInstituteId(long long id) { curInstituteId = id; }
    void initInstituteSoldierListAndCDList(long long instituteId, const Json::Value& reply);
    void insertCDInstitutingSoldiers(long long instituteId, int type, int count);
    void deleteCDInstitutingSoldiers(long long instituteId, int type, int count);
    void cancelCDInsitituting(long long instituteId);
    void clearAllCDInstitutingSoldiersAndAllRemainTimes(long long instituteId);
    void update(float dt);

    const TextTables& getTextTables() const { return texts; }

    // Whether the research ended or was cancelled since the last call, so that the institute's
    // screen asks the server for the list again; the call clears it.
    bool takeInstituteRefresh();

  private:
    void readSoldierTypeMaxLevelToConst();
    void initSoldierGoodAtTatgetType();
    void updateInstitutingTimes();
    void updateInstituteTotalTime(InstituteResearch* institute);
    int researchTime(int type) const;

    std::map<long long, BarracksQueue*> barracksRegistry;
    std::map<long long, InstituteResearch*> instituteRegistry;
    std::map<SoldierType, std::map<int, int>> army;
    std::map<SoldierType, int> curLevels;
    std::vector<int> maxLevels;
    std::vector<SoldierType> openList;
    long long curInstituteId = -1;
    bool instituteRefreshDue = false;
    TextTables texts;
};
