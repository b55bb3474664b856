/*
 * Draws the login screen in one of two modes, chosen when the layer is created: the full screen
 * with account, server and start buttons, or a plain loading screen with a progress bar. Button
 * presses go on to the owning scene, which shows the dialogs or checks the gateway. UserManager
 * supplies the account name and current server, and the label methods copy them to the screen when
 * called. Start locks the menu, and a notification unlocks it again. On Android builds with the
 * plug-in channel, the account controls stay hidden and the channel does the login.
 */
#include "Views/LoginScene/LoginLayer.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/UserManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Tables/TableConstant.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kFont = "LiHei Pro.ttf";

// Logs a missing frame and returns an empty sprite, so the layout code below can go on. That is
// why initReload tests the picture size before dividing by it.
Sprite* frameSprite(const char* frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        gLogf(eLogLayer, "FAILED @ [Layer] --- {} is missing!", frame);
        s = Sprite::create();
    }
    return s;
}

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

}  // namespace

// One mapping from status to colour and text for both the server button and the rows of the server
// dialog. For an unknown status it returns false and leaves colour and textId untouched, so
// callers must test the result before using them. Maintenance and eServerWhite share the same
// white and differ in their text alone.
bool gServerStatusLook(int status, Color3B& colour, int& textId) {
    switch (status) {
        case eServerMaintenance:
            colour = Color3B(255, 255, 255);
            textId = 1124;
            return true;
        case eServerGreen:
            colour = Color3B(102, 255, 0);
            textId = 1125;
            return true;
        case eServerRed:
            colour = Color3B(255, 0, 0);
            textId = 1126;
            return true;
        case eServerWhite:
            colour = Color3B(255, 255, 255);
            textId = 1127;
            return true;
        default:
            return false;
    }
}

namespace {

// The midpoint at the left edge and a change rate in x alone make the bar grow from left to right
// at full height. It starts empty.
ProgressTimer* barTimer(const char* frame) {
    ProgressTimer* bar = ProgressTimer::create(frameSprite(frame));
    bar->setType(ProgressTimerType::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    return bar;
}

}  // namespace

// The mode is fixed here for the life of the layer. Returns null when init fails; otherwise the
// layer is autoreleased and the caller has to add or retain it.
LoginLayer* LoginLayer::create(bool reload) {
    auto* layer = new LoginLayer();
    if (!layer->init(reload)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Builds the controls for the mode first, then adds what both modes share. The order matters,
// because the Android step further down changes buttons that initNormal creates.
bool LoginLayer::init(bool reload) {
    if (!::Layer::init(std::string(kLoginLayerName))) return false;
    reloadMode = reload;
    setKeypadEnabled(true);
    if (reloadMode) {
        initReload();
    } else {
        initNormal();
    }

    const Vec2 origin = VisibleRect::leftBottom();
    const Size size(VisibleRect::width(), VisibleRect::height());
    // Starting at 0 gives a defined number even when a lookup writes nothing. The casts drop any
    // fraction, so 1, 4 and 2 from the table read as "Version 1.4.2".
    float major = 0, minor = 0, patch = 0;
    const TableConstant* constants = TableConstant::getInstance();
    constants->TryGetConstVariableByID(107, major);
    constants->TryGetConstVariableByID(108, minor);
    constants->TryGetConstVariableByID(109, patch);
    LabelTTF* version = LabelTTF::create(fmt::format("Version {}.{}.{}", static_cast<int>(major),
                                                     static_cast<int>(minor), static_cast<int>(patch)),
                                         kFont, 20);
    version->setColor(Color3B(0, 0, 0));
    version->setAnchorPoint(Vec2(1, 0));
    version->setPosition(VisibleRect::rightBottom());
    version->setName("LoginVersion");
    // The very high order keeps the version above the other children, whose orders here go up to
    // 100.
    addChild(version, 1000000);

    // The plug-in channel replaces the account and server controls, and Start appears only if its
    // login has already succeeded. The reload test is needed because initReload creates none of
    // these buttons.
    if (Platform::isAndroidAnySDKVersion() && !reloadMode) {
        accountButton->setVisible(false);
        switchButton->setVisible(false);
        nameFrame->setVisible(false);
        serverButton->setVisible(false);
        startButton->setVisible(PluginChannel::getInstance()->isLoginSuccess());
    }

    Sprite* title = frameSprite(reloadMode ? "TransforSceneSmallPics/logintitle.png"
                                           : "loginSceneSmallPics/logintitle.png");
    if (reloadMode) {
        title->setAnchorPoint(Vec2(1, 1));
        title->setPosition(Vec2(origin.x + size.width, origin.y + size.height));
    } else {
        title->setAnchorPoint(Vec2(0, 1));
        title->setPosition(Vec2(0, origin.y + size.height));
    }
    addChild(title);
    return true;
}

// Loading screen without buttons. Its bar and bar background carry the same tags as those of the
// normal screen, so a lookup by tag works in either mode.
void LoginLayer::initReload() {
    const Vec2 origin = VisibleRect::leftBottom();
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();
    Sprite* bg = frameSprite("TransforBg/BattleTransformJinDuTiaoBG.png");
    const Size bgSize = bg->getContentSize();
    // Width and height are scaled separately so the picture fills the screen: at 1280 by 640, a
    // picture of 640 by 640 gets factors 2 and 1. A size of 0 gives factor 1 in place of a
    // division by zero.
    const float sx = bgSize.width > 0 ? w / bgSize.width : 1;
    const float sy = bgSize.height > 0 ? h / bgSize.height : 1;
    bg->setScaleX(sx);
    bg->setScaleY(sy);
    bg->setPosition(VisibleRect::center());
    addChild(bg, 0, kLoginBarBgTag);
    ProgressTimer* bar = barTimer("TransforBg/BattleTransformJinDuTiao.png");
    // The bar takes the background's factors, otherwise the two would no longer fit each other.
    bar->setScaleX(sx);
    bar->setScaleY(sy);
    bar->setPosition(Vec2(bg->getPosition().x, bg->getPosition().y + 3));
    addChild(bar, 1, kLoginBarTag);
    Sprite* loading = frameSprite("TransforBar/loadingjiemian.png");
    loading->setPosition(Vec2(origin.x + w * 0.5f, 75));
    addChild(loading);
}

// Builds the full login screen. The label methods called on the way touch controls created
// earlier, so the order of the blocks matters.
void LoginLayer::initNormal() {
    const Vec2 origin = VisibleRect::leftBottom();
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();

    Sprite* bg = frameSprite("loginBg/loginBg.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);

    Sprite* girl = frameSprite("loginBg/girl.png");
    girl->setAnchorPoint(Vec2(0, 0.5f));
    // Starts just beyond the right edge and slides in after 0.3 seconds. A picture 400 wide moves
    // by -380, so its last 20 units stay outside the screen.
    girl->setPosition(Vec2(w, h * 0.5f));
    addChild(girl, 0, kLoginSlideTag);
    girl->runAction(Sequence::create(
        DelayTime::create(0.3f),
        EaseBackOut::create(MoveBy::create(0.3f, Vec2(20 - girl->getContentSize().width, 0)))));
    // Runs alongside the slide: 20 down and 20 up in relative moves, a cycle of 10 seconds that
    // ends at the height it began.
    girl->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(5.0f, Vec2(0, -20)), MoveBy::create(5.0f, Vec2(0, 20)))));

    // The bar and its background are built now but kept hidden, so whoever shows progress later
    // can find them by tag.
    Sprite* barBg = frameSprite("loginBar/bar_jindutiao1.png");
    barBg->setPosition(Vec2(origin.x + w * 0.5f, 40));
    barBg->setVisible(false);
    addChild(barBg, 1, kLoginBarBgTag);
    ProgressTimer* bar = barTimer("loginBar/bar_jindutiao2.png");
    bar->setPosition(barBg->getPosition());
    bar->setVisible(false);
    addChild(bar, 2, kLoginBarTag);

    accountButton = Button::createButtonWithFrameName("loginButton/button_normal_dengluanniu.png",
                                                      "loginButton/button_press_dengluanniu.png", nullptr,
                                                      this, &LoginLayer::onAccountButton, Vec2(w, 730), 0);
    // Same place and same artwork as the account button, so only one of the two may be visible at
    // a time.
    switchButton = Button::createButtonWithFrameName("loginButton/button_normal_dengluanniu.png",
                                                     "loginButton/button_press_dengluanniu.png", nullptr,
                                                     this, &LoginLayer::onCancelButton, Vec2(w, 730), 0);
    accountButton->setAnchorPoint(Vec2(1, 0.5f));
    switchButton->setAnchorPoint(Vec2(1, 0.5f));
    accountButton->setText(text(777).c_str(), 20, Color3B(255, 255, 255));
    switchButton->setText(text(778).c_str(), 20, Color3B(255, 255, 255));
    accountButton->setName("LoginAccountButton");
    switchButton->setName("LoginSwitchButton");

    nameFrame = frameSprite("loginFrame/frame_mingchengdikuang.png");
    nameFrame->setAnchorPoint(Vec2(1, 0.5f));
    nameFrame->setPosition(Vec2(w, 675));
    accountLabel = LabelTTF::create("", kFont, 20);
    accountLabel->setPosition(
        Vec2(nameFrame->getContentSize().width * 0.5f, nameFrame->getContentSize().height * 0.5f));
    nameFrame->addChild(accountLabel);
    addChild(nameFrame, 100);
    // Needs the label, nameFrame and both account buttons, so it comes after them. The visibility
    // it sets is overruled just below.
    setAccountLable();
    // An account name in the saved settings decides which button is seen: with one, the name and
    // the switch button; without one, the account button.
    const bool stored =
        !CCUserdefaultBase64::getInstance()->getStringForKey_Base64(SettingsKeys::kAccountName).empty();
    accountButton->setVisible(!stored);
    switchButton->setVisible(stored);
    nameFrame->setVisible(stored);

    serverButton =
        Button::createButtonWithFrameName("loginFrame/frame_diban.png", "loginFrame/frame_diban.png", nullptr,
                                          this, &LoginLayer::onServerButton, Vec2(w * 0.5f, 100), 0);
    serverButton->setName("LoginServerButton");
    const Size sb = serverButton->getContentSize();
    LabelTTF* choose = LabelTTF::create(text(441), kFont, 17);
    choose->setAnchorPoint(Vec2(1, 0.5f));
    choose->setPosition(Vec2(sb.width - 10, sb.height * 0.5f));
    serverButton->addChild(choose);
    serverStatusLabel = LabelTTF::create("", kFont, 17);
    serverStatusLabel->setAnchorPoint(Vec2(0, 0.5f));
    serverStatusLabel->setPosition(Vec2(10, sb.height * 0.5f));
    serverButton->addChild(serverStatusLabel);
    serverNameLabel = LabelTTF::create("", kFont, 25);
    serverNameLabel->setColor(Color3B(255, 240, 117));
    serverNameLabel->setPosition(Vec2(sb.width * 0.5f, sb.height * 0.5f));
    serverButton->addChild(serverNameLabel);
    setServerLabel();

    // The platform picks the handler. The Android one asks the plug-in channel first and joins the
    // normal start once that login is done.
    startButton =
        Platform::isAndroidAnySDKVersion()
            ? Button::createButtonWithFrameName(
                  "loginButton/button_normal_anniu.png", "loginButton/button_press_anniu.png", nullptr, this,
                  &LoginLayer::onStartButtonForAndroidAnySDK, Vec2(w * 0.5f, 180), kLoginStartButtonTag)
            : Button::createButtonWithFrameName(
                  "loginButton/button_normal_anniu.png", "loginButton/button_press_anniu.png", nullptr, this,
                  &LoginLayer::onStartButton, Vec2(w * 0.5f, 180), kLoginStartButtonTag);
    startButton->setSound("ui_sounds/button_startgame.mp3");
    startButton->setName("LoginStartButton");

    // The four buttons share one menu, so enableAllMenus can lock or release them with a single
    // call.
    menu = Menu::create(serverButton, switchButton, accountButton, startButton);
    menu->setPosition(Vec2(0, 0));
    menu->setName("LoginMenu");
    addChild(menu, 100, kLoginMenuTag);
}

void LoginLayer::onEnter() {
    ::Layer::onEnter();
    lights.clear();
    // Set before the lights are created, because createLightAction does nothing while it is false.
    // The loading screen has no lights.
    lightsRunning = !reloadMode;
    if (reloadMode) return;
    for (int i = 0; i < kLoginLightCount; ++i) {
        Sprite* light = frameSprite("loginSceneSmallPics/light_01.png");
        addChild(light);
        lights.push_back(light);
        createLightAction(light);
    }
}

// Gives a light a new random place and plays one blink; the last action calls this method again,
// so the light keeps moving about. Fading in and out takes 2.5 seconds, and a pause of 2 to 5
// seconds follows.
void LoginLayer::createLightAction(Node* node) {
    // This test ends the loop: once the flag is false, a light that calls back gets no further
    // blink.
    if (!lightsRunning || !node) return;
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();
    const int r = gGetRandNumber(0, 15);
    const int d = gGetRandNumber(2, 5);
    // Lights stay in the upper right part of the screen. At 1000 by 600, x lies between 600 and
    // 1000 and y between 420 and 600.
    const int x = gGetRandNumber(static_cast<int>(w * 0.6f), static_cast<int>(w));
    const int y = gGetRandNumber(static_cast<int>(h * 0.7f), static_cast<int>(h));
    node->setRotation(45);
    node->setOpacity(0);
    node->setPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
    node->runAction(Sequence::create(DelayTime::create(static_cast<float>(static_cast<int>(r * 0.1))),
                                     FadeIn::create(1.0f), FadeOut::create(1.5f),
                                     DelayTime::create(static_cast<float>(d)),
                                     CallFuncN::create(this, callfuncN_fn(&LoginLayer::createLightAction))));
}

void LoginLayer::setEffectsVisible(bool on) {
    for (Sprite* light : lights) {
        light->stopAllActions();
        light->setVisible(on);
    }
    lightsRunning = on;
}

void LoginLayer::enableAllMenus(bool on) {
    if (menu) menu->setEnabled(on);
}

// Shows the current account name. An empty name clears the text and leaves the buttons as they
// are; any other name swaps the account button for the switch button. The first test also covers
// the loading screen, where none of these controls is built.
void LoginLayer::setAccountLable() {
    if (!accountLabel) return;
    const std::string& name = UserManager::getInstance()->getName();
    if (name.empty()) {
        accountLabel->setString("");
        return;
    }
    accountLabel->setString(name);
    // The plug-in channel has its own account handling, so there the name and the switch button
    // stay hidden even with a name set.
    const bool shown = !Platform::isAndroidAnySDKVersion();
    switchButton->setVisible(shown);
    nameFrame->setVisible(shown);
    accountButton->setVisible(false);
}

// Called when the screen is built and again after a choice in the server dialog. serverNameLabel
// is created after serverStatusLabel, so testing the name label is enough for both.
void LoginLayer::setServerLabel() {
    if (!serverNameLabel) return;
    const ServerInfo* server = UserManager::getInstance()->getCurServerInfo();
    if (!server) {
        serverNameLabel->setString("");
        return;
    }
    if (!server->name.empty()) serverNameLabel->setString(server->name);
    Color3B colour;
    int textId = 0;
    if (gServerStatusLook(server->status, colour, textId)) {
        serverStatusLabel->setColor(colour);
        serverStatusLabel->setString(text(textId));
    }
}

// True means the maintenance box is up and the caller must not go on. Having no current server
// counts as false, so a first login is not held back.
bool LoginLayer::showServerMaintenance() {
    const ServerInfo* server = UserManager::getInstance()->getCurServerInfo();
    if (!server || server->status != eServerMaintenance) return false;
    InfoBoxManager::getInstance()->showInfoBoxEx(text(1123), text(1128), SceneReactions::runningScene(),
                                                 ASK_TYPE_SERVER_MAINTENANCE, false, -1, true, eFinancesRune);
    return true;
}

// Answers the notification onStartButton subscribed to. It unsubscribes first, so one start leads
// to one release of the menu.
void LoginLayer::reUseButton(Ref*) {
    NotificationCenter::getInstance()->removeObserver(this, kUnderAttackNotice);
    enableAllMenus(true);
}

// The dialog is looked up after it is shown because showDialog is called for its effect alone. The
// close button is switched on in case it was hidden earlier.
void LoginLayer::onAccountButton(Ref*) {
    Scene* scene = getOwner();
    if (!scene) return;
    scene->showDialog(kLoginAccountDialogName);
    if (auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getDialogByName(kLoginAccountDialogName)))
        dialog->setCloseButtonVisivle(true);
}

// Changes the display only: the account button comes back, while the stored account and the
// label's text are not touched here.
void LoginLayer::onCancelButton(Ref*) {
    switchButton->setVisible(false);
    nameFrame->setVisible(false);
    accountButton->setVisible(true);
}

// Does nothing while no server is known, so an empty list is not opened from here. The rows are
// drawn again after showing, so they match the list in UserManager at that moment.
void LoginLayer::onServerButton(Ref*) {
    Scene* scene = getOwner();
    if (!scene || UserManager::getInstance()->getServersInfo().empty()) return;
    scene->showDialog(kLoginServersDialogName);
    if (auto* dialog = dynamic_cast<LoginServersDialog*>(scene->getDialogByName(kLoginServersDialogName)))
        dialog->setServerList();
}

// Starts the game login. A server in maintenance stops it before anything is locked; otherwise the
// menu is switched off against a second press and stays off until the notification calls
// reUseButton. The scene then takes over with the gateway check.
void LoginLayer::onStartButton(Ref*) {
    if (showServerMaintenance()) return;
    if (Node* girl = getChildByTag(kLoginSlideTag)) girl->stopAllActions();
    if (nameFrame) nameFrame->setVisible(true);
    enableAllMenus(false);
    // Removing before adding keeps a single subscription, even when an earlier start got no
    // notification.
    NotificationCenter::getInstance()->removeObserver(this, kUnderAttackNotice);
    NotificationCenter::getInstance()->addObserver(this, callfuncO_fn(&LoginLayer::reUseButton),
                                                   kUnderAttackNotice);
    if (auto* scene = dynamic_cast<LoginScene*>(getOwner())) scene->checkGateWay();
}

// Handles Start on plug-in builds. With the channel logged in and a server chosen it joins the
// normal start; in any other case it opens the channel's login.
void LoginLayer::onStartButtonForAndroidAnySDK(Ref* sender) {
    if (!Platform::isAndroidAnySDKVersion()) return;
    if (showServerMaintenance()) return;
    PluginChannel* channel = PluginChannel::getInstance();
    // A plug-in login whose account login never got through (no server list) logs in again.
    if (channel->isLoginSuccess() && UserManager::getInstance()->getCurServerInfo()) {
        // The layer is taken from the running login scene, which need not be the one that owns
        // this button. Its onStartButton tests for maintenance once more.
        if (LoginScene* scene = LoginScene::running())
            if (LoginLayer* layer = scene->getLoginLayer()) layer->onStartButton(sender);
        return;
    }
    gLogAlways("login button");
    channel->login();
}

// The back key leaves through the channel on plug-in builds and does nothing elsewhere. It depends
// on the keypad having been enabled in init.
void LoginLayer::keyBackClicked() {
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->Exit();
}

void LoginLayer::update(float dt) {
    ::Layer::update(dt);
    // Repeated at each update because onStartButton makes the name frame visible again, and
    // plug-in builds are not to show it.
    if (Platform::isAndroidAnySDKVersion() && nameFrame) nameFrame->setVisible(false);
}
