#include "Logic/Home/Managers/WorldBossManager.h"

WorldBossManager::~WorldBossManager() {
    clearList();
}
void WorldBossManager::clearList() {
    for (WorldBoss* b : bosses) delete b;
    bosses.clear();
    curBoss = nullptr;
}
void WorldBossManager::setBossListByJson(const Json::Value&) {}
WorldBoss* WorldBossManager::getWorldBossById(long long) const {
    return nullptr;
}
BossTempleteInfo* WorldBossManager::getBossTempleteInfo(int) const {
    return nullptr;
}
WorldBoss* WorldBossManager::getShowTimeBoss() const {
    return nullptr;
}
bool WorldBossManager::selfIsInRankList(int) const {
    return false;
}
void WorldBossManager::update(float) {}
std::string WorldBossManager::getResIconByAward(const AwardInfo*) {
    return "";
}
