/*
 * Builds the home screen out of separately created layers and keeps it running: init creates and
 * publishes them, onEnter sends the opening requests, and update does the work of a frame. A
 * request is opened with AddCmd, given its parameters, and closed by send, which names the handler
 * its reply goes to. The notice request feeds its own timer, since each reply with text sets the
 * period of the next poll. Pieces reached through the seams may be absent, so their pointers and
 * hooks are tested before use.
 */
#include "Views/HomeScene/HomeScene.h"

#include <algorithm>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/PersonsManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/NetCommands.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Tables/TableConstant.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Dialogs/ActivityDialog.h"
#include "Views/Dialogs/BattlePowerNoteTip.h"
#include "Views/HomeScene/HomeMapLayer.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Layer.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace JsonAccess;

HomeMapLayer* HomeScene::_pHomeMapLayer = nullptr;
HomeUILayer* HomeScene::_pHomeUILayer = nullptr;
PVEUILayer* HomeScene::_pPVEUILayer = nullptr;

namespace {
// The layers as the scene added them; observed, like every registry of children.
engine::WeakRef<Layer>& hudLayer() {
    // Held as a function-local static, so it is constructed on first use and does not depend on
    // the order in which static objects are initialised.
    static engine::WeakRef<Layer> layer;
    return layer;
}
engine::WeakRef<Layer>& pveLayer() {
    static engine::WeakRef<Layer> layer;
    return layer;
}

// Base names only: onEnter adds ".plist" for the frames and ".pvr.ccz" for the texture.
constexpr const char* kLoginArt[] = {"newLoginBg", "newTransforBg", "newCampSelect"};
// Far above the orders 0 and 10 given to the layers, so the tip is not covered by them.
constexpr int kBattlePowerTipZ = 100000000;

// Folds "no socket" and "socket not connected" into one null result, so callers have a single test
// to make.
ZQSocket* connectedSocket() {
    ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
    return socket && socket->IsConnected() ? socket : nullptr;
}
}  // namespace

// The typed pointers and the layer references are cleared together, because each getter below
// reads one of them to decide whether to return the other.
GAME_JOIN_RESET("HomeScene", [] {
    HomeScene::_pHomeMapLayer = nullptr;
    HomeScene::_pHomeUILayer = nullptr;
    HomeScene::_pPVEUILayer = nullptr;
    hudLayer() = nullptr;
    pveLayer() = nullptr;
});

// The typed pointer acts as the switch: while it is null the layer is reported as null too,
// whatever the reference still holds.
Layer* HomeScene::getHudLayer() {
    return _pHomeUILayer ? hudLayer().get() : nullptr;
}
Layer* HomeScene::getPveLayer() {
    return _pPVEUILayer ? pveLayer().get() : nullptr;
}

HomeScene::HomeScene() = default;

HomeScene::~HomeScene() {
    _pHomeMapLayer = nullptr;
    _pHomeUILayer = nullptr;
    _pPVEUILayer = nullptr;
    hudLayer() = nullptr;
    pveLayer() = nullptr;
    unschedule(schedule_fn(&HomeScene::actionCallNoticeServer));
}

// A scene whose init fails is not yet in the autorelease pool, so it is deleted directly. On
// success the caller gets an autoreleased object and must hand it on or retain it to keep it.
HomeScene* HomeScene::create() {
    auto* scene = new HomeScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Fails only when the base init fails. A map, HUD, campaign map or tip that cannot be made just
// leaves its pointer null and the scene is still usable, which is why the methods below check
// these pointers first.
bool HomeScene::init() {
    if (!Scene::init(kSceneHome)) return false;
    if (HomeMapLayer* map = HomeMapLayer::create()) {
        // Published before the layer is added, so code that runs during addLayer can already find
        // the map.
        _pHomeMapLayer = map;
        addLayer(map, 0);
    } else {
        gLogAlwaysf("FAILED @ [HomeScene] --- the home map could not be built");
    }
    const auto& seams = HomeSceneSeams::hud();
    if (seams.create) {
        HomeSceneSeams::HudLayer hud = seams.create();
        if (hud.layer) {
            // The seam returns the typed pointer and the layer side by side; only the layer is
            // tested, and both are stored before it is added.
            _pHomeUILayer = hud.hud;
            hudLayer() = hud.layer;
            addLayer(hud.layer, 0);
        }
    } else {
        HomeSceneSeams::noteUnwired("the home HUD");
    }
    const auto& pve = HomeSceneSeams::pve();
    if (pve.create) {
        HomeSceneSeams::PveLayer layer = pve.create();
        if (layer.layer) {
            _pPVEUILayer = layer.pve;
            pveLayer() = layer.layer;
            // Order 10 places the campaign map over the home map and the HUD, which are both added
            // at 0.
            addLayer(layer.layer, 10);
        }
    } else {
        HomeSceneSeams::noteUnwired("the campaign map");
    }
    if (BattlePowerNoteTip* tip = BattlePowerNoteTip::createBattlePowerNote()) {
        _pBattlePowerNoteTip = tip;
        addChild(tip, kBattlePowerTipZ);
    }
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->hideToolBar();
    return true;
}

// The cast gives null both when no scene is running and when the running one is of another type.
HomeScene* HomeScene::running() {
    return dynamic_cast<HomeScene*>(engine::Director::getInstance()->getRunningScene());
}

ReplyCallback HomeScene::hudSceneReplyHandler() const {
    return replyCallback(&HomeScene::responseEvent);
}

ReplyCallback HomeScene::hudTaskReplyHandler() const {
    return replyCallback(&HomeScene::responseEvent_Task);
}

void HomeScene::showPVELayer() {
    if (_pPVEUILayer) HomeSceneSeams::call(HomeSceneSeams::pve().showLayer, "the campaign map's showLayer");
}

// A campaign map that was not created counts as closed.
bool HomeScene::isPVEOpen() const {
    Layer* pve = getPveLayer();
    return pve && pve->isVisible();
}

void HomeScene::refreshPowerBar() {
    if (_pPVEUILayer)
        HomeSceneSeams::call(HomeSceneSeams::pve().refreshPower, "the campaign map's power bar");
}

void HomeScene::setHomeMapTouchEnabled(bool on) {
    if (_pHomeMapLayer) _pHomeMapLayer->setTouchEnabled(on);
}

// The tip is stored as a plain node, so it is cast back here; if its creation failed, the cast
// yields null and the call does nothing.
void HomeScene::showBattlePower(int value) {
    if (auto* tip = dynamic_cast<BattlePowerNoteTip*>(_pBattlePowerNoteTip)) tip->showPowerNoteTip(value);
}

// Closes the request opened by the preceding AddCmd, so it must come after the last AddParam and
// before the next AddCmd. The scene passes itself as owner along with the handler for the reply.
void HomeScene::send(void (HomeScene::*handler)(int, const Json::Value&)) {
    ZQSocketManager::getInstance()->SendCommand(this, handler, false);
}

void HomeScene::cmdGetMainBuildingDetail(int level) {
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_MAIN_BUILDING_DETAIL)->AddParam("mainLevel", level);
    send(&HomeScene::responseEvent);
}

// The flag is dropped before the request goes out, so it is already false if the reply handler
// looks at it.
void HomeScene::cmdGetSelfFightConfiguration() {
    _bRequestEnemyConfig = false;
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", 0);
    send(&HomeScene::responseEvent);
}

void HomeScene::cmdGetSupportSoldier_CDTime() {
    ZQSocketManager::getInstance()->AddCmd(CMD_SUPPORT_SOLDIER_CDTIME);
    send(&HomeScene::responseEvent);
}

void HomeScene::cmdGetActivity_onlineRewardInfo() {
    ZQSocketManager::getInstance()->AddCmd(CMD_ONLINE_REWARD_INFO);
    send(&HomeScene::responseEvent_Activity);
}

void HomeScene::cmdGetActivity_getOnlineReward() {
    ZQSocketManager::getInstance()->AddCmd(CMD_ONLINE_REWARD_GET);
    send(&HomeScene::responseEvent_Activity);
}

void HomeScene::cmdGetPVE_chapterReward(int id) {
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_PVE_CHAPTER_REWARD)->AddParam("id", id);
    send(&HomeScene::responseEvent_PVE_Reward);
}

void HomeScene::cmdResurgence() {
    ZQSocketManager::getInstance()->AddCmd(CMD_RESURGENCE);
    send(&HomeScene::responseEvent);
}

// Without a connection the poll is skipped silently; a timer that is already running simply tries
// again at its next tick.
void HomeScene::callNoticeServer() {
    if (!connectedSocket()) return;
    ZQSocketManager::getInstance()
        ->AddCmd(CMD_NOTICE)
        ->AddParam("id", UserManager::getInstance()->getNoticeID());
    send(&HomeScene::responseEvent);
}

// Gives callNoticeServer the signature the scheduler needs; the elapsed time is not used.
void HomeScene::actionCallNoticeServer(float) {
    callNoticeServer();
}

// The id is stored even when the text is empty, so the next poll sends the newest one. An empty
// text then returns early and leaves both the marquee and the current timer as they are.
void HomeScene::onNotice(const Json::Value& reply) {
    UserManager::getInstance()->setNoticeID(static_cast<int>(getInt64(reply, "id")));
    const std::string content = getString(reply, "content");
    if (content.empty()) return;
    // Size counts bytes, not characters: 50 bytes give 20 seconds, and a character that takes
    // three bytes in UTF-8 adds 1.2 seconds.
    const float shown = kNoticeSecondsPerByte * static_cast<float>(content.size());
    // Adding the display time to the table's interval keeps the next poll from arriving while this
    // text is still running. With a table value of 60 and 20 seconds of text, the period is 80
    // seconds.
    _fNoticeInterval =
        static_cast<float>(TableConstant::getInstance()->getNumById(kNoticeIntervalConstant)) + shown;
    HomeSceneSeams::call(HomeSceneSeams::hud().reSetNoticeLabel, "the HUD's notice marquee", content, shown);
    // Scheduling again replaces the period of the running poll.
    schedule(schedule_fn(&HomeScene::actionCallNoticeServer), _fNoticeInterval);
}

// Takes one of two paths: the activity dialog when login activity is open and the guide step is 8
// or higher, otherwise the resurgence request.
void HomeScene::showLoginDialog() {
    if (ActivityManager::getInstance()->getActivityLoginIsOpen() &&
        UserManager::getInstance()->getGuideStep() > 7) {
        showDialog(kActivityDialog);
        // The dialog is fetched by name after being shown, and the cast guards against it being
        // absent or of another type.
        if (auto* d = dynamic_cast<ActivityDialog*>(getDialogByName(kActivityDialog)))
            d->setForceGetReward(true);
        return;
    }
    cmdResurgence();
}

// Button 0 of a restart or relogin question goes to the base class. After that only the no-rune
// question is handled: button 1 dismisses it, button 0 opens the store or says it is closed, and
// other buttons change nothing.
void HomeScene::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (button == 0 && (askType == ASK_TYPE_ERROR_RESTART || askType == ASK_TYPE_RELOGIN)) {
        Scene::onInfoBoxButtonClick(button);
        return;
    }
    if (askType != ASK_TYPE_NO_RUNE) return;
    if (button == 1) {
        askType = ASK_TYPE_NONE;
        return;
    }
    if (button != 0) return;
    if (UserManager::getInstance()->getOpenStore() != 0) {
        showDialog(kHomePayStoreDialog);
        if (Dialog* d = getDialogByName(kHomePayStoreDialog))
            HomeSceneSeams::call(HomeSceneSeams::dialogs().initPayStoreUi, "the rune shop's initPayStoreUi",
                                 d);
        // The question is answered, so the type is cleared to keep a later click from being taken
        // as another answer to it.
        askType = ASK_TYPE_NONE;
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(
        LanguageManager::getInstance()->getStrByID(kNoRuneStoreClosedText), "", this, ASK_TYPE_NOTICE, false,
        -1, false, static_cast<FinancesType>(3));
}

void HomeScene::onEnter() {
    Scene::onEnter();
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    // Frames are removed before their texture because sprite frames hold a reference to it; with
    // the frames still cached, dropping the texture's key alone would not free its memory.
    for (const char* art : kLoginArt) {
        frames->removeSpriteFramesFromFile(std::string(art) + ".plist");
        textures->removeTextureForKey(std::string(art) + ".pvr.ccz");
    }
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->showToolBar(1);
    GlobleManager* globle = GlobleManager::getInstance();
    // Worked out anew on each entry. The world boss battle type is consumed here, so the next
    // entry does not see the same battle again; other battle types are left in place.
    _bFromWorldBoss = false;
    if (globle->getBattleType() == eWorldBossBattleType) {
        _bFromWorldBoss = true;
        globle->setBattleType(eNullBattleType);
    }
    // Both counters restart from zero before the entry requests are sent.
    if (ZQSocket* socket = ZQSocketManager::getInstance()->getSocket()) {
        socket->setSilenceSeconds(0);
        socket->setIdleSeconds(0);
    }
    sendEntryBatch();
}

void HomeScene::sendEntryBatch() {
    ZQSocketManager* net = ZQSocketManager::getInstance();
    BuildingsManager* buildings = BuildingsManager::getInstance();
    const int level = buildings->getMainCampLevel();
    const int top = buildings->getMaxLevel(eBuildingMainCamp);
    // Asks for the current level, the next one and the highest. Level 5 with a top of 20 asks for
    // 5, 6 and 20; at level 20 the min keeps the second value from going past the top.
    for (int mainLevel : {level, std::min(level + 1, top), top}) cmdGetMainBuildingDetail(mainLevel);
    net->AddCmd(CMD_SOLDIERS_ARMY_LIST)->AddParam("pid", 0);
    send(&HomeScene::responseEvent);
    net->AddCmd(CMD_CHECK_HAVE_ARMY);
    send(&HomeScene::responseEvent);
    cmdGetActivity_onlineRewardInfo();
    // The equipment list is requested as three separate pages, numbered 0 to 2.
    for (int page = 0; page < 3; ++page) {
        net->AddCmd(CMD_EQUIP_LIST)->AddParam("num", page);
        send(&HomeScene::responseEvent);
    }
    for (int type = 0; type < 2; ++type) {
        net->AddCmd(CMD_BATTLE_REPORT_LIST)->AddParam("type", type);
        send(&HomeScene::responseEvent);
    }
    net->AddCmd(CMD_BATTLE_REPORT_HINT)->AddParam("type", 0);
    send(&HomeScene::responseEvent);
    net->AddCmd(CMD_RANKING_LIST);
    send(&HomeScene::responseEvent);
    // This is the first poll after entry; repeats come from the timer that onNotice sets once a
    // notice with text arrives.
    callNoticeServer();
    net->AddCmd(CMD_GET_CUR_TASK);
    send(&HomeScene::responseEvent_Task);
    cmdGetSelfFightConfiguration();
    net->AddCmd(CMD_SOLDIER_RESEARCH_LIST);
    send(&HomeScene::responseEvent_Other);
    net->AddCmd(CMD_PVE_LEVEL_LIST);
    send(&HomeScene::responseEvent_PVE);
    // Emptied first so that ids collected on an earlier entry cannot remain among the new ones.
    _vBarracksIds.clear();
    const int barracks = buildings->getBuildingsIDByBuildType(eBuildingBarracks, _vBarracksIds);
    // Bounded by both the returned count and the vector's size, so a disagreement between them
    // cannot index past the end.
    for (int i = 0; i < barracks && i < static_cast<int>(_vBarracksIds.size()); ++i) {
        net->AddCmd(CMD_BARRACKS_PRODUCTION_LIST)
            ->AddParam("bid", _vBarracksIds[static_cast<std::size_t>(i)]);
        send(&HomeScene::responseEvent_Other);
    }
    for (int cmd : {CMD_WORLD_BOSS_LIST, CMD_LOGIN_REWARD_INFO}) {
        net->AddCmd(cmd);
        send(&HomeScene::responseEvent);
    }
    for (int cmd : {CMD_QUE_AND_ANS_INFO, CMD_FIRST_PAY_INFO, CMD_PAY_STORE_INFO, CMD_ACTIVITY_RACE_INFO}) {
        net->AddCmd(cmd);
        send(&HomeScene::responseEvent_Activity);
    }
    for (int cmd : {CMD_SIGN_IN_INFO, CMD_SIGN_IN_CONTINUES_INFO}) {
        net->AddCmd(cmd);
        send(&HomeScene::responseEvent);
    }
    net->AddCmd(CMD_HERO_LIST)->AddParam("id", 0);
    send(&HomeScene::responseEvent);
}

void HomeScene::onExit() {
    Scene::onExit();
    engine::TextureCache::getInstance()->dumpCachedTextureInfo();
}

void HomeScene::update(float dt) {
    // Holds a reference for the whole call, so the scene stays valid to the last line even if
    // something called from here releases it.
    engine::RefPtr<HomeScene> keep(this);
    upDateTask();
    Scene::update(dt);
    // Tested after the base update, which may have begun a switch; from then on the socket data
    // and the managers are left alone. The task pushes above have been applied by this point.
    if (isSwitching()) return;
    if (ZQSocket* socket = ZQSocketManager::getInstance()->getSocket()) {
        socket->procRecvChargeNotifyDatas();
        socket->resourcesBuyInfoProc();
    }
    BuildingsManager::getInstance()->update(dt);
    PersonsManager::getInstance()->update(dt);
    SoldiersManager::getInstance()->update(dt);
    BarracksManager::getInstance()->update(dt);
    WorldBossManager::getInstance()->update(dt);
    ActivityManager::getInstance()->update(dt);
    HerosManager::getInstance()->update(dt);
    BattleConfigurationManager::getInstance()->update(dt);
}

// Does nothing while a reward claim is pending or the connection is down. Pushes are not taken
// from the queues then, so they wait for a later frame.
void HomeScene::upDateTask() {
    ZQSocket* socket = connectedSocket();
    TaskManager* tasks = TaskManager::getInstance();
    if (!socket || tasks->isClaimPending()) return;
    const auto& hud = HomeSceneSeams::hud();
    // A reference to the manager's own task, so the changes below are seen by everyone who reads
    // the current task.
    TaskInfo& task = tasks->getCurTask();
    Json::Value pushed;
    {
        // The lock covers only copying and removing the front entry; applying it and calling the
        // HUD happen after release. Since one entry is taken per call, three queued tasks need
        // three frames.
        std::lock_guard<std::recursive_mutex> lock(socket->getDataLock());
        std::vector<Json::Value> queued = socket->getRecvNewTaskDatas();
        if (!queued.empty()) {
            pushed = queued.front();
            socket->deleteFirstRecvNewTaskDatas();
        }
    }
    if (!pushed.isNull()) {
        task.setTaskInfo(pushed);
        // A negative id means there is no task to show, so the button is hidden and the progress
        // comparison is skipped.
        if (task.id < 0) {
            HomeSceneSeams::call(hud.hideTaskButton, "the HUD's task button");
            HomeSceneSeams::call(hud.updateTaskProcess, "the HUD's task progress");
            HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", true);
        } else {
            tasks->setShownProgress(task.complated);
            // Progress 5 of 5 turns the award tip on; 3 of 5 turns it off and resets the text
            // colour before the progress is redrawn.
            if (task.complated == task.target) {
                HomeSceneSeams::call(hud.updateTaskProcess, "the HUD's task progress");
                HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", true);
            } else {
                HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", false);
                HomeSceneSeams::call(hud.updateContentFontColor, "the HUD's task colour", false);
                HomeSceneSeams::call(hud.updateTaskProcess, "the HUD's task progress");
            }
        }
    }
    // Read after the new task has been applied, so progress that arrived together with that task
    // is compared with the new id and not the old one.
    Json::Value progress;
    {
        std::lock_guard<std::recursive_mutex> lock(socket->getDataLock());
        std::vector<Json::Value> queued = socket->getRecvFirstTaskProcessNotifyDatas();
        if (!queued.empty()) {
            progress = queued.front();
            socket->deleteFirstTaskProcessNotifyDatas();
        }
    }
    if (progress.isNull()) return;
    // Progress for another task is discarded for good, as it has already left the queue. With task
    // 12 current, a push for task 11 is logged and dropped.
    if (static_cast<long long>(getInt(progress, "id")) != task.id) {
        gLogf(eLogScene, "OK @ [HomeScene] --- progress of task {} dropped (current {})",
              getInt(progress, "id"), task.id);
        return;
    }
    task.complated = getInt(progress, "complated");
    tasks->setShownProgress(task.complated);
    HomeSceneSeams::call(hud.updateTaskProcess, "the HUD's task progress");
    // Ordinary progress leaves the tip as it was; only reaching the target turns it on here.
    if (task.complated == task.target) HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", true);
}
