// The home scene's reply handlers.

#include <algorithm>
#include <limits>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/RankingManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/NetCommands.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmySupportDialog.h"
#include "Views/Dialogs/HomeResurgenceDialog.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Dialogs/SoldiersInstituteDialog.h"
#include "Views/HomeScene/HomeBattleLaunch.h"
#include "Views/HomeScene/HomeMapLayer.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Dialog.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/NotificationCenter.h"
#include "platform/Analytics.h"

using namespace JsonAccess;

namespace {
// The rise and the fall share this distance, so a bobbing storage is back at its starting place
// after one cycle of two 3-second moves.
constexpr float kStorageBobHeight = 25.0f;
constexpr float kStorageBobSeconds = 3.0f;

// Gates the analytics calls in these handlers. On any other server the game state changes in the
// same way, but nothing is reported.
bool analyticsOn() {
    return UserManager::getInstance()->isOuterNet();
}

// Books the whole amount as the price of one item and uses that item up at once, so none stays in
// stock on the analytics side. Callers check analyticsOn() first.
void spent(const char* item, int amount) {
    TDCCItem::onPurchase(item, 1, amount);
    TDCCItem::onUse(item, 1);
}

// Reads the balance held on the client. Handlers that report spending call it before the reply is
// applied, because afterwards the old balance is gone.
int finance(int kind) {
    return FinancesManager::getInstance()->getResouceNum(kind);
}
// Replaces the balance with an absolute value. Replies that carry a new total use this, while
// changes by an amount go through setResouceNumEx.
void setFinance(int kind, int value) {
    FinancesManager::getInstance()->setResouceNum(kind, value);
}

// The notification carries a name and no data, so the manager must be filled before this is
// called; listeners have to fetch what they show from there.
void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

// The legion camp the cool-down replies speak of; null (and a log line) when the city has none.
LegionCampBuilding* legionCamp(int cmd) {
    // The cast gives null both when the city has no such building and when the building is of
    // another class, so one test covers both cases.
    auto* camp = dynamic_cast<LegionCampBuilding*>(
        BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingLegionCamp));
    if (!camp)
        gLogf(eLogBuilding, "FAILED @ [HomeScene] --- reply {} for a legion camp the city does not have",
              cmd);
    // May be null, so callers put their camp steps under a test and still carry out the manager's
    // part of the reply.
    return camp;
}
}  // namespace

// For replies that expect their dialog to exist: a failed lookup is logged and null is returned.
// Where a dialog may well be absent, the handlers call getDialogByName directly and stay quiet.
Dialog* HomeScene::dialogNamed(const char* name) {
    Dialog* d = getDialogByName(name);
    if (!d) gLogf(eLogDialog, "FAILED @ [HomeScene] --- no dialog {}", name);
    return d;
}

// Main entry for the scene's replies. Simple ones go straight into their manager and the rest to
// an on... helper. Several cases send a follow-up request with this same method as its handler, so
// one reply can start a chain: the army check leads to army info, which comes back here. A
// non-zero result is dropped before any state changes.
void HomeScene::responseEvent(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) return;
    // Holds a reference to the scene until the method returns, so a handler that leads to the
    // scene being released does not leave the code running on a destroyed object.
    engine::RefPtr<HomeScene> keep(this);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    switch (cmd) {
        // These commands share onBuildingReply, which finds the building and decides whether the
        // scene has work beyond the city's own.
        case CMD_BUILDING_DETAIL:
        case CMD_GET_MAIN_BUILDING_DETAIL:
        case CMD_BUILDING_UPGRADE:
        case CMD_BUILDING_SPEED_UP:
        case CMD_BUILDING_CANCEL:
        case CMD_COLLECT_RESOURCE:
            onBuildingReply(cmd, reply);
            break;
        case CMD_SOLDIER_RESEARCH_LIST:
            if (auto* d = dynamic_cast<SoldiersInstituteDialog*>(getDialogByName(kSoldiersInstituteDialog))) {
                // The list is stored under the building id the dialog holds, before the dialog
                // builds its view and is shown. Showing it earlier would present the previous
                // content.
                SoldiersManager::getInstance()->initInstituteSoldierListAndCDList(
                    d->getCurSoldierBuildingsID(), reply);
                d->createSoldierInstituteUi();
                showDialog(kSoldiersInstituteDialog);
            } else {
                gLogf(eLogDialog, "FAILED @ [HomeScene] --- no dialog {}", kSoldiersInstituteDialog);
            }
            break;
        case CMD_RESEARCH_SPEED_UP:
            onResearchSpeedUp(reply);
            break;
        case CMD_SOLDIERS_ARMY_LIST:
            SoldiersManager::getInstance()->initSoldiersToArmy(reply);
            break;
        case CMD_EQUIP_LIST:
            EquipManager::getInstance()->createEquipList(reply);
            break;
        case CMD_HERO_LIST: {
            // The list has to be stored first: the detail replies requested below look their hero
            // up in it and are dropped when the id is not there.
            HerosManager::getInstance()->setHeroInfoByJson(reply);
            const Json::Value& heroes = reply["heros"];
            // A reply with no hero array ends here. Indexing a const Json value by an absent key
            // yields null, which is not an array.
            if (!heroes.isArray()) break;
            for (Json::ArrayIndex i = 0; i < heroes.size(); ++i) {
                // One request goes out per listed hero, so ten heroes mean ten CMD_ASK_HERO_INFO
                // replies, each handled by the next case on its own.
                net->AddCmd(CMD_ASK_HERO_INFO)->AddParam("hid", getInt64(heroes[i], "id"));
                send(&HomeScene::responseEvent);
            }
            break;
        }
        case CMD_ASK_HERO_INFO:
            // The reply is matched by hero id rather than by arrival order, so details may come
            // back in any sequence.
            if (HeroInfo* hero = HerosManager::getInstance()->getHeroInfoById(getInt64(reply, "hid")))
                hero->setHeroDetailByJson(reply, false);
            else
                gLogf(eLogScene, "FAILED @ [HomeScene] --- detail of hero {} that is not listed",
                      getInt64(reply, "hid"));
            break;
        case CMD_CHECK_HAVE_ARMY:
        case CMD_MINE_ARMY:
        case CMD_MINE_GROUP_SUPPORT_INFO:
        case CMD_SUPPORT_SOLDIER_CDTIME:
        case CMD_CLEAR_SUPPORT_CD:
            onArmyReply(cmd, reply);
            break;
        case CMD_RANKING_LIST:
            RankingManager::getInstance()->setByJsonDataInRankDetailList(reply);
            // Listeners redraw from the manager, so the notification follows the store.
            post("show rank");
            break;
        case CMD_BATTLE_REPORT_LIST:
            // Type 0 fills the defence list and type 1 the attack list, each with its own
            // notification. Another type changes nothing.
            if (getInt(reply, "type") == 0) {
                BattleReportManager::getInstance()->setByJsonDataInDefendList(reply);
                post("show report1");
            } else if (getInt(reply, "type") == 1) {
                BattleReportManager::getInstance()->setByJsonDataInAttackList(reply);
                post("show report2");
            }
            break;
        case CMD_BATTLE_REPORT_HINT:
            // Status 0 raises the hint flag and shows the HUD marker; status 1 lowers the flag and
            // makes no HUD call here.
            if (getInt(reply, "status") == 0) {
                BattleReportManager::getInstance()->setisShowHint(true);
                HomeSceneSeams::call(HomeSceneSeams::hud().showReportMarker, "the HUD's new-report marker");
            } else if (getInt(reply, "status") == 1) {
                BattleReportManager::getInstance()->setisShowHint(false);
            }
            break;
        case CMD_RESURGENCE:
            // Any status but 0 stops here, so neither the dialog nor the hint request below
            // happens.
            if (getInt(reply, "status") != 0) break;
            if (auto* d = dynamic_cast<HomeResurgenceDialog*>(dialogNamed(kHomeResurgenceDialog))) {
                d->setResurgenceInfo(reply);
                showDialog(kHomeResurgenceDialog);
            }
            // Sent whether or not the dialog was found. The answer arrives in the
            // CMD_BATTLE_REPORT_HINT case above.
            net->AddCmd(CMD_BATTLE_REPORT_HINT)->AddParam("type", 1)->AddParam("status", 0);
            send(&HomeScene::responseEvent);
            break;
        case CMD_NOTICE:
            onNotice(reply);
            break;
        case CMD_LOGIN_REWARD_INFO:
            ActivityManager::getInstance()->setLoginRewardDetailByJson(reply);
            // The dialog opens after the reward details are stored, so it can read them from the
            // manager.
            showLoginDialog();
            break;
        case CMD_SIGN_IN_INFO:
            ActivityManager::getInstance()->setSignInInfoByJson(reply);
            break;
        case CMD_SIGN_IN_CONTINUES_INFO:
            ActivityManager::getInstance()->setContinuesInfoByJson(reply);
            break;
        case CMD_BUY_POWER:
            onBuyPower(reply);
            break;
        case CMD_FIND_RIVAL:
            onFindRival(reply);
            break;
        case CMD_GET_FIGHT_CONFIGURATION:
            onFightConfiguration(reply);
            break;
        case CMD_WORLD_BOSS_LIST:
            WorldBossManager::getInstance()->setBossListByJson(reply);
            // The list is stored in either case; the HUD is asked to resend only when the scene
            // was entered with the world-boss flag set.
            if (_bFromWorldBoss)
                HomeSceneSeams::call(HomeSceneSeams::hud().resendWorldBossList, "the HUD's world-boss list");
            break;
        default:
            break;
    }
}

// Routes a building reply. The city's request object does the shared work, and this method adds
// what belongs to the scene. The main building's detail is passed on before the id lookup, so it
// does not depend on the reply naming a known building.
void HomeScene::onBuildingReply(int cmd, const Json::Value& reply) {
    BuildingsManager* manager = BuildingsManager::getInstance();
    HomeCityRequests* city = manager->requests();
    if (cmd == CMD_GET_MAIN_BUILDING_DETAIL) {
        city->responseEvent(cmd, reply);
        // Runs after the city has taken the reply, so the bar is redrawn from the updated state.
        HomeSceneSeams::call(HomeSceneSeams::pve().refreshPower, "the campaign map's power bar");
        return;
    }
    // Re-sent requests after a reconnection may name a building this visit does not have.
    engine::RefPtr<Building> b(manager->getBuildingByBuildId(getInt64(reply, "id")));
    // The RefPtr also keeps the building alive through the handlers below, even if the city lets
    // go of it while the reply is applied.
    if (!b) {
        gLogf(eLogBuilding,
              "FAILED @ [HomeScene] --- reply {} names building {} that the city does not have; ignored", cmd,
              getInt64(reply, "id"));
        return;
    }
    // Starting an upgrade and buying its finish need extra scene steps, and those helpers call the
    // city themselves. Detail, cancel and collect replies go to the city alone. Passing an upgrade
    // on here as well would apply it twice.
    if (cmd == CMD_BUILDING_UPGRADE)
        onUpgradeStarted(b.get(), reply);
    else if (cmd == CMD_BUILDING_SPEED_UP)
        onSpeedUpFinished(b.get(), reply);
    else
        city->responseEvent(cmd, reply);
}

// Applies a started upgrade in three stages: remember the old balances, let the city apply the
// reply, then correct the state for a building that needed no time and report what was spent.
void HomeScene::onUpgradeStarted(Building* b, const Json::Value& reply) {
    hideDialog();
    // These balances must be read before the city applies the reply and overwrites them. With 5000
    // gold here and 4200 in the reply, 800 is reported as spent; read later, the difference would
    // be 0.
    const int gold = finance(eFinancesGold);
    const int crystal = finance(eFinancesCrystal);
    const int magic = finance(eFinancesMagicCrystal);
    const int rune = finance(eFinancesRune);
    // Times, status, bubble, resources, the worker and the event.
    BuildingsManager::getInstance()->requests()->responseEvent(CMD_BUILDING_UPGRADE, reply);
    // The remaining time is the one the city has just set. Zero or less means there is nothing to
    // wait for, so the status goes back to normal and the progress bar is hidden.
    if (b->getRemainTime() <= 0) {
        b->setBuildingStatus(eBuildingStatus_normal, false);
        gLogf(eLogBuilding, "{}", "eBuildingStatus_normal");
        b->setProccessBarVisible(false);
        // Built at once: the worker taken for it is free again.
        setFinance(eFinancesWorker, finance(eFinancesWorker) + 1);
    } else {
        gLogf(eLogBuilding, "{}", "eBuildingStatus_update");
    }
    // The clock and the marker are touched just for the selected building; an upgrade reply for
    // another one leaves them alone.
    if (BuildingsManager::getInstance()->getCurBuilding() == b) {
        b->setSpriteclock(false, 1);
        // At level 0 the first construction is under way, so the not-built sign is hidden. The
        // marker pointer may be null and is tested first.
        if (b->getLevel() == 0 && b->getNotBuiltMarker()) b->getNotBuiltMarker()->setVisible(false);
    }
    if (analyticsOn()) {
        // The first argument of gToRune picks the resource: 0 gold, 1 crystal, 2 magic crystal.
        // Runes are already in the reported unit and need no conversion.
        spent("建筑【建造/升级】消耗黄金（折算成符石）", gToRune(0, gold - getInt(reply, "gold")));
        spent("建筑【建造/升级】消耗水晶（折算成符石）", gToRune(1, crystal - getInt(reply, "crystal")));
        spent("建筑【建造/升级】消耗魔晶（折算成符石）", gToRune(2, magic - getInt(reply, "magicCrystal")));
        spent("建筑【建造/升级】消耗符石", rune - getInt(reply, "rune"));
    }
}

// Completes a construction whose remaining time was paid for. The city does the common part; this
// adds the spending report before it and the first-level effects after it.
void HomeScene::onSpeedUpFinished(Building* b, const Json::Value& reply) {
    BuildingsManager* manager = BuildingsManager::getInstance();
    // Must come before the city's handler, which sets the new rune balance. With 300 runes held
    // and 260 in the reply, 40 is reported.
    if (analyticsOn()) spent("建筑【建造/升级】加速消耗符石", finance(eFinancesRune) - getInt(reply, "rune"));
    // The city finishes the level as a timer that runs out does: runes, the worker back, level,
    // status, the detail request, the main camp's and factory's follow-ups, the tutorial events and
    // the completion event. What only a bought finish does follows.
    manager->requests()->responseEvent(CMD_BUILDING_SPEED_UP, reply);
    // Runs the selection setter again when this building is the selected one. A different
    // selection is left as it is.
    if (manager->getCurBuilding() == b) manager->setCurBuilding(b);
    // The level is read after the city has raised it, so 1 means the first construction has just
    // finished. Later upgrades stop here, which also keeps a second endless bob from being added
    // to the same storage.
    if (b->getLevel() != 1) return;
    if (b->getBuildingType() == eBuildingStorage) {
        // Moves up 25 and back down 25, three seconds each way, and repeats for as long as the
        // node keeps the action. Both moves are relative, so the distances must cancel out or the
        // storage would drift.
        auto* up =
            engine::EaseSineIn::create(engine::MoveBy::create(kStorageBobSeconds, {0, kStorageBobHeight}));
        auto* down = engine::EaseSineInOut::create(
            engine::MoveBy::create(kStorageBobSeconds, {0, -kStorageBobHeight}));
        b->runAction(engine::RepeatForever::create(engine::Sequence::create(up, down)));
    } else if (b->getBuildingType() == eBuildingBarracks) {
        // A first barracks is announced through soldier type 0, using that row's name and its head
        // icon for level 1. Without the row there is nothing to announce, so the method logs and
        // ends.
        const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(0);
        if (!row) {
            gLogf(eLogBuilding, "FAILED @ [HomeScene] --- no institute row of soldier type 0");
            return;
        }
        UserManager::getInstance()->addNewBuildOrSoldierInfo(
            LanguageManager::getInstance()->getStrByID(row->des),
            SoldiersInstituteInfo::atLevel(row->picHeadIconNames, 1));
    }
}

// Finishes the research of the selected institute. The institute is taken from the current
// selection, not from the reply, so a selection that is not an institute skips the level and queue
// steps, while the runes are still updated.
void HomeScene::onResearchSpeedUp(const Json::Value& reply) {
    Building* selected = BuildingsManager::getInstance()->getCurBuilding();
    auto* institute = dynamic_cast<SoldiersInstituteBuilding*>(selected);
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    if (institute) {
        // A reference to the institute's own queue, not a copy: the clears further down affect it,
        // so the front entry has to be used before them.
        std::vector<SoldierType>& queue = institute->getCDInstitutingSoldiers();
        // The type at the front gains one level, for example from 3 to 4. An empty queue raises
        // nothing, and the test also keeps front() from being called on an empty vector.
        if (!queue.empty())
            soldiers->setSoldierCurLevel(queue.front(), soldiers->getSoldierCurLevel(queue.front()) + 1);
        institute->setSpriteclock(false, 1);
        // The research queue is held twice, in the manager under the institute's id and in the
        // building itself. Both are cleared so that neither still shows a running research.
        soldiers->clearAllCDInstitutingSoldiersAndAllRemainTimes(institute->getId());
        institute->clearAllCDSoldiersAndRemainTimes();
    } else {
        gLogf(eLogBuilding, "FAILED @ [HomeScene] --- research speed-up without a selected institute");
    }
    if (analyticsOn()) TDCCTalkingDataGA::onEvent("士兵", {{"加速研究完士兵次数", "1"}});
    // The reply gives the new rune total rather than the cost, so it replaces the balance.
    setFinance(eFinancesRune, getInt(reply, "rune"));
    if (auto* d = dynamic_cast<SoldierProductDialog*>(getDialogByName(kSoldierProductDialog)))
        d->updateCurProductingSoldierInfo();
}

// Handles the player's army and the support cool-down. Joining the chain starts with
// CMD_CHECK_HAVE_ARMY, whose id is stored and later used to tell the player's own army from the
// enemy's.
void HomeScene::onArmyReply(int cmd, const Json::Value& reply) {
    ArmyManager* army = ArmyManager::getInstance();
    ZQSocketManager* net = ZQSocketManager::getInstance();
    const auto& battle = HomeSceneSeams::battle();
    switch (cmd) {
        case CMD_CHECK_HAVE_ARMY: {
            const long long parid = getInt64(reply, "parid");
            // An id of 0 means the player belongs to no army: the corps chat is emptied and no
            // army requests follow.
            if (parid == 0) {
                ChatManager::getInstance()->clearCorpsChat();
                return;
            }
            // Stored before the requests go out, because the CMD_MINE_ARMY reply is compared with
            // this id.
            army->insertArmyId(parid);
            net->AddCmd(CMD_MINE_ARMY)->AddParam("parid", parid);
            send(&HomeScene::responseEvent);
            // Id 0 asks for the player's own support soldiers; the reply handler below tests for
            // the same 0.
            net->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
            send(&HomeScene::responseEvent);
            cmdGetSupportSoldier_CDTime();
            return;
        }
        case CMD_MINE_ARMY:
            // The same command brings either side's army. A matching id updates the player's army
            // and icon slot 0; any other id sets slot 1 and leaves the stored army untouched.
            if (getInt64(reply, "parid") == army->getArmyId()) {
                army->setArmyInfoByJsonData(reply);
                HomeSceneSeams::call(battle.setArmyIconID, "the battle's army icon", 0,
                                     getInt(reply, "icon"));
            } else {
                HomeSceneSeams::call(battle.setArmyIconID, "the battle's army icon", 1,
                                     getInt(reply, "icon"));
            }
            return;
        case CMD_MINE_GROUP_SUPPORT_INFO:
            gLogf(eLogScene, "army group user id = {}", getInt64(reply, "id"));
            // Id 0 is the player's own group and goes into the manager. Any other id belongs to
            // the opponent and is handed to the battle.
            if (getInt64(reply, "id") == 0)
                army->setMineGroupSupportSoldierListByJsonData(reply);
            else
                HomeSceneSeams::call(battle.initEnemyArmySoldierInfos, "the battle's enemy army soldiers",
                                     reply);
            return;
        case CMD_SUPPORT_SOLDIER_CDTIME:
            // The manager parses the reply first, since the camp's value is then read back from
            // it. Without a camp the manager still has the new time.
            army->setApplicationCDTimeByJsonData(reply);
            if (LegionCampBuilding* camp = legionCamp(cmd))
                camp->setCDTime(static_cast<float>(army->getApplicationCDTime()));
            return;
        // responseEvent forwards five commands and four have cases above, so this branch stands
        // for the fifth. Another command added to that group needs its own case here, or it would
        // clear the cool-down and overwrite the runes.
        default: {  // CMD_CLEAR_SUPPORT_CD
            army->clearApplicationCDTime();
            setFinance(eFinancesRune, getInt(reply, "rune"));
            // The support cool-down never took a worker, so none comes back.
            if (LegionCampBuilding* camp = legionCamp(cmd)) {
                camp->setCDTime(0);
                camp->setBuildingStatus(eBuildingStatus_normal, false);
            }
            // The button is refreshed last, once the cool-down and runes it may depend on are up
            // to date.
            if (auto* d = dynamic_cast<ArmySupportDialog*>(getDialogByName(kArmySupportDialog)))
                d->refreshBtn_support();
            return;
        }
    }
}

// Applies a power purchase. The new power comes from the reply as a total, while the price comes
// from the constant table and the rune balance in the reply is not read.
void HomeScene::onBuyPower(const Json::Value& reply) {
    const int price = TableConstant::getInstance()->getNumById(kBuyPowerRuneConstant);
    if (analyticsOn()) {
        TDCCTalkingDataGA::onEvent("体力购买次数", {{"体力购买次数", "1"}});
        spent("购买体力消耗符石", price);
    }
    UserManager* user = UserManager::getInstance();
    user->setCurPower(getInt(reply, "power"));
    // Counts down the purchases the player has left, by one per successful reply.
    user->setBuyPowerCount(user->getBuyPowerCount() - 1);
    // Passed as a change, not a total: a price of 50 goes in as -50.
    FinancesManager::getInstance()->setResouceNumEx(eFinancesRune, -price, -1);
    HomeSceneSeams::call(HomeSceneSeams::pve().refreshPower, "the campaign map's power bar");
}

// First half of the raid search: stores the rival, then asks for that rival's battle
// configuration. The answer comes through responseEvent to onFightConfiguration, which opens the
// raid dialog.
void HomeScene::onFindRival(const Json::Value& reply) {
    UserManager::getInstance()->clearUserStateStatus();
    // A reference into the manager, so filling it here updates the stored rival, and the id used
    // in the request below is the new one.
    RivalDetail& rival = BattleConfigurationManager::getInstance()->getRivalDetail();
    rival.setByJsonData(reply);
    // Set before the request is sent, since the configuration reply is sorted by this flag.
    _bRequestEnemyConfig = true;
    ZQSocketManager::getInstance()->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", rival.id);
    send(&HomeScene::responseEvent);
}

// One command delivers both the player's own and the rival's configuration, and the side is not
// read from the reply. The flag set by onFindRival decides which library entry is filled.
void HomeScene::onFightConfiguration(const Json::Value& reply) {
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    if (!_bRequestEnemyConfig) {
        config->setBattleConfigurationInfoToLib(reply);
        return;
    }
    config->setEnemyBattleConfigurationInfoToLib(reply);
    // The rival's configuration is stored even when the dialog is absent. With a dialog, the panel
    // is filled before it is shown.
    if (Dialog* d = dialogNamed(kPvpBattleConfigDialog)) {
        HomeSceneSeams::call(HomeSceneSeams::dialogs().initPvpBattleConfigUi, "the raid rival panel", d);
        showDialog(kPvpBattleConfigDialog);
    }
}

// Handles the campaign replies: level details go to battleLevelInfo, and the level list rebuilds
// the map. Other commands are ignored.
void HomeScene::responseEvent_PVE(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) return;
    engine::RefPtr<HomeScene> keep(this);
    if (cmd == battlecmd::CMD_PVE_LEVEL_INFO) {
        battleLevelInfo(reply);
        return;
    }
    if (cmd != CMD_PVE_LEVEL_LIST) return;
    // The level list is stored before the buttons are built from it, and the tutorial step runs
    // after that, when the buttons it may point at exist.
    PVEManager::getInstance()->setPVELevelList(reply);
    HomeSceneSeams::call(HomeSceneSeams::pve().initLevelAndChapterButtons, "the campaign map's buttons");
    HomeSceneSeams::call(HomeSceneSeams::scriptRunner(), "the tutorial script", std::string("runTeachStep"));
    // Back from a campaign battle: the campaign map opens again.
    if (GlobleManager::getInstance()->getBattleType() == ePveBattleType)
        HomeSceneSeams::call(HomeSceneSeams::pve().showLayer, "the campaign map's showLayer");
}

// The campaign map is told that the claim succeeded; the reply's content is not passed on. A
// failed result or another command does nothing.
void HomeScene::responseEvent_PVE_Reward(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0 || cmd != CMD_GET_PVE_CHAPTER_REWARD) return;
    HomeSceneSeams::call(HomeSceneSeams::pve().getChapterReward, "the campaign map's chapter reward");
}

// Follows the current task: CMD_GET_CUR_TASK loads and shows it, and CMD_TASK_REWARD pays a
// pending claim and empties it. The HUD is updated from the manager's task throughout.
void HomeScene::responseEvent_Task(int cmd, const Json::Value& reply) {
    TaskManager* tasks = TaskManager::getInstance();
    // A reference to the manager's task, so setTaskInfo and ClearTaskInfo below change what later
    // lines in this method read.
    TaskInfo& task = tasks->getCurTask();
    const auto& hud = HomeSceneSeams::hud();
    if (getInt(reply, "result") != 0) {
        if (cmd == CMD_GET_CUR_TASK) gLogf(eLogScene, "this no has this Task ");
        if (cmd == CMD_TASK_REWARD) {
            gLogf(eLogScene, " this Task Get Error");
            // The claim is over: pushed tasks must not wait for it any longer.
            tasks->setClaimPending(false);
        }
        return;
    }
    if (cmd == CMD_GET_CUR_TASK) {
        // A negative id means there is no current task, so the button is hidden and the stored
        // task is left alone.
        if (getInt64(reply, "id") < 0) {
            HomeSceneSeams::call(hud.hideTaskButton, "the HUD's task button");
            return;
        }
        HomeSceneSeams::call(hud.openTaskLine, "the HUD's task toggle");
        task.setTaskInfo(reply);
        // Brings the shown progress level with the new task before the HUD redraws, so it starts
        // from this task's count and not the last one's.
        tasks->setShownProgress(task.complated);
        HomeSceneSeams::call(hud.updateTaskProcess, "the HUD's task progress");
        // With 5 of 5 done the award tip appears; with 3 of 5 the text takes its unfinished colour
        // instead.
        if (task.complated == task.target)
            HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", true);
        else
            HomeSceneSeams::call(hud.updateContentFontColor, "the HUD's task colour", false);
        return;
    }
    if (cmd != CMD_TASK_REWARD) return;
    // The pending flag guards the payout. It is lowered at the end of this block, so a second
    // reward reply for the same claim finds it false and adds nothing.
    if (tasks->isClaimPending()) {
        // The HUD line and the completion report need the task's details, so they come before the
        // task is cleared.
        HomeSceneSeams::call(hud.showTaskInfoOnHome, "the HUD's task line");
        if (analyticsOn()) TDCCMission::onCompleted(fmt::format("任务Mid＝{}_Id＝{}", task.mid, task.id));
        FinancesManager* f = FinancesManager::getInstance();
        static const char* const kRewardNames[] = {"任务奖励－黄金", "任务奖励－水晶", "任务奖励－魔晶",
                                                   "任务奖励－符石"};
        // The order must match both task.reward and kRewardNames: index 0 is gold, 1 crystal, 2
        // magic crystal, 3 runes.
        const int kinds[] = {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal, eFinancesRune};
        for (std::size_t i = 0; i < 4; ++i) {
            // A reward list shorter than four counts as 0 for the rest. With {100, 50} the player
            // gets 100 gold and 50 crystal, and nothing of the other two.
            const int amount = i < task.reward.size() ? task.reward[i] : 0;
            f->setResouceNumEx(kinds[i], amount, -1);
        }
        // Hero souls come with a hero: the last argument names it, where the plain resources above
        // pass -1.
        f->setResouceNumEx(eFinancesHeroSoul, task.soulCount, task.heroSoul);
        if (analyticsOn()) {
            for (std::size_t i = 0; i < 4; ++i)
                TDCCVirtualCurrency::onReward(i < task.reward.size() ? task.reward[i] : 0, kRewardNames[i]);
        }
        // Cleanup follows the payout and the reports, because both read the amounts from the task
        // that is cleared here.
        HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", false);
        tasks->setShownProgress(0);
        task.ClearTaskInfo();
        tasks->setClaimPending(false);
    }
    // Reached with or without a pending claim. The -1 test keeps a task whose count and target are
    // both -1 from passing as finished.
    if (task.complated != -1 && task.complated == task.target)
        HomeSceneSeams::call(hud.setGetAwardTip, "the HUD's award tip", true);
}

// Stores activity replies in their managers and keeps the matching HUD controls in step. Unknown
// commands and failed results change nothing.
void HomeScene::responseEvent_Activity(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) return;
    ActivityManager* activity = ActivityManager::getInstance();
    const auto& hud = HomeSceneSeams::hud();
    switch (cmd) {
        case CMD_FIRST_PAY_INFO:
            // The offer's button shows while it is open (0 not bought, 1 to claim); 2 is taken.
            if (HomeUILayer* ui = HomeScene::_pHomeUILayer) {
                const int status = getInt(reply, "status");
                if (status == 2)
                    ui->hideFirstPayButton();
                else if (status == 0 || status == 1)
                    ui->showFirstPayButton();
            }
            activity->setFistyPayInfoByJson(reply);
            break;
        case CMD_PAY_STORE_INFO:
            UserManager::getInstance()->setPayStoreInfo(reply);
            break;
        case CMD_ACTIVITY_RACE_INFO:
            // Any non-zero status counts as a running race; the rate is stored with it in either
            // case.
            activity->setRaceInfo(getInt(reply, "status") != 0, getFloat(reply, "race"));
            break;
        case CMD_ONLINE_REWARD_INFO:
            activity->setOnlineRewardDetailByJson(reply);
            // With no detail or no steps left there is nothing to count towards, so the HUD is
            // refreshed with false. Storing the reply first makes the test see the new state.
            if (!activity->getOnlineRewardDetail() || activity->getOnlineRewardDetail()->steps.empty())
                HomeSceneSeams::call(hud.refreshOnlineReward, "the HUD's online reward", false);
            break;
        case CMD_ONLINE_REWARD_GET:
            HomeSceneSeams::call(hud.getOnlineReward, "the HUD's online reward claim");
            break;
        case CMD_QUE_AND_ANS_INFO:
            activity->setQueAndAnsInfoByJson(reply);
            break;
        default:
            break;
    }
}

namespace {

// A value the reply names, else the one the production dialog keeps. A key of the wrong type
// reads -1, which names no barracks, soldier type or count.
long long replyOr(const Json::Value& reply, const char* key, long long kept) {
    // A null value counts as absent. If the dialog keeps 20, a reply without "count" gives 20, one
    // with 5 gives 5, and one with a text there gives -1.
    if (member(reply, key).isNull()) return kept;
    return getInt64(reply, key, -1);
}

// Checks that an id from a reply or from the dialog really names a barracks. Null covers both an
// unknown id and a building of another class, and callers return on it before changing any queue.
BarracksBuilding* barracksNamed(long long id) {
    auto* barracks =
        dynamic_cast<BarracksBuilding*>(BuildingsManager::getInstance()->getBuildingByBuildId(id));
    if (!barracks)
        gLogf(eLogHomeSoldier, "FAILED @ [HomeScene] --- production reply for barracks {}, which is not ours",
              id);
    return barracks;
}

// Used when nothing is left in production, after a cancel that empties the queue and after a
// bought finish. The bar must be hidden along with the status change.
void barracksIdle(BarracksBuilding* barracks) {
    barracks->setBuildingStatus(eBuildingStatus_normal, false);
    barracks->setProccessBarVisible(false);
}

}  // namespace

// Fills the soldier managers without opening or refreshing a dialog. The same commands have
// dialog-driven handling in responseEvent and responseEvent_SoldierProduct.
void HomeScene::responseEvent_Other(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) return;
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    if (cmd == CMD_SOLDIER_RESEARCH_LIST) {
        // Found by building type, so this works whatever is selected at the moment.
        Building* b = BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingSoldiersInstitute);
        if (auto* institute = dynamic_cast<SoldiersInstituteBuilding*>(b)) {
            const long long id = institute->getId();
            soldiers->setCurInstituteId(id);
            soldiers->initInstituteSoldierListAndCDList(id, reply);
            std::map<SoldierType, int>& statuses = institute->getSoldiersInstituteStatus();
            const int count = static_cast<int>(statuses.size());
            // Tries types 0 to size - 1, so four entries give 0, 1, 2 and 3. This relies on the
            // map's keys running from 0 without gaps; find() skips a type that is absent without
            // inserting it.
            for (int t = 0; t < count; ++t) {
                auto it = statuses.find(static_cast<SoldierType>(t));
                // Status 1 marks a type under research, which is put into the institute's queue.
                if (it != statuses.end() && it->second == 1) soldiers->insertCDInstitutingSoldiers(id, t, 1);
            }
        }
        // Kept outside the institute test, so the research list is stored even when the city has
        // no institute.
        soldiers->setSoldiersResearchList(reply);
    } else if (cmd == CMD_BARRACKS_PRODUCTION_LIST) {
        const long long bid = getInt64(reply, "bid");
        if (!barracksNamed(bid)) return;
        // Both managers keep a production queue for the barracks and are filled from the same
        // reply, so that they agree.
        soldiers->initSoldierCDCreatingList(bid, reply);
        BarracksManager::getInstance()->initSoldierCDCreatingList(bid, reply);
    }
}

// Asks for the production queue of the selected barracks. The reply goes to
// responseEvent_SoldierProduct, not to the main handler. The cast also fails on a null selection,
// so getId() below is reached with a real building.
void HomeScene::requestSelectedBarracksList() {
    Building* selected = BuildingsManager::getInstance()->getCurBuilding();
    if (!dynamic_cast<BarracksBuilding*>(selected)) {
        gLogf(eLogHomeSoldier, "FAILED @ [HomeScene] --- no barracks selected for its production list");
        return;
    }
    ZQSocketManager::getInstance()->AddCmd(CMD_BARRACKS_PRODUCTION_LIST)->AddParam("bid", selected->getId());
    send(&HomeScene::responseEvent_SoldierProduct);
}

// Runs soldier production. Opening the dialog is a chain: the soldier list reply requests the
// production queue, and that reply fills and shows the dialog. Produce, cancel and speed-up
// replies change the managers first, then the dialog if it shows the same barracks.
void HomeScene::responseEvent_SoldierProduct(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) {
        // Treats the production commands as one numeric range, so their values must stay together
        // between these two ends for the log line to cover them.
        if (cmd >= CMD_BARRACKS_PRODUCTION_LIST && cmd <= CMD_PRODUCTION_SPEED_UP)
            gLog(eLogHomeSoldier, "this no has Product ");
        return;
    }
    // Built when absent; the managers follow the replies whether or not it shows.
    auto* d = dynamic_cast<SoldierProductDialog*>(getDialogByName(kSoldierProductDialog));
    // Stays -1 without a dialog, which lets the fallbacks below work without testing the pointer
    // again.
    const long long keptBarracks = d ? d->_nBarracksId : -1;
    // The dialog's steps run only while it shows the barracks the reply is about.
    auto onDialog = [&](long long barracksId) { return d && barracksId == keptBarracks; };
    BarracksManager* production = BarracksManager::getInstance();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    EventManager* events = EventManager::getInstance();

    switch (cmd) {
        case CMD_SOLDIER_RESEARCH_LIST: {
            // The opener names the barracks; the selected building stands in while it has not.
            long long id = keptBarracks;
            // With neither a dialog id nor a selection the id becomes -1, and barracksNamed logs
            // it and ends the case.
            if (id < 0) {
                Building* selected = BuildingsManager::getInstance()->getCurBuilding();
                id = selected ? selected->getId() : -1;
            }
            if (!barracksNamed(id)) return;
            // The list is stored before the dialog reads it, and the production queue is requested
            // last. The dialog is shown when that second reply arrives.
            soldiers->initBarrackSoldierList(id, reply);
            if (onDialog(id)) d->initSoldierListDataWithInfo();
            requestSelectedBarracksList();
            break;
        }
        case CMD_BARRACKS_PRODUCTION_LIST: {
            const long long id = replyOr(reply, "bid", keptBarracks);
            BarracksBuilding* barracks = barracksNamed(id);
            if (!barracks) return;
            // The manager takes the queue before the dialog test, so it stays right when the
            // player has moved on to another barracks.
            production->initSoldierCDCreatingList(id, reply);
            if (!onDialog(id)) return;
            // With soldiers already in production the running entry is refreshed; otherwise the
            // production list is built anew for this barracks.
            if (production->isCreatingSoldierCurBarrackByBarracksBuilding(barracks)) {
                d->updateCurProductingSoldierInfoForAccelerate();
            } else {
                d->createProductingSoldierList(barracks);
                d->refreshSoldierProductView();
            }
            d->JugeCanProductType();
            d->initProductAccelerateData(0);
            // Shown after all its parts are filled, and the event follows so that listeners find
            // the dialog open.
            showDialog(kSoldierProductDialog);
            events->onEvent(EVENT_TYPE_SOLDIERS_CD_LIST);
            break;
        }
        case CMD_PRODUCE_SOLDIER: {
            // The reply may leave out what was ordered. The dialog's remembered type and number
            // then stand in; without a dialog they become -1 and 0, which the check below rejects.
            const long long id = replyOr(reply, "bid", keptBarracks);
            const long long type = replyOr(reply, "type", d ? d->_nProductSoldierType : -1);
            const long long count = replyOr(reply, "count", d ? d->_nProductSoldierNum : 0);
            if (!barracksNamed(id)) return;
            // The upper bound protects the cast to int below: a count of 3000000000 does not fit a
            // 32-bit int and is refused instead of wrapping.
            if (!isSoldierType(static_cast<int>(type)) || count <= 0 ||
                count > std::numeric_limits<int>::max()) {
                gLogf(eLogHomeSoldier,
                      "FAILED @ [HomeScene] --- produce reply of {} soldiers of type {} ignored", count,
                      type);
                return;
            }
            // The queue grows whether or not the dialog is open. The dialog steps after it deal
            // with resources, the speed-up data and the view.
            production->insertCDCreatingSoldiers(id, static_cast<int>(type), static_cast<int>(count));
            if (onDialog(id)) {
                d->changeSoldierProductResNum(eProductingSoldierResTake);
                d->initProductAccelerateData(0);
                d->addSoldierProduct(static_cast<int>(type));
                d->refreshSoldierProductView();
            }
            events->onEvent(EVENT_TYPE_REQ_SOLDIER_CREATE);
            break;
        }
        case CMD_CANCEL_SOLDIER: {
            const long long id = replyOr(reply, "bid", keptBarracks);
            const long long type = replyOr(reply, "type", d ? d->_nCancleSoldierType : -1);
            const long long count = replyOr(reply, "count", d ? d->_nCancleSoldierNum : 0);
            BarracksBuilding* barracks = barracksNamed(id);
            if (!barracks) return;
            if (!isSoldierType(static_cast<int>(type)) || count <= 0 ||
                count > std::numeric_limits<int>::max()) {
                gLogf(eLogHomeSoldier,
                      "FAILED @ [HomeScene] --- cancel reply of {} soldiers of type {} ignored", count, type);
                return;
            }
            // Carries the cancelled types from the first call to the second, which takes their
            // times out of the list. The two calls cannot be swapped.
            std::vector<SoldierType> removed;
            production->specialdeleteCDCreatingSoldiers(id, static_cast<int>(type), removed,
                                                        static_cast<int>(count));
            gLogf(eLogHomeSoldier,
                  "------------------------------------------(SoldierType)pProduct->_nCancleSoldierType = "
                  "{},pProduct->_nCancleSoldierNum = {}",
                  type, count);
            production->deleteCDCreatingSoldiersCDTimeList(barracks, removed);
            if (onDialog(id)) {
                d->changeSoldierProductResNumWhenCancle(reply);
                d->subSoldierProduct(static_cast<int>(type));
                d->refreshSoldierProductView();
                // Forgets the finished cancel. Should another cancel reply come without type and
                // count, it falls back to -1 and 0 and is ignored rather than cancelling the same
                // soldiers again.
                d->_nCancleSoldierNum = 0;
                d->_nCancleSoldierType = -1;
            }
            // Counted after the removal: with 30 queued and 10 cancelled, 20 remain and the
            // barracks keeps working. It goes idle when nothing is left.
            if (production->getCDCreatingSoldiersTotalNum(id) == 0) barracksIdle(barracks);
            break;
        }
        case CMD_PRODUCTION_SPEED_UP: {
            const long long id = replyOr(reply, "bid", keptBarracks);
            BarracksBuilding* barracks = barracksNamed(id);
            if (!barracks) return;
            // The soldiers enter the army before the production queue is cleared, since the clear
            // drops the record of what was being made.
            soldiers->insertAllCDSoldiersToArmy(id);
            barracksIdle(barracks);
            production->clearAllCDCreatingSoldiersAndAllRemainTimes(id);
            if (onDialog(id)) {
                d->cLearBufferPooldataForAccelate();
                d->addSpeedSoldierProduct();
                d->updateCurProductingSoldierInfoForAccelerate();
            }
            // A reply without the amount leaves the runes as they are rather than at 0.
            if (!member(reply, "rune").isNull()) setFinance(eFinancesRune, getInt(reply, "rune"));
            events->onEvent(EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE);
            break;
        }
        case CMD_SOLDIERS_ARMY_LIST:
            // Unlike the same command in responseEvent, this one goes on to request the selected
            // barracks' queue, so the production dialog is refreshed after the army list changes.
            soldiers->initSoldiersToArmy(reply);
            requestSelectedBarracksList();
            break;
        default:
            break;
    }
}
