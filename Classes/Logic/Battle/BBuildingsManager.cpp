/*
 * Turns each side's line-up into building records, makes the battle buildings from them, sets them
 * on the battle layer and answers questions about their hit points and places. The stages depend
 * on each other: readLineUp fills infos_, the create methods pass those records to makeBuilding,
 * and the placing methods position whatever was created, skipping what is null. createAndPlaceAll
 * runs creation and placement in that order and expects the records to be there already. owned_
 * holds the references to the buildings, while camps_, flags_, wall_, storages_ and buildings_ are
 * plain pointers to the same objects.
 */
#include "Logic/Battle/BBuildingsManager.h"

#include <algorithm>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableConstant.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Director.h"

namespace {
void releaseBuildings() {
    Singleton<BBuildingsManager>::release();
}
GAME_JOIN_RESET("BBuildingsManager", releaseBuildings);
// Siblings with a higher z are drawn in front, so flags stand before camps, and the gate, which
// shares its z with the wall overlay, stands before both. Heroes are added at 601 plus 200 per
// slot, which has to be weighed when one of these numbers changes.
constexpr int kCampZ = 1000;
constexpr int kFlagZ = 1100;
constexpr int kGateZ = 5000;
constexpr int kOurDoorZ = 10000;
// The id of a TableConstant row, not a percentage itself; addEnemyWallToMap reads that row's
// number as a percentage of the layer width.
constexpr int kConstWallPercent = 37;
// The particle file of our gate, named without its ".plist" suffix.
constexpr const char* kOurDoorParticles = "bossDoor";
}  // namespace

BBuildingsManager::BBuildingsManager() {
    SceneRegistry::joinRelease("BBuildingsManager", releaseBuildings);
}

// The records are raw owning pointers and need this explicit delete; the buildings go with their
// references in owned_.
BBuildingsManager::~BBuildingsManager() {
    freeBattleBuildingInfos(eBattleGroupOur);
    freeBattleBuildingInfos(eBattleGroupEnemy);
}

// A record that exists is overwritten in place, so a pointer taken earlier from
// getBattleBuildingInfos stays valid and shows the new values. A side or kind out of range is
// ignored.
void BBuildingsManager::setBattleBuildingInfo(int side, int kind, const BattleBuildingInfo& info) {
    if (!isBattleSide(side) || kind < 0 || kind >= eBattleBuildingTypeTotalNum) return;
    if (!infos_[side][kind]) infos_[side][kind] = new BattleBuildingInfo();
    *infos_[side][kind] = info;
}

BattleBuildingInfo* BBuildingsManager::getBattleBuildingInfos(int side, int kind) const {
    if (!isBattleSide(side) || kind < 0 || kind >= eBattleBuildingTypeTotalNum) return nullptr;
    return infos_[side][kind];
}

// Each pointer is set to null after its delete, so a second call finds nothing to free. Pointers
// handed out by getBattleBuildingInfos are dead afterwards.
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

// Both line-up readers end here and differ only in whether the storages get defence. Halving is
// whole-number division: a "resHP" of 501 gives each storage 250, so the odd point is lost.
void BBuildingsManager::readLineUp(int side, const Json::Value& lineUp, bool storageDefence) {
    if (!isBattleSide(side)) return;
    using JsonAccess::getInt;
    freeBattleBuildingInfos(side);
    // Every kind gets a record, also those the line-up has no fields for, such as the army flag,
    // because makeBuilding refuses a null record.
    for (BattleBuildingInfo*& info : infos_[side]) info = new BattleBuildingInfo();
    *infos_[side][eBattleBuildingCamp] = {getInt(lineUp, "mainLevel"), getInt(lineUp, "mainHP"),
                                          getInt(lineUp, "mainDF")};
    *infos_[side][eBattleBuildingWall] = {0, getInt(lineUp, "wallHP"), getInt(lineUp, "wallDF")};
    // Both storages are built from this one record, so each holds half.
    *infos_[side][eBattleBuildingStorage] = {0, getInt(lineUp, "resHP") / 2,
                                             storageDefence ? getInt(lineUp, "resDF") / 2 : 0};
    // Reading our own line-up leaves the loot totals as they were.
    if (side == eBattleGroupEnemy)
        setLootTotals(getInt(lineUp, "gold"), getInt(lineUp, "crystal"), getInt(lineUp, "magicCrystal"));
}

void BBuildingsManager::initBattleBuildingInfos(int side, const Json::Value& lineUp) {
    readLineUp(side, lineUp, true);
}

void BBuildingsManager::initBattleBuildingInfosForPVE(int side, const Json::Value& lineUp) {
    readLineUp(side, lineUp, false);
}

// The buildings of both sides are made here. It takes a table row for the kind as well as a
// record; when either is absent it logs and returns null, and the callers then leave that building
// out.
BattleBuilding* BBuildingsManager::makeBuilding(int kind, const BattleBuildingInfo* info, int side) {
    sBattleBuildItemInfo* row = nullptr;
    if (!TableBattleBuildProperty::getInstance()->TryGetTableItemByID(kind, &row) || !row || !info) {
        gLogAlwaysf("FAILED @ [BBuildingsManager] --- no row or record for building kind {} of side {}", kind,
                    side);
        return nullptr;
    }
    BattleBuilding* b = BattleBuilding::create(row, info);
    if (!b) return nullptr;
    b->setBattleGroupType(static_cast<BattleGroupType>(side));
    // This reference keeps the building alive before it has a parent and for as long as the plain
    // pointers in the other members are used.
    owned_.emplace_back(b);
    return b;
}

void BBuildingsManager::createCamp(int side) {
    if (!isBattleSide(side)) return;
    BattleBuilding* camp = makeBuilding(eBattleBuildingCamp, infos_[side][eBattleBuildingCamp], side);
    if (!camp) return;
    // The record cannot be null here, since makeBuilding would have returned null for it. A camp
    // without hit points is reported but still created.
    if (infos_[side][eBattleBuildingCamp]->HP <= 0)
        gLogAlwaysf(
            "FAILED @ [BBuildingsManager] --- the camp of side {} has no hit points in its line-up: it "
            "falls at once",
            side);
    camp->initBloodValue(static_cast<float>(infos_[side][eBattleBuildingCamp]->HP));
    camps_[side] = camp;
    buildings_[side].push_back(camp);
}

// The flag depends on the side's army group being known to BArmySoldiersManager beforehand. It is
// kept out of buildings_, so getAllBuildings does not offer it as a target, though forEachBuilding
// still updates, pauses and resumes it.
void BBuildingsManager::createArmyGroup(int side) {
    if (!isBattleSide(side) || !BArmySoldiersManager::getInstance()->hasArmySoldiersGroup(side)) return;
    BattleBuilding* flag =
        makeBuilding(eBattleBuildingArmyGroup, infos_[side][eBattleBuildingArmyGroup], side);
    if (!flag) return;
    flag->setScale(1.5f);
    flags_[side] = flag;
}

// Both storages share one record. If one cannot be made its slot stays null, and the questions
// about the pair then answer "not destroyed" and 0.
void BBuildingsManager::createEnemyStorage() {
    for (BattleBuilding*& storage : storages_) {
        storage = makeBuilding(eBattleBuildingStorage, infos_[eBattleGroupEnemy][eBattleBuildingStorage],
                               eBattleGroupEnemy);
        if (storage) buildings_[eBattleGroupEnemy].push_back(storage);
    }
}

// The wall is a building with hit points plus two decorations, an overlay picture and a gate
// armature. A decoration that fails to load stays null and is skipped at placement; without the
// wall neither is made.
void BBuildingsManager::createEnemyWall() {
    wall_ =
        makeBuilding(eBattleBuildingWall, infos_[eBattleGroupEnemy][eBattleBuildingWall], eBattleGroupEnemy);
    if (!wall_) return;
    buildings_[eBattleGroupEnemy].push_back(wall_);
    if (engine::Sprite* overlay = engine::Sprite::create("BattleCommons/WallAsis.png")) {
        overlay->setAnchorPoint(engine::Vec2(0.5f, 0));
        wallOverlay_ = overlay;
    }
    // The armature's data has to be loaded before it can be created by name.
    ResHelper::getInstance()->loadAniResByName("DoorInBattle");
    if (engine::Armature* gate = engine::Armature::create("DoorInBattle")) {
        gate->getAnimation()->play("Default");
        gate->setAnchorPoint(engine::Vec2(0.5f, 0));
        gate_ = gate;
    }
}

void BBuildingsManager::createOurDoor() {
    engine::ParticleSystem* door = engine::ParticleSystem::create(std::string(kOurDoorParticles) + ".plist");
    if (!door) return;
    door->setPositionType(engine::PositionType::GROUPED);
    door->setScaleY(2.0f);
    ourDoor_ = door;
    // A particle batch node draws systems that share its texture, so it is built from the door's
    // own. The batch is what goes on the layer; ourDoor_ is kept to position the effect within it.
    ourDoorBatch_ = engine::ParticleBatchNode::createWithTexture(door->getTexture(), 500);
    ourDoorBatch_->addChild(door);
}

// The camps mark the ends of the field, ours at x 0 and the enemy's at the full layer width.
// Heroes and storages are positioned from them. The camps must not have a parent yet.
void BBuildingsManager::addCampsToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const float W = map->getLayerWidth(eBMapLayerBattle);
    const float G = map->getGroundYLinePosOnBattleLayer(0).y;
    if (camps_[0]) {
        layer->addChild(camps_[0], kCampZ);
        camps_[0]->setPosition(0, G);
    }
    if (camps_[1]) {
        layer->addChild(camps_[1], kCampZ);
        camps_[1]->setPosition(W, G);
    }
    gLogf(eLogGameObj, "length = {:f}", W);
}

void BBuildingsManager::addArmyGroupsToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const float W = map->getLayerWidth(eBMapLayerBattle);
    for (int side = 0; side < 2; ++side) {
        BattleBuilding* flag = flags_[side];
        if (!flag) continue;
        if (!flag->getParent()) layer->addChild(flag, kFlagZ);
        // The flags stand a fifth of their width inside the edges: a flag 200 wide on a layer of
        // 3000 goes to x 40 on our side and 2960 on the enemy's.
        const float w = flag->getAniBoundingBoxInMap().size.width;
        flag->setPosition(side == eBattleGroupOur ? w * 0.2f : W - w * 0.2f, 150);
    }
}

void BBuildingsManager::addEnemyStorageToMap() {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!layer) return;
    const float W = map->getLayerWidth(eBMapLayerBattle);
    const float G = map->getGroundYLinePosOnBattleLayer(0).y;
    // One camp width in from the right end, so the enemy camp has to exist first: 3000 less a camp
    // of 400 gives 2600. The storage on the air lane is drawn behind the camp (300 against 1000),
    // the lower one in front of it (1100).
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
    // With a table number of 60 and a layer of 3000 the wall stands at x 1800.
    const double x = TableConstant::getInstance()->getNumById(kConstWallPercent) * 0.01 * W;
    const float G = map->getGroundYLinePosOnBattleLayer(0).y;
    // The wall lies at z 0 and its gate and overlay at 5000, so units with a z between them appear
    // to pass through the gateway.
    layer->addChild(wall_, 0);
    wall_->setPosition(static_cast<float>(x), G);
    if (gate_) {
        layer->addChild(gate_.get(), kGateZ);
        gate_->setPosition(static_cast<float>(x), G * 1.2f);
    }
    if (wallOverlay_) {
        layer->addChild(wallOverlay_.get(), kGateZ);
        wallOverlay_->setPosition(static_cast<float>(x) + wall_->getAniSize().width / 3, 0);
    }
}

void BBuildingsManager::addOurDoorToMap() {
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    if (!layer || !ourDoorBatch_) return;
    layer->addChild(ourDoorBatch_.get(), kOurDoorZ);
    // Cancels the layer's own vertical offset: with the layer at y -50 the door goes to 50 and
    // ends at height 0 in the layer's parent.
    ourDoor_->setPosition(0, -layer->getPositionY());
}

// A world-boss battle gets only the door, so the camp, wall and storage pointers stay null and
// each query has to cope with that. Otherwise everything is created before anything is placed,
// because the storages are positioned by the camp's width.
void BBuildingsManager::createAndPlaceAll() {
    if (BattleContext::isWorldBoss()) {
        createOurDoor();
        addOurDoorToMap();
        return;
    }
    createCamp(eBattleGroupOur);
    createCamp(eBattleGroupEnemy);
    createArmyGroup(eBattleGroupOur);
    createArmyGroup(eBattleGroupEnemy);
    createEnemyStorage();
    createEnemyWall();
    addCampsToMap();
    addArmyGroupsToMap();
    addEnemyStorageToMap();
    addEnemyWallToMap();
}

void BBuildingsManager::update(float dt) {
    if (!BattleEngine::getInstance()->isBattleTimeCounting()) return;
    forEachBuilding([dt](BattleBuilding* b) { b->update(dt); });
    // Both pointers are tested first because a battle may have no storages. The condition stays
    // true on later counted frames as long as both stand at 0, so the HUD gets its own totals
    // again each time.
    if (storages_[0] && storages_[1] && storages_[0]->getBloodValue() == 0 &&
        storages_[1]->getBloodValue() == 0) {
        if (BattleHudPort* hud = BattleHud::current()) {
            hud->moveGold(hud->getGoldTotalNum());
            hud->moveWaterCrystal(hud->getWaterCrystalTotalNum());
            hud->moveMagicCrystal(hud->getMagicCrystalTotalNum());
        }
    }
}

// Takes the building out of the target list only. owned_ and the named pointers keep it, so its
// hit points can still be read after it falls. Erasing shifts the vector, so it must not happen
// while a caller walks getAllBuildings.
void BBuildingsManager::deleteBuildingFromVecBuildings(int side, BattleBuilding* building) {
    if (!isBattleSide(side)) return;
    auto& list = buildings_[side];
    auto it = std::find(list.begin(), list.end(), building);
    if (it != list.end()) list.erase(it);
}

std::optional<double> BBuildingsManager::getEnemyWallFrontX() const {
    if (!wall_) return std::nullopt;
    // A wall at x 1800 with an armature 300 wide is met at 1700.
    return static_cast<double>(wall_->getPositionX()) - static_cast<double>(wall_->getAniSize().width) / 3;
}

// A building that was not created counts as not destroyed, here and in the checks below, so its
// absence cannot pass for a victory or a defeat.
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

// The storages count as a pair: one of them down is not enough.
bool BBuildingsManager::isAnyEnemyBuildingDestroyed() const {
    return isEnemyWallDestroyed() || isEnemyStoragesDestroyed() || isEnemyCampDestroyed();
}

int BBuildingsManager::getEnemyStoragesTotalBlood() const {
    if (!storages_[0] || !storages_[1]) return 0;
    return static_cast<int>(storages_[0]->getBloodMaxValue() + storages_[1]->getBloodMaxValue());
}

// Each loss is cut to a whole number before adding, so losses of 10.6 and 5.6 give 15. The total
// above adds first and cuts afterwards.
int BBuildingsManager::getEnemyStoragesTotalLoseBlood() const {
    if (!storages_[0] || !storages_[1]) return 0;
    return static_cast<int>(storages_[0]->getBloodMaxValue() - storages_[0]->getBloodValue()) +
           static_cast<int>(storages_[1]->getBloodMaxValue() - storages_[1]->getBloodValue());
}

void BBuildingsManager::pauseAll() {
    forEachBuilding([](BattleBuilding* b) { b->pause(); });
}

void BBuildingsManager::resumeAll() {
    forEachBuilding([](BattleBuilding* b) { b->resume(); });
}

// The side matters only for the camp; wall and storage are the enemy's whatever side is passed.
BattleBuilding* BBuildingsManager::buildingOf(int kind, int side) const {
    if (kind == eBattleBuildingWall) return wall_;
    if (kind == eBattleBuildingStorage) return storages_[0];
    if (kind == eBattleBuildingCamp) return getCamp(side);
    return nullptr;
}

// On false the output arguments are left untouched.
bool BBuildingsManager::getBuildingPos(int kind, int side, int& x, int& y, int& width, int& height) const {
    const BattleBuilding* b = buildingOf(kind, side);
    if (!b) return false;
    const engine::Size s = b->getAniSize();
    x = static_cast<int>(b->getPositionX());
    y = static_cast<int>(b->getPositionY());
    width = static_cast<int>(s.width);
    height = static_cast<int>(s.height);
    return true;
}

bool BBuildingsManager::getBuildingRect(int kind, int side, engine::Rect& rect) const {
    const BattleBuilding* b = buildingOf(kind, side);
    if (!b) return false;
    // The building's position is relative to the battle layer, so the map's current position is
    // added to follow its scrolling.
    engine::Vec2 origin = b->getPosition();
    if (const engine::Node* map = BattleMapManager::getInstance()->getBattleSceneMap())
        origin = origin + map->getPosition();
    engine::Size size = b->getAniSize();
    // The position is taken as the middle of the building's width. A centre at 50 with a width of
    // 200 gives a left edge of -50, which becomes x 0 and width 150.
    float x = origin.x - size.width / 2;
    if (x < 0) {
        size.width += x;
        x = 0;
    }
    const float visible = engine::Director::getInstance()->getVisibleSize().width;
    // With a visible width of 960, a building from 900 to 1000 keeps a width of 60.
    if (x + size.width > visible) size.width -= x + size.width - visible;
    rect = engine::Rect(x, origin.y, size.width, size.height);
    return true;
}
