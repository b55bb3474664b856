/*
 * Builds the battlefield and moves it sideways. init picks a background, makes its pictures,
 * registers their widths and nodes with BattleMapManager and only then creates the units, which
 * are placed through the battle managers. After that the x position of sceneMap is the one scroll
 * state: drags, the scripted move in update and the opening pan of a boss battle all change it,
 * from 0 at the left end to a negative limit at the right end.
 */
#include "Views/BattleScene/BattleMapLayer.h"

#include <cmath>
#include <cstdlib>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableSceneBattleMaps.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleSceneSeams.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

// The battlefield sheet of each background id.
constexpr const char* kBattleMapSheets[] = {"newBattleMap1.plist", "newBattleMap3.plist",
                                            "newBattleMap4.plist"};
// Must equal the number of sheets above: init checks the id against it before indexing the array.
constexpr int kBattleMapSheetCount = 3;

// An aliased picture anchored at its lower left corner; an empty one when the frame is unknown.
Sprite* picture(const std::string& frame) {
    // An empty name is handled like an unknown frame. The result is never null, so init can read
    // sizes and attach pictures without checks.
    Sprite* s = frame.empty() ? nullptr : Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        gLogf(eLogScene, "FAILED @ [BattleMapLayer] --- picture \"{}\" is missing", frame);
        s = Sprite::create();
    }
    s->setAliasTexParameters();
    s->setAnchorPoint(Vec2(0, 0));
    return s;
}

// Adds to the width the manager already holds instead of replacing it, which lets a layer made of
// two halves register each in turn: 1000 and then 800 give 1800.
void addWidth(int layer, float width) {
    BattleMapManager* m = BattleMapManager::getInstance();
    m->setLayerWidth(layer, m->getLayerWidth(layer) + width);
}

float visibleWidth() {
    return VisibleRect::getVisibleRect().size.width;
}

}  // namespace

BattleMapLayer* BattleMapLayer::creat() {
    auto* layer = new BattleMapLayer();
    // Published before init because init creates the units. If init fails, the pointer is cleared
    // before the delete, so nobody is left with a dangling layer.
    BattleScene::_pBattleMapLayer = layer;
    if (!layer->init()) {
        BattleScene::_pBattleMapLayer = nullptr;
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

BattleMapLayer::~BattleMapLayer() {
    // Cleared only when it still points here; a newer layer may have published itself before this
    // one is destroyed.
    if (BattleScene::_pBattleMapLayer == this) BattleScene::_pBattleMapLayer = nullptr;
}

int BattleMapLayer::chooseBackground() const {
    if (GlobleManager::getInstance()->getBattleType() == eWorldBossBattleType) {
        const BBossInfo* boss = BBossManager::getInstance()->getBossInfo();
        if (boss) return boss->map;
        gLogAlways("FAILED @ [BattleMapLayer] --- world boss without a boss row: background 0");
        return 0;
    }
    // From the battle's own source: the background sets the lanes' heights.
    return BattleRandom::draw(TableSceneBattleMaps::getInstance()->getSceneBattleMapsSize());
}

bool BattleMapLayer::init() {
    if (!Layer::init("BattleMapLayer")) return false;
    int id = chooseBackground();
    gLogf(eLogScene, "BattleMap index = {}", id);
    SceneBattleMapsInfo* row = nullptr;
    // The range test comes first and guards the sheet array, the table lookup guards the row. An
    // id of 3 fails at once even if the table has such a row, because there are sheets only for 0
    // to 2.
    if (id < 0 || id >= kBattleMapSheetCount ||
        !TableSceneBattleMaps::getInstance()->TryGetTableItemByID(id, &row) || !row) {
        gLogAlwaysf("FAILED @ [BattleMapLayer] --- background {} has no row or sheet: background 0", id);
        id = 0;
        row = nullptr;
        TableSceneBattleMaps::getInstance()->TryGetTableItemByID(0, &row);
    }
    backgroundId = id;
    // The sheet has to be loaded before picture() asks for frames by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBattleMapSheets[id]);
    // Stands in when even background 0 has no row: its values then feed the same code below, so
    // the layer is still built without a null check at each use.
    static const SceneBattleMapsInfo kNoRow;
    const SceneBattleMapsInfo& r = row ? *row : kNoRow;

    Sprite* vision = picture(r.visionLayer);
    addWidth(eBMapLayerVision, vision->getContentSize().width);
    Sprite* middle = picture(r.middleLayer);
    addWidth(eBMapLayerMiddle, middle->getContentSize().width);
    Sprite* ground = picture(r.battleMap);
    addWidth(eBMapLayerBattle, ground->getContentSize().width);
    Sprite* near = picture(r.shortLayer);
    addWidth(eBMapLayerShort, near->getContentSize().width);
    if (!r.shortLayer2.empty()) {
        // Two halves joined with one point of overlap.
        Sprite* second = picture(r.shortLayer2);
        second->setPosition(near->getContentSize().width - 1, 0);
        // As a child of the first half it follows that half's scroll ratio and needs no entry of
        // its own in the parallax node.
        near->addChild(second);
        addWidth(eBMapLayerShort, second->getContentSize().width);
    }

    setTouchMode(TouchMode::AllAtOnce);
    setTouchPriority(0);
    setTouchEnabled(true);

    sceneMap = ParallaxNode::create();
    // The ratio sets how far a picture travels on screen for each point of scrolling. When
    // sceneMap moves by -100, this one moves by -30, the middle one by -60, the ground by -100 and
    // the near one by -200, which gives the depth.
    sceneMap->addChild(vision, -1, Vec2(0.3f, 0.3f), Vec2(0, static_cast<float>(r.visionLayerPosY)));
    sceneMap->addChild(middle, 1, Vec2(0.6f, 0.6f), Vec2(0, static_cast<float>(r.middleLayerPosY)));
    sceneMap->addChild(ground, 2, Vec2(1, 1), Vec2(0, static_cast<float>(r.battleMapPosY)));
    sceneMap->addChild(near, 3, Vec2(2, 2), Vec2(0, static_cast<float>(r.shortLayerPosY)));
    addChild(sceneMap, 0);

    // The manager must know the map and its layers before createUnits runs, since the units are
    // put on the map through the managers.
    BattleMapManager* mm = BattleMapManager::getInstance();
    mm->setBattleSceneMap(sceneMap);
    mm->setLayer(eBMapLayerVision, vision);
    mm->setLayer(eBMapLayerMiddle, middle);
    mm->setLayer(eBMapLayerShort, near);
    mm->setLayer(eBMapLayerBattle, ground);
    battleLayer = ground;

    const Size visible = VisibleRect::getVisibleRect().size;
    // As wide as the ground picture and a child of it, so it scrolls along and covers the field at
    // every scroll position. It starts fully transparent.
    dimLayer =
        LayerColor::create(Color4B(0, 0, 0, 180), ground->getContentSize().width, visible.height * 1.3f);
    dimLayer->setOpacity(0);
    battleLayer->addChild(dimLayer, kMapDimZOrder);

    const bool worldBoss = GlobleManager::getInstance()->getBattleType() == eWorldBossBattleType;
    createUnits(worldBoss);

    if (worldBoss) {
        // Negative when the field is wider than the screen: 1136 visible of 2000 gives -864. The
        // map waits one second, pans to the right end, lets the boss roar, rests two seconds and
        // pans back by +864. Only the last step starts the ready-go display, so a boss battle
        // opens about five seconds later.
        const float span = visibleWidth() - mm->getLayerWidth(eBMapLayerBattle);
        sceneMap->runAction(
            Sequence::create(DelayTime::create(1.0f), MoveBy::create(1.0f, Vec2(span, 0)),
                             CallFuncN::create(this, callfuncN_fn(&BattleMapLayer::bossMapMove1stStep)),
                             DelayTime::create(2.0f), MoveBy::create(1.0f, Vec2(-span, 0)),
                             CallFuncN::create(this, callfuncN_fn(&BattleMapLayer::bossMapMove2ndStep))));
    }
    return true;
}

void BattleMapLayer::createUnits(bool worldBoss) {
    namespace S = BattleSceneSeams;
    const S::Units& u = S::units();
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    BHerosManager* heros = BHerosManager::getInstance();
    BSkillsManager* skills = BSkillsManager::getInstance();
    // A world boss battle has its own set: our door, our heroes and soldiers, and the boss, with
    // no camps, enemy storage, wall or drops. In both branches a thing is created before the call
    // that adds it to the map, and heroes exist before their skills are listed.
    if (worldBoss) {
        S::call(u.createOurDoor, "BBuildingsManager::createOurDoor");
        S::call(u.addOurDoorToMap, "BBuildingsManager::addOurDoorToMap");
        heros->createHerosList(eBattleGroupOur);
        heros->addHerosToMap();
        skills->createSkillsListForHeros(eBattleGroupOur);
        skills->addSpeSkillsToMap();
        S::call(u.loadAllSoldiersBeforeAndAddToMap, "BSoldiersManager::loadAllSoldiersBeforeAndAddToMap");
        S::call(u.loadAllArmySoldiersBeforeAndAddToMap,
                "BArmySoldiersManager::loadAllArmySoldiersBeforeAndAddToMap");
        S::call(u.createBoss, "BBossManager::createBoss");
        S::call(u.addBossToMap, "BBossManager::addBossToMap");
        return;
    }
    buildings->createCamp(eBattleGroupOur);
    buildings->createCamp(eBattleGroupEnemy);
    S::call(u.createArmyGroup, "BBuildingsManager::createArmyGroup", static_cast<int>(eBattleGroupOur));
    S::call(u.createArmyGroup, "BBuildingsManager::createArmyGroup", static_cast<int>(eBattleGroupEnemy));
    buildings->createEnemyStorage();
    buildings->createEnemyWall();
    buildings->addCampsToMap();
    S::call(u.addArmyGroupsToMap, "BBuildingsManager::addArmyGroupsToMap");
    buildings->addEnemyStorageToMap();
    buildings->addEnemyWallToMap();
    heros->createHerosList(eBattleGroupOur);
    heros->createHerosList(eBattleGroupEnemy);
    heros->addHerosToMap();
    skills->createSkillsListForHeros(eBattleGroupOur);
    skills->createSkillsListForHeros(eBattleGroupEnemy);
    skills->addSpeSkillsToMap();
    S::call(u.loadAllSoldiersBeforeAndAddToMap, "BSoldiersManager::loadAllSoldiersBeforeAndAddToMap");
    S::call(u.loadAllArmySoldiersBeforeAndAddToMap,
            "BArmySoldiersManager::loadAllArmySoldiersBeforeAndAddToMap");
    S::call(u.createDropsList, "BDropsManager::createDropsList");
    S::call(u.addDropsToMap, "BDropsManager::addDropsToMap");
}

// Undoes the touch enabling done in init, so the map cannot be dragged during the opening.
void BattleMapLayer::onEnter() {
    Layer::onEnter();
    // The HUD turns it on when "ReadyGo" ends.
    setTouchEnabled(false);
}

void BattleMapLayer::bossMapMove1stStep(Node*) {
    BattleSceneSeams::call(BattleSceneSeams::units().bossRoar, "the boss's roar");
}

void BattleMapLayer::bossMapMove2ndStep(Node*) {
    BattleSceneSeams::call(BattleSceneSeams::hud().initReadyGoInfo, "BattleUILayer::InitReadyGoInfo");
}

// The leftmost scroll position, where the field's right edge meets the screen's: a field of 2000
// on a screen of 1136 gives -864.
float BattleMapLayer::scrollMin() const {
    return -(BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle) - visibleWidth());
}

void BattleMapLayer::touchesMoved(const TouchSet& touches) {
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone) return;
    // Only a single finger scrolls; a drag is also ignored while a skill is being presented or
    // scrolling is switched off.
    if (BattleSceneSeams::isSkillPresenting() || !scrollEnabled || touches.size() != 1 || !sceneMap) return;
    const float dx = touches[0]->getDelta().x;
    if (dragDirectionLock != -1) {
        // With a lock set, a drag the wrong way neither counts nor moves the map. Lock 0 lets
        // positive dx through, lock 1 negative dx.
        if (dragDirectionLock == 0 && dx <= 0) return;
        if (dragDirectionLock == 1 && dx >= 0) return;
        // Whole points are summed over several events, and a step below one point adds nothing.
        // Three steps of 30 to the right give 30, 60 and 90, and the third passes the limit of 80.
        dragDistance += std::abs(static_cast<int>(dx));
        const bool right = dx > 0;
        if (dragDistance > (right ? kMapDragRightDistance : kMapDragLeftDistance)) {
            // Counter and lock are cleared before the event goes out, so a listener that sets a
            // new lock does not have it wiped here.
            dragDistance = 0;
            dragDirectionLock = -1;
            EventManager::getInstance()->onEvent(right ? EVENT_TYPE_TOUCH_MOVE_RIGHT
                                                       : EVENT_TYPE_TOUCH_MOVE_LEFT);
        }
    }
    float x = sceneMap->getPositionX() + dx;
    const float least = scrollMin();
    if (x >= 0) {
        x = 0;
    } else if (x <= least) {
        x = least;
    }
    sceneMap->setPosition(Vec2(x, sceneMap->getPositionY()));
}

void BattleMapLayer::MoveTo(int x) {
    const float field = BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
    const float visible = visibleWidth();
    int target = x;
    // A target too far left is pulled back to the right end: x -1000 with a field of 2000 and a
    // screen of 1136 becomes -864. The test against 0 comes last, so 0 wins if the field is
    // narrower than the screen.
    if (static_cast<float>(x) + field < visible) target = static_cast<int>(visible - field);
    if (target > 0) target = 0;
    moveTarget = target;
    moveActive = true;
}

void BattleMapLayer::update(float dt) {
    Layer::update(dt);
    // A skill presentation only pauses the move; target and flag stay, and it goes on afterwards.
    if (!moveActive || !sceneMap || BattleSceneSeams::isSkillPresenting()) return;
    int d = moveTarget - static_cast<int>(sceneMap->getPositionX());
    // The step is per frame and does not depend on dt. From 0 to -50 the map stands at -18, -36
    // and -50, so it arrives in the third frame.
    if (std::abs(d) > kMapMoveStep) d = d > 0 ? kMapMoveStep : -kMapMoveStep;
    sceneMap->setPosition(Vec2(sceneMap->getPositionX() + static_cast<float>(d), sceneMap->getPositionY()));
    // Compared as whole numbers because a drag can leave a fractional position. Starting at -0.5
    // the move ends at -50.5, which still counts as -50.
    if (static_cast<int>(sceneMap->getPositionX()) == moveTarget) {
        // Cleared before the event so that a listener may start the next move with MoveTo.
        moveActive = false;
        EventManager::getInstance()->onEvent(EVENT_TYPE_MAP_MOVE_END);
    }
}
