/*
 * Takes the player from the login screen to the home scene: an optional resource update, the
 * account login, the server list, the gateway check, the game login, and then the stepwise loading
 * of the home screen's art. The order of the requests is spread over the cases of responseEvent,
 * where the handling of one reply sends the next request. Connects are asynchronous: connectThen
 * stores what is to follow, and watchConnect, polled from update, runs it when the outcome is
 * known. The same update times the awaited replies and, once the building list has set loading,
 * runs one load step per call. Reload mode leaves out the account and server part and begins by
 * asking for the user info.
 */
#include "Views/LoginScene/LoginScene.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/NetCommands.h"
#include "Net/NetEngine.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Tables/TableConstant.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/CampLayer.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {

// Hooks installed from outside, so the scene can start the update layer and the tutorial without
// knowing their types. The two flags remember that a missing hook has been logged.
struct Seams {
    std::function<::Layer*()> updateLayer;
    std::function<void()> teachStep;
    bool updateNoted = false;
    bool teachNoted = false;
};
// A static inside the function is built on first use, so the setters work even if they are called
// while other global objects are still being constructed.
Seams& seams() {
    static Seams s;
    return s;
}
// The flag is taken by reference and set on the first call, so a missing hook gives one log line
// and not one for each time it is needed.
void noteUnwired(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    gLogAlwaysf("FAILED @ [Scene] --- unwired: {}", what);
}

// The error text shown for an account reply that cannot be used ("the request failed").
constexpr int kUnusableReplyResult = -1;

ZQSocketManager* net() {
    return ZQSocketManager::getInstance();
}

// The home screen's sprite sheets, added one per load step (steps 1 to 13); the home city's
// overlays (timer bars, markers, bubbles) and its sky come with the map's animations in step 1.
constexpr const char* kHomeSheets[][2] = {
    {"newHomeAni1.plist", "newHomeCity1.plist"},
    {"newBuildingIcons1.plist", nullptr},
    {"newHeroHeadIconsSmall1.plist", nullptr},
    {"newHeroHeadIconsMiddle1.plist", nullptr},
    {"newHeroSkillIcons1.plist", nullptr},
    {"newSoldierHeadIconsSmall1.plist", nullptr},
    {"newSoldierHeadIconsMiddle1.plist", nullptr},
    {"newArmyIcon1.plist", nullptr},
    {"newEquip1.plist", nullptr},
    {"newHeroSoulStone.plist", nullptr},
    {"newBossIcons1.plist", nullptr},
    {"newHomeUI1.plist", nullptr},
    {"newHomeUI2.plist", nullptr},
};

}  // namespace

// Assigning a fresh Seams drops both hooks and clears both flags. After that the hooks must be
// installed again, or the login runs without the update and the tutorial step.
GAME_JOIN_RESET("LoginScene seams", [] { seams() = {}; });

// An empty function is accepted and counts as no factory: onEnter then logs it and goes on without
// the update.
void LoginScene::setUpdateLayerFactory(std::function<::Layer*()> factory) {
    seams().updateLayer = std::move(factory);
}

void LoginScene::setTeachStepRunner(std::function<void()> run) {
    seams().teachStep = std::move(run);
}

LoginScene::LoginScene() = default;
LoginScene::~LoginScene() = default;

// Returns an autoreleased scene, so the caller must hand it on or retain it. If init fails, the
// scene is not yet in the autorelease pool and is deleted directly.
LoginScene* LoginScene::create(bool reloadMode, bool needUpdate) {
    auto* scene = new LoginScene();
    if (!scene->init(reloadMode, needUpdate)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Both flags must be set before onEnter, which chooses its path by them. The sprite sheet is added
// here so that its frames are there when initAfterResAll builds the layers.
bool LoginScene::init(bool reload, bool update) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(reload ? kLoginReloadSheet : kLoginSheet);
    reloadMode = reload;
    needUpdate = update;
    // The way home after a battle fades in from black.
    loginReloadMode = reload;
    return Scene::init(std::string(kSceneLogin));
}

// Gives null when there is no director, no running scene, or the running scene is of another type,
// so callers must check the result.
LoginScene* LoginScene::running() {
    Director* director = Director::peekInstance();
    return director ? dynamic_cast<LoginScene*>(director->getRunningScene()) : nullptr;
}

// Builds the layers at once in reload mode, when no update is wanted, or when no update layer can
// be had. Otherwise it waits for kUpdateFinishNotice. A scene can be entered more than once, and
// layersBuilt keeps a later entry from building or logging in again.
void LoginScene::onEnter() {
    Scene::onEnter();
    UserManager::getInstance()->removeBattleResouce();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("newSplashLogo.plist");
    TextureCache::getInstance()->removeTextureForKey("newSplashLogo.pvr.ccz");
    if (layersBuilt) return;
    if (reloadMode || !needUpdate) {
        initAfterResAll(nullptr);
        return;
    }
    gLogf(eLogScene, "OK @ [Scene] --- version {}",
          UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrentVersionCode, ""));
    if (!seams().updateLayer) {
        noteUnwired(seams().updateNoted, "the resource update layer; the login goes on without the update");
        initAfterResAll(nullptr);
        return;
    }
    // Registered before the update layer is made, so a notice posted while the layer is being
    // created or added is not missed.
    NotificationCenter::getInstance()->addObserver(
        this, [this](Ref* sender) { initAfterResAll(sender); }, kUpdateFinishNotice);
    updateLayer = seams().updateLayer();
    if (updateLayer) {
        addLayer(updateLayer, 0);
    } else {
        // Without an update layer the scene does not wait for the notice, so the observer is taken
        // back and the login goes on directly.
        NotificationCenter::getInstance()->removeObserver(this, kUpdateFinishNotice);
        initAfterResAll(nullptr);
    }
}

// The observer's lambda holds a bare pointer to this scene. Removing it here keeps a late notice
// from calling into a scene that has left.
void LoginScene::onExit() {
    NotificationCenter::getInstance()->removeObserver(this, kUpdateFinishNotice);
    Scene::onExit();
    TextureCache::getInstance()->dumpCachedTextureInfo();
}

// Reached both directly from onEnter and through the finish notice. The flag is set before any
// work, so a second call returns without building a second set of layers.
void LoginScene::initAfterResAll(Ref*) {
    if (layersBuilt) return;
    layersBuilt = true;
    if (!reloadMode && updateLayer) {
        NotificationCenter::getInstance()->removeObserver(this, kUpdateFinishNotice);
        updateLayer->setVisible(false);
    }

    UserManager* user = UserManager::getInstance();
    CCUserdefaultBase64* settings = CCUserdefaultBase64::getInstance();
    // The saved name must be in UserManager before loginAccount runs below, because an empty name
    // there means asking the player for an account.
    user->setName(settings->getStringForKey_Base64(SettingsKeys::kAccountName));
    // An older build's readable copy is moved to protected storage on this read.
    user->setPassword(settings->getSecretForKey(SettingsKeys::kPassword));

    loginLayer = LoginLayer::create(reloadMode);
    if (loginLayer) addLayer(loginLayer, 0);

    const bool pluginBuild = Platform::isAndroidAnySDKVersion();
    if (!reloadMode) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCampSheet);
        campLayer = CampLayer::create();
        if (campLayer) {
            // Built hidden. Its camp index is read later, when the reply to CMD_CHOOSE_CAMP
            // arrives.
            campLayer->setVisible(false);
            addChild(campLayer, kCampLayerZOrder);
        }
    }
    if (reloadMode) {
        // No connect comes first: in reload mode the request goes out on the link that is already
        // there, and its reply leads on to the building list and the loading.
        askUserInfo();
        if (pluginBuild) PluginChannel::getInstance()->hideToolBar();
    } else if (pluginBuild) {
        PluginChannel::getInstance()->showToolBar(1);
    }
    KeepAlive::resetCounters();
    // The rest is for a fresh start: music and an account login would be wrong for a player who is
    // already logged in.
    if (reloadMode) return;

    SimpleAudio::getInstance()->playBackgroundMusic(kLoginMusic, true);
    loginAccount();
    // loginAccount has returned without doing anything on this build, so the two ways of logging
    // in do not run side by side. The plug-in's message is handled in onPluginLoggedIn.
    if (pluginBuild) {
        gLogAlways("login auto");
        PluginChannel::getInstance()->login();
    }
}

void LoginScene::showAnnouncement() {
    net()->AddCmd(CMD_ANNOUNCEMENT);
    net()->SendCommand(this, &LoginScene::responseEvent, false);
}

void LoginScene::askUserInfo() {
    net()->AddCmd(CMD_ASK_USER_INFO);
    net()->SendCommand(this, &LoginScene::responseEvent, false);
}

// The reply to this request is what starts the load steps, in reload mode as well.
void LoginScene::AskBuildingList() {
    net()->AddCmd(CMD_ASK_BUILDING_LIST);
    net()->SendCommand(this, &LoginScene::responseEvent, false);
}

// With a saved name the login is sent without asking. Otherwise the account dialog opens with its
// close button hidden, since the road cannot go on without an account.
void LoginScene::loginAccount() {
    // The user plug-in logs in on the plug-in build.
    if (Platform::isAndroidAnySDKVersion()) return;
    if (!UserManager::getInstance()->getName().empty()) {
        sendAccountLogin();
        return;
    }
    showDialog(kLoginAccountDialogName);
    if (auto* dialog = dynamic_cast<LoginAccountDialog*>(getDialogByName(kLoginAccountDialogName)))
        dialog->setCloseButtonVisivle(false);
}

// Sends whatever name and password UserManager holds, so they must be set there first. The reply
// is handled under CMD_LOGIN_ACCOUNT, the same case that serves the plug-in's login.
void LoginScene::sendAccountLogin() {
    const UserManager* user = UserManager::getInstance();
    net()
        ->AddCmd(CMD_LOGIN_ACCOUNT)
        ->AddParam("channel", 0)
        ->AddParam("name", user->getName())
        ->AddParam("pass", user->getPassword());
    net()->SendCommand(this, &LoginScene::responseEvent, true);
}

// Connects first and then logs in with the plug-in's uid, name and password. A message that does
// not parse is replaced by an empty object, so the connect still takes place and the fields get
// the accessors' fallback values.
void LoginScene::onPluginLoggedIn(const std::string& msg) {
    Json::Value login;
    if (!gParseJson(msg.data(), msg.size(), login) || !login.isObject()) {
        // Never the message itself: it carries the password.
        gLogAlways("FAILED @ [Scene] --- the plug-in's login message is not a JSON object");
        login = Json::Value(Json::objectValue);
    }
    // Used for both kinds of failure: a connect refused at once, below, and one that fails later,
    // through watchConnect. Either way the start button comes back.
    const auto failed = [this] {
        InfoBoxManager::getInstance()->showInfoBox(
            LanguageManager::getInstance()->getStrByID(kNetworkFailureTextId), "");
        if (loginLayer && loginLayer->getStartButton()) loginLayer->getStartButton()->setVisible(true);
    };
    // The callback runs from a later update, after this method has returned, so the parsed login
    // is captured by value.
    const auto connected = [this, login] {
        showAnnouncement();
        if (loginLayer && loginLayer->getStartButton()) loginLayer->getStartButton()->setVisible(true);
        net()
            ->AddCmd(CMD_LOGIN_ACCOUNT)
            ->AddParam("uid", JsonAccess::getInt64(login, "uid"))
            ->AddParam("name", JsonAccess::getString(login, "name"))
            ->AddParam("pass", JsonAccess::getString(login, "pass"))
            ->AddParam("isAnySdk", 1);
        net()->SendCommand(this, &LoginScene::responseEvent, false);
    };
    // A false result means that neither callback was stored, so the failure has to be reported
    // from here.
    if (!connectEnterThen(connected, failed)) failed();
}

// The ask type marks this box. onInfoBoxButtonClick recognises it by that type and opens the
// account dialog again on OK.
void LoginScene::showAccountRefused(int result) {
    InfoBoxManager::getInstance()->showInfoBoxEx(LanguageManager::getInstance()->getStrErrorByID(result),
                                                 LanguageManager::getInstance()->getStrByID(26), this,
                                                 ASK_TYPE_LOGIN_ACCOUNT, false, -1, true, eFinancesRune);
}

// The object test comes first because JsonCpp does not allow a lookup by key on a number, a string
// or an array. An absent key reads as null and fails the type tests, and a uid sent as a string
// such as "12" is refused too. The password is not looked at.
bool LoginScene::isUsableAccountReply(const Json::Value& reply) {
    if (!reply.isObject()) return false;
    const Json::Value& uid = reply["uid"];
    const Json::Value& name = reply["name"];
    return uid.isIntegral() && name.isString() && !name.asString().empty();
}

// The check stands before the first setter, so a bad reply leaves the stored account as it was.
// The false result keeps responseEvent from asking for the server list. A good reply's own name
// and password replace those that were sent, and these are what is saved.
bool LoginScene::onAccountLoggedIn(const Json::Value& reply) {
    if (!isUsableAccountReply(reply)) {
        gLogAlways("FAILED @ [Scene] --- the account login's reply has no uid or name; nothing is kept");
        showAccountRefused(kUnusableReplyResult);
        return false;
    }
    UserManager* user = UserManager::getInstance();
    user->setUid(JsonAccess::getInt64(reply, "uid"));
    user->setName(JsonAccess::getString(reply, "name"));
    user->setPassword(JsonAccess::getString(reply, "pass"));
    if (!Platform::isAndroidAnySDKVersion() && loginLayer) loginLayer->setAccountLable();
    user->saveUsersLoginInfo(user->getName(), user->getPassword());
    return true;
}

// The list is stored before the label is refreshed, because the label shows the current server's
// name and status. Hiding the dialog last closes the account box if it was open.
void LoginScene::onServerList(const Json::Value& reply) {
    UserManager::getInstance()->setServersInfo(reply);
    if (loginLayer) {
        loginLayer->setServerLabel();
        if (loginLayer->getServerButton()) loginLayer->getServerButton()->setVisible(true);
    }
    hideDialog();
}

// The common end of a failed connect and of a lost or unanswered request: touch and menu come back
// so that the player can try again, then the network message is shown.
void LoginScene::onConnectFailed() {
    if (loginLayer) {
        loginLayer->setTouchEnabled(true);
        loginLayer->reUseButton(nullptr);
    }
    InfoBoxManager::getInstance()->showInfoBox(
        LanguageManager::getInstance()->getStrByID(kNetworkFailureTextId), "");
}

// Other info boxes share this handler. Just the OK button of the box opened by showAccountRefused
// goes on to the account dialog.
void LoginScene::onInfoBoxButtonClick(InfoBoxButtonType button) {
    Scene::onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk || getAskType() != ASK_TYPE_LOGIN_ACCOUNT) return;
    showDialog(kLoginAccountDialogName);
    if (auto* dialog = dynamic_cast<LoginAccountDialog*>(getDialogByName(kLoginAccountDialogName)))
        dialog->setCloseButtonVisivle(false);
}

// First half of entering a server: connect to the chosen server and send the gateway check there.
// The reply names a second address, which gets its own connect and the game login. No failure
// callback is passed, so a connect that fails later ends in onConnectFailed through watchConnect,
// just as an immediate refusal does here.
void LoginScene::checkGateWay() {
    UserManager* user = UserManager::getInstance();
    const ServerInfo* server = user->getCurServerInfo();
    if (!server) {
        // An empty server list: the menu comes back and the list box says why nothing started.
        if (loginLayer) loginLayer->reUseButton(nullptr);
        showDialog(kLoginServersDialogName);
        if (auto* dialog = dynamic_cast<LoginServersDialog*>(getDialogByName(kLoginServersDialogName)))
            dialog->setServerList();
        return;
    }
    // Nothing is sent before the link is up: its reply would be awaited on no connection.
    if (!connectThen(server->ip, server->port, [this] { sendGatewayCheck(); })) onConnectFailed();
}

// True means a connect is under way and watchConnect will finish it; false means that nothing was
// stored and the caller must report the failure. The port is tested as a signed number before the
// cast: -1 would otherwise turn into 4294967295. Ports 1 to 65535 pass.
bool LoginScene::connectThen(const std::string& ip, int port, std::function<void()> next,
                             std::function<void()> failed) {
    // A stored afterConnect is the sign of a running connect. The second request's callbacks are
    // dropped, and true is returned so that the caller does not announce a failure while the first
    // is still open.
    if (afterConnect) {
        gLogAlwaysf("FAILED @ [Scene] --- {}: a connect is already under way; this one is dropped",
                    kSceneLogin);
        return true;
    }
    if (ip.empty() || port <= 0 || port > 65535 ||
        !net()->ConnectAsync(ip.c_str(), static_cast<unsigned>(port)))
        return false;
    // An empty next is replaced by a function that does nothing. Stored as it is, it would read as
    // "no connect under way", and watchConnect would not take the outcome.
    afterConnect = next ? std::move(next) : [] {};
    connectFailed = std::move(failed);
    pendingIp = ip;
    pendingPort = static_cast<unsigned>(port);
    return true;
}

// Uses the game address held by the socket manager, not the server picked from the list. The same
// port check applies to it.
bool LoginScene::connectEnterThen(std::function<void()> next, std::function<void()> failed) {
    return connectThen(net()->getGameAddress(), static_cast<int>(net()->getGamePort()), std::move(next),
                       std::move(failed));
}

// Polled from update and idle until connectThen has stored something. A pending outcome leaves the
// callbacks in place for the next frame.
void LoginScene::watchConnect() {
    if (!afterConnect) return;
    const ZQSocketManager::ConnectOutcome outcome = net()->takeConnectOutcome();
    if (outcome == ZQSocketManager::ConnectOutcome::Pending) return;
    // The callbacks may lead to the scene being released, so a reference is held until this method
    // returns.
    RefPtr<LoginScene> keep(this);
    std::function<void()> next = std::move(afterConnect);
    std::function<void()> failed = std::move(connectFailed);
    // Cleared before either callback runs, so that a callback may call connectThen again without
    // being turned away as a second connect. The explicit null is needed because a moved-from
    // std::function has no guaranteed state.
    afterConnect = nullptr;
    connectFailed = nullptr;
    // A server that closed again at once is no connection either.
    if (outcome != ZQSocketManager::ConnectOutcome::Succeeded || !net()->IsConnected()) {
        gLogAlwaysf("FAILED @ [Scene] --- {}: cannot reach {}:{}", kSceneLogin, pendingIp, pendingPort);
        if (failed)
            failed();
        else
            onConnectFailed();
        return;
    }
    next();
}

// Must run after the connect to the chosen server has succeeded, which is why checkGateWay passes
// it as the callback.
void LoginScene::sendGatewayCheck() {
    UserManager* user = UserManager::getInstance();
    net()
        ->AddCmd(CMD_CHECK_GATEWAY)
        ->AddParam("name", user->getName())
        ->AddParam("pass", user->getPassword())
        ->AddParam("uid", user->getUid());
    net()->SendCommand(this, &LoginScene::responseEvent, true);
}

// Sends the same name, password and uid as the gateway check, but over the connection to the
// address which that check returned. It also carries the language.
void LoginScene::sendGameLogin() {
    UserManager* user = UserManager::getInstance();
    net()
        ->AddCmd(CMD_GAME_LOGIN)
        ->AddParam("name", user->getName())
        ->AddParam("pass", user->getPassword())
        ->AddParam("uid", user->getUid())
        ->AddParam("device", 0)
        ->AddParam("language", LanguageManager::getInstance()->getLanguageType());
    net()->SendCommand(this, &LoginScene::responseEvent, true);
}

// The dialog is shown first and then looked up by name. If it is absent or of another type, the
// nickname steps are skipped.
void LoginScene::showLoginCamp() {
    showDialog(kLoginCampDialogName);
    auto* dialog = dynamic_cast<LoginCampDialog*>(getDialogByName(kLoginCampDialogName));
    if (!dialog) return;
    dialog->updateShowNickName();
    dialog->onButtonRand(nullptr);
}

// Takes the replies to the requests this scene sends. A plain login runs through CMD_LOGIN_ACCOUNT
// and CMD_SERVER_LIST and then rests until checkGateWay is called. From there it goes through
// CMD_CHECK_GATEWAY, CMD_GAME_LOGIN, CMD_ASK_USER_INFO and CMD_ASK_BUILDING_LIST, which starts the
// loading. The reference held at the top keeps the scene alive while a case works.
void LoginScene::responseEvent(int cmd, const Json::Value& value) {
    RefPtr<LoginScene> keep(this);
    const int result = JsonAccess::getInt(value, "result");
    UserManager* user = UserManager::getInstance();
    switch (cmd) {
        case CMD_LOGIN_ACCOUNT:
            if (result != 0) {
                showAccountRefused(result);
                return;
            }
            if (!onAccountLoggedIn(value)) return;
            net()->AddCmd(CMD_SERVER_LIST);
            net()->SendCommand(this, &LoginScene::responseEvent, false);
            return;
        case CMD_SERVER_LIST:
            onServerList(value);
            return;
        case CMD_CHECK_GATEWAY: {
            // A refusal ends the road here: touch and menus are switched on again, so the player
            // can start once more.
            if (result != 0) {
                if (loginLayer) {
                    loginLayer->setTouchEnabled(true);
                    loginLayer->enableAllMenus(true);
                }
                return;
            }
            const std::string ip = JsonAccess::getString(value, "ip");
            const int port = JsonAccess::getInt(value, "port");
            // The address is captured by value, since the reply will be gone when the connect
            // completes. It is stored in UserManager after success, so a failed connect does not
            // replace the earlier one.
            const auto connected = [this, ip, port] {
                UserManager::getInstance()->setConnectIP(ip);
                UserManager::getInstance()->setConnectPORT(static_cast<unsigned>(port));
                sendGameLogin();
            };
            if (!connectThen(ip, port, connected)) onConnectFailed();
            return;
        }
        case CMD_GAME_LOGIN:
            if (result != 0) {
                if (loginLayer) {
                    loginLayer->setTouchEnabled(true);
                    loginLayer->enableAllMenus(true);
                }
                return;
            }
            // Once the game login is accepted, the login layer no longer listens for this notice.
            if (loginLayer) NotificationCenter::getInstance()->removeObserver(loginLayer, kUnderAttackNotice);
            user->setAttackStatus(JsonAccess::getBool(value, "status"));
            askUserInfo();
            scheduleKeepAlive(KeepAlive::kPingSeconds);
            return;
        case CMD_ANNOUNCEMENT: {
            const std::string notice = JsonAccess::getString(value, "notice");
            // An empty notice opens no box. For any other, the text is set before the dialog is
            // shown.
            if (notice.empty()) return;
            auto* dialog =
                dynamic_cast<LoginAnnouncementDialog*>(getUnModalDialogByName(kLoginAnnouncementDialogName));
            if (!dialog) return;
            dialog->setAnnouncementUiInfoByString(notice);
            showUnModalDialog(kLoginAnnouncementDialogName);
            return;
        }
        case CMD_ASK_USER_INFO: {
            if (loginLayer) loginLayer->setEffectsVisible(false);
            hideAllUnModalDialogs();
            user->setUserInfoByJson(value);
            // Guide step and camp decide what follows. Step 0 without a camp (-1) runs the
            // tutorial alone; step 1 without a camp runs it and opens the camp dialog; step 5
            // without a camp opens the dialog alone. Step 5 with a camp asks for the building list
            // at once. Step 1 with a camp runs the tutorial and sends no building request from
            // here.
            const int guide = user->getGuideStep();
            if (guide <= 1) {
                // A fresh overlay for the tutorial; the old one leaves with its scene's tree.
                TeachManager* teach = TeachManager::getInstance();
                if (TeachLayer* old = teach->getTeachLayer()) old->removeFromParentAndCleanup(true);
                teach->addTeachLayerToScene(this);
                if (seams().teachStep) {
                    seams().teachStep();
                } else {
                    noteUnwired(seams().teachNoted, "the tutorial script's runTeachStep");
                }
            }
            if (user->getUserCampType() == -1) {
                if (guide != 0) showLoginCamp();
            } else if (guide > 1) {
                AskBuildingList();
            }
            return;
        }
        case CMD_CHOOSE_CAMP: {
            auto* dialog = dynamic_cast<LoginCampDialog*>(getDialogByName(kLoginCampDialogName));
            // A refused choice brings the dialog back so the player can choose again; nothing is
            // stored.
            if (result != 0) {
                if (dialog) dialog->setVisible(true);
                showDialog(kLoginCampDialogName);
                return;
            }
            user->setIsNewAccount(true);
            if (campLayer) user->setUserCampType(campLayer->getCAMPindex());
            if (dialog) user->setNickName(dialog->getNickText());
            // Past step 0 the user info is asked again, and its reply now picks the next step with
            // the camp known. At step 0 an event is raised instead.
            if (user->getGuideStep() != 0) {
                askUserInfo();
            } else {
                EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_CMD_CAMP);
            }
            return;
        }
        case CMD_ASK_BUILDING_LIST: {
            // Skipped in reload mode, so that coming back from a battle does not report the
            // account or a new account's first currencies a second time.
            if (user->isOuterNet() && !reloadMode) {
                const Json::Value& buildings = value["buildings"];
                bool found = false;
                int level = 0;
                if (buildings.isArray()) {
                    for (const Json::Value& b : buildings) {
                        // The level of the first building of type 0 serves as the account's level.
                        // The isMember test keeps an entry without a type from passing as type 0,
                        // whatever the accessor returns for a missing field.
                        if (b.isObject() && b.isMember("type") && JsonAccess::getInt(b, "type") == 0) {
                            found = true;
                            level = JsonAccess::getInt(b, "level");
                            break;
                        }
                    }
                }
                if (found) {
                    TDCCAccount* account = TDCCAccount::setAccount(fmt::format("{}", user->getUid()));
                    if (account) {
                        account->setAccountType(TDCCAccount::kAccountAnonymous);
                        account->setAccountName(user->getName());
                        account->setLevel(level);
                        // There may be no current server, in which case an empty name is reported.
                        const ServerInfo* server = user->getCurServerInfo();
                        account->setGameServer(server ? server->name : std::string());
                    }
                    user->setTalkgameAccount(account);
                    user->setLevel(level);
                    if (Platform::isAndroidAnySDKVersion())
                        PluginChannel::getInstance()->submitLoginGameRole();
                }
                // The first three amounts are converted by gToRune, so all four rewards are
                // reported in runes. The fourth is passed on unconverted.
                if (user->isNewAccount()) {
                    const TableConstant* constants = TableConstant::getInstance();
                    TDCCVirtualCurrency::onReward(gToRune(eFinancesGold, constants->getNumById(202)),
                                                  "新账户默认黄金（折算成符石）");
                    TDCCVirtualCurrency::onReward(gToRune(eFinancesCrystal, constants->getNumById(203)),
                                                  "新账户默认水晶（折算成符石）");
                    TDCCVirtualCurrency::onReward(gToRune(eFinancesMagicCrystal, constants->getNumById(204)),
                                                  "新账户默认魔晶（折算成符石）");
                    TDCCVirtualCurrency::onReward(constants->getNumById(205), "新账户默认符石");
                }
            }
            user->insertCmdData(CMD_ASK_BUILDING_LIST, value);
            if (!reloadMode) {
                if (ZQSocket* socket = net()->getSocket()) {
                    // A copy, so the user's state does not depend on the socket's. Setting the
                    // socket's value to null afterwards keeps the same push from being applied
                    // twice.
                    const Json::Value state = socket->getUserStatePush();
                    if (!state.isNull()) {
                        user->setUserStateData(state);
                        socket->setUserStatePush(Json::Value());
                    }
                }
            }
            hideDialogWithNoDelay();
            // From the next update on, addResStep may run. The reply has been stored above by
            // then, and the menus are switched off so that no new login starts during loading.
            loading = true;
            if (loginLayer) loginLayer->enableAllMenus(false);
            if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->hideToolBar();
            return;
        }
        default:
            gLogf(eLogScene, "FAILED @ [Scene] --- LoginScene got reply {} it did not ask", cmd);
            return;
    }
}

// Watches the four login requests; the announcement, user info, camp and building list requests
// are not timed. A request that waited 3 seconds before its reply does not shorten the next one's
// time: the list of awaited commands changes, and the count starts again at 0.
void LoginScene::watchRoadRequests(float dt) {
    std::vector<int> awaited;
    if (ZQSocket* socket = net()->getSocket()) {
        for (int cmd : socket->getOutstandingCmds())
            if (cmd == CMD_LOGIN_ACCOUNT || cmd == CMD_SERVER_LIST || cmd == CMD_CHECK_GATEWAY ||
                cmd == CMD_GAME_LOGIN)
                awaited.push_back(cmd);
    }
    if (awaited.empty()) {
        roadAwaited.clear();
        roadWaitSeconds = 0;
        return;
    }
    // Each new request of the road gets its own full wait.
    if (awaited != roadAwaited) {
        roadAwaited = awaited;
        roadWaitSeconds = 0;
    }
    roadWaitSeconds += dt;
    // A lost connection fails at once, without waiting for the time limit, but just while one of
    // the watched requests is open.
    const bool lost = !net()->IsConnected();
    if (!lost && roadWaitSeconds < kRoadReplySeconds) return;
    gLogAlwaysf("FAILED @ [Scene] --- {}: {} while cmd {} was awaited", kSceneLogin,
                lost ? "connection lost" : "no reply", awaited.front());
    onRoadStepFailed();
}

// Clears the wait first, so the next update does not report the same failure again, and finishes
// like a failed connect.
void LoginScene::onRoadStepFailed() {
    roadAwaited.clear();
    roadWaitSeconds = 0;
    // Nothing awaited will be answered: the connection goes with its waiting reply rows, so a late
    // reply cannot move the road on and the next try starts on a fresh connection.
    net()->ReleaseSocket();
    net()->CreateSocket();
    // The unanswered request can no longer undo these two itself, so touch and the loading sign
    // are put back here before the message is shown.
    NetEngine::setTouchDispatch(true);
    setLoadingVisible(false);
    onConnectFailed();
}

// Connect outcomes are handled before the waits are checked, so a request sent by a connect
// callback is already seen in the same frame. The reference covers the case that something called
// below releases the scene.
void LoginScene::update(float dt) {
    RefPtr<LoginScene> keep(this);
    Scene::update(dt);
    if (switching) return;
    watchConnect();
    watchRoadRequests(dt);
    if (!loading) return;
    LayerColor* fade = getFadeLayer();
    // Loading waits until the fade layer is fully transparent, so the heavy steps do not make the
    // fade stutter.
    if (fade && fade->getOpacity() != 0) return;
    addResStep();
}

// Does one slice of the loading per call, so that the bar can be redrawn between slices. Step 0
// clears the caches, steps 1 to 13 add the sheets, step 14 prepares the home scene and step 15
// switches to it.
void LoginScene::addResStep() {
    // The counter moves on before the work is done, so a step is not repeated. Past 15 no branch
    // matches.
    const int step = loadStep++;
    Node* picture = nullptr;
    if (loginLayer) {
        if (!reloadMode) {
            if (Node* menu = loginLayer->getChildByTag(kLoginMenuTag)) {
                if (Node* start = menu->getChildByTag(kLoginStartButtonTag)) {
                    start->stopAllActions();
                    start->setScale(1.0f);
                }
            }
        }
        if (auto* bar = dynamic_cast<ProgressTimer*>(loginLayer->getChildByTag(kLoginBarTag))) {
            if (Node* bg = loginLayer->getChildByTag(kLoginBarBgTag)) bg->setVisible(true);
            bar->setVisible(true);
            // Multiplying before the integer division matters: step 7 gives 700 / 15 = 46 and step
            // 15 gives 100, whereas step / 15 would stay 0 until the end.
            bar->setPercentage(static_cast<float>(step * 100 / 15));
        }
        picture = loginLayer->getChildByTag(kLoginSlideTag);
    }
    gLogf(eLogScene, "------- step = {}", step);
    // The clearing has to come before the home sheets are added. Done later, it would throw out
    // frames just loaded that no sprite uses yet.
    if (step == 0) {
        ArmatureDataManager::getInstance()->removeAll();
        Director::getInstance()->purgeCachedData();
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    } else if (step >= 1 && step <= 13) {
        // Step 1 reads row 0, which names two sheets, and step 13 reads row 12, the last. The null
        // second entries are skipped. A new row also needs the step limits and the bar's divisor
        // changed.
        for (const char* sheet : kHomeSheets[step - 1])
            if (sheet) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    } else if (step == 14) {
        // If the registry gives no home scene, the preparation is skipped and the next step still
        // asks for the switch.
        if (Scene* home = SceneRegistry::create(kSceneHome))
            ResAsyncManager::getInstance()->loadSceneTemporary(home);
        if (picture) {
            picture->stopAllActions();
            const float w = VisibleRect::width();
            // Growth and shift run together for half a second. With a visible width of 960 the
            // picture moves 4320 to the left while it grows to 12 times its size.
            picture->runAction(Spawn::create(EaseIn::create(ScaleTo::create(0.5f, 12.0f), 8.0f),
                                             EaseIn::create(MoveBy::create(0.5f, Vec2(-4.5f * w, 0)), 8.0f)));
        }
    } else if (step == 15) {
        toNextScene(kSceneHome);
    }
}
