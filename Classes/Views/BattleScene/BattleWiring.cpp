/*
 * Connects the battle's logic and scene seams to the concrete views and managers that serve them.
 * wireAll registers the creators of the two battle scenes, then fills three groups of hooks: the
 * scene's, the HUD's and those of the dialogs that lead into a battle. The hooks capture nothing;
 * they look up the live HUD layer or a manager singleton when called, so they hold no pointer that
 * could outlive a battle. They work only once wireAll has run.
 */
#include "Views/BattleScene/BattleWiring.h"

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/Boss.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/HeroStates.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Utils/ResetRegistry.h"
#include "Views/BattleScene/BattleHudSeams.h"
#include "Views/BattleScene/BattleResultDialog.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleSceneSeams.h"
#include "Views/BattleScene/BattleTransferScene.h"
#include "Views/BattleScene/BattleUILayer.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/HomeScene/HomeBattleLaunch.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/PVE/PVEWiring.h"
#include "Views/Supports/SceneRegistry.h"

// Puts a null creator under both scene ids that wireAll fills, so wireAll has to run again before
// either can be created. The seam hooks are not touched here; a scene id added to wireAll needs
// its own line.
GAME_JOIN_RESET("BattleWiring", [] {
    SceneRegistry::registerScene(kSceneBattleTransfer, nullptr);
    SceneRegistry::registerScene(kSceneBattle, nullptr);
});

namespace {

void wireScene() {
    BattleSceneSeams::Hud hud;
    hud.create = [] {
        // Both fields refer to the same object, seen once as a layer and once through its HUD
        // interface. If creat() gives null, both are null.
        BattleSceneSeams::HudLayer created;
        BattleUILayer* layer = BattleUILayer::creat();
        created.layer = layer;
        created.hud = layer;
        return created;
    };
    // With no live HUD the answer is false, so a caller may ask before the layer exists or after
    // it is gone.
    hud.isSkillPresenting = [] {
        BattleUILayer* layer = BattleUILayer::current();
        return layer && layer->isSkillPresentation();
    };
    hud.initReadyGoInfo = [] {
        if (BattleUILayer* layer = BattleUILayer::current()) layer->InitReadyGoInfo();
    };
    BattleSceneSeams::setHud(std::move(hud));

    BattleSceneSeams::ResultDialog result;
    // The cast yields null for a null dialog or one of another type, and the reply is then dropped
    // without effect.
    result.initParams = [](Dialog* dialog, const Json::Value& reply) {
        if (auto* shown = dynamic_cast<BattleResultDialog*>(dialog)) shown->initParams(reply);
    };
    BattleSceneSeams::setResultDialog(std::move(result));

    BattleSceneSeams::Units units;
    units.createOurDoor = [] { BBuildingsManager::getInstance()->createOurDoor(); };
    units.addOurDoorToMap = [] { BBuildingsManager::getInstance()->addOurDoorToMap(); };
    units.createArmyGroup = [](int side) { BBuildingsManager::getInstance()->createArmyGroup(side); };
    units.addArmyGroupsToMap = [] { BBuildingsManager::getInstance()->addArmyGroupsToMap(); };
    units.loadAllSoldiersBeforeAndAddToMap = [] {
        BSoldiersManager::getInstance()->loadAllSoldiersBeforeAndAddToMap();
    };
    units.loadAllArmySoldiersBeforeAndAddToMap = [] {
        BArmySoldiersManager::getInstance()->loadAllArmySoldiersBeforeAndAddToMap();
    };
    units.createBoss = [] { BBossManager::getInstance()->createBoss(); };
    units.addBossToMap = [] { BBossManager::getInstance()->addBossToMap(); };
    // Does nothing when there is no boss or the boss has no state machine: a null boss makes
    // machine null, which fails the condition.
    units.bossRoar = [] {
        Boss* boss = BBossManager::getInstance()->getBoss();
        if (StateMachine* machine = boss ? boss->getStateMachine() : nullptr)
            machine->setCurStateById(eStateBossRoar, true);
    };
    units.createDropsList = [] { BDropsManager::getInstance()->createDropsList(); };
    units.addDropsToMap = [] { BDropsManager::getInstance()->addDropsToMap(); };
    units.updateDrops = [](float dt) { BDropsManager::getInstance()->update(dt); };
    BattleSceneSeams::setUnits(std::move(units));
}

void wireHud() {
    BattleHudSeams::Hooks hooks;
    hooks.armyIconId = [] { return BArmySoldiersManager::getInstance()->getArmyIconID(eBattleGroupOur); };
    hooks.isArmyExist = [] { return BArmySoldiersManager::getInstance()->isArmyExist(); };
    // The explicit conversion fixes the lambda's return type as double, whatever numeric type the
    // manager returns.
    hooks.armyExpAddRate = [] { return double(BArmySoldiersManager::getInstance()->getArmyExpAddRate()); };
    hooks.armyRobResAddRate = [] {
        return double(BArmySoldiersManager::getInstance()->getArmyRobResAddRate());
    };
    hooks.armyReputationAddRate = [] {
        return double(BArmySoldiersManager::getInstance()->getArmyReputationAddRate());
    };
    hooks.ourArmySoldiersNum = [] { return BArmySoldiersManager::getInstance()->getOurArmySoldiersNum(); };
    BattleHudSeams::set(std::move(hooks));
}

// The campaign level dialog leads to the set-up dialog in the campaign mode of its level; the
// level dialog is rebuilt whenever the launch shows it.
void wireFronts() {
    // The mode comes from the caller, but the level is read when the hook runs, so it is the one
    // current at that moment and not at wiring time.
    PVEInfoDialog::setBattleConfigModeHook([](Dialog* setUp, int mode) {
        if (auto* dialog = dynamic_cast<HomeBattleConfigDialog*>(setUp))
            dialog->setModeAndLevel(mode, GlobleManager::getInstance()->getCurPVELevel());
    });
    HomeBattleLaunch::setLevelDialogRefresh([](Dialog* level) { PVEWiring::refreshLevelDialog(level); });
}

}  // namespace

void BattleWiring::wireAll() {
    SceneRegistry::registerScene(kSceneBattleTransfer,
                                 []() -> Scene* { return BattleTransferScene::create(); });
    SceneRegistry::registerScene(kSceneBattle, []() -> Scene* { return BattleScene::create(); });
    wireScene();
    wireHud();
    wireFronts();
}
