/*
 * Sends the home city's commands to the server and applies the replies to buildings, finances and
 * the army. A command is put together with AddCmd and AddParam and then sent, with responseEvent
 * as the receiver that picks the handler by command number. Handlers look the building up by the
 * id in the reply and have to cope with one that is not on the map. Opening a legion camp is a
 * chain of three requests, each sent from the reply to the one before and held together by
 * armyChain. Commands without a handler here go to the scene's reply hook.
 */
#include "Logic/Home/Buildings/HomeCityRequests.h"

#include <algorithm>
#include <utility>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingStateMachine.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/Levels.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Slider.h"

using namespace JsonAccess;

namespace {
// One static shared by all HomeCityRequests objects, so hooks set once serve each of them until
// the game-join reset empties it.
HomeCityRequests::SceneRequests& sceneRequests() {
    static HomeCityRequests::SceneRequests r;
    return r;
}
}  // namespace

GAME_JOIN_RESET("HomeCityRequests scene requests", [] { sceneRequests() = {}; });

void HomeCityRequests::setSceneRequests(SceneRequests requests) {
    sceneRequests() = std::move(requests);
}

HomeCityRequests* HomeCityRequests::create() {
    return engine::makeAutoreleased<HomeCityRequests>();
}

void HomeCityRequests::send(bool deliverOnError) {
    ZQSocketManager::getInstance()->SendCommand(this, &HomeCityRequests::responseEvent, deliverOnError);
}

void HomeCityRequests::ackBuildingDetailById(long long id) {
    ZQSocketManager::getInstance()->AddCmd(CMD_BUILDING_DETAIL)->AddParam("id", id);
    send(false);
}

void HomeCityRequests::cmdGetMainBuildingDetail(int level) {
    // A scene hook that returns true has taken the request over and nothing is sent; without a
    // hook, or when it returns false, the command goes out from here.
    if (const auto& scene = sceneRequests().mainBuildingDetail; scene && scene(level)) return;
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_MAIN_BUILDING_DETAIL)->AddParam("mainLevel", level);
    send(false);
}

void HomeCityRequests::cmdGetSelfFightConfiguration() {
    if (const auto& scene = sceneRequests().selfFightConfiguration; scene && scene()) return;
    selfFightConfiguration = true;
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", 0);
    send(false);
}

void HomeCityRequests::cmdGetSupportSoldier_CDTime() {
    ZQSocketManager::getInstance()->AddCmd(CMD_SUPPORT_SOLDIER_CDTIME);
    send(false);
}

void HomeCityRequests::cmdCollectResource(long long id) {
    ZQSocketManager::getInstance()->AddCmd(CMD_COLLECT_RESOURCE)->AddParam("id", id);
    send(true);
}

void HomeCityRequests::cmdCheckHaveArmy() {
    armyChain = true;
    ZQSocketManager::getInstance()->AddCmd(CMD_CHECK_HAVE_ARMY);
    send(false);
}

void HomeCityRequests::openBuildingDialog() {
    showDialogOnRunningScene(kHomeBuildingInfoDialog);
}

void HomeCityRequests::responseEvent(int cmd, const Json::Value& reply) {
    // Held for the whole reply: a handler below may release the manager that owns this object.
    engine::RefPtr<HomeCityRequests> keep(this);
    // Any result other than 0 ends the handling here. A failed step of the army chain also drops
    // the flag, so the chain stops without opening the dialog.
    if (getInt(reply, "result") != 0) {
        if (cmd == CMD_CHECK_HAVE_ARMY || cmd == CMD_ARMY_GET_WELFARE || cmd == CMD_MINE_GROUP_SUPPORT_INFO)
            armyChain = false;
        return;
    }
    switch (cmd) {
        case CMD_BUILDING_DETAIL:
            onDetail(reply);
            break;
        case CMD_GET_MAIN_BUILDING_DETAIL:
            onMainBuildingDetail(reply);
            break;
        case CMD_BUILDING_UPGRADE:
            onUpgrade(reply);
            break;
        case CMD_BUILDING_SPEED_UP:
            onSpeedUp(reply);
            break;
        case CMD_BUILDING_CANCEL:
            onCancel(reply);
            break;
        case CMD_COLLECT_RESOURCE:
            onCollect(reply);
            break;
        case CMD_CHECK_HAVE_ARMY:
        case CMD_ARMY_GET_WELFARE:
        case CMD_MINE_GROUP_SUPPORT_INFO:
            onArmyChain(cmd, reply);
            break;
        default:
            if (cmd == CMD_GET_FIGHT_CONFIGURATION) selfFightConfiguration = false;
            // The reply to the support cool-down request also ends up here, as it has no case
            // above.
            if (const auto& hook = BuildingsManager::homeHooks().sceneReply) hook(cmd, reply);
            break;
    }
}

namespace {
Building* replyBuilding(const Json::Value& reply) {
    Building* b = BuildingsManager::getInstance()->getBuildingByBuildId(getInt64(reply, "id"));
    if (!b)
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- reply names building {} that is not on the map",
              getInt64(reply, "id"));
    return b;
}

// The reply carries totals, not changes, so they replace the stored amounts.
void setResources(const Json::Value& reply) {
    FinancesManager* f = FinancesManager::getInstance();
    f->setResouceNum(eFinancesGold, getInt(reply, "gold"));
    f->setResouceNum(eFinancesCrystal, getInt(reply, "crystal"));
    f->setResouceNum(eFinancesMagicCrystal, getInt(reply, "magicCrystal"));
    f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
}

// Workers are counted by change instead: -1 when an upgrade is accepted, +1 when it is cancelled.
void addWorkers(int delta) {
    FinancesManager* f = FinancesManager::getInstance();
    f->setResouceNum(eFinancesWorker, f->getResouceNum(eFinancesWorker) + delta);
}
}  // namespace

void HomeCityRequests::onDetail(const Json::Value& reply) {
    Building* b = replyBuilding(reply);
    if (!b || !b->getDetail()) return;
    b->getDetail()->setByJsonData(reply);
    if (BuildingsManager::getInstance()->getCurBuilding() != b) b->checkCurBuildingOutputSate();
    // The reply has just brought the server's own production time, so the local count starts again
    // at 0.
    b->setLocalProductionClock(0);
}

void HomeCityRequests::onMainBuildingDetail(const Json::Value& reply) {
    BuildingsManager* manager = BuildingsManager::getInstance();
    const int level = manager->getMainCampLevel();
    const int top = manager->getMaxLevel(eBuildingMainCamp);
    const int mainLevel = getInt(reply, "mainLevel");
    // Separate tests rather than else branches: when the next level is also the highest, one reply
    // has to fill both slot 1 and slot 2.
    if (mainLevel == level) manager->setMainBuildingInfo(reply, 0);
    if (mainLevel == nextLevel(level)) manager->setMainBuildingInfo(reply, 1);
    if (mainLevel == top) manager->setMainBuildingInfo(reply, 2);
}

void HomeCityRequests::onUpgrade(const Json::Value& reply) {
    Building* b = replyBuilding(reply);
    if (!b) return;
    const float time = getFloat(reply, "costTime");
    // Stored before the switch to Update, whose update would otherwise find no time left and fall
    // straight back to normal.
    b->setRemainTime(time);
    // No build time means the step is done at once, so the level rises here and Update is not
    // entered. Otherwise the timer runs and finishLevelStep raises the level later.
    if (time <= 0) {
        b->setLevel(nextLevel(b->getLevel()));
        b->playAniLevelUp();
    } else {
        b->setBuildingStatus(eBuildingStatus_update, true);
        b->setProccessBarVisible(true);
    }
    b->setCollectVisible(false);
    b->setCheckCountdown(-1);
    setResources(reply);
    addWorkers(-1);
    EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_BUILD_UPDATE);
}

void HomeCityRequests::onSpeedUp(const Json::Value& reply) {
    Building* b = replyBuilding(reply);
    // Stored before the building is checked, so the rune total is taken over even when the
    // building is not on the map.
    FinancesManager::getInstance()->setResouceNum(eFinancesRune, getInt(reply, "rune"));
    if (!b) return;
    // The timer's completion frees the worker, raises the level and asks for the new detail.
    b->setRemainTime(0);
    b->finishLevelStep();
}

void HomeCityRequests::onCancel(const Json::Value& reply) {
    Building* b = replyBuilding(reply);
    setResources(reply);
    if (!b) return;
    addWorkers(1);
    // The timer stops with the build, so a cancelled build never completes on its own.
    b->setRemainTime(0);
    b->setProccessBarVisible(false);
    // Level 0 means it was never built, so it returns to the unlocked look with its marker; a
    // higher level goes back to normal. The status is set first because the icon is chosen from
    // it.
    if (b->getLevel() == 0) {
        b->setBuildingStatus(eBuildingStatus_unlock, true);
        b->setBuildNotOpenStatusIcon();
    } else {
        b->setBuildingStatus(eBuildingStatus_normal, true);
    }
}

void HomeCityRequests::onCollect(const Json::Value& reply) {
    Building* b = replyBuilding(reply);
    if (!b) return;
    const int value = getInt(reply, "value");
    b->setLastCollectedAmount(value);
    // The detail may be missing, in which case only the remainder is skipped and the collected
    // amount is still booked.
    if (b->getDetail()) b->getDetail()->remain = getInt(reply, "remain");
    BuildingsManager::getInstance()->dealCollectedValue(b, value);
    b->setLocalProductionClock(0);
    b->showCollectEffect();
}

void HomeCityRequests::onArmyChain(int cmd, const Json::Value& reply) {
    // Replies that arrive while no chain is running, for instance after a failed step cleared the
    // flag, are dropped.
    if (!armyChain) return;
    ArmyManager* army = ArmyManager::getInstance();
    switch (cmd) {
        case CMD_CHECK_HAVE_ARMY: {
            const long long parid = getInt64(reply, "parid");
            // A parid of 0 ends the chain after its first step: the dialog opens directly and no
            // further army data is asked for.
            if (parid == 0) {
                armyChain = false;
                openBuildingDialog();
                return;
            }
            army->insertArmyId(parid);
            ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_GET_WELFARE);
            send(false);
            return;
        }
        case CMD_ARMY_GET_WELFARE:
            army->setAwardByJsonData(reply);
            ZQSocketManager::getInstance()->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
            send(false);
            return;
        // The last step, since CMD_MINE_GROUP_SUPPORT_INFO is the only other command responseEvent
        // passes in. The dialog opens without waiting for the reply to the cool-down request sent
        // just before it.
        default:
            army->setMineGroupSupportSoldierListByJsonData(reply);
            armyChain = false;
            cmdGetSupportSoldier_CDTime();
            openBuildingDialog();
            return;
    }
}
