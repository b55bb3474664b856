#include "Logic/Home/Managers/HerosManager.h"

HerosManager::HerosManager() = default;
HerosManager::~HerosManager() {
    clearHeroes();
}
void HerosManager::clearHeroes() {
    for (HeroInfo* h : heroes) delete h;
    heroes.clear();
    ownHeroes.clear();
    curHero = nullptr;
}
void HerosManager::setHeroInfoByJson(const Json::Value&) {}
HeroInfo* HerosManager::getHeroInfoById(long long) const {
    return nullptr;
}
HeroInfo* HerosManager::getHeroInfoByType(int) const {
    return nullptr;
}
std::vector<HeroInfo*>& HerosManager::getOwnHeroInfo() {
    return ownHeroes;
}
void HerosManager::updateHeroStatus() {}
void HerosManager::updateHeroStatus(int) {}
void HerosManager::update(float) {}
int HerosManager::getHeroMaxLevByHeroStarLev(int) const {
    return 0;
}
HeroDetail* HerosManager::getHeroDetail(int, int, int, int) const {
    return nullptr;
}
HeroProperty* HerosManager::getHeroBaseInfoByType(int) const {
    return nullptr;
}
std::string HerosManager::getResFrameName(int, int) const {
    return "";
}
int HerosManager::getResType(int) {
    return 0;
}
void HerosManager::addStarToNode(engine::Node*, int, int) {}
void HerosManager::countAttriValue() {}
void HerosManager::countConfigHeroAttriValue() {}
void HerosManager::countConfigHeroAttriValue(const std::vector<HeroInfo*>&) {}
int HerosManager::countAllConfigHeroFighting() {
    return 0;
}
void HerosManager::setMainCampLevelSource(std::function<int()>) {}
void HerosManager::setLineUpSource(std::function<std::vector<long long>()>) {}
void HerosManager::setEquipFightingSource(std::function<int(int)>) {}
std::vector<HeroInfo*> HerosManager::lineUpHeroes() const {
    return {};
}
