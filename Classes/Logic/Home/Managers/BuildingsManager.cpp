/*
 * Builds the home city from the server's building list and then serves it: frame updates, taps,
 * collection and lookups. createBuildingList makes and positions the buildings through
 * createBuilding, and addBuildingsToMap later parents them to the map node and requests their
 * details. The manager holds weak references by id, so nearly every operation starts from
 * getBuildingList, which leaves out buildings that have died. A tap runs from touchesBegan to
 * touchesEnded through the shared touchBegan, and a completed one updates the selection. The home
 * screen's hooks are stored outside the instance and outlive it.
 */
#include "Logic/Home/Managers/BuildingsManager.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Buildings/BuildingStateMachine.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TiledMapManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SceneNode.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "platform/Analytics.h"

using namespace JsonAccess;

// A reset also empties the hooks, which releasing the manager alone would leave in place. The
// scene release registered below drops just the manager, so hooks that are already wired stay
// usable by the next instance.
GAME_JOIN_RESET("BuildingsManager", [] {
    Singleton<BuildingsManager>::release();
    BuildingsManager::setHomeHooks({});
});

namespace {
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("BuildingsManager", [] { Singleton<BuildingsManager>::release(); });

// A function-local static is built on first use, so hooks can be set before any manager exists and
// regardless of static initialisation order.
BuildingsManager::HomeHooks& hooks() {
    static BuildingsManager::HomeHooks h;
    return h;
}

// Remembers each name it has reported, so a hook used every frame leaves one line in the log
// rather than a flood.
void logUnwired(const char* what) {
    static std::map<std::string, bool> logged;
    if (logged[what]) return;
    logged[what] = true;
    gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- home HUD hook {} is not wired", what);
}

// Constant id of the maximum level for kind 0; the other kinds follow in enum order, so kind 3
// reads constant 81. Reordering BuildingType would pair kinds with the wrong rows.
constexpr int kFirstMaxLevelConstant = 78;
constexpr int kStorageLevelConstant = 111;
constexpr float kBobHeight = 25.0f;
}  // namespace

// Replaces the whole set: a member left empty in the argument becomes unwired even if it was set
// before.
void BuildingsManager::setHomeHooks(HomeHooks h) {
    hooks() = std::move(h);
}
const BuildingsManager::HomeHooks& BuildingsManager::homeHooks() {
    return hooks();
}
// Either of these two HUD callbacks is enough; hudNode and sceneReply do not count.
bool BuildingsManager::hasHud() {
    return static_cast<bool>(hooks().magicResShow) || static_cast<bool>(hooks().setNemSoliderInfoOrBuilding);
}
void BuildingsManager::hudMagicResShow(bool show) {
    if (hooks().magicResShow) {
        hooks().magicResShow(show);
    } else {
        logUnwired("magicResShow");
    }
}
void BuildingsManager::hudSetNemSoliderInfoOrBuilding(int value) {
    if (hooks().setNemSoliderInfoOrBuilding) {
        hooks().setNemSoliderInfoOrBuilding(value);
    } else {
        logUnwired("setNemSoliderInfoOrBuilding");
    }
}

// The three info records are allocated once and later overwritten in place, so pointers from
// getMainBuildingInfoList stay valid until the manager is destroyed. The maximum levels are copied
// here as well, so the constant table must be loaded before the first getInstance.
BuildingsManager::BuildingsManager() : requests_(HomeCityRequests::create()) {
    for (int i = 0; i < 3; ++i) mainInfos.push_back(new sMainBuildingInfo());
    for (int kind = 0; kind < eBuildingTypeTotalNum; ++kind)
        maxLevels[kind] = TableConstant::getInstance()->getNumById(kFirstMaxLevelConstant + kind);
}

// Frees the info records, which the manager owns. The buildings are merely observed and are not
// deleted here.
BuildingsManager::~BuildingsManager() {
    for (sMainBuildingInfo* info : mainInfos) delete info;
    mainInfos.clear();
}

// Held weakly: once the scroller is destroyed getMapView returns null, and getBuildingRect stops
// adding its offset.
void BuildingsManager::setMapView(engine::ScrollView* view) {
    mapView = view;
}
engine::ScrollView* BuildingsManager::getMapView() const {
    return mapView.get();
}

Building* BuildingsManager::getTouchBeganBuilding() const {
    return touchBegan.get();
}
Building* BuildingsManager::getCurBuilding() const {
    return selected.get();
}
void BuildingsManager::setCurBuilding(Building* building) {
    selected = building;
}
void BuildingsManager::cleanCurBuilding() {
    selected = nullptr;
}

// Returns a snapshot of raw pointers, so a caller's loop is not disturbed when the map itself
// changes. Entries whose building has died are skipped but stay in the map. The pointers do not
// keep the buildings alive, so they should not be stored.
std::vector<Building*> BuildingsManager::getBuildingList() const {
    std::vector<Building*> out;
    for (const auto& [id, ref] : buildings)
        if (Building* b = ref.get()) out.push_back(b);
    return out;
}

engine::Sprite* BuildingsManager::getBaseRectSprite(long long id) const {
    auto it = baseRects.find(id);
    return it == baseRects.end() ? nullptr : it->second.get();
}

namespace {
// A new kind needs a case here as well as a table row; without the case it returns null and
// createBuilding gives up after logging.
Building* createOfKind(BuildingType kind, sHomeBuildItemInfo* row, int level) {
    switch (kind) {
        case eBuildingMainCamp:
            return Building::create<MainCampBuilding>(row, level);
        case eBuildingHouses:
            return Building::create<HousesBuilding>(row, level);
        case eBuildingStorage:
            return Building::create<StorageBuilding>(row, level);
        case eBuildingGold:
            return Building::create<GoldBuilding>(row, level);
        case eBuildingWaterCrystal:
            return Building::create<WaterCrystalBuilding>(row, level);
        case eBuildingMagicCrystal:
            return Building::create<MagicCrystalBuilding>(row, level);
        case eBuildingBarracks:
            return Building::create<BarracksBuilding>(row, level);
        case eBuildingSoldiersInstitute:
            return Building::create<SoldiersInstituteBuilding>(row, level);
        case eBuildingLegionCamp:
            return Building::create<LegionCampBuilding>(row, level);
        case eBuildingHeroHouse:
            return Building::create<HeroHouseBuilding>(row, level);
        case eBuildingWeaponsFactory:
            return Building::create<WeaponsFactoryBuilding>(row, level);
        default:
            return nullptr;
    }
}
}  // namespace

// All checks that can fail come before the first registration, so a refused building leaves no
// trace in the soldiers manager, the marker map or the building map.
Building* BuildingsManager::createBuilding(long long id, BuildingType kind, int level) {
    sHomeBuildItemInfo* row = nullptr;
    if (!TableHomeBuildProperty::getInstance()->TryGetTableItemByID(kind, &row) || !row) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- Building type = {} has no table row, can't create!",
              static_cast<int>(kind));
        return nullptr;
    }
    // The lookup sees living buildings only, so the id of a destroyed building counts as free and
    // its stale entry is overwritten further down.
    if (getBuildingByBuildId(id)) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- Building ID = {} is already exist, can't create!",
              id);
        return nullptr;
    }
    Building* building = createOfKind(kind, row, level);
    if (!building) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- Building ID = {} pointer is NULL, create failed!",
              id);
        return nullptr;
    }
    // The soldiers manager works with the queue interface rather than with Building, so the
    // pointer is cast across to it. The cast yields null if the class behind this kind does not
    // implement the interface. The institute below is handled the same way.
    if (kind == eBuildingBarracks)
        SoldiersManager::getInstance()->insertBarracksBuilding(id, dynamic_cast<BarracksQueue*>(building));
    if (kind == eBuildingSoldiersInstitute)
        SoldiersManager::getInstance()->insertSoldiersInstituteBuilding(
            id, dynamic_cast<InstituteResearch*>(building));
    // Only now that the building exists does its footprint marker go onto the map.
    if (engine::Sprite* rect = building->getBaseRectSprite()) {
        // A marker still alive under this id is kept. The entry is a weak reference, so one whose
        // sprite has gone reads as null and is replaced.
        if (!getBaseRectSprite(id)) {
            if (engine::Node* map = TiledMapManager::getInstance()->getMapNode()) map->addChild(rect);
            baseRects[id] = rect;
        }
    }
    building->setBuildingType(kind);
    // Scripted runs tap a building by this name.
    building->setName(fmt::format("HomeBuilding{}", static_cast<int>(kind)));
    building->setId(id);
    building->initCollectedResParticle();
    buildings[id] = building;
    gLogf(eLogBuilding, "OK @ [eLogBuilding] --- Building ID = {} create success!", id);
    // These two kinds float: 25 units up in 3 seconds, then 25 down in 3, repeated for ever. The
    // moves are relative and cancel out, so each 6-second cycle ends at the height where it began.
    if (kind == eBuildingMainCamp || kind == eBuildingStorage) {
        building->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::EaseSineIn::create(engine::MoveBy::create(3.0f, engine::Vec2(0, kBobHeight))),
            engine::EaseSineInOut::create(engine::MoveBy::create(3.0f, engine::Vec2(0, -kBobHeight))))));
    }
    return building;
}

// Creates the buildings in reply order and fills in their state. An entry that cannot be placed or
// created is skipped and the rest still load. Nothing is parented to the map here;
// addBuildingsToMap does that.
void BuildingsManager::createBuildingList(const Json::Value& reply) {
    if (reply.isNull()) return;
    const Json::Value& list = getArray(reply, "buildings");
    const int camp = UserManager::getInstance()->getUserCampType();
    for (unsigned i = 0; i < size(list); ++i) {
        const Json::Value& item = element(list, i);
        const int kind = getInt(item, "type");
        gLogf(eLogBuilding, "OK @ [eLogBuilding] Building type = {}, x = {}, y = {}", kind, getInt(item, "x"),
              getInt(item, "y"));
        sHomeBuildItemInfo* row = nullptr;
        if (!TableHomeBuildProperty::getInstance()->TryGetTableItemByID(kind, &row) || !row) {
            gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- Building type = {} has no table row, skipped",
                  kind);
            continue;
        }
        // A building past its camp's position list has no place on the map and is left out.
        const std::vector<engine::Vec2>& places = camp == 2 ? row->pos1 : row->pos0;
        // The number of living buildings of this kind is also the index of the next free place:
        // with two houses already there k is 2, and this one takes the third position. An entry
        // that failed to be created is not counted, so the next of its kind gets that place.
        const std::size_t k = static_cast<std::size_t>(getBuildingsNumByBuildType(kind));
        if (k >= places.size()) {
            gLogf(eLogBuilding,
                  "FAILED @ [eLogBuilding] --- Building ID = {} is building {} of type {}, "
                  "which has {} places for camp {}; skipped",
                  getInt64(item, "id"), k + 1, kind, places.size(), camp);
            continue;
        }
        Building* b =
            createBuilding(getInt64(item, "id"), static_cast<BuildingType>(kind), getInt(item, "level"));
        if (!b) continue;
        int status = getInt(item, "status");
        // An unfinished new building is handled as an upgrade from level 0. The check at the end
        // of the loop relies on this: status update together with level 0 marks a building that
        // has never been completed.
        if (status == eBuildingStatus_create) status = eBuildingStatus_update;
        b->setBuildingStatus(static_cast<BuildingStatus>(status), true);
        b->setPosition(places[k]);
        // The footprint marker is a separate child of the map, so it does not follow the building
        // and has to be moved along with it.
        if (engine::Sprite* rect = b->getBaseRectSprite()) rect->setPosition(places[k]);
        b->setRemainTime(getFloat(item, "remain"));
        b->setLevel(getInt(item, "level"));
        b->setOpenLevel(getInt(item, "openLevel"));
        b->setCosts(getInt(item, "gold"), getInt(item, "crystal"), getInt(item, "magicCrystal"),
                    getInt(item, "rune"));
        b->setBuildTime(getInt64(item, "costTime"));
        BuildingDetail* d = b->getDetail();
        d->maxValue = getInt(item, "maxValue");
        d->maxCacheTime = getFloat(item, "maxCacheTime");
        d->maxCapacity = BuildingDetail::readCapacity(getArray(item, "maxCapacity"));
        d->maxPopulation = getInt(item, "maxPopulation");
        // Read back from the building, so the test uses the status it actually holds after the
        // setters above.
        const BuildingStatus s = b->getBuildingStatus();
        if (s == eBuildingStatus_lock || s == eBuildingStatus_unlock ||
            (s == eBuildingStatus_update && b->getLevel() == 0)) {
            b->setBuildNotOpenStatusIcon();
            // Ends the floating motion that createBuilding started for a main camp or storage, so
            // one that is not open yet stands still.
            b->stopAllActions();
        }
    }
}

// Can be called again: a building that already has a parent is not added twice, but its order is
// refreshed and its detail is requested once more.
void BuildingsManager::addBuildingsToMap(engine::Node* mapNode) {
    if (!mapNode) return;
    for (Building* b : getBuildingList()) {
        if (!b->getParent()) mapNode->addChild(b);
        // The row becomes the z-order, so buildings with a larger y index are drawn over those
        // with a smaller one. Row 5, for example, gets order 15.
        mapNode->reorderChild(b, static_cast<int>(b->getPositionIndex().y + 10));
        requests_->ackBuildingDetailById(b->getId());
    }
}

void BuildingsManager::update(float dt) {
    for (Building* b : getBuildingList()) {
        // Holds the building for the length of its own update, in case that call takes it off the
        // map and drops the last other reference.
        engine::RefPtr<Building> keep(b);
        b->update(dt);
    }
}

// Tests the footprint, not the visible sprite. Where footprints overlap, the building with the
// lowest id wins, because the list is in id order.
Building* BuildingsManager::firstHit(const engine::Vec2& point) const {
    for (Building* b : getBuildingList())
        if (b->getBaseRect().containsPoint(point)) return b;
    return nullptr;
}

void BuildingsManager::showUnlockTip(Building* building) {
    const std::string text =
        LanguageManager::getInstance()->getStrByIDFormatted(kTipTextId, {building->getOpenLevel()});
    // A hook that is wired but returns null takes the same fallback as a missing one. With no
    // running scene either, the tip is dropped.
    engine::Node* parent = hooks().hudNode ? hooks().hudNode() : nullptr;
    if (!parent) {
        logUnwired("hudNode");
        parent = engine::Director::getInstance()->getRunningScene();
    }
    if (!parent) return;
    if (NoticeLabel* notice = NoticeLabel::create(text.c_str(), "LiHei Pro.ttf", 35))
        parent->addChild(notice);
}

// Records which building the finger went down on, for touchesEnded to compare. A locked building
// shows its tip at once and is not darkened, yet it is still recorded and the touch still counts
// as handled. Other buildings pass the press to their current state and are tinted grey until
// release.
bool BuildingsManager::touchesBegan(const engine::Vec2& point) {
    Building* b = firstHit(point);
    if (!b) return false;
    if (b->getBuildingStatus() == eBuildingStatus_lock) {
        showUnlockTip(b);
        if (b->getAni()) b->getAni()->setColor(engine::Color3B(255, 255, 255));
    } else {
        if (b->getStateMachine() && b->getStateMachine()->getCurState())
            b->getStateMachine()->getCurState()->touchesBegan(point);
        if (b->getAni()) b->getAni()->setColor(engine::Color3B(150, 150, 150));
    }
    touchBegan = b;
    return true;
}

// Any movement turns the gesture into a drag: with touchBegan cleared, touchesEnded finds no match
// and opens nothing. Returning false reports the move as not handled.
bool BuildingsManager::touchesMoved(const engine::Vec2&) {
    touchBegan = nullptr;
    return false;
}

// Checks the selected building alone, ignoring others that overlap it, and makes it the began
// building on a hit. That side effect is why touchesEnded clears touchBegan last.
bool BuildingsManager::isCurBuildingTouchedOn(const engine::Vec2& point) {
    Building* cur = selected.get();
    if (!cur || !cur->getBaseRect().containsPoint(point)) return false;
    touchBegan = cur;
    return true;
}

bool BuildingsManager::touchesEnded(const engine::Vec2& point) {
    Building* hit = firstHit(point);
    Building* began = touchBegan.get();
    bool result = false;
    // A tap counts only if press and release land on the same living building. The null check
    // matters because two misses would otherwise compare equal.
    if (hit && hit == began) {
        // The event listeners and the state's handler may remove the building, so it is held until
        // this block ends.
        engine::RefPtr<Building> keep(hit);
        if (hit->getAni()) hit->getAni()->setColor(engine::Color3B(255, 255, 255));
        EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
        // A locked building never becomes the selection. The previous selection stays, and the
        // check below normally fails for it because the finger is elsewhere, so the tap returns
        // false.
        if (hit->getBuildingStatus() != eBuildingStatus_lock) selected = hit;
        if (isCurBuildingTouchedOn(point)) {
            Building* cur = selected.get();
            // The hero house opens its list directly and bypasses its state machine; for other
            // kinds the current state decides what a tap does.
            if (cur->getBuildingType() == eBuildingHeroHouse) {
                showDialogOnRunningScene(kHeroListDialog);
            } else if (cur->getStateMachine() && cur->getStateMachine()->getCurState()) {
                cur->getStateMachine()->getCurState()->touchesEnded(point);
            }
            result = true;
        }
    }
    touchBegan = nullptr;
    return result;
}

// A null building or a kind that produces nothing gives a negative resource and counts as not
// full. The limit itself is full: 500 of 500 is true, 499 of 500 is false.
bool BuildingsManager::isProducerStoreFull(const Building* building) {
    const int resource = building ? producerResource(building->getBuildingType()) : -1;
    if (resource < 0) return false;
    FinancesManager* f = FinancesManager::getInstance();
    return f->getResouceNum(resource) >= f->getResouceMax(resource);
}

// Requests collection from each producer that has output ready. One whose store is full is skipped
// and keeps its output status, so a later shake can still collect it.
void BuildingsManager::SendInfoForShakeCollectAllRes() {
    for (Building* b : getBuildingList()) {
        if (!isProducerType(b->getBuildingType()) || b->getBuildingStatus() != eBuildingStatus_output)
            continue;
        if (isProducerStoreFull(b)) continue;
        requests_->cmdCollectResource(b->getId());
        // Set without waiting for the reply, so shaking again does not send a second request for
        // the same output.
        b->setBuildingStatus(eBuildingStatus_normal, true);
    }
}

void BuildingsManager::dealCollectedValue(Building* building, int amount) {
    const int resource = building ? producerResource(building->getBuildingType()) : -1;
    if (resource < 0) return;
    if (UserManager::getInstance()->isOuterNet()) {
        // Indexed by resource number, so the order must match producerResource: 0 gold, 1 crystal,
        // 2 magic crystal. A producer of a fourth resource would need a text here too.
        static const char* const reasons[] = {"产出获得黄金（折算成符石）", "产出获得水晶（折算成符石）",
                                              "产出获得魔晶（折算成符石）"};
        // Analytics gets the amount converted to runes, while the player's balance below receives
        // the unconverted amount.
        TDCCVirtualCurrency::onReward(gToRune(resource, amount), reasons[resource]);
    }
    FinancesManager::getInstance()->setResouceNumEx(resource, amount, -1);
}

// Null means either that the id was never registered or that its building has since been
// destroyed; callers cannot tell the two apart.
Building* BuildingsManager::getBuildingByBuildId(long long id) const {
    auto it = buildings.find(id);
    return it == buildings.end() ? nullptr : it->second.get();
}

// Picks the building of the kind that opens earliest. Those with an open level of 1000 or more are
// passed over, and a tie goes to the lower id: open levels 5, 3 and 3 give the second one. The
// result may still be locked.
Building* BuildingsManager::getBuildingByBuildType(int kind) const {
    Building* best = nullptr;
    for (Building* b : getBuildingList()) {
        if (b->getBuildingType() != kind || b->getOpenLevel() >= 1000) continue;
        if (!best || b->getOpenLevel() < best->getOpenLevel()) best = b;
    }
    return best;
}

int BuildingsManager::getBuildingsNumByBuildType(int kind) const {
    int n = 0;
    for (Building* b : getBuildingList()) n += b->getBuildingType() == kind;
    return n;
}

std::vector<Building*> BuildingsManager::getAllBuildingByBuildType(int kind) {
    // The scratch member is only a work area that each call refills; the caller receives its own
    // copy, which later calls do not change.
    scratch.clear();
    for (Building* b : getBuildingList())
        if (b->getBuildingType() == kind) scratch.push_back(b);
    return scratch;
}

// Appends to ids without clearing it and returns just the number added: with 2 ids already in the
// vector and 3 matches it returns 3 and leaves 5.
int BuildingsManager::getBuildingsIDByBuildType(int kind, std::vector<long long>& ids) const {
    int n = 0;
    for (Building* b : getBuildingList()) {
        if (b->getBuildingType() != kind) continue;
        ids.push_back(b->getId());
        ++n;
    }
    return n;
}

int BuildingsManager::getMaxLevel(int kind) const {
    // The kind is checked first because it indexes a fixed array; an unknown kind reads as level
    // 0.
    return isBuildingType(kind) ? maxLevels[kind] : 0;
}

// Gives the centre of the footprint, not its corner, in map coordinates without the scroll offset.
// The size is cut to whole numbers before halving: origin (100, 40) and size 61 by 30 give x = 30
// + 100 = 130 and y = 15 + 40 = 55.
bool BuildingsManager::getBuildingPos(int kind, int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    Building* b = getBuildingByBuildType(kind);
    if (!b) return false;
    const engine::Rect r = b->getBaseRect();
    width = static_cast<int>(r.size.width);
    height = static_cast<int>(r.size.height);
    x = width / 2 + static_cast<int>(r.origin.x);
    y = height / 2 + static_cast<int>(r.origin.y);
    return true;
}

bool BuildingsManager::getBuildingRect(int kind, engine::Rect& rect) const {
    rect = engine::Rect();
    Building* b = getBuildingByBuildType(kind);
    if (!b) return false;
    rect = b->getBaseRect();
    // Adding the content offset turns map coordinates into the scroller's own: an origin x of 300
    // with the map scrolled to -120 becomes 180. Without a scroller the rectangle stays in map
    // coordinates.
    if (engine::ScrollView* view = mapView.get()) {
        rect.origin.x += view->getContentOffset().x;
        rect.origin.y += view->getContentOffset().y;
    }
    return true;
}

// One storage at or above the level from the constant table is enough, whatever its status. The
// constant is read on each call.
bool BuildingsManager::IsHasBuildStorageAtNeedLev() const {
    const int need = TableConstant::getInstance()->getNumById(kStorageLevelConstant);
    for (Building* b : getBuildingList())
        if (b->getBuildingType() == eBuildingStorage && b->getLevel() >= need) return true;
    return false;
}

// Accepts index 0 to 2 and ignores any other. The record is overwritten in place, so holders of
// its pointer see the new values at once.
void BuildingsManager::setMainBuildingInfo(const Json::Value& value, int index) {
    if (index < 0 || index >= static_cast<int>(mainInfos.size())) return;
    sMainBuildingInfo* info = mainInfos[static_cast<std::size_t>(index)];
    info->mainLevel = getInt(value, "mainLevel");
    info->mainHP = getInt(value, "mainHP");
    info->mainDF = getInt(value, "mainDF");
    info->wallHP = getInt(value, "wallHP");
    info->wallDF = getInt(value, "wallDF");
    info->resHP = getInt(value, "resHP");
    info->resDF = getInt(value, "resDF");
    info->heroUpLevelCost = getInt(value, "heroUpLevelCost");
    info->heroGainExp = getInt(value, "heroGainExp");
    info->maxPower = getInt(value, "maxPower");
}

int BuildingsManager::getMainCampLevel() const {
    for (Building* b : getBuildingList())
        if (b->getBuildingType() == eBuildingMainCamp) return b->getLevel();
    return 0;
}

// Moves locked buildings to the unlocked status once the main camp has reached their open level.
// With the camp at 5, a building that opens at 5 changes and one that opens at 6 stays locked.
// Buildings in any other status are left alone, so repeated calls do no harm. Without a main camp
// the level is 0, which keeps anything with a positive open level locked.
void BuildingsManager::updateBuildingsUnlockStatus() {
    const int level = getMainCampLevel();
    for (Building* b : getBuildingList()) {
        if (b->getBuildingType() == eBuildingMainCamp || b->getBuildingStatus() != eBuildingStatus_lock)
            continue;
        if (b->getOpenLevel() > level) continue;
        b->setBuildingStatus(eBuildingStatus_unlock, true);
        b->setBuildNotOpenStatusIcon();
    }
}
