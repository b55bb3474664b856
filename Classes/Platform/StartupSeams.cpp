/*
 * Installs the callbacks through which scenes, managers, purchases and the plug-in channel reach
 * one another. wireAll() only stores lambdas and calls the wiring of other modules; the lambdas
 * capture nothing and look up the singleton or running scene when they are invoked, so they see
 * the state of that moment. The reset hook withdraws a number of these callbacks, and wireAll()
 * has to run again before they work.
 */
#include "Platform/StartupSeams.h"

#include <string>
#include <vector>

#include "Logic/Battle/BattleSeamsWiring.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Script/ScriptScreensWiring.h"
#include "Logic/Script/ScriptWiring.h"
#include "Net/Charge.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/BattleScene/BattleResultDialog.h"
#include "Views/BattleScene/BattleWiring.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeWiring.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/LoginScene/SplashScene.h"
#include "Views/LoginScene/UpdateLayer.h"
#include "Views/PVE/PVEWiring.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/SceneRegistry.h"

// Null or empty values take the place of the stored callbacks. The login hooks of PluginChannel
// and the Platform handler, which wireAll() also sets, are not touched here.
GAME_JOIN_RESET("StartupSeams", [] {
    SceneRegistry::registerScene(kSceneSplash, nullptr);
    SceneRegistry::registerLoginScene(nullptr);
    LoginScene::setUpdateLayerFactory({});
    SceneRegistry::registerScene(kSceneHome, nullptr);
    SceneRegistry::setScriptHooks({}, {});
    Charge::setFirstPurchaseHook({});
    HerosManager::setLineUpSource({});
    HerosManager::setMainCampLevelSource({});
    EquipManager::setWeaponsFactoryLevelSource({});
    PluginChannel::setRoleSource({});
});

void StartupSeams::wireAll() {
    SceneRegistry::registerScene(kSceneSplash, []() -> Scene* { return SplashScene::create(); });
    SceneRegistry::registerLoginScene([](bool reloadMode, bool needUpdate) -> Scene* {
        return LoginScene::create(reloadMode, needUpdate);
    });
    LoginScene::setUpdateLayerFactory([]() -> ::Layer* { return UpdateLayer::create(); });
    registerLoginDialogs();
    PluginChannel::LoginSceneHooks login;
    // A plug-in's login result can arrive when no login scene is running; it is then dropped.
    login.pluginLoggedIn = [](const std::string& msg) {
        if (LoginScene* scene = LoginScene::running()) scene->onPluginLoggedIn(msg);
    };
    // The scene, its layer and the button may each be absent, so each is checked before the next
    // is asked for. If one is missing, nothing is shown.
    login.showStartButton = [] {
        if (LoginScene* scene = LoginScene::running())
            if (LoginLayer* layer = scene->getLoginLayer())
                if (Button* start = layer->getStartButton()) start->setVisible(true);
    };
    // Both hooks must be filled in before this line, because login is moved away here.
    PluginChannel::setLoginSceneHooks(std::move(login));
    // The end of the intro video asks the profile of the login scene that is running.
    Platform::setAskUserInfoHandler([] {
        if (LoginScene* scene = LoginScene::running()) scene->askUserInfo();
    });
    registerHomeDialogs();
    registerBattleDialogs();
    SceneRegistry::registerScene(kSceneHome, []() -> Scene* { return HomeScene::create(); });
    HomeWiring::wireAll();
    BattleSeamsWiring::wireAll();
    PVEWiring::wireAll();
    BattleWiring::wireAll();

    Charge::setFirstPurchaseHook([] { ActivityManager::getInstance()->markFirstPayBought(); });
    // Copies just the hero ids, in the order of the battle configuration. With no heroes there the
    // list is empty.
    HerosManager::setLineUpSource([] {
        std::vector<long long> ids;
        for (const sPrewarHeroInfo& h :
             BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes)
            ids.push_back(h.id);
        return ids;
    });
    HerosManager::setMainCampLevelSource([] { return BuildingsManager::getInstance()->getMainCampLevel(); });
    // Gives -1 when there is no weapons factory, which keeps that case apart from a factory whose
    // level is 0.
    EquipManager::setWeaponsFactoryLevelSource([] {
        const Building* factory =
            BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingWeaponsFactory);
        return factory ? factory->getLevel() : -1;
    });
    PluginChannel::setRoleSource([] {
        const UserManager* user = UserManager::getInstance();
        PluginGameRole role;
        role.uid = user->getUid();
        role.nickname = user->getNickName();
        role.level = user->getLevel();
        // Without a current server, serverName keeps the default of PluginGameRole while the other
        // fields are still filled.
        if (const ServerInfo* server = user->getCurServerInfo()) role.serverName = server->name;
        return role;
    });

    ScriptWiring::wireAll();
    ScriptScreensWiring::wireAll();
}
