#include "Logic/Home/Managers/SoldiersManager.h"

void BarracksQueue::curCDCreatingRemainTimeCounting(float) {}
void BarracksQueue::clearAllCDSoldiersAndRemainTimes() {}
int BarracksQueue::getCreatingSoldierIndexBySoldierType(SoldierType) const {
    return -1;
}
void InstituteResearch::curCDInsitutingRemainTimeCounting(float) {}
void InstituteResearch::clearAllCDSoldiersAndRemainTimes() {}

SoldiersManager::SoldiersManager() = default;
SoldiersManager::~SoldiersManager() = default;
void SoldiersManager::insertBarracksBuilding(long long, BarracksQueue*) {}
void SoldiersManager::insertSoldiersInstituteBuilding(long long, InstituteResearch*) {}
void SoldiersManager::eraseBuilding(long long) {}
BarracksQueue* SoldiersManager::getBarracks(long long) const {
    return nullptr;
}
InstituteResearch* SoldiersManager::getInstitute(long long) const {
    return nullptr;
}
void SoldiersManager::initSoldiersToArmy(const Json::Value&) {}
void SoldiersManager::insertSoldiersToArmy(int, int, int) {}
void SoldiersManager::deleteSoldiersFromArmy(int, int, int) {}
int SoldiersManager::getSoldierNumFromArmy(int) const {
    return 0;
}
int SoldiersManager::getSoldierTotalNumFromArmy() const {
    return 0;
}
std::vector<SoldierType> SoldiersManager::getSoldierTypesInCurArmy() const {
    return {};
}
int SoldiersManager::getSoldierTotalNumBySoldierTypeFromArmy(int) const {
    return 0;
}
int SoldiersManager::getSoldierTotalPopulationNumFromArmy() const {
    return 0;
}
void SoldiersManager::insertAllCDSoldiersToArmy(long long) {}
int SoldiersManager::getSoldierCurLevel(int) const {
    return -1;
}
void SoldiersManager::setSoldierCurLevel(int, int) {}
void SoldiersManager::setSoldiersResearchList(const Json::Value&) {}
int SoldiersManager::getSoldierMaxLevelByType(int) const {
    return -1;
}
SoldiersDetailsInfo* SoldiersManager::getSoldierInfo(int, int) const {
    return nullptr;
}
int SoldiersManager::getCDCreatingSoldiersPopulaceTotalNum(long long) const {
    return 0;
}
int SoldiersManager::getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const {
    return 0;
}
void SoldiersManager::initBarrackSoldierList(long long, const Json::Value&) {}
void SoldiersManager::initSoldierCDCreatingList(long long, const Json::Value&) {}
void SoldiersManager::initInstituteSoldierListAndCDList(long long, const Json::Value&) {}
void SoldiersManager::insertCDInstitutingSoldiers(long long, int, int) {}
void SoldiersManager::deleteCDInstitutingSoldiers(long long, int, int) {}
void SoldiersManager::cancelCDInsitituting(long long) {}
void SoldiersManager::clearAllCDInstitutingSoldiersAndAllRemainTimes(long long) {}
void SoldiersManager::update(float) {}
void SoldiersManager::setInstituteDialogRefreshHook(std::function<void()>) {}
