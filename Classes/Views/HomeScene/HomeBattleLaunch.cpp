// The home scene's battle handlers: campaign, raid and world boss.

#include "Views/HomeScene/HomeBattleLaunch.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/WorldBoss.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableBossDetail.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/UserDefault.h"

using namespace JsonAccess;
using namespace battlecmd;

namespace HomeBattleLaunch {
namespace {
// Hooks installed from outside, through which this code reaches the battle line-up and the level
// dialog without depending on them directly.
struct State {
    BattleSide side;
    std::function<void(Dialog*)> refresh;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// static objects are initialised.
State& state() {
    static State s;
    return s;
}
}  // namespace

void setBattleSide(BattleSide side) {
    state().side = std::move(side);
}
const BattleSide& battleSide() {
    return state().side;
}
void setLevelDialogRefresh(std::function<void(Dialog*)> refresh) {
    state().refresh = std::move(refresh);
}
// A null dialog is ignored, so the result of a lookup by name can be passed straight in.
void refreshLevelDialog(Dialog* level) {
    if (level) HomeSceneSeams::call(state().refresh, "the level dialog's refresh", level);
}

}  // namespace HomeBattleLaunch

// Assigning an empty State drops both the battle side and the refresh hook, so they have to be
// installed again afterwards.
GAME_JOIN_RESET("HomeBattleLaunch", [] { HomeBattleLaunch::state() = {}; });

namespace {
using HomeBattleLaunch::battleSide;
using HomeSceneSeams::call;

void initSoldiers(const Json::Value& reply, int group) {
    call(battleSide().initBSoldierInfos, "the battle soldiers' line-up", reply, group);
}
// This hook takes the group before the reply, the reverse of the soldier hooks.
void initBuildings(const Json::Value& reply, int group) {
    call(battleSide().initBattleBuildingInfos, "the battle buildings' line-up", group, reply);
}
void initArmySoldiers(const Json::Value& reply, int group) {
    call(battleSide().initArmySoldierInfos, "the battle army-support soldiers", reply, group);
}

float addition(const Json::Value& reply, unsigned i) {
    return static_cast<float>(toDouble(element(getArray(reply, "additions"), i)));
}

// Returns null after logging when no boss is current; the callers then send nothing more, which
// ends the launch.
WorldBoss* currentBoss(int cmd) {
    WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    if (!boss)
        gLogf(eLogScene, "FAILED @ [HomeScene] --- boss launch reply {} without a current world boss", cmd);
    return boss;
}
}  // namespace

// Fills group 0, the player's side, from a configuration reply. It has to run before
// askBattleHeroes, which reads the hero list set here and adds to the counter cleared here.
void HomeScene::battleOwnLineup(const Json::Value& reply) {
    BHerosManager::getInstance()->initBattleHero(reply, 0);
    initBuildings(reply, 0);
    initSoldiers(reply, 0);
    call(battleSide().setArmyAddRates, "the battle army-support rates", addition(reply, 0),
         addition(reply, 1), addition(reply, 2));
    // A new chain starts counting here, so an earlier chain whose hero detail failed leaves
    // nothing behind.
    _nWaitHeroInfoNum = 0;
}

// Asks for the detail of each hero in the group and adds each request to _nWaitHeroInfoNum. The
// count is added to, not set, so two groups can share one wait: 3 own heroes and 2 rivals make 5.
// The replies go to the given handler, which should pass them to battleHeroDetail.
void HomeScene::askBattleHeroes(int group, void (HomeScene::*handler)(int, const Json::Value&)) {
    BHerosManager* heroes = BHerosManager::getInstance();
    const int n = heroes->getBattleHeroSizeByType(group);
    if (n == 0)
        gLogf(eLogScene, "FAILED @ [HomeScene] --- battle group {} has no hero; no detail asked", group);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    for (int i = 0; i < n; ++i) {
        HeroInfo* hero = heroes->getBattleHeroInfoByIndex(group, i);
        // An empty slot must not be counted, as no reply would ever bring the counter back down
        // for it.
        if (!hero) continue;
        ++_nWaitHeroInfoNum;
        net->AddCmd(CMD_ASK_HERO_INFO)->AddParam("hid", hero->id);
        send(handler);
    }
}

// Collects the replies to askBattleHeroes and launches the battle on the last one. With 5
// requests, the first four replies only store their hero and lower the counter; the fifth brings
// it to 0 and goes on to the battle scene. The order in which they arrive does not matter.
void HomeScene::battleHeroDetail(const Json::Value& reply, int battleType, bool campaignEnemy) {
    BHerosManager::getInstance()->setHeroInfoByJson(reply);
    // A detail nobody waits for (a chain already launched) launches nothing a second time.
    if (_nWaitHeroInfoNum <= 0) {
        gLogf(eLogScene, "FAILED @ [HomeScene] --- hero detail {} outside a launch", getInt64(reply, "hid"));
        return;
    }
    --_nWaitHeroInfoNum;
    if (_nWaitHeroInfoNum > 0) return;
    GlobleManager::getInstance()->setBattleType(static_cast<BattleType>(battleType));
    engine::UserDefault::getInstance()->flush();
    // Attributes are worked out only now, since they need the details of all the heroes asked for.
    BHerosManager::getInstance()->countAttriAndSetToBattlObj(campaignEnemy);
    call(battleSide().setArmyExist, "the battle's army flag", ArmyManager::getInstance()->getArmyId() > 0);
    gLogAlwaysf("OK @ [HomeScene] --- battle type {} launched", battleType);
    // The scene change comes last, after the battle type, attributes and army flag are in place.
    toNextScene(kSceneBattleTransfer);
}

// Prepares the enemy side of a campaign battle from the level reply, before the player starts it.
// That is why the campaign launch chain below only fetches the player's own line-up.
void HomeScene::battleLevelInfo(const Json::Value& reply) {
    PVEManager* pve = PVEManager::getInstance();
    pve->setPVERewardInfo(reply);
    pve->setPVE_costPower(getInt(reply, "costPower"));
    call(battleSide().initEnemyBSoldierInfos_PVE, "the campaign enemy soldiers", reply);
    BHerosManager::getInstance()->initEnemyBattleHeros_PVE(reply);
    call(battleSide().initBattleBuildingInfosForPVE, "the campaign enemy buildings", 1, reply);
    // The reward, cost and enemy data are stored before the dialog is shown, and the refresh
    // follows because it needs the dialog to be found by name.
    showDialog(kPVEInfoDialogName);
    HomeBattleLaunch::refreshLevelDialog(getDialogByName(kPVEInfoDialogName));
}

// Runs the campaign chain: the configuration reply sets the player's line-up and asks for hero
// details, and the last detail launches. Replies with a positive id belong to someone else and are
// skipped.
void HomeScene::responseEvent_Battle_PVE(int cmd, const Json::Value& reply) {
    // Holds a reference so that the scene outlives this call even if a step, such as the change of
    // scene, releases it.
    engine::RefPtr<HomeScene> keep(this);
    const long long id = getInt64(reply, "id");
    switch (cmd) {
        case CMD_MINE_GROUP_SUPPORT_INFO:
            if (id <= 0) initArmySoldiers(reply, 0);
            break;
        case CMD_GET_FIGHT_CONFIGURATION:
            if (id > 0) break;
            battleOwnLineup(reply);
            askBattleHeroes(0, &HomeScene::responseEvent_Battle_PVE);
            break;
        case CMD_ASK_HERO_INFO:
            battleHeroDetail(reply, ePveBattleType, true);
            break;
        default:
            break;
    }
}

// Runs the player-versus-player chain. The player's own configuration comes first, its reply
// triggers the request for the rival's, and only the rival's reply asks for hero details.
void HomeScene::responseEvent_Battle_PVP(int cmd, const Json::Value& reply) {
    engine::RefPtr<HomeScene> keep(this);
    const long long id = getInt64(reply, "id");
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    switch (cmd) {
        case CMD_MINE_GROUP_SUPPORT_INFO:
            // The two support replies share this handler: "id" tells whose they are.
            initArmySoldiers(reply, id <= 0 ? 0 : 1);
            break;
        case CMD_GET_FIGHT_CONFIGURATION:
            if (id <= 0) {
                battleOwnLineup(reply);
                // The rival is asked for only once the own line-up is stored, so when the rival's
                // reply arrives both hero groups are ready.
                ZQSocketManager::getInstance()
                    ->AddCmd(CMD_GET_FIGHT_CONFIGURATION)
                    ->AddParam("id", config->getRivalDetail().id);
                send(&HomeScene::responseEvent_Battle_PVP);
                break;
            }
            BHerosManager::getInstance()->initBattleHero(reply, 1);
            initBuildings(reply, 1);
            initSoldiers(reply, 1);
            call(HomeSceneSeams::battle().setArmyIconID, "the battle army icon", 1,
                 config->getEnemyBattleConfigurationInfo().icon);
            // Both groups are asked for together so that the counter covers them all. Had the own
            // heroes been requested one reply earlier, their details could have brought it to 0
            // and launched the battle before the rival's heroes were counted.
            askBattleHeroes(0, &HomeScene::responseEvent_Battle_PVP);
            askBattleHeroes(1, &HomeScene::responseEvent_Battle_PVP);
            break;
        case CMD_ASK_HERO_INFO:
            battleHeroDetail(reply, ePvpBattleType, false);
            break;
        default:
            break;
    }
}

// Runs the world-boss chain: the attack reply asks for the boss's present state, that reply asks
// for the army support and the player's line-up, and the line-up reply asks for the hero details
// that launch the battle.
void HomeScene::responseEvent_Battle_BOSS(int cmd, const Json::Value& reply) {
    engine::RefPtr<HomeScene> keep(this);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    switch (cmd) {
        case CMD_WORLD_BOSS_ATTACK: {
            WorldBoss* boss = currentBoss(cmd);
            if (!boss) break;
            net->AddCmd(CMD_WORLD_BOSS_TREND)->AddParam("id", boss->id);
            send(&HomeScene::responseEvent_Battle_BOSS);
            break;
        }
        case CMD_WORLD_BOSS_TREND: {
            // Looked up again rather than kept from the attack reply, because the current boss may
            // have changed or gone while the request was under way.
            WorldBoss* boss = currentBoss(cmd);
            if (!boss) break;
            // The boss starts the battle from what is left of it; its row's "hp" stays the maximum.
            boss->setTrendInfoByJson(reply);
            BBossManager* bosses = BBossManager::getInstance();
            bosses->setBossInfo(boss->id);
            // The current hp is set only when a stat row was found for the boss; without one the
            // problem is logged and the chain carries on.
            if (bosses->getBossInfo())
                bosses->setBossCurrentHp(boss->hp);
            else
                gLogf(eLogScene, "FAILED @ [HomeScene] --- world boss {} has no stat row", boss->id);
            BattleEngine::getInstance()->setDamageAdditionPercent(boss->hurtRate);
            bosses->setBossRemainTime(static_cast<float>(boss->timeLeft));
            // The support reply is not counted by the launch, which waits for hero details alone.
            // It is requested ahead of the configuration that leads to them.
            net->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
            send(&HomeScene::responseEvent_Battle_BOSS);
            net->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", 0);
            send(&HomeScene::responseEvent_Battle_BOSS);
            break;
        }
        case CMD_MINE_GROUP_SUPPORT_INFO:
            initArmySoldiers(reply, 0);
            break;
        case CMD_GET_FIGHT_CONFIGURATION:
            battleOwnLineup(reply);
            // Only group 0 is asked for, as the opponent is the boss set up above and not a group
            // of heroes.
            askBattleHeroes(0, &HomeScene::responseEvent_Battle_BOSS);
            break;
        case CMD_ASK_HERO_INFO:
            battleHeroDetail(reply, eWorldBossBattleType, false);
            break;
        default:
            break;
    }
}
