/*
 * Fills the callback tables through which the home scene, the HUD's dialog code, the buildings
 * manager and the city requests reach one another. wireAll builds each table with a local function
 * and hands it to its owner through a setter. The callbacks hold no HUD or scene pointer: they
 * look one up at the moment of the call, so the tables can be filled before any home screen
 * exists. Dialogs arrive as base pointers and are cast to the concrete type before use.
 */
#include "Views/HomeScene/HomeWiring.h"

#include <utility>
#include <vector>

#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Dialogs/HomePvpBattleConfigDialog.h"
#include "Views/Dialogs/ResourceDetails.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/HomeScene/HomeUIDialogHooks.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "engine/MenuItem.h"

namespace {

// Runs fn on the HUD of the home scene while there is one.
template <class Fn>
std::function<void()> onHud(Fn fn) {
    // Only fn is stored in the closure. The HUD pointer is read again on each call, so a replaced
    // HUD is picked up without wiring again, and a call made without one does nothing and tells
    // the caller nothing.
    return [fn] {
        if (HomeUILayer* hud = HomeScene::_pHomeUILayer) fn(hud);
    };
}
template <class Fn>
std::function<void(bool)> onHudBool(Fn fn) {
    return [fn](bool on) {
        if (HomeUILayer* hud = HomeScene::_pHomeUILayer) fn(hud, on);
    };
}

void initPayStore(Dialog* d) {
    // A dynamic_cast of null gives null, so a missing dialog and one of the wrong type both end in
    // the log branch, and the name is read only when d exists.
    if (auto* store = dynamic_cast<HomePayStoreDialog*>(d))
        store->initPayStoreUi();
    else
        gLogAlwaysf("FAILED @ [HomeWiring] --- the dialog named {} is not the rune shop",
                    d ? d->getName() : std::string());
}

void initRivalPanel(Dialog* d) {
    if (auto* panel = dynamic_cast<HomePvpBattleConfigDialog*>(d))
        panel->initPvpBattleConfigUi();
    else
        gLogAlwaysf("FAILED @ [HomeWiring] --- the dialog named {} is not the raid rival panel",
                    d ? d->getName() : std::string());
}

HomeSceneSeams::Hud hudSeams() {
    HomeSceneSeams::Hud h;
    h.create = [] {
        HomeUILayer* hud = HomeUILayer::create();
        // The same object fills both members. The other HUD callbacks do not use this result; they
        // go through HomeScene::_pHomeUILayer and stay silent until that is set.
        return HomeSceneSeams::HudLayer{hud, hud};
    };
    h.hideTaskButton = onHud([](HomeUILayer* hud) {
        // The toggle and the panel are checked separately, so a missing one does not leave the
        // other on screen.
        if (auto* toggle = hud->getTaskToggle()) toggle->setVisible(false);
        if (auto* panel = hud->getTaskPanel()) panel->setVisible(false);
    });
    h.updateTaskProcess = onHud([](HomeUILayer* hud) { hud->updateTaskProcess(); });
    h.setGetAwardTip = onHudBool([](HomeUILayer* hud, bool on) { hud->setGetAwardTip(on); });
    h.updateContentFontColor = onHudBool([](HomeUILayer* hud, bool on) { hud->updateContentFontColor(on); });
    h.openTaskLine = onHud([](HomeUILayer* hud) {
        engine::MenuItemToggle* toggle = hud->getTaskToggle();
        if (!toggle) return;
        // The index changes before the handler is called, so onButton_target receives a toggle
        // that is already in its second state.
        toggle->setSelectedIndex(1);
        hud->onButton_target(toggle);
    });
    h.showTaskInfoOnHome = onHud([](HomeUILayer* hud) { hud->showTaskInfoOnHome(); });
    // The wrappers above pass at most a bool, so this one tests the HUD itself. The c_str()
    // pointer is valid only while content lives.
    h.reSetNoticeLabel = [](const std::string& content, float seconds) {
        if (HomeUILayer* hud = HomeScene::_pHomeUILayer) hud->reSetNoticeLabel(content.c_str(), seconds);
    };
    h.showReportMarker = onHud([](HomeUILayer* hud) {
        if (engine::Node* marker = hud->getReportMarker()) marker->setVisible(true);
    });
    h.refreshOnlineReward = onHudBool([](HomeUILayer* hud, bool on) { hud->refreshOnlineReward(on); });
    h.getOnlineReward = onHud([](HomeUILayer* hud) { hud->getOnlineReward(); });
    h.resendWorldBossList = onHud([](HomeUILayer* hud) {
        ZQSocketManager* net = ZQSocketManager::getInstance();
        // The command is added first and then sent with the HUD as target and responseJumpButton
        // as its handler. Without a HUD nothing is sent, because onHud skips the whole body.
        net->AddCmd(HomeUILayer::kCmdWorldBossList);
        net->SendCommand(hud, &HomeUILayer::responseJumpButton, false);
    });
    return h;
}

HomeUIDialogHooks hudDialogHooks() {
    HomeUIDialogHooks h;
    h.initPayStoreUi = initPayStore;
    h.initPvpBattleConfigUi = initRivalPanel;
    // The rewards are raw pointers that this callback takes over. A ResourceDialog receives them
    // by move; otherwise they are deleted here, so the caller must not use them afterwards. With
    // three rewards and a null dialog, the log reports 3 and all three are freed.
    h.setResource = [](UnModalDialog* d, std::vector<ResourceDetails*> rewards) {
        if (auto* dialog = dynamic_cast<ResourceDialog*>(d)) {
            dialog->setResource(std::move(rewards));
            return;
        }
        gLogAlwaysf("FAILED @ [HomeWiring] --- no reward dialog for {} rewards", rewards.size());
        for (ResourceDetails* r : rewards) delete r;
    };
    return h;
}

BuildingsManager::HomeHooks cityHooks() {
    BuildingsManager::HomeHooks h;
    h.magicResShow = onHudBool([](HomeUILayer* hud, bool on) { hud->magicResShow(on); });
    h.setNemSoliderInfoOrBuilding = [](int value) {
        if (HomeUILayer* hud = HomeScene::_pHomeUILayer) hud->setNemSoliderInfoOrBuilding(value);
    };
    h.hudNode = []() -> engine::Node* { return HomeScene::getHudLayer(); };
    // Replies go to the running scene, not the HUD. One that arrives after the player has left is
    // expected, so it is logged as OK and dropped.
    h.sceneReply = [](int cmd, const Json::Value& reply) {
        if (HomeScene* scene = HomeScene::running())
            scene->responseEvent(cmd, reply);
        else
            gLogf(eLogScene, "OK @ [HomeWiring] --- reply {} for the home scene outside it; dropped", cmd);
    };
    return h;
}

HomeCityRequests::SceneRequests citySceneRequests() {
    HomeCityRequests::SceneRequests r;
    r.selfFightConfiguration = [] {
        HomeScene* scene = HomeScene::running();
        if (scene) scene->cmdGetSelfFightConfiguration();
        // The result tells the caller whether a scene was there to make the request. False means
        // nothing was asked; true says nothing about the reply.
        return scene != nullptr;
    };
    r.mainBuildingDetail = [](int level) {
        HomeScene* scene = HomeScene::running();
        if (scene) scene->cmdGetMainBuildingDetail(level);
        return scene != nullptr;
    };
    return r;
}

}  // namespace

void HomeWiring::wireAll() {
    HomeSceneSeams::setHud(hudSeams());
    HomeSceneSeams::Dialogs dialogs;
    // The same two initialisers also go into the HUD's dialog hooks, so a dialog is set up alike
    // whether the scene or the HUD opens it.
    dialogs.initPayStoreUi = initPayStore;
    dialogs.initPvpBattleConfigUi = initRivalPanel;
    HomeSceneSeams::setDialogs(std::move(dialogs));
    setHomeUIDialogHooks(hudDialogHooks());
    BuildingsManager::setHomeHooks(cityHooks());
    HomeCityRequests::setSceneRequests(citySceneRequests());
}
