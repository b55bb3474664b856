#include "Logic/Home/Managers/BarracksManager.h"

void BarracksManager::update(float dt) {
    procSoldiersCreatingCD(dt);
}
void BarracksManager::procSoldiersCreatingCD(float) {}
void BarracksManager::initSoldierCDCreatingList(long long, const Json::Value&) {}
void BarracksManager::insertCDCreatingSoldiers(long long, int, int) {}
void BarracksManager::specialdeleteCDCreatingSoldiers(long long, int, std::vector<SoldierType>&, int) {}
void BarracksManager::deleteCDCreatingSoldiers(long long, int, std::vector<SoldierType>&, int) {}
void BarracksManager::deleteCDCreatingSoldiersCDTimeList(BarracksQueue*, const std::vector<SoldierType>&) {}
void BarracksManager::clearAllCDCreatingSoldiersAndAllRemainTimes(long long) {}
void BarracksManager::initBarrackCDCreatingSoldiersTimes(long long) {}
void BarracksManager::updateCDCreatingRemainTotalTime(long long) {}
bool BarracksManager::isCreatingSoldierCurBarrackByBarracksBuilding(BarracksQueue*) const {
    return false;
}
int BarracksManager::getCDCreatingSoldiersTotalNum() const {
    return 0;
}
int BarracksManager::getCDCreatingSoldiersTotalNum(long long) const {
    return 0;
}
float BarracksManager::getCDCreatingSoldiersTotalTime(long long) const {
    return -1.0f;
}
int BarracksManager::getCDCreatingSoldiersPopulaceTotalNum(long long) const {
    return 0;
}
int BarracksManager::getAllBarracksBuildingCDCreateSoldiersPopulaceNum() const {
    return 0;
}
int BarracksManager::unitTimeOf(int) {
    return 0;
}
