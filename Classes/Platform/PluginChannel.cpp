/*
 * Loads the platform's plug-ins and stands between them and the game. loadPlugins registers the
 * one channel as listener of the user plug-in and the payment plug-ins; requests go out through
 * callUser, login, pay and payMode, and answers come back through onActionResult and onPayResult.
 * Login answers reach the login scene through hooks that live apart from the instance and so
 * survive a purge. loadPlugins has to run before a payment can start, because it fetches the
 * plug-in map that unloadPlugins drops again.
 */
#include "Platform/PluginChannel.h"

#include <utility>

#include "Platform/Analytics.h"
#include "Platform/NativeMessageBox.h"
#include "Platform/Platform.h"
#include "Platform/PluginWrappers.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Director.h"
#include "platform/AndroidBridge.h"
#include "platform/AndroidLog.h"
#include "platform/HostConfig.h"

using namespace platform::plugin;

PluginChannel* PluginChannel::_pInstance = nullptr;
bool PluginChannel::_paying = false;

namespace {

PluginChannel::LoginSceneHooks& loginHooks() {
    static PluginChannel::LoginSceneHooks hooks;
    return hooks;
}

std::function<PluginGameRole()>& roleSource() {
    static std::function<PluginGameRole()> source;
    return source;
}

// A seam still waiting for its screen or manager says so once per process (or reset).
struct UnwiredNotes {
    bool loginSuccess = false;
    bool startButton = false;
    bool role = false;
};
UnwiredNotes& unwired() {
    static UnwiredNotes notes;
    return notes;
}
// The flag is passed by reference, so each missing seam is reported on its own: a missing role
// source does not silence the note about the start button.
void noteUnwired(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    gLogAlwaysf("FAILED @ [Plugin] --- unwired: {}", what);
}

UserPlugin* userPlugin() {
    return PluginAgent::getInstance()->getUserPlugin();
}

Scene* runningScene() {
    engine::Director* director = engine::Director::peekInstance();
    return director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
}

}  // namespace

GAME_JOIN_RESET("PluginChannel", [] {
    PluginChannel::purge();
    PluginChannel::setLoginSceneHooks({});
    PluginChannel::setRoleSource({});
    unwired() = {};
});

PluginChannel* PluginChannel::getInstance() {
    if (!_pInstance) _pInstance = new PluginChannel();
    return _pInstance;
}

void PluginChannel::purge() {
    // The pointer is cleared before the delete, so exists() is already false while the destructor
    // unloads the plug-ins, and the tool bar and pay-mode callbacks leave the channel alone.
    PluginChannel* old = _pInstance;
    _pInstance = nullptr;
    delete old;
}

PluginChannel::~PluginChannel() {
    unloadPlugins();
}

void PluginChannel::setLoginSceneHooks(LoginSceneHooks hooks) {
    loginHooks() = std::move(hooks);
}

void PluginChannel::setRoleSource(std::function<PluginGameRole()> source) {
    roleSource() = std::move(source);
}

void PluginChannel::loadPlugins() {
    platform::androidLogDebug(kLogTag, "Load plugins invoked");
    const platform::HostConfig& config = platform::HostConfig::current();
    PluginAgent* agent = PluginAgent::getInstance();
    agent->init(config.plugins.appKey, config.plugins.appSecret, config.plugins.privateKey,
                config.loginCheckUrl);
    agent->loadAllPlugins();

    if (UserPlugin* user = agent->getUserPlugin()) {
        user->setDebugMode(false);
        user->setActionListener(this);
    }
    payments = agent->getIAPPlugin();
    for (auto& [name, plugin] : *payments) {
        // An entry of the map may hold a null plug-in, so it is skipped here and tested again in
        // pay and payMode.
        if (!plugin) continue;
        plugin->setDebugMode(false);
        plugin->setResultListener(this);
    }

    Analytics* analytics = Analytics::getInstance();
    analytics->setCaptureUncaughtException(true);
    analytics->setSessionContinueMillis(kSessionContinueMillis);
    analytics->logTimedEventBegin("Load");

    Push::getInstance()->startPush();

    // Every screen shows the tool bar as it is set up; the host chooses the payment plug-in.
    SceneRegistry::setToolBarHook([](int place) {
        // The hook captures nothing and looks the channel up when it fires; testing exists() first
        // keeps a late call from creating a channel through getInstance. The pay-mode callback
        // below does the same.
        if (Platform::isAndroidAnySDKVersion() && PluginChannel::exists())
            PluginChannel::getInstance()->showToolBar(place);
    });
    platform::AndroidBridge::setPayModeCallback([](const std::string& name) {
        if (PluginChannel::exists()) PluginChannel::getInstance()->payMode(name);
    });
}

void PluginChannel::unloadPlugins() {
    platform::androidLogDebug(kLogTag, "Unload plugins invoked");
    // Reported while the analytics plug-in is still there to take it.
    Analytics::getInstance()->logTimedEventEnd("Unload");
    // The wrappers are the plug-ins' listeners; they leave with them.
    Ads::purge();
    Push::purge();
    Share::purge();
    Social::purge();
    PluginAgent* agent = PluginAgent::getInstance();
    // The listener is removed only while it is still this channel, so one that has replaced it
    // since stays in place.
    if (UserPlugin* user = agent->getUserPlugin(); user && user->getActionListener() == this)
        user->setActionListener(nullptr);
    agent->unloadAllPlugins();
    // The map came from the agent, which has just unloaded its plug-ins; with null here, pay and
    // payMode return without starting a payment.
    payments = nullptr;
    SceneRegistry::setToolBarHook({});
    platform::AndroidBridge::setPayModeCallback({});
}

void PluginChannel::callUser(const char* name, const std::vector<PluginValue>& params) const {
    UserPlugin* user = userPlugin();
    // A call is dropped silently when the user plug-in is absent or lacks the function, so the
    // wrappers below need no checks but also get no sign of it.
    if (!user || !user->isSupportFunction(name)) return;
    user->callFuncWithParam(name, params);
}

void PluginChannel::login() {
    UserPlugin* user = userPlugin();
    if (!user) return;
    user->login();
    Analytics::getInstance()->logEvent("login");
}

bool PluginChannel::isSupportFunction(const std::string& name) const {
    UserPlugin* user = userPlugin();
    return user && user->isSupportFunction(name);
}

void PluginChannel::showToolBar(int place) {
    callUser("showToolBar", {PluginValue(place)});
}

void PluginChannel::hideToolBar() {
    callUser("hideToolBar");
}

void PluginChannel::logout() {
    callUser("logout");
}

void PluginChannel::enterPlatform() {
    callUser("enterPlatform");
}

void PluginChannel::pause() {
    callUser("pause");
}

void PluginChannel::destroy() {
    callUser("destroy");
}

void PluginChannel::Exit() {
    callUser("exit");
}

void PluginChannel::antiAddictionQuery() {
    callUser("antiAddictionQuery");
}

void PluginChannel::accountSwitch() {
    callUser("accountSwitch");
}

void PluginChannel::realNameRegister() {
    callUser("realNameRegister");
}

std::string PluginChannel::getUserId() const {
    UserPlugin* user = userPlugin();
    return user ? user->getUserID() : std::string();
}

std::string PluginChannel::getChannelId() const {
    return PluginAgent::getInstance()->getChannelId();
}

void PluginChannel::submitLoginGameRole() {
    // Support is checked before the role source, so a plug-in without this function neither reads
    // the player's profile nor logs the missing source.
    if (!isSupportFunction("submitLoginGameRole")) return;
    if (!roleSource()) {
        noteUnwired(unwired().role, "the player's role for the plug-in (UserManager)");
        return;
    }
    const PluginGameRole role = roleSource()();
    // The map holds text only: a role with uid 42 and level 7 is sent with roleId "42" and
    // roleLevel "7". zoneId, dataType and ext do not depend on the role.
    StringMap info = {
        {"roleId", fmt::format("{}", role.uid)},
        {"roleName", role.nickname},
        {"roleLevel", fmt::format("{}", role.level)},
        {"zoneId", "123"},
        {"zoneName", role.serverName},
        {"dataType", "1"},
        {"ext", "login"},
    };
    callUser("submitLoginGameRole", {PluginValue(std::move(info))});
}

bool PluginChannel::runningSceneIsLogin() {
    Scene* scene = runningScene();
    return scene && scene->getName() == kSceneLogin;
}

void PluginChannel::onActionResult(ProtocolUser*, UserActionResultCode code, const char* msg) {
    // The code only: a login's message carries the account's password.
    platform::androidLogDebug(kLogTag, fmt::format("====onActionResult{}", static_cast<int>(code)));
    const std::string text = msg ? msg : "";
    switch (code) {
        case eSdkActionInitFail:
        case eSdkActionExitPage:
            CCExit();
            break;
        case eSdkActionLoginSuccess:
            // A login success outside the login scene changes nothing: loginSuccess keeps its
            // value and the hook is not called.
            if (!runningSceneIsLogin()) break;
            loginSuccess = true;
            if (loginHooks().pluginLoggedIn) {
                loginHooks().pluginLoggedIn(text);
            } else {
                noteUnwired(unwired().loginSuccess, "the login scene's account login after a plug-in login");
            }
            break;
        case eSdkActionLoginNetworkError:
        case eSdkActionLoginFail:
        case eSdkActionLoginCancel:
            // Network error, failure and cancel are handled alike. The message box and the logged
            // error come in whatever scene is running, while the start button is asked for only in
            // the login scene.
            NativeMessageBox::show(kLoginFailedText, kLoginFailedTitle);
            if (runningSceneIsLogin()) {
                if (loginHooks().showStartButton) {
                    loginHooks().showStartButton();
                } else {
                    noteUnwired(unwired().startButton, "the login screen's start button");
                }
            }
            loginSuccess = false;
            Analytics::getInstance()->logError("login", "fail");
            break;
        case eSdkActionLogoutFail:
            NativeMessageBox::show(text, "登出失败");
            break;
        case eSdkActionAntiAddictionQuery:
            NativeMessageBox::show(text, "防沉迷查询回调");
            break;
        case eSdkActionRealNameRegister:
            NativeMessageBox::show(text, "实名注册回调");
            break;
        case eSdkActionAccountSwitchSuccess:
            if (Scene* scene = runningScene()) scene->setBackToLogin(true);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Payment path

void PluginChannel::resetPayState() {
    // Clearing the flag first gets past the check in pay, so a new payment can start even if the
    // last one has not reported a result.
    _paying = false;
    pay();
}

void PluginChannel::pay() {
    if (_paying) {
        gLogAlways("FAILED @ [Plugin] --- a payment is already in progress");
        return;
    }
    // Placeholder product: a real one would come from the game server's shop list.
    const std::string channel = getChannelId();
    // The product is built anew for each payment and kept in the member, because with several
    // plug-ins payMode sends it after the choice is made. On channel "000000" Product_Id is
    // "monthly"; on other channels it is "1".
    productInfo = {
        {"Product_Price", "1"},   {"Product_Id", channel == "000000" ? "monthly" : "1"},
        {"Product_Name", "gold"}, {"Server_Id", "13"},
        {"Product_Count", "1"},   {"Role_Id", "1"},
        {"Role_Name", "1"},       {"Role_Grade", "1"},
        {"Role_Balance", "1"},
    };
    Analytics::getInstance()->logEvent("pay", productInfo);
    if (!payments || payments->empty()) return;
    if (payments->size() == 1) {
        if (PaymentPlugin* plugin = payments->begin()->second) {
            // With a single plug-in there is nothing to choose, so it is used at once. The flag is
            // raised before the call, so a result delivered while payForProduct is still running
            // can clear it for good.
            _paying = true;
            plugin->payForProduct(productInfo);
        }
        return;
    }
    // With two or more plug-ins the host gets their names in the map's sorted order, and _paying
    // stays false until payMode is called with the chosen one.
    std::vector<std::string> names;
    for (const auto& [name, plugin] : *payments) names.push_back(name);
    platform::AndroidBridge::choosePayMode(names);
}

void PluginChannel::payMode(const std::string& name) {
    if (!payments) return;
    auto it = payments->find(name);
    // An unknown name or a null plug-in ends here with _paying unchanged, so a wrong choice does
    // not block the next pay.
    if (it == payments->end() || !it->second) {
        gLogAlwaysf("FAILED @ [Plugin] --- no payment plug-in named {}", name);
        return;
    }
    _paying = true;
    it->second->payForProduct(productInfo);
}

void PluginChannel::onPayResult(PayResultCode code, const char* msg, std::map<std::string, std::string>) {
    const std::string text = msg ? msg : "";
    // Cleared for each result before the code is looked at, so codes without a case of their own
    // also let the next payment start; ePayNowPaying raises it again below.
    _paying = false;
    switch (code) {
        case ePaySuccess:
            NativeMessageBox::show(text, "Success");
            break;
        case ePayFail:
            NativeMessageBox::show(text, "fail");
            break;
        case ePayCancel:
            NativeMessageBox::show(text, "Cancel");
            break;
        case ePayNetworkError:
            NativeMessageBox::show(text, "NetworkError");
            break;
        case ePayProductionInforIncomplete:
            NativeMessageBox::show(text, "ProductionInforIncomplete");
            break;
        case ePayNowPaying:
            // Still paying: the host tells the player so.
            _paying = true;
            ShowTipDialog();
            break;
        default:
            break;
    }
}
