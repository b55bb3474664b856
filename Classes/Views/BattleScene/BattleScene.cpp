/*
 * Plays one battle from the scene's creation to its teardown. init() publishes the statics, builds
 * the map and HUD and starts the engine; update() then moves the engine and the managers each
 * frame and ends by looking for a decided result. That result becomes a JSON message held in
 * `pending`, which flushPending() retries every frame until the socket takes it. The first answer
 * opens the result dialog or, when refused, sets homeAfterBox so that update() leaves once the box
 * is closed. Steps that can start a scene change are followed by a check of `switching`, and
 * onExit() releases the managers the message was built from.
 */
#include "Views/BattleScene/BattleScene.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BuffStatesManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableBossDetail.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleMapLayer.h"
#include "Views/BattleScene/BattleSceneSeams.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/Layer.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/Analytics.h"

using namespace engine;

BattleScene* BattleScene::_pBattleScene = nullptr;
BattleMapLayer* BattleScene::_pBattleMapLayer = nullptr;
BattleUILayer* BattleScene::_pBattleUILayer = nullptr;

namespace {

// Flags go into the messages as the integers 0 and 1, not as JSON true and false.
int flag(bool on) {
    return on ? 1 : 0;
}

Json::Value soldierEntry(int type, int count) {
    Json::Value e(Json::objectValue);
    e["soldierType"] = type;
    e["soldierCount"] = count;
    return e;
}

// Our or the enemy's soldier records with a non-zero deployed (or dead) count, in list order.
Json::Value soldierList(int side, bool dead) {
    // Created as an array so that an army with nothing to report is sent as [] and not as null.
    // Records are not merged: deployed counts 5, 0 and 2 give two entries, even when both are of
    // the same type.
    Json::Value list(Json::arrayValue);
    for (const BSoldierInfo* s : BSoldiersManager::getInstance()->getBSoldierInfos(side)) {
        if (!s) continue;
        const int n = dead ? s->dead : s->deployed;
        if (n > 0) list.append(soldierEntry(s->type, n));
    }
    return list;
}

Json::Value heroIds(int side) {
    Json::Value list(Json::arrayValue);
    // The cast selects the JSON library's 64-bit integer, so an id beyond the 32-bit range keeps
    // its value.
    for (long long id : BHerosManager::getInstance()->getDeadHeroIDs(side)) list.append(Json::Int64(id));
    return list;
}

ZQSocket* currentSocket() {
    // Callers must handle null: exists() is asked first, so getInstance() is not reached when
    // there is no manager.
    return ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
}

}  // namespace

BattleScene* BattleScene::create() {
    auto* scene = new BattleScene();
    if (!scene->init()) {
        // A scene that failed its set-up is deleted directly because it has not joined the
        // autorelease pool yet. One that succeeded is handed over autoreleased, so the caller has
        // to retain it or run it to keep it.
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

BattleScene::BattleScene() {
    // The battle starts with a silent audio engine; it is made again on its next use.
    SimpleAudio::getInstance()->stopBackgroundMusic(true);
    SimpleAudio::getInstance()->stopAllEffects();
    SimpleAudio::end();
}

BattleScene::~BattleScene() {
    // Only the scene that is still the published one clears the pointers. If a newer battle scene
    // was initialised before this one is destroyed, the statics already belong to that one and
    // must stay.
    if (_pBattleScene == this) {
        _pBattleScene = nullptr;
        _pBattleMapLayer = nullptr;
        _pBattleUILayer = nullptr;
    }
}

bool BattleScene::init() {
    // The framework's set-up also shows the platform's tool bar at place 1 on the plug-in build.
    if (!Scene::init(kSceneBattle)) return false;
    // Set only after the base set-up succeeded, yet before the map and HUD are built, so code that
    // runs during their creation can already reach the scene.
    _pBattleScene = this;

    // A revenge id belongs to the one raid launched by that revenge: taken here, whatever battle
    // this is, so no later battle carries it.
    const int type = static_cast<int>(GlobleManager::getInstance()->getBattleType());
    BattleConfigurationManager* lineups = BattleConfigurationManager::getInstance();
    // The read must come before the reset below. With 77 stored, a PvP battle takes 77 and any
    // other type takes 0; in both cases the store is left at 0.
    reportId = type == ePvpBattleType ? lineups->getRevengeReportId() : 0;
    lineups->setRevengeReportId(0);
    // Only a campaign level's dialog turns the auto switch off, right before its own launch; a
    // value left by a launch that never became a battle must not reach this one.
    if (type != ePveBattleType) BattleEngine::getInstance()->setAutoBattleExist(true);

    // The map's background and every soldier's lane are the battle's first draws.
    BattleEngine::getInstance()->seedRandom();
    BattleMapLayer* map = BattleMapLayer::creat();
    // Published before the HUD is created, so the HUD's set-up can already address the map.
    _pBattleMapLayer = map;
    BattleSceneSeams::HudLayer hud;
    if (const auto& createHud = BattleSceneSeams::hud().create) {
        hud = createHud();
    } else {
        BattleSceneSeams::noteUnwired("BattleUILayer::creat");
    }
    // Without a wired HUD the pair keeps its null defaults: this static becomes null and no layer
    // is added below.
    _pBattleUILayer = hud.hud;
    // Both layers share order 0, so the order of adding decides which is on top: the map first,
    // the HUD over it.
    if (map) addLayer(map, 0);
    if (hud.layer) addLayer(hud.layer, 0);
    // Comes last, so the engine starts with both layers in place and their statics set.
    BattleEngine::getInstance()->start();
    return true;
}

void BattleScene::onEnter() {
    Scene::onEnter();
    // The frames go before the textures they are cut from, so no cached frame still refers to a
    // texture when that texture is dropped from its cache.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* plist : {"newLoginBg.plist", "newTransforBg.plist", "newCampSelect.plist"})
        frames->removeSpriteFramesFromFile(plist);
    TextureCache* textures = TextureCache::getInstance();
    for (const char* texture : {"newLoginBg.pvr.ccz", "newTransforBg.pvr.ccz", "newCampSelect.pvr.ccz"})
        textures->removeTextureForKey(texture);
    // The battle's reconnect limit counts from here.
    KeepAlive::resetCounters();
    SimpleAudio::getInstance()->playBackgroundMusic(kBattleMusic, true);
    EventManager::getInstance()->onEvent(EVENT_TYPE_ENTER_BATTLE_SCENE);
    // Everything below this return is analytics only; a step that every battle needs on entering
    // belongs above it.
    if (!UserManager::getInstance()->isOuterNet()) return;
    switch (GlobleManager::getInstance()->getBattleType()) {
        case ePveBattleType:
            // The level is part of the mission name, so each one is counted separately: level 12
            // begins "PVE第12关战斗".
            TDCCMission::onBegin(
                fmt::format("PVE第{}关战斗", GlobleManager::getInstance()->getCurPVELevel()));
            break;
        case ePvpBattleType:
            TDCCMission::onBegin("PVP战斗");
            break;
        case eWorldBossBattleType:
            TDCCMission::onBegin("BOSS战斗");
            break;
        default:
            break;
    }
}

void BattleScene::update(float dt) {
    // Holds a reference for the whole call, since the steps below can start a scene change and the
    // members are still read after them.
    RefPtr<Scene> keep(this);
    Scene::update(dt);
    if (switching) return;
    // After a refusal the battle stands still: no manager moves and nothing is sent while the box
    // is up. If no box is showing, the scene leaves on this very frame.
    if (homeAfterBox) {
        if (isBoxShowing()) return;
        // Cleared before leaving, so the way home is started once.
        homeAfterBox = false;
        goHome("the result was refused");
        return;
    }
    runBattleFrame(dt);
    if (switching) return;
    // This is the retry for a message that found no link. One queued during this frame has already
    // been tried by queueMessage(), and if it went out this call returns at once.
    flushPending();
}

bool BattleScene::isBoxShowing() const {
    CommonDialog* box = InfoBoxManager::pCommonDialog;
    // The box is shared between scenes, so its existence alone proves nothing: it must also be a
    // child of this scene and visible.
    return box && box->getParent() == this && box->isVisible();
}

// Called when the result is decided and again when the answer arrives, because the player can open
// the question between the two.
void BattleScene::closeQuitQuestion() {
    if (!InfoBoxManager::exists() || !isBoxShowing()) return;
    InfoBoxListener* asking = InfoBoxManager::getInstance()->getInfoBoxListener();
    // Another kind of box, such as the message about a refusal, has to stay open, so only the exit
    // question is closed.
    if (!asking || asking->getAskType() != ASK_TYPE_EXIT_BATTLE) return;
    gLogf(eLogScene, "OK @ [BattleScene] --- the battle is decided: the quit question closes");
    InfoBoxManager::pCommonDialog->onClose(nullptr);
}

void BattleScene::runBattleFrame(float dt) {
    BattleEngine::getInstance()->update(dt);
    BSkillsManager::getInstance()->update(dt);
    // During a big skill's cut-in only the engine and the skills move; the result waits too.
    if (BattleSceneSeams::isSkillPresenting()) return;
    BattleMapManager::getInstance()->update(dt);
    BHerosManager::getInstance()->update(dt);
    BSoldiersManager::getInstance()->update(dt);
    BArmySoldiersManager::getInstance()->update(dt);
    BBossManager::getInstance()->update(dt);
    BBuildingsManager::getInstance()->update(dt);
    // Tested directly and not through call(), so a frame without a drops step passes without a
    // note.
    if (const auto& drops = BattleSceneSeams::units().updateDrops) {
        drops(dt);
    }
    BuffStatesManager::getInstance()->update(dt);
    // Last in the frame, so the counts in the message include what every manager did in this
    // frame.
    handOffResult();
}

void BattleScene::handOffResult() {
    BattleEngine* engine = BattleEngine::getInstance();
    if (engine->getBattleResult() == eBattleResultNone || engine->isAlreadySentBattleResult()) return;
    engine->pauseBattleTime();
    // Set before anything is queued, so the result is taken from the engine once even when the
    // link is down. From here on `pending` alone carries the retries.
    engine->setAlreadySentBattleResult(true);
    closeQuitQuestion();
    if (UserManager::getInstance()->getGuideStep() == 1) {
        // The scripted first battle reports only the next tutorial step.
        Json::Value step(Json::objectValue);
        step["cmd"] = CMD_SET_GUIDE_STEP;
        step["guideStep"] = 2;
        // Uses the same queue and the same answer handler as a real result, but its command opens
        // no dialog there.
        queueMessage(step);
        return;
    }
    sendResultInfo();
}

// A snapshot of the managers at the moment of the call. Frames go on running while a message waits
// for the link, but the waiting message keeps the numbers it was built with. It has to be called
// before onExit() releases the managers.
Json::Value BattleScene::buildResultMessage(int battleType, long long reportId, int campaignLevel) {
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    Json::Value m(Json::objectValue);
    switch (battleType) {
        case ePveBattleType:
            m["cmd"] = CMD_PVE_RESULT;
            m["fb"] = campaignLevel;
            m["tarWall"] = flag(buildings->isEnemyWallDestroyed());
            m["tarStorage"] = flag(buildings->isEnemyStoragesDestroyed());
            m["tarStoHp"] = buildings->getEnemyStoragesTotalBlood();
            m["tarStoFallHp"] = buildings->getEnemyStoragesTotalLoseBlood();
            m["tarHome"] = flag(buildings->isEnemyCampDestroyed());
            m["soldier"] = soldierList(eBattleGroupOur, false);
            m["party"] = flag(army->isArmySoldiersStarted(eBattleGroupOur));
            return m;
        case ePvpBattleType: {
            m["cmd"] = CMD_PVP_RESULT;
            // The keys beginning with "tar" are read from the enemy side; "hero", "dieSoldier",
            // "soldier" and "home" are read from ours. The "die" lists count the dead, the plain
            // soldier lists the deployed.
            m["tarDieSoldier"] = soldierList(eBattleGroupEnemy, true);
            m["tarSoldier"] = soldierList(eBattleGroupEnemy, false);
            m["tarHero"] = heroIds(eBattleGroupEnemy);
            m["tarWall"] = flag(buildings->isEnemyWallDestroyed());
            m["tarStorage"] = flag(buildings->isEnemyStoragesDestroyed());
            m["tarStoHp"] = buildings->getEnemyStoragesTotalBlood();
            m["tarStoFallHp"] = buildings->getEnemyStoragesTotalLoseBlood();
            m["tarHome"] = flag(buildings->isEnemyCampDestroyed());
            m["hero"] = heroIds(eBattleGroupOur);
            m["dieSoldier"] = soldierList(eBattleGroupOur, true);
            m["soldier"] = soldierList(eBattleGroupOur, false);
            m["home"] = flag(buildings->isOurCampDestroyed());
            m["reportId"] = Json::Int64(reportId);
            m["attackParty"] = flag(army->isArmySoldiersStarted(eBattleGroupOur));
            m["defendParty"] = flag(army->isArmySoldiersStarted(eBattleGroupEnemy));
            Json::Value party(Json::arrayValue);
            // Unlike soldierList(), these entries also carry the level, so the same type at two
            // levels stays two entries. Only records with losses are listed.
            for (const BSoldierInfo* s : army->getArmySoldierInfos(eBattleGroupEnemy)) {
                if (!s || s->dead == 0) continue;
                Json::Value e(Json::objectValue);
                e["soldierType"] = s->type;
                e["soldierLevel"] = s->level;
                e["soldierCount"] = s->dead;
                party.append(e);
            }
            m["partySoldier"] = party;
            return m;
        }
        case eWorldBossBattleType: {
            BBossManager* bosses = BBossManager::getInstance();
            const BBossInfo* info = bosses->getBossInfo();
            const Boss* boss = bosses->getBoss();
            m["cmd"] = CMD_WORLD_BOSS_RESULT;
            m["bid"] = Json::Int64(info ? info->id : 0);
            m["soldier"] = soldierList(eBattleGroupOur, false);
            // The damage is the blood lost since the start: 10000 at first and 7400 now gives
            // 2600. Without a boss it is 0, and isKill below is 0 as well.
            m["hurt"] = boss ? static_cast<int>(boss->getStartBloodValue() - boss->getBloodValue()) : 0;
            m["party"] = flag(army->isArmySoldiersStarted(eBattleGroupOur));
            m["isKill"] = flag(boss && boss->isDead());
            return m;
        }
        default:
            // A null value, not an empty object, so the caller can tell an unknown type from a
            // message.
            return Json::Value();
    }
}

void BattleScene::sendResultInfo() {
    const int type = static_cast<int>(GlobleManager::getInstance()->getBattleType());
    Json::Value message = buildResultMessage(type, reportId, GlobleManager::getInstance()->getCurPVELevel());
    // Null must not be queued, because a null `pending` means that nothing is waiting.
    if (message.isNull()) {
        gLogAlwaysf("FAILED @ [BattleScene] --- battle type {} has no result message", type);
        return;
    }
    queueMessage(std::move(message));
}

void BattleScene::queueMessage(Json::Value message) {
    // There is a single slot, so a new message would replace one still waiting; the engine's sent
    // flag keeps handOffResult() from filling it twice.
    pending = std::move(message);
    flushPending();
}

void BattleScene::flushPending() {
    if (pending.isNull()) return;
    ZQSocket* socket = currentSocket();
    // While the reconnection waits for its answer a text sent now would go out twice: once now
    // and once with the unanswered texts the answer sends again.
    if (!socket || !socket->IsConnected() || isReconnecting()) return;
    const int cmd = JsonAccess::getInt(pending, "cmd");
    // Counted before sending, because growth of this list is how acceptance is recognised. With 2
    // rows before, 3 after means the message was taken; still 2 on a live connection means it was
    // refused.
    const std::size_t rows = socket->getReplyRowCount();
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->SetParams(pending);
    net->SendCommand(this, &BattleScene::responseResultEvent, true);
    if (socket->getReplyRowCount() > rows) {
        // Out, or listed for the reconnection's re-send: either way it is the one copy.
        gLogf(eLogScene, "OK @ [BattleScene] --- result message {} handed over", cmd);
        // Emptied at once, so the flush at the end of the frame and those of later frames find
        // nothing to send again.
        pending = Json::Value();
        awaitingReply = true;
        return;
    }
    if (socket->IsConnected()) {
        // Connected yet refused (too long to frame): it will never go; the server holds the truth.
        pending = Json::Value();
        goHome("the result message cannot be sent");
    }
    // Otherwise the link dropped meanwhile: the message waits for it.
}

void BattleScene::goHome(const char* why) {
    gLogAlwaysf("FAILED @ [BattleScene] --- {}: back home", why);
    // While a scene change is already running the reason is only logged, and no second change is
    // started.
    if (!switching) toNextScene(kSceneLogin);
}

void BattleScene::responseResultEvent(int cmd, const Json::Value& reply) {
    awaitingReply = false;
    if (answered) {
        gLogAlwaysf("WARNING @ [BattleScene] --- a second answer to result message {}: not applied", cmd);
        return;
    }
    // Set before the outcome is looked at, so a refusal also counts as the answer and a later copy
    // cannot open the dialog over it.
    answered = true;
    closeQuitQuestion();
    if (JsonAccess::getInt(reply, "result") != 0) {
        // The central reaction has told the player; once its box is closed a finished battle has
        // nothing left to show.
        gLogAlwaysf("FAILED @ [BattleScene] --- result {} for {}", JsonAccess::getInt(reply, "result"), cmd);
        // Only a flag is set here, because the box may still be open; update() watches it and
        // leaves.
        homeAfterBox = true;
        return;
    }
    if (cmd == CMD_PVP_RESULT || cmd == CMD_PVE_RESULT || cmd == CMD_WORLD_BOSS_RESULT) {
        showDialog(kBattleResultDialog);
        // Looked up by name to learn whether the dialog really opened; without it the player would
        // be left on a finished battle.
        Dialog* dialog = getDialogByName(kBattleResultDialog);
        if (!dialog) {
            goHome("no result dialog");
            return;
        }
        BattleSceneSeams::call(BattleSceneSeams::resultDialog().initParams, "BattleResultDialog::initParams",
                               dialog, reply);
        // Fired after the dialog has been given the reply, so listeners find it already filled.
        EventManager::getInstance()->onEvent(EVENT_TYPE_BATTLE_END);
        return;
    }
    // The tutorial step has no dialog to show; its listeners only learn that the battle has ended.
    if (cmd == CMD_SET_GUIDE_STEP) EventManager::getInstance()->onEvent(EVENT_TYPE_BATTLE_END);
}

void BattleScene::onExit() {
    // In this order, so the next battle starts with fresh managers and a fresh engine.
    Singleton<BHerosManager>::release();
    Singleton<BSoldiersManager>::release();
    Singleton<BArmySoldiersManager>::release();
    Singleton<BBossManager>::release();
    Singleton<BSkillsManager>::release();
    Singleton<BattleMapManager>::release();
    Singleton<BBuildingsManager>::release();
    // Released by its registered name, since this code does not use the class itself.
    SceneRegistry::releaseOne("BDropsManager");
    Singleton<BuffStatesManager>::release();
    Singleton<BattleEngine>::release();
    // The base exit runs after the releases, so nothing it triggers may rely on a battle manager's
    // old state.
    Scene::onExit();
    TextureCache::getInstance()->dumpCachedTextureInfo();
}
