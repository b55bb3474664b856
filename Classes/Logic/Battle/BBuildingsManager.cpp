#include "Logic/Battle/BBuildingsManager.h"

#include <algorithm>

#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableConstant.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseBuildings() {
    Singleton<BBuildingsManager>::release();
}
GAME_JOIN_RESET("BBuildingsManager", releaseBuildings);
const std::vector<BattleBuilding*> kNoBuildings;
}  // namespace

BBuildingsManager::BBuildingsManager() {
    SceneRegistry::joinRelease("BBuildingsManager", releaseBuildings);
}

BBuildingsManager::~BBuildingsManager() {
    freeBattleBuildingInfos(eBattleGroupOur);
    freeBattleBuildingInfos(eBattleGroupEnemy);
}

void BBuildingsManager::setBattleBuildingInfo(int side, int kind, const BattleBuildingInfo& info) {
    if (!isBattleSide(side) || kind < 0 || kind >= eBattleBuildingTypeTotalNum) return;
    if (!infos_[side][kind]) infos_[side][kind] = new BattleBuildingInfo();
    *infos_[side][kind] = info;
}

BattleBuildingInfo* BBuildingsManager::getBattleBuildingInfos(int side, int kind) const {
    if (!isBattleSide(side) || kind < 0 || kind >= eBattleBuildingTypeTotalNum) return nullptr;
    return infos_[side][kind];
}

void BBuildingsManager::freeBattleBuildingInfos(int side) {
    if (!isBattleSide(side)) return;
    for (BattleBuildingInfo*& info : infos_[side]) {
        delete info;
        info = nullptr;
    }
}

void BBuildingsManager::setLootTotals(int gold, int crystal, int magicCrystal) {
    gold_ = gold;
    crystal_ = crystal;
    magic_ = magicCrystal;
}

BattleBuilding* BBuildingsManager::makeBuilding(int kind, const BattleBuildingInfo* info, int side) {
    sBattleBuildItemInfo* row = nullptr;
    if (!TableBattleBuildProperty::getInstance()->TryGetTableItemByID(kind, &row) || !row || !info) {
        gLogAlwaysf("FAILED @ [BBuildingsManager] --- no row or record for building kind {} of side {}", kind,
                    side);
        return nullptr;
    }
    BattleBuilding* b = BattleBuilding::create(row, info);
    if (b) b->setBattleGroupType(static_cast<BattleGroupType>(side));
    return b;
}

void BBuildingsManager::createCamp(int side) {
    if (!isBattleSide(side)) return;
    BattleBuilding* camp = makeBuilding(eBattleBuildingCamp, infos_[side][eBattleBuildingCamp], side);
    if (!camp) return;
    camp->initBloodValue(static_cast<float>(infos_[side][eBattleBuildingCamp]->HP));
    camps_[side] = camp;
    buildings_[side].push_back(camp);
}

void BBuildingsManager::createEnemyStorage() {
    for (BattleBuilding*& storage : storages_) {
        storage = makeBuilding(eBattleBuildingStorage, infos_[eBattleGroupEnemy][eBattleBuildingStorage],
                               eBattleGroupEnemy);
        if (storage) buildings_[eBattleGroupEnemy].push_back(storage);
    }
}

void BBuildingsManager::createEnemyWall() {
    wall_ =
        makeBuilding(eBattleBuildingWall, infos_[eBattleGroupEnemy][eBattleBuildingWall], eBattleGroupEnemy);
    if (wall_) buildings_[eBattleGroupEnemy].push_back(wall_);
}

void BBuildingsManager::addCampsToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const float W = map->getLayerWidth(eBMapLayerBattle);
    const float G = map->getGroundYLinePosOnBattleLayer(0).y;
    if (camps_[0]) {
        layer->addChild(camps_[0], 1000);
        camps_[0]->setPosition(0, G);
    }
    if (camps_[1]) {
        layer->addChild(camps_[1], 1000);
        camps_[1]->setPosition(W, G);
    }
    gLogf(eLogGameObj, "length = {:f}", W);
}

void BBuildingsManager::addEnemyStorageToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const float W = map->getLayerWidth(eBMapLayerBattle);
    const float G = map->getGroundYLinePosOnBattleLayer(0).y;
    const float x = W - (camps_[1] ? camps_[1]->getAniWidth() : 0.0f);
    if (storages_[0]) {
        layer->addChild(storages_[0], 300);
        storages_[0]->setPosition(x, map->getAirYLinePosOnBattleLayer(2).y);
    }
    if (storages_[1]) {
        layer->addChild(storages_[1], 1100);
        storages_[1]->setPosition(x, G * 0.5f);
    }
}

void BBuildingsManager::addEnemyWallToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer || !wall_) return;
    const double W = map->getLayerWidth(eBMapLayerBattle);
    const double x = TableConstant::getInstance()->getNumById(37) * 0.01 * W;
    layer->addChild(wall_, 0);
    wall_->setPosition(static_cast<float>(x), map->getGroundYLinePosOnBattleLayer(0).y);
}

void BBuildingsManager::createAndPlaceAll() {
    createCamp(eBattleGroupOur);
    createCamp(eBattleGroupEnemy);
    createEnemyStorage();
    createEnemyWall();
    addCampsToMap();
    addEnemyStorageToMap();
    addEnemyWallToMap();
}

void BBuildingsManager::update(float dt) {
    if (!BattleEngine::getInstance()->isBattleTimeCounting()) return;
    for (BattleBuilding* b : {camps_[0], camps_[1], wall_, storages_[0], storages_[1]})
        if (b) b->update(dt);
    if (storages_[0] && storages_[1] && storages_[0]->getBloodValue() == 0 &&
        storages_[1]->getBloodValue() == 0) {
        if (BattleHudPort* hud = BattleHud::current()) {
            hud->moveGold(hud->getGoldTotalNum());
            hud->moveWaterCrystal(hud->getWaterCrystalTotalNum());
            hud->moveMagicCrystal(hud->getMagicCrystalTotalNum());
        }
    }
}

const std::vector<BattleBuilding*>& BBuildingsManager::getAllBuildings(int side) const {
    return isBattleSide(side) ? buildings_[side] : kNoBuildings;
}

void BBuildingsManager::deleteBuildingFromVecBuildings(int side, BattleBuilding* building) {
    if (!isBattleSide(side)) return;
    auto& list = buildings_[side];
    auto it = std::find(list.begin(), list.end(), building);
    if (it != list.end()) list.erase(it);
}

BattleBuilding* BBuildingsManager::getCamp(int side) const {
    return isBattleSide(side) ? camps_[side] : nullptr;
}

bool BBuildingsManager::isEnemyWallDestroyed() const {
    return wall_ && wall_->getBloodValue() <= 0;
}

bool BBuildingsManager::isEnemyStoragesDestroyed() const {
    return storages_[0] && storages_[1] && storages_[0]->getBloodValue() <= 0 &&
           storages_[1]->getBloodValue() <= 0;
}

bool BBuildingsManager::isEnemyCampDestroyed() const {
    return camps_[1] && camps_[1]->getBloodValue() <= 0;
}

bool BBuildingsManager::isOurCampDestroyed() const {
    return camps_[0] && camps_[0]->getBloodValue() <= 0;
}

bool BBuildingsManager::isAnyEnemyBuildingDestroyed() const {
    return isEnemyWallDestroyed() || isEnemyStoragesDestroyed() || isEnemyCampDestroyed();
}

int BBuildingsManager::getEnemyStoragesTotalBlood() const {
    if (!storages_[0] || !storages_[1]) return 0;
    return static_cast<int>(storages_[0]->getBloodMaxValue() + storages_[1]->getBloodMaxValue());
}

int BBuildingsManager::getEnemyStoragesTotalLoseBlood() const {
    if (!storages_[0] || !storages_[1]) return 0;
    return static_cast<int>(storages_[0]->getBloodMaxValue() - storages_[0]->getBloodValue()) +
           static_cast<int>(storages_[1]->getBloodMaxValue() - storages_[1]->getBloodValue());
}

void BBuildingsManager::pauseAll() {
    for (BattleBuilding* b : {camps_[0], camps_[1], wall_, storages_[0], storages_[1]})
        if (b) b->pause();
}

void BBuildingsManager::resumeAll() {
    for (BattleBuilding* b : {camps_[0], camps_[1], wall_, storages_[0], storages_[1]})
        if (b) b->resume();
}
