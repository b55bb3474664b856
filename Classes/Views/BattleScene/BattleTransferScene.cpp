/*
 * Shows a loading bar between the home screens and the battle and does the loading behind it, one
 * step per frame once the fade cover is fully clear. The first step empties caches, the following
 * ones load sprite sheets, and then the battle scene is built and the switch to it started. `step`
 * carries the progress for both the bar and the work. The home managers are released only in
 * onExit(), so they still exist while the battle scene is being built.
 */
#include "Views/BattleScene/BattleTransferScene.h"

#include <algorithm>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/PersonsManager.h"
#include "Logic/Home/Managers/RankingManager.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/TiledMapManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// BattleScene::onEnter() drops this sheet and its texture by name, so a rename has to be made
// there too.
constexpr const char* kTransferSheet = "newTransforBg.plist";
constexpr const char* kTitleFrame = "TransforSceneSmallPics/logintitle.png";
constexpr const char* kBackgroundFrame = "TransforBg/BattleTransformJinDuTiaoBG.png";
constexpr const char* kBarFrame = "TransforBg/BattleTransformJinDuTiao.png";
constexpr const char* kCaptionFrame = "TransforBar/loadingjiemian.png";

template <class... T>
void releaseAll() {
    (Singleton<T>::release(), ...);
}

Sprite* frameSprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        gLogf(eLogScene, "FAILED @ [BattleTransferScene] --- {} is missing", frame);
        // An empty sprite stands in for a missing frame, so callers can place and scale the result
        // without a null check and the loading goes on.
        s = Sprite::create();
    }
    return s;
}

}  // namespace

// ---- layer

BattleTransferLayer* BattleTransferLayer::create() {
    auto* layer = new BattleTransferLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool BattleTransferLayer::init() {
    if (!Layer::init("BattleTransferLayer")) return false;
    const Size visible = VisibleRect::getVisibleRect().size;
    const Vec2 centre = VisibleRect::center();

    Sprite* bg = frameSprite(kBackgroundFrame);
    const Size bgSize = bg->getContentSize();
    const float sx = bgSize.width > 0 ? visible.width / bgSize.width : 1.0f;
    const float sy = bgSize.height > 0 ? visible.height / bgSize.height : 1.0f;
    bg->setScaleX(sx);
    bg->setScaleY(sy);
    bg->setPosition(centre);
    addChild(bg);

    ProgressTimer* bar = ProgressTimer::create(frameSprite(kBarFrame));
    bar->setType(ProgressTimerType::BAR);
    // Takes the background's scale and not its own, so the bar keeps fitting the groove drawn in
    // the background.
    bar->setScaleX(sx);
    bar->setScaleY(sy);
    // The fixed point at the left edge, with a change rate on x only, makes the bar grow from left
    // to right at full height.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    // addResStep() finds the bar by this tag.
    bar->setTag(kTransferBarTag);
    bar->setPercentage(0);
    bar->setPosition(bg->getPosition() + Vec2(0, 3));
    addChild(bar);

    Sprite* caption = frameSprite(kCaptionFrame);
    caption->setPosition(VisibleRect::getVisibleRect().origin.x + visible.width * 0.5f, 75);
    addChild(caption);
    return true;
}

// ---- scene

BattleTransferScene* BattleTransferScene::create() {
    auto* scene = new BattleTransferScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

BattleTransferScene::BattleTransferScene() {
    // Starts from an empty list whatever the last battle left in it.
    UserManager::getInstance()->removeBattleResouce();
}

int BattleTransferScene::titleMargin(float visibleWidth) {
    // Below 1024 points the divisor would be 0: such screens get the 1024 margin.
    const int divisor = std::max(1, static_cast<int>(visibleWidth / 1024));
    // Both divisions drop the fraction: 1536 points give 30 / 1 = 30, 2048 give 30 / 2 = 15 and
    // 3072 give 30 / 3 = 10.
    return 30 / divisor;
}

bool BattleTransferScene::init() {
    // Has to come before the layer and the title are built, because they look up their frames by
    // name in this cache.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kTransferSheet);
    if (!Scene::init(kSceneBattleTransfer)) return false;
    if (BattleTransferLayer* layer = BattleTransferLayer::create()) {
        loadingLayer = layer;
        addLayer(layer, 0);
        const Size visible = VisibleRect::getVisibleRect().size;
        const float m = static_cast<float>(titleMargin(visible.width));
        Sprite* title = frameSprite(kTitleFrame);
        // Anchored at its top right corner, so the margin is measured from the screen's corner
        // whatever the size of the title.
        title->setAnchorPoint(Vec2(1, 1));
        title->setPosition(visible.width - m, visible.height - m);
        layer->addChild(title);
    } else {
        // Not fatal: the scene still loads everything, and addResStep() just skips the bar.
        gLogAlways("FAILED @ [BattleTransferScene] --- the loading layer could not be built");
    }
    return true;
}

void BattleTransferScene::onEnter() {
    Scene::onEnter();
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->hideToolBar();
}

void BattleTransferScene::update(float dt) {
    RefPtr<Scene> keep(this);
    Scene::update(dt);
    // Once the last step has started the change of scene, no further step may run.
    if (switching) return;
    LayerColor* cover = getFadeLayer();
    // Waiting for the clear cover keeps the blocking loads from stalling the fade. A single step
    // per frame lets the bar be redrawn between them.
    if (cover && cover->getOpacity() == 0) addResStep();
}

void BattleTransferScene::loadSheet(const char* plist) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    // The name is also recorded in the list that the constructor emptied, so the list holds the
    // sheets loaded for this battle.
    UserManager::getInstance()->addBattleResouce(plist);
}

void BattleTransferScene::addResStep() {
    // The bar is set before the step's work, so it shows what is already finished: entering step 3
    // it stands at 3 / 10.0 * 100 = 30.
    if (BattleTransferLayer* layer = loadingLayer.get()) {
        if (auto* bar = dynamic_cast<ProgressTimer*>(layer->getChildByTag(kTransferBarTag)))
            bar->setPercentage(static_cast<float>(static_cast<int>(step / 10.0 * 100)));
    }
    switch (step) {
        // The clean-up must come before the loads. Frames just loaded are not used by any sprite
        // yet, so a later sweep of unused frames would throw them out again.
        case 0:
            ArmatureDataManager::getInstance()->removeAll();
            Director::getInstance()->purgeCachedData();
            SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
            break;
        case 1:
            loadSheet("newEquip1.plist");
            loadSheet("newBattleAni1.plist");
            break;
        case 2:
            loadSheet("newBattleAni2.plist");
            break;
        case 3:
            loadSheet("newHeroHeadIconsSmall1.plist");
            break;
        case 4:
            loadSheet("newHeroHeadIconsMiddle1.plist");
            break;
        case 5:
            loadSheet("newSoldierHeadIconsSmall1.plist");
            break;
        case 6:
            loadSheet("newArmyIcon1.plist");
            break;
        case 7:
            // Other battle types do nothing in this step, but it still counts, so the bar moves
            // the same way for all of them.
            if (GlobleManager::getInstance()->getBattleType() == eWorldBossBattleType)
                loadSheet("newBossLong1.plist");
            break;
        case 8:
            loadSheet("newHeroSoulStone.plist");
            loadSheet("newBattleUI1.plist");
            break;
        case 9:
            // Built after the sheets because its init() already creates the map and the HUD. The
            // new scene is autoreleased, so it is passed on within the same frame. Its constructor
            // also silences the audio while this screen is still showing.
            if (BattleScene* battle = BattleScene::create()) {
                ResAsyncManager::getInstance()->loadSceneTemporary(battle);
            } else {
                gLogAlways("FAILED @ [BattleTransferScene] --- the battle scene could not be built");
            }
            break;
        case kTransferLastStep:
            toNextScene(kSceneBattle);
            break;
        default:
            break;
    }
    // Advances whatever the step did, so a sheet that failed to load is not tried again.
    ++step;
}

void BattleTransferScene::onExit() {
    // In this order; the battle reads none of them and the home side asks for them again.
    releaseAll<SoldiersManager, BarracksManager, BuildingsManager, FinancesManager, HerosManager,
               SkillsManager>();
    // UserManager itself is kept, since the battle asks it for the guide step and the network
    // kind; only this list is emptied.
    UserManager::getInstance()->getNewBuildOrSoldierInfo().clear();
    releaseAll<ChatManager, BattleReportManager, EquipManager, ArmyManager, WorldBossManager, PersonsManager,
               RankingManager, TaskManager, TiledMapManager, PVEManager, ActivityManager>();
    Scene::onExit();
    TextureCache::getInstance()->dumpCachedTextureInfo();
}
