/*
 * Builds the home city map for the player's camp inside a scroll view and decides who gets each
 * touch. A one-finger touch goes to BuildingsManager first and, if no building takes it, to the
 * current state of the map state machine. Pinches, open dialogs, the pause after a zoom and a
 * running map glide keep touches from both. These conditions live in flags that the touch
 * handlers, the scroll callbacks and the per-frame update share, so each early return must leave
 * them ready for the next gesture. The update also moves the glide, ends the zoom pause and
 * refreshes the new-hero mark.
 */
#include "Views/HomeScene/HomeMapLayer.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "Logic/Base/EventManager.h"
#include "Logic/Base/StateID.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Buildings/HomeMapStateMachine.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/PersonsManager.h"
#include "Logic/Home/Managers/TiledMapManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/HomeScene/FDScrollView.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/SceneReader.h"
#include "engine/Seams.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"

namespace {
struct Plate {
    float x, y;
    int text;
};
// Positions are in the tiled map's own coordinates, and the last number is the text id given to
// LanguageManager.
constexpr Plate kPlates[] = {{497, 248, 2},  {603, 615, 6},     {796, 898, 7},    {301, 750, 10},
                             {1155, 674, 0}, {608, 1136, 1138}, {1138, 1170, 12}, {1524, 92, 4},
                             {1090, 106, 5}, {1670, 668, 3},    {1756, 998, 1}};
constexpr int kPlateZ = 100;
constexpr int kPlateFontSize = 25;
// Above the plates' 100, so the mark is drawn over a plate it overlaps.
constexpr int kNewHeroZ = 110;
constexpr float kNewHeroScale = 0.55f;
const engine::Vec2 kNewHeroPoint(1183, 1170);
// Parks touchStart off the screen between gestures.
const engine::Vec2 kNoTouch(-20, -20);

void resetIdle() {
    if (ZQSocket* socket = ZQSocketManager::getInstance()->getSocket()) socket->setIdleSeconds(0);
}

// Fingers on the map right now: a gesture with more than one is the scroller's pinch.
std::set<int>& fingers() {
    // One set for all map layers, so it outlives a single layer; onExit has to clear it.
    static std::set<int> down;
    return down;
}
}  // namespace

HomeMapLayer::HomeMapLayer() = default;

HomeMapLayer* HomeMapLayer::create() {
    auto* layer = new HomeMapLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Fails when the scene file, its tiled map or the scroll view cannot be had. The order matters:
// the map goes to its manager and the scroll view to BuildingsManager before any building is
// placed.
bool HomeMapLayer::init() {
    if (!Layer::init(kHomeMapLayerName)) return false;
    const int camp = UserManager::getInstance()->getUserCampType();
    const char* file = camp == 2 ? "scene/HomeMap2/HomeMapLayer2.json" : "scene/HomeMap/HomeMapLayer.json";
    if (camp != 1 && camp != 2)
        gLogf(eLogLayer, "FAILED @ [HomeMapLayer] --- camp {} has no map; camp 1's is used", camp);
    engine::Node* sceneNode = engine::SceneReader::getInstance()->createNodeWithSceneFile(file);
    if (!sceneNode) {
        gLogAlwaysf("FAILED @ [HomeMapLayer] --- scene file {} not read", file);
        return false;
    }
    auto* map = dynamic_cast<engine::TMXTiledMap*>(
        engine::SceneReader::getComponentNode(sceneNode->getChildByTag(kHomeMapTiledMapTag), "TiledMap"));
    if (!map) {
        gLogAlwaysf("FAILED @ [HomeMapLayer] --- scene file {} holds no tiled map", file);
        return false;
    }
    tiledMap = map;
    TiledMapManager::getInstance()->setMapNode(map);
    TiledMapManager::getInstance()->initMapAttrisFromLocal();
    // The layer takes the map's size, and the scroll range and centring below are computed from
    // it.
    setContentSize(map->getContentSize());

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    FDScrollView* view = FDScrollView::create(visible, sceneNode);
    if (!view) return false;
    view->setContentSize(getContentSize());
    view->setContentOffset(engine::Vec2(0, 0), false);
    view->setTouchEnabled(true);
    view->setDelegate(this);
    view->setDirection(engine::ScrollViewDirection::BOTH);
    view->setZoomScale(1.0f);
    // Centres the map: with a visible width of 1024 and a map 2048 wide the x offset is -512.
    // Offsets are zero or negative wherever the map is larger than the screen.
    view->setContentOffset(engine::Vec2((visible.width - getContentSize().width) * 0.5f,
                                        (visible.height - getContentSize().height) * 0.5f));
    addChild(view);
    scrollView = view;
    BuildingsManager::getInstance()->setMapView(view);

    stateMachine = new HomeMapStateMachine(this, eStateHomeMapScroll);

    BuildingsManager* buildings = BuildingsManager::getInstance();
    // Uses the list reply UserManager already holds under this command; no request is sent here.
    // The buildings must be created before the next line can place them.
    buildings->createBuildingList(UserManager::getInstance()->getAndCleanCmdData(CMD_ASK_BUILDING_LIST));
    buildings->addBuildingsToMap(map);

    // Tests the camp itself, not the file chosen above, so an unknown camp gets camp 1's map
    // without birds.
    if (camp == 1) {
        PersonsManager::getInstance()->setSkySize(map->getContentSize());
        if (engine::Node* sky =
                engine::SceneReader::getComponentNode(sceneNode->getChildByTag(kHomeMapSkyTag), "Sprite"))
            PersonsManager::getInstance()->createBirdsListAndAddToMap(kHomeMapBirds, sky);
        else
            gLogf(eLogLayer, "FAILED @ [HomeMapLayer] --- no sky for the birds");
    }
    addLabelToMap();
    addHeroNewMark();
    // Touches must arrive as sets, since the handlers count fingers to recognise a pinch.
    setTouchMode(engine::TouchMode::AllAtOnce);
    setTouchPriority(kHomeMapTouchPriority);
    return true;
}

engine::Node* HomeMapLayer::createLabel(int textId) {
    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName(kHomeMapPlateFrame);
    // A missing frame still gives a node to carry the text, so the place name shows without its
    // plate.
    if (!plate) plate = engine::Sprite::create();
    const engine::Size size = plate->getContentSize();
    auto* label = engine::LabelTTF::create(LanguageManager::getInstance()->getStrByID(textId),
                                           "LiHei Pro.ttf", kPlateFontSize);
    label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    plate->addChild(label);
    return plate;
}

void HomeMapLayer::addLabelToMap() {
    for (const Plate& p : kPlates) {
        engine::Node* plate = createLabel(p.text);
        plate->setPosition(engine::Vec2(p.x, p.y));
        // Being a child of the map, the plate scrolls and zooms with it.
        tiledMap->addChild(plate, kPlateZ);
    }
}

void HomeMapLayer::addHeroNewMark() {
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName(kHomeMapNewHeroFrame);
    if (!mark) mark = engine::Sprite::create();
    mark->setPosition(kNewHeroPoint);
    mark->setScale(kNewHeroScale);
    // The mark is created even when there is no new hero, because update merely switches its
    // visibility.
    mark->setVisible(isNewHero());
    tiledMap->addChild(mark, kNewHeroZ);
    newHeroMarker = mark;
}

// A leading -1 means there is none: an empty list and {-1} give false, {12} gives true.
bool HomeMapLayer::isNewHero() const {
    const auto& heroes = HerosManager::getInstance()->getNewHeroList();
    return !heroes.empty() && heroes.front() != -1;
}

// Sent in the scene's name, so HomeScene::responseEvent gets the reply. This works while the map
// layer is a direct child of the scene.
void HomeMapLayer::ackBuildingDetailById(long long id) {
    auto* scene = dynamic_cast<HomeScene*>(getParent());
    if (!scene) {
        // Outside a home scene the city asks for itself.
        BuildingsManager::getInstance()->requests()->ackBuildingDetailById(id);
        return;
    }
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(CMD_BUILDING_DETAIL)->AddParam("id", id);
    net->SendCommand(scene, &HomeScene::responseEvent, false);
}

void HomeMapLayer::onEnter() {
    Layer::onEnter();
    setTouchEnabled(true);
    setAccelerometerEnabled(true);
}

void HomeMapLayer::onExit() {
    // A finger lifted after the layer has left would never be erased, and its stale id would make
    // the next single touch look like a pinch.
    fingers().clear();
    // The children are built in init alone, so a layer that has left cannot be shown again; create
    // a new one.
    removeAllChildrenWithCleanup(true);
    Layer::onExit();
}

// White is the neutral tint and restores the building's own colours. It does nothing when no
// building is under the touch.
void HomeMapLayer::unTint() {
    if (Building* b = BuildingsManager::getInstance()->getTouchBeganBuilding())
        if (engine::Armature* ani = b->getAni()) ani->setColor(engine::Color3B(255, 255, 255));
}

// Turns a screen point into a map point: (500, 300) with an offset of (-512, -200) becomes (1012,
// 500).
engine::Vec2 HomeMapLayer::mapPoint(const engine::Vec2& location) const {
    return scrollView ? location - scrollView->getContentOffset() : location;
}

// Refuses touches while a dialog is open or MoveTo is gliding. An accepted touch also resets the
// socket's idle time, so calling this is more than a test.
bool HomeMapLayer::takeTouch() {
    auto* scene = dynamic_cast<Scene*>(engine::Director::getInstance()->getRunningScene());
    if ((scene && scene->getCurDialog()) || moving) return false;
    resetIdle();
    return true;
}

void HomeMapLayer::touchesBegan(const engine::TouchSet& touches) {
    // Cleared here, before the new fingers are added, and nowhere else in the touch handlers. If
    // one of two fingers lifts, the other still belongs to the pinch, and so does a third that
    // joins it.
    if (fingers().empty()) pinching = false;
    // Recorded before takeTouch can refuse, so the count stays right for touches that begin under
    // a dialog.
    for (engine::Touch* t : touches) fingers().insert(t->getId());
    if (fingers().size() > 1 || touches.size() > 1) {
        // A second finger makes the gesture the scroller's until every finger is up.
        pinching = true;
        buildingTouched = false;
        unTint();
    }
    if (!takeTouch() || pinching) return;
    const engine::Vec2 location = touches.front()->getLocation();
    unTint();
    touchStart = location;
    const engine::Vec2 point = mapPoint(location);
    gLogf(eLogTouch, "OK @ [HomeMapLayer] --- touch began at ({}, {})", point.x, point.y);
    if (BuildingsManager::getInstance()->touchesBegan(point)) {
        buildingTouched = true;
        // Kept so that touchesMoved can put the map back here while a building is being dragged.
        savedOffset = scrollView ? scrollView->getContentOffset() : engine::Vec2();
    } else if (stateMachine && stateMachine->getCurState()) {
        stateMachine->getCurState()->touchesBegan(point);
    }
}

void HomeMapLayer::touchesMoved(const engine::TouchSet& touches) {
    if (!takeTouch() || pinching) return;
    const engine::Vec2 location = touches.front()->getLocation();
    // Movement below the dead zone on both axes is treated as a trembling tap. The distance is
    // measured from where the touch began, so a finger that returns close to that point is ignored
    // again.
    if (std::fabs(location.x - touchStart.x) < kHomeMapDeadZone &&
        std::fabs(location.y - touchStart.y) < kHomeMapDeadZone)
        return;
    const engine::Vec2 point = mapPoint(location);
    gLogf(eLogTouch, "OK @ [HomeMapLayer] --- touch moved to ({}, {})", point.x, point.y);
    unTint();
    if (buildingTouched && BuildingsManager::getInstance()->touchesMoved(point)) {
        // The map stays still under a dragged building.
        if (scrollView && scrollView->isTouchEnabled()) scrollView->setContentOffset(savedOffset, false);
        return;
    }
    // Tells touchesEnded that this was a drag, so the state machine gets no tap at its end.
    mapMoved = true;
    if (stateMachine && stateMachine->getCurState()) stateMachine->getCurState()->touchesMoved(point);
}

void HomeMapLayer::touchesEnded(const engine::TouchSet& touches) {
    // Erased before any return, since a finger left in the set would keep later gestures counted
    // as a pinch.
    for (engine::Touch* t : touches) fingers().erase(t->getId());
    if (!takeTouch() || pinching) {
        // Whatever stopped this touch, the next one starts unmarked.
        mapMoved = false;
        return;
    }
    if (scrollView && scrollView->isTouchEnabled()) {
        const engine::Vec2 drag = scrollView->getScrollDistance();
        // The cast drops fractions, so a drift of (0.8, -0.5) still counts as a tap. A real scroll
        // ends the gesture here, and neither the buildings nor the state machine hear of it.
        if (static_cast<int>(drag.x) != 0 || static_cast<int>(drag.y) != 0) {
            unTint();
            mapMoved = false;
            buildingTouched = false;
            touchStart = kNoTouch;
            return;
        }
    }
    // The finger that lifts right after a zoom is not a tap.
    if (zoomPause) {
        mapMoved = false;
        return;
    }
    const engine::Vec2 point = mapPoint(touches.front()->getLocation());
    touchStart = kNoTouch;
    gLogf(eLogTouch, "OK @ [HomeMapLayer] --- touch ended at ({}, {})", point.x, point.y);
    buildingTouched = false;
    setTouchEnabled(true);
    savedOffset = engine::Vec2();
    BuildingsManager* buildings = BuildingsManager::getInstance();
    Building* selected = buildings->getCurBuilding();
    if (selected && selected->getBuildingStatus() == eBuildingStatus_create) {
        // A building being placed keeps its place; only its tint goes.
        if (engine::Armature* ani = selected->getAni()) ani->setColor(engine::Color3B(255, 255, 255));
        mapMoved = false;
        return;
    }
    // Buildings get the tap first. The state machine gets it if none took it and the map was not
    // dragged. The selected building's tint is cleared when the manager did not handle the touch.
    if (!buildings->touchesEnded(point)) {
        if (!mapMoved && stateMachine && stateMachine->getCurState())
            stateMachine->getCurState()->touchesEnded(point);
        if (Building* b = buildings->getCurBuilding())
            if (engine::Armature* ani = b->getAni()) ani->setColor(engine::Color3B(255, 255, 255));
    }
    mapMoved = false;
}

// Scrolling counts as activity, and a building tinted at touch-down loses its tint because the
// gesture is no longer a tap on it.
void HomeMapLayer::scrollViewDidScroll(engine::ScrollView* view) {
    Layer::scrollViewDidScroll(view);
    resetIdle();
    unTint();
}

void HomeMapLayer::scrollViewDidZoom(engine::ScrollView*) {
    resetIdle();
    zoomPause = true;
    // Every zoom step restarts the count, so the pause runs from the last one.
    zoomPauseFrames = 0;
    setTouchEnabled(false);
    unTint();
}

// Counts frames, once per update, until the pause length converted by gTimeToFrames is reached.
// Touches switched off by the zoom callback come back here.
void HomeMapLayer::scrollViewDelayUpdate() {
    if (!zoomPause) return;
    if (zoomPauseFrames >= gTimeToFrames(kHomeMapZoomPauseSeconds)) {
        zoomPause = false;
        zoomPauseFrames = 0;
        setTouchEnabled(true);
        return;
    }
    ++zoomPauseFrames;
}

void HomeMapLayer::didAccelerate(const engine::Acceleration& sample) {
    // The first sample is compared with itself, giving a distance of 0, so starting up cannot look
    // like a shake.
    if (!hasSample) {
        hasSample = true;
        prevX = sample.x;
        prevY = sample.y;
        prevZ = sample.z;
    }
    // This is the squared distance between two successive samples, so the threshold is in squared
    // units too. A slow tilt does not add up, because the previous sample is replaced each time.
    const double d = (sample.x - prevX) * (sample.x - prevX) + (sample.y - prevY) * (sample.y - prevY) +
                     (sample.z - prevZ) * (sample.z - prevZ);
    const long long now = engine::WallClock::nowSeconds();
    // Times are whole seconds and the gap must exceed 1: after a shake at second 100 the next can
    // count at 102.
    if (d > kHomeMapShakeThreshold && now - lastShakeSeconds > 1) {
        BuildingsManager::getInstance()->SendInfoForShakeCollectAllRes();
        lastShakeSeconds = now;
    }
    prevX = sample.x;
    prevY = sample.y;
    prevZ = sample.z;
}

// Stores a target offset and lets moveStep do the moving. The target is clamped to what the scroll
// view can reach: with 1024 visible and 2048 of content, x -1500 becomes -1024 and x 50 becomes 0.
// The glide ends on an exact match, so an unreachable target would keep it running and touches
// refused.
void HomeMapLayer::MoveTo(int x, int y) {
    targetX = x;
    targetY = y;
    if (scrollView) {
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        const engine::Size content = scrollView->getContentSize();
        if (static_cast<float>(x) + content.width < visible.width)
            targetX = static_cast<int>(visible.width - content.width);
        if (targetX > 0) targetX = 0;
        if (static_cast<float>(y) + content.height < visible.height)
            targetY = static_cast<int>(visible.height - content.height);
        if (targetY > 0) targetY = 0;
    }
    moving = true;
}

void HomeMapLayer::moveStep() {
    if (!moving) return;
    if (!scrollView) {
        moving = false;
        return;
    }
    const engine::Vec2 offset = scrollView->getContentOffset();
    const int cx = static_cast<int>(offset.x);
    const int cy = static_cast<int>(offset.y);
    // Limits each axis on its own and takes the remainder in the last step. With a step of 30, a
    // distance of -70 is covered as -30, -30, -10, and the shorter axis finishes first.
    auto step = [](int d) {
        return std::abs(d) > kHomeMapScrollStep ? (d > 0 ? kHomeMapScrollStep : -kHomeMapScrollStep) : d;
    };
    const int nx = cx + step(targetX - cx);
    const int ny = cy + step(targetY - cy);
    scrollView->setContentOffset(engine::Vec2(static_cast<float>(nx), static_cast<float>(ny)), false);
    // Read back from the view, so arrival is judged by where the map really is.
    const engine::Vec2 now = scrollView->getContentOffset();
    if (static_cast<int>(now.x) == targetX && static_cast<int>(now.y) == targetY) {
        // Cleared before the event, so a listener may call MoveTo again without having its new
        // glide cancelled.
        moving = false;
        EventManager::getInstance()->onEvent(EVENT_TYPE_MAP_MOVE_END);
    }
}

void HomeMapLayer::update(float dt) {
    Layer::update(dt);
    scrollViewDelayUpdate();
    moveStep();
    // Checked each frame, so a change in the hero list shows without anyone notifying this layer.
    if (newHeroMarker) newHeroMarker->setVisible(isNewHero());
}
