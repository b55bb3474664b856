// The plug-in channel: the user plug-in's results by code and running screen, the role
// submission, the payment path and the small wrappers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Net/ZQSocketManager.h"
#include "Platform/NativeMessageBox.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Platform/PluginWrappers.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Log.h"
#include "engine/testing/Driver.h"
#include "platform/AndroidBridge.h"
#include "platform/HostConfig.h"
#include "platform/PluginFramework.h"

namespace {

namespace plugin = platform::plugin;
using platform::AndroidBridge;
using plugin::PluginRecorder;

// A bare scene that carries nothing but its name. The channel reacts differently depending on
// which screen is running, so a test can put any screen name in front of it without building the
// real screen.
class NamedScreen : public Scene {
  public:
    // A failed init deletes the object and gives null. Otherwise the scene goes to the autorelease
    // pool, so the caller owns nothing and has to hand it on, as runScreen does, before the pool
    // drains.
    static NamedScreen* create(const std::string& name) {
        auto* s = new NamedScreen();
        if (!s->init(name)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
};

// Narrows one plug-in's recorded calls to a single method, keeping their order. The result holds
// copies, so it stays usable after the recorder is cleared.
std::vector<plugin::PluginCall> callsNamed(const std::string& pluginName, const std::string& method) {
    std::vector<plugin::PluginCall> out;
    for (auto& c : PluginRecorder::callsOf(pluginName))
        if (c.method == method) out.push_back(c);
    return out;
}

// The channel, the agent, the recorder, the bridge, the host config and the connection are all
// process-wide, so the fixture puts each back to a known state on both sides of a test. The log
// and the driver are the only things it owns.
class PluginChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The capture starts before everything else so that it also sees what the resets below
        // print. The flag is true whenever the variable exists, even with an empty value.
        log = std::make_unique<engine::LogCapture>(std::getenv("SCENE_TEST_LOG") != nullptr);
        // The connection reads its addresses when it is made; one left by another test would
        // still point at that test's servers.
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        AndroidBridge::reset();
        plugin::PluginAgent::destroyInstance();
        PluginRecorder::clear();
        // Loading and installing are separate steps: a config that failed to load stops SetUp
        // here, before setCurrent, and the driver is not created.
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        driver = std::make_unique<engine::testing::Driver>();
        gRoutePlatformLogToEngine();
    }
    // Takes things down while what they may use still exists: the connection and the driver with
    // its scenes go first, the host config close to last, and the log at the very end so it covers
    // the whole teardown. One test also calls this by hand, followed by SetUp, to get a fresh
    // start between its rows.
    void TearDown() override {
        Singleton<ZQSocketManager>::release();
        driver.reset();
        ResetRegistry::resetAll();
        plugin::PluginAgent::destroyInstance();
        AndroidBridge::reset();
        platform::HostConfig::clearCurrent();
        log.reset();
    }
    // The setup has to reach the agent before loadPlugins reads it. Clearing the recorder
    // afterwards drops the calls that loading itself makes, so a test counts only what it caused.
    // The test about loading therefore does these steps by hand.
    void load(plugin::PluginSetup setup = {}) {
        plugin::PluginAgent::getInstance()->setSetup(std::move(setup));
        PluginChannel::getInstance()->loadPlugins();
        PluginRecorder::clear();
    }
    void runScreen(const std::string& name) { driver->run(NamedScreen::create(name)); }
    plugin::UserPlugin* user() { return plugin::PluginAgent::getInstance()->getUserPlugin(); }

    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<engine::testing::Driver> driver;
};

// Each row injects one result code on one screen and then checks every possible outcome, so an
// effect that should not happen fails the row just as a missing one does.
TEST_F(PluginChannelTest, UserResultsByCodeAndRunningScreen) {
    struct Case {
        plugin::UserActionResultCode code;
        const char* screen;
        const char* msg;
        bool exits;
        // An empty optional means that no box at all may be shown.
        std::optional<NativeMessage> box;
        bool loginSuccessAfter;
        bool loginError;
        // How often the first login scene hook runs, the one that takes the plug-in's login
        // message.
        int pluginLogins;
        // How often the second login scene hook runs, the one without arguments.
        int startButtons;
        bool backToLogin;
    };
    // The network error, failure and cancel rows share this box. They differ in the start button
    // hook, which runs for the two rows on the login screen and stays silent for the one on the
    // home screen.
    const NativeMessage failed{PluginChannel::kLoginFailedText, PluginChannel::kLoginFailedTitle};
    // Login success is listed twice on purpose: on the login screen it sets the success flag and
    // passes the message on, while on the home screen the same code and message change nothing.
    const Case cases[] = {
        {plugin::eSdkActionInitFail, kSceneLogin, "", true, std::nullopt, false, false, 0, 0, false},
        {plugin::eSdkActionExitPage, kSceneHome, "", true, std::nullopt, false, false, 0, 0, false},
        {plugin::eSdkActionLoginSuccess, kSceneLogin, R"({"uid":"7"})", false, std::nullopt, true, false, 1,
         0, false},
        {plugin::eSdkActionLoginSuccess, kSceneHome, R"({"uid":"7"})", false, std::nullopt, false, false, 0,
         0, false},
        {plugin::eSdkActionLoginNetworkError, kSceneLogin, "", false, failed, false, true, 0, 1, false},
        {plugin::eSdkActionLoginFail, kSceneHome, "", false, failed, false, true, 0, 0, false},
        {plugin::eSdkActionLoginCancel, kSceneLogin, "", false, failed, false, true, 0, 1, false},
        {plugin::eSdkActionLogoutFail, kSceneHome, "no network", false,
         NativeMessage{"no network", "登出失败"}, false, false, 0, 0, false},
        {plugin::eSdkActionAntiAddictionQuery, kSceneHome, "adult", false,
         NativeMessage{"adult", "防沉迷查询回调"}, false, false, 0, 0, false},
        {plugin::eSdkActionRealNameRegister, kSceneHome, "done", false, NativeMessage{"done", "实名注册回调"},
         false, false, 0, 0, false},
        {plugin::eSdkActionAccountSwitchSuccess, kSceneHome, "", false, std::nullopt, false, false, 0, 0,
         true},
        {plugin::eSdkActionLoginNoNeed, kSceneLogin, "", false, std::nullopt, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.code)) + " on " + c.screen);
        // The framework has already run SetUp once, so a round starts by undoing the previous
        // state. The state of the last row is left for the framework's own TearDown.
        TearDown();
        SetUp();
        load();
        int logins = 0;
        int buttons = 0;
        std::string loginMsg;
        // The hooks hold this round's counters by reference, so they may only fire within the
        // round. They are set after SetUp, since its reset comes first and the next row needs its
        // own.
        PluginChannel::setLoginSceneHooks({[&](const std::string& msg) {
                                               ++logins;
                                               loginMsg = msg;
                                           },
                                           [&] { ++buttons; }});
        runScreen(c.screen);
        // The driver hands back the engine's scene type; the cast reaches the game's Scene, whose
        // back-to-login flag is read at the end of the round.
        auto* screen = dynamic_cast<Scene*>(driver->runningScene());
        ASSERT_NE(screen, nullptr);

        user()->injectActionResult(c.code, c.msg);

        EXPECT_EQ(AndroidBridge::callsOf("Exit").size(), c.exits ? 1u : 0u);
        if (c.box) {
            ASSERT_EQ(NativeMessageBox::shown().size(), 1u);
            EXPECT_EQ(NativeMessageBox::shown()[0].text, c.box->text);
            EXPECT_EQ(NativeMessageBox::shown()[0].title, c.box->title);
        } else {
            EXPECT_TRUE(NativeMessageBox::shown().empty());
        }
        EXPECT_EQ(PluginChannel::getInstance()->isLoginSuccess(), c.loginSuccessAfter);
        const auto errors = callsNamed("analytics", "logError");
        EXPECT_EQ(errors.size(), c.loginError ? 1u : 0u);
        // A failed EXPECT does not stop the test, so the emptiness check keeps errors[0] from
        // reading past the end when the expected call is missing.
        if (c.loginError && !errors.empty()) {
            EXPECT_EQ(errors[0].text(), R"(analytics.logError("login", "fail"))");
        }
        EXPECT_EQ(logins, c.pluginLogins);
        // Rows that do not reach the hook leave loginMsg empty, so the text is compared only when
        // the hook ran. It has to arrive unchanged.
        if (logins) {
            EXPECT_EQ(loginMsg, c.msg);
        }
        EXPECT_EQ(buttons, c.startButtons);
        EXPECT_EQ(screen->isBackToLogin(), c.backToLogin);
        // The code goes to the log, never the message.
        EXPECT_TRUE(log->contains("====onActionResult" + std::to_string(static_cast<int>(c.code))));
    }
}

// No login scene hooks are set here, so the message has nowhere to go. The success flag still
// turns true, because it depends on the running screen and not on the hook.
TEST_F(PluginChannelTest, LoginMessageWithThePasswordIsNeverLogged) {
    load();
    runScreen(kSceneLogin);
    user()->injectActionResult(plugin::eSdkActionLoginSuccess,
                               R"({"uid":"7","name":"alice","pass":"hunter2"})");
    EXPECT_TRUE(PluginChannel::getInstance()->isLoginSuccess());
    EXPECT_FALSE(log->contains("hunter2"));
    // Without a login scene to take it, the seam says so once.
    user()->injectActionResult(plugin::eSdkActionLoginSuccess, R"({"pass":"hunter2"})");
    // The lines are copied once so that begin and end belong to the same vector. Two successes
    // were injected, yet the notice may appear only once.
    const std::vector<std::string> lines = log->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("unwired: the login scene") != std::string::npos;
                            }),
              1);
    EXPECT_FALSE(log->contains("hunter2"));
}

// Goes through three states in turn: no role source, a source with a supporting plug-in, and the
// same source with a plug-in that lacks the function.
TEST_F(PluginChannelTest, RoleSubmissionCarriesTheProfileAsTexts) {
    load();
    PluginChannel::getInstance()->submitLoginGameRole();
    EXPECT_TRUE(callsNamed("user", "callFuncWithParam").empty()) << "unwired: no made-up role";

    // The id is larger than any 32-bit number, so a conversion that narrows it on the way to text
    // would show up as a different roleId.
    PluginChannel::setRoleSource([] { return PluginGameRole{4200000000123LL, "Alice", 7, "Dawn"}; });
    PluginChannel::getInstance()->submitLoginGameRole();
    const auto calls = callsNamed("user", "callFuncWithParam");
    // Both sizes are asserted before anything is indexed. The std::get calls below also check the
    // kind of each argument, as they throw when the variant holds another type.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "submitLoginGameRole");
    EXPECT_EQ(std::get<plugin::StringMap>(calls[0].args[1]), (plugin::StringMap{{"roleId", "4200000000123"},
                                                                                {"roleName", "Alice"},
                                                                                {"roleLevel", "7"},
                                                                                {"zoneId", "123"},
                                                                                {"zoneName", "Dawn"},
                                                                                {"dataType", "1"},
                                                                                {"ext", "login"}}));

    // A plug-in without the function gets nothing.
    PluginRecorder::clear();
    // The role source is still set at this point, so the missing function is the only reason left
    // for the call to stay away.
    user()->setSupportedFunctions({"showToolBar"});
    PluginChannel::getInstance()->submitLoginGameRole();
    EXPECT_TRUE(callsNamed("user", "callFuncWithParam").empty());
}

// With more than one payment plug-in the channel cannot pick by itself: it sends the names to the
// host and pays only when the host answers with one of them.
TEST_F(PluginChannelTest, SeveralPaymentPluginsLetTheHostChoose) {
    plugin::PluginSetup setup;
    setup.paymentPlugins = {"alipay", "wechat"};
    load(setup);
    PluginChannel::getInstance()->resetPayState();

    const auto choose = AndroidBridge::callsOf("ChoosePayMode");
    ASSERT_EQ(choose.size(), 1u);
    EXPECT_EQ(choose[0].className, "velkarion/game/zarn/Zarn");
    // In JNI notation this is a method that takes one array of strings and returns nothing; the
    // recorder lists the array's elements as the call's arguments.
    EXPECT_EQ(choose[0].signature, "([Ljava/lang/String;)V");
    EXPECT_EQ(choose[0].args, (std::vector<std::string>{"alipay", "wechat"}));
    EXPECT_TRUE(callsNamed("alipay", "payForProduct").empty());
    ASSERT_EQ(callsNamed("analytics", "logEvent").size(), 1u);
    EXPECT_EQ(std::get<plugin::StringMap>(callsNamed("analytics", "logEvent")[0].args[1]).size(), 9u);

    // A name that matches no loaded plug-in starts no payment, and it does not use up the choice
    // either: the valid answer that follows still pays.
    AndroidBridge::firePayMode("nosuch");
    EXPECT_TRUE(callsNamed("wechat", "payForProduct").empty());
    AndroidBridge::firePayMode("wechat");
    const auto paid = callsNamed("wechat", "payForProduct");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(std::get<plugin::StringMap>(paid[0].args[0]), PluginChannel::getInstance()->getProductInfo());
}

// The default setup has a single payment plug-in called "pay", so resetPayState leads straight to
// a payment without asking the host.
TEST_F(PluginChannelTest, OnePaymentPluginPaysAtOnceAndResultsShowABox) {
    load();
    PluginChannel::getInstance()->resetPayState();
    EXPECT_TRUE(AndroidBridge::callsOf("ChoosePayMode").empty());
    EXPECT_EQ(callsNamed("pay", "payForProduct").size(), 1u);
    EXPECT_TRUE(PluginChannel::isPaying());
    // isPaying is still true from the first payment, so this call is dropped and the count stays
    // at 1.
    PluginChannel::getInstance()->pay();
    EXPECT_EQ(callsNamed("pay", "payForProduct").size(), 1u) << "no second payment while one runs";

    plugin::PaymentPlugin* pay = plugin::PluginAgent::getInstance()->getPaymentPlugin("pay");
    ASSERT_NE(pay, nullptr);
    const std::vector<std::pair<plugin::PayResultCode, const char*>> titles = {
        {plugin::ePaySuccess, "Success"},
        {plugin::ePayFail, "fail"},
        {plugin::ePayCancel, "Cancel"},
        {plugin::ePayNetworkError, "NetworkError"},
        {plugin::ePayProductionInforIncomplete, "ProductionInforIncomplete"}};
    // Only the first round takes isPaying from true to false. The later ones inject a result with
    // no payment running, and the box has to appear all the same.
    for (const auto& [code, title] : titles) {
        NativeMessageBox::clear();
        pay->injectPayResult(code, "m");
        ASSERT_EQ(NativeMessageBox::shown().size(), 1u) << title;
        EXPECT_EQ(NativeMessageBox::shown()[0].title, title);
        EXPECT_FALSE(PluginChannel::isPaying());
    }
    NativeMessageBox::clear();
    // This code is the exception: it is no final result, so it shows no box and goes to the host's
    // tip dialog instead. The count covers the whole test, so it also shows that the five results
    // above did not use that dialog.
    pay->injectPayResult(plugin::ePayNowPaying, "m");
    EXPECT_TRUE(NativeMessageBox::shown().empty());
    EXPECT_EQ(AndroidBridge::callsOf("showTipDialog").size(), 1u);
}

// The counts add up over the first two steps, so staying at 1 after the second call means that
// call did nothing.
TEST_F(PluginChannelTest, ToolBarGoesThroughTheSceneHookOnlyWithAUserPlugin) {
    load();
    SceneRegistry::showToolBar(1);
    EXPECT_EQ(callsNamed("user", "callFuncWithParam").size(), 1u);

    // This is a copy, so changing it has no effect until setCurrent. The channel follows the new
    // build flag without being loaded again.
    auto config = platform::HostConfig::current();
    config.pluginBuild = false;
    platform::HostConfig::setCurrent(config);
    SceneRegistry::showToolBar(1);
    EXPECT_EQ(callsNamed("user", "callFuncWithParam").size(), 1u) << "plain build: no tool bar";

    // The channel is purged first because unloading goes through the agent. Destroying the agent
    // then lets load() start a new one from a setup without a user plug-in.
    PluginChannel::purge();
    plugin::PluginAgent::destroyInstance();
    plugin::PluginSetup none;
    none.user = false;
    config.pluginBuild = true;
    platform::HostConfig::setCurrent(config);
    load(none);
    // These calls skip the scene hook and go straight to the channel, which has to cope with the
    // absent user plug-in itself. The recorder must stay empty for all plug-ins, not just for this
    // one.
    PluginChannel::getInstance()->showToolBar(1);
    PluginChannel::getInstance()->Exit();
    EXPECT_FALSE(PluginChannel::getInstance()->isSupportFunction("showToolBar"));
    EXPECT_TRUE(PluginRecorder::calls().empty());
}

TEST_F(PluginChannelTest, LoadStartsPushAndAnalyticsAndUnloadEndsThem) {
    // Loads by hand, because the load() helper would clear the very calls this test looks for.
    plugin::PluginAgent::getInstance()->setSetup({});
    PluginChannel::getInstance()->loadPlugins();
    std::vector<std::string> texts = PluginRecorder::texts();
    // Captures texts by reference, so the same lambda searches the new list after texts is
    // assigned again below.
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("analytics.setCaptureUncaughtException(true)"));
    EXPECT_TRUE(has("analytics.setSessionContinueMillis(15000)"));
    EXPECT_TRUE(has(R"(analytics.logTimedEventBegin("Load"))"));
    EXPECT_TRUE(has("push.startPush()"));
    EXPECT_TRUE(has("user.setDebugMode(false)"));

    // The push wrapper listens: a received message goes to the log.
    plugin::PluginAgent::getInstance()->getPushPlugin()->injectActionResult(plugin::ePushReceiveMessage,
                                                                            "hello");
    EXPECT_TRUE(log->contains("hello"));

    // Cleared so that the list read after the purge holds the unload calls alone.
    PluginRecorder::clear();
    PluginChannel::purge();
    texts = PluginRecorder::texts();
    EXPECT_TRUE(has(R"(analytics.logTimedEventEnd("Unload"))"));
    EXPECT_TRUE(has("agent.unloadAllPlugins()"));
    EXPECT_TRUE(log->contains("Unload plugins invoked"));
}

TEST_F(PluginChannelTest, WrappersForwardToTheirPluginsAndDoNothingWithout) {
    plugin::PluginSetup setup;
    // Only banners are offered, so the request for full-screen ads has to be dropped without
    // reaching the plug-in.
    setup.adTypes = {plugin::AD_TYPE_BANNER};
    load(setup);
    Ads::getInstance()->showAds();
    EXPECT_TRUE(PluginRecorder::callsOf("ads").empty()) << "no full-screen ads";
    Share::getInstance()->share();
    Social::getInstance()->submitScore();
    Social::getInstance()->unlockAchievement();
    Push::getInstance()->setTags();
    Push::getInstance()->setAlias();
    std::vector<std::string> texts = PluginRecorder::texts();
    // Each of the five wrapper calls leaves exactly one record, in call order, which is what makes
    // the fixed indexes below valid: 0 is share, 1 and 2 are social, 3 and 4 are push.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(std::get<plugin::StringMap>(PluginRecorder::callsOf("share")[0].args[0]).size(), 6u);
    EXPECT_EQ(texts[1], R"(social.submitScore("friend", 1))");
    EXPECT_EQ(texts[2], "social.unlockAchievement({rank=friends})");
    EXPECT_EQ(texts[4], R"(push.setAlias("AnySDK"))");

    // Purging is itself recorded, so the recorder is cleared after it and not before.
    PluginChannel::purge();
    PluginRecorder::clear();
    Share::getInstance()->share();
    Push::getInstance()->startPush();
    // The Java entry point is called like a plain function with null for both JNI arguments, so on
    // this path it must get by without them.
    Java_com_anysdk_sample_wrapper_nativeShowAds(nullptr, nullptr);
    EXPECT_TRUE(PluginRecorder::calls().empty());
}

}  // namespace
