/*
 * Tests the recorded Java calls, the log sink and the plugin agent without a device. Bridge calls
 * and plugin calls go into static recorders, and the tests compare those records with the exact
 * text expected. Traffic in the other direction is simulated: fire methods stand for callbacks
 * from Java, and inject methods deliver plugin results to a listener. As this state outlives a
 * test, the fixtures reset it around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AndroidBridge.h"
#include "platform/AndroidLog.h"
#include "platform/PluginFramework.h"

using platform::AndroidBridge;
using platform::JavaCall;
using namespace platform::plugin;

namespace {

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override { AndroidBridge::reset(); }
    // Resetting afterwards matters too, since callbacks registered by a test capture its local
    // variables by reference.
    void TearDown() override { AndroidBridge::reset(); }
};

class PluginTest : public ::testing::Test {
  protected:
    // The agent goes first and the record is cleared last, so that anything noted during
    // destruction cannot leak into the test.
    void SetUp() override {
        PluginAgent::destroyInstance();
        PluginRecorder::clear();
    }
    void TearDown() override { PluginAgent::destroyInstance(); }

    // Returns an agent that is ready to use. The order is fixed: the setup chooses the plugins,
    // init supplies the keys, and loading comes last because it creates nothing on an agent that
    // has not been initialised.
    PluginAgent* loaded(PluginSetup setup = {}) {
        PluginAgent* agent = PluginAgent::getInstance();
        agent->setSetup(std::move(setup));
        agent->init("app-key", "app-secret", "private-key", "http://127.0.0.1/check");
        agent->loadAllPlugins();
        return agent;
    }
};

// Stores each result in order. The message is copied into a std::string, so it stays valid after
// the callback returns, and from holds the plugin that reported last.
struct UserProbe : UserActionListener {
    std::vector<std::pair<int, std::string>> results;
    ProtocolUser* from = nullptr;
    void onActionResult(ProtocolUser* plugin, UserActionResultCode code, const char* msg) override {
        from = plugin;
        results.emplace_back(code, msg);
    }
};

// Keeps the code and the info map of each payment result; the message is ignored.
struct PayProbe : PayResultListener {
    std::vector<std::pair<int, StringMap>> results;
    void onPayResult(PayResultCode code, const char* msg, StringMap info) override {
        results.emplace_back(code, std::move(info));
    }
};

}  // namespace

TEST_F(BridgeTest, MainActivityMethodsAreRecordedWithClassSignatureAndArguments) {
    EXPECT_TRUE(AndroidBridge::exit());
    EXPECT_TRUE(AndroidBridge::showTipDialog());
    EXPECT_TRUE(AndroidBridge::choosePayMode({"alipay", "wechat"}));
    EXPECT_TRUE(AndroidBridge::playVideo());
    const std::string cls = "velkarion/game/zarn/Zarn";
    // JNI finds a method by its exact name and signature, so these strings must match the Java
    // side letter for letter, whatever the C++ method is called. ([Ljava/lang/String;)V means one
    // String array in and nothing returned.
    std::vector<JavaCall> expected = {
        {cls, "Exit", "()V", {}},
        {cls, "showTipDialog", "()V", {}},
        {cls, "ChoosePayMode", "([Ljava/lang/String;)V", {"alipay", "wechat"}},
        {cls, "playVedio", "()V", {}},
    };
    EXPECT_EQ(AndroidBridge::calls(), expected);
    EXPECT_EQ(AndroidBridge::callsOf("Exit").size(), 1u);
    AndroidBridge::clearCalls();
    EXPECT_TRUE(AndroidBridge::calls().empty());
}

TEST_F(BridgeTest, MissingHostMethodIsSkipped) {
    AndroidBridge::setMethodMissing("Exit", true);
    // A failed lookup is reported as false and leaves no entry, so a record means the call was
    // really made.
    EXPECT_FALSE(AndroidBridge::exit());
    EXPECT_TRUE(AndroidBridge::calls().empty());
}

TEST_F(BridgeTest, NativeCallbacksReachTheGameOnlyWhenRegistered) {
    // This relies on the reset in SetUp, which leaves no callback from an earlier test.
    AndroidBridge::firePayMode("ignored");  // nothing registered: no effect, no crash
    std::vector<std::string> modes;
    int videoEnds = 0;
    AndroidBridge::setPayModeCallback([&](const std::string& name) { modes.push_back(name); });
    AndroidBridge::setEndVideoCallback([&] { ++videoEnds; });
    AndroidBridge::firePayMode("wechat");
    AndroidBridge::fireEndVideo();
    EXPECT_EQ(modes, std::vector<std::string>{"wechat"});
    EXPECT_EQ(videoEnds, 1);
}

// Uses no fixture, so it has to remove the sink itself.
TEST(AndroidLog, LinesReachTheInstalledSinkWithTheirTag) {
    std::vector<std::string> lines;
    platform::setAndroidLogSink(
        [&](platform::AndroidLogPriority, std::string_view tag, std::string_view text) {
            // The views are copied into a string because they need not stay valid after the sink
            // returns.
            lines.push_back(std::string(tag) + "|" + std::string(text));
        });
    platform::androidLogDebug("PluginChannel", "Load plugins invoked");
    // The sink refers to the local vector, so it has to be gone before the test ends.
    platform::setAndroidLogSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"PluginChannel|Load plugins invoked"});
}

TEST_F(PluginTest, NothingLoadsBeforeTheAgentIsInitialised) {
    PluginAgent* agent = PluginAgent::getInstance();
    agent->loadAllPlugins();
    EXPECT_EQ(agent->getUserPlugin(), nullptr);
    EXPECT_EQ(agent->getAnalyticsPlugin(), nullptr);
    // The payment map exists even when nothing is loaded: it is empty rather than null, unlike the
    // single plugins above.
    EXPECT_TRUE(agent->getIAPPlugin()->empty());
}

// Switches two plugins off and names two payment plugins, then checks that exactly this choice
// shows up in the getters. An unknown payment name gives null.
TEST_F(PluginTest, SetupDecidesWhichPluginsExist) {
    PluginSetup setup;
    setup.user = false;
    setup.push = false;
    setup.paymentPlugins = {"alipay", "wechat"};
    PluginAgent* agent = loaded(setup);
    EXPECT_EQ(agent->getUserPlugin(), nullptr);
    EXPECT_EQ(agent->getPushPlugin(), nullptr);
    ASSERT_NE(agent->getAnalyticsPlugin(), nullptr);
    EXPECT_EQ(agent->getIAPPlugin()->size(), 2u);
    EXPECT_EQ(agent->getPaymentPlugin("wechat")->getPluginName(), "wechat");
    EXPECT_EQ(agent->getPaymentPlugin("none"), nullptr);
    EXPECT_EQ(agent->keys().privateKey, "private-key");
    // The secret keys stay out of the call record.
    for (const auto& text : PluginRecorder::texts()) {
        EXPECT_EQ(text.find("app-secret"), std::string::npos) << text;
        EXPECT_EQ(text.find("private-key"), std::string::npos) << text;
    }
    agent->unloadAllPlugins();
    // Unloading empties the agent but keeps it alive, so its getters can still be called.
    EXPECT_EQ(agent->getAnalyticsPlugin(), nullptr);
    EXPECT_TRUE(agent->getIAPPlugin()->empty());
}

TEST_F(PluginTest, UserPluginFunctionsAndInjectedResults) {
    PluginSetup setup;
    setup.userFunctions = {"showToolBar"};
    UserPlugin* user = loaded(setup)->getUserPlugin();
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->isSupportFunction("showToolBar"));
    EXPECT_FALSE(user->isSupportFunction("exit"));

    UserProbe probe;
    user->setActionListener(&probe);
    // Drops what loading recorded, leaving just the three calls below.
    PluginRecorder::clear();
    user->login();
    user->callFuncWithParam("showToolBar", {1});
    // This function is not in userFunctions and yet its call is recorded, so the list answers
    // isSupportFunction but does not block calls.
    user->callFuncWithParam("submitLoginGameRole", {StringMap{{"roleId", "7"}, {"zoneId", "123"}}});
    // Recorded text puts strings in quotes, leaves numbers bare and writes a map as {key=value,
    // ...}.
    EXPECT_EQ(PluginRecorder::texts(),
              (std::vector<std::string>{
                  "user.login()", R"(user.callFuncWithParam("showToolBar", 1))",
                  R"(user.callFuncWithParam("submitLoginGameRole", {roleId=7, zoneId=123}))"}));

    // Injected results reach the listener before the method returns, so they can be checked at
    // once without running a loop.
    user->injectActionResult(eSdkActionLoginSuccess, R"({"uid": 42})");
    user->injectActionResult(eSdkActionLoginCancel, "cancelled");
    ASSERT_EQ(probe.results.size(), 2u);
    EXPECT_EQ(probe.results[0], std::make_pair(2, std::string(R"({"uid": 42})")));
    EXPECT_EQ(probe.results[1].first, 6);
    EXPECT_EQ(probe.from, user);
    // The cancel that came after the successful login does not undo it.
    EXPECT_TRUE(user->isLogined());
}

TEST_F(PluginTest, PaymentAnalyticsPushShareSocialAdsRecordTheirCalls) {
    PluginAgent* agent = loaded();
    PayProbe pay;
    // With the default setup there is one payment plugin to fetch under the name "pay", and the
    // other kinds used below are loaded as well.
    PaymentPlugin* iap = agent->getPaymentPlugin("pay");
    ASSERT_NE(iap, nullptr);
    iap->setResultListener(&pay);
    PluginRecorder::clear();

    iap->payForProduct({{"Product_Id", "1"}, {"Product_Price", "6"}});
    agent->getAnalyticsPlugin()->setSessionContinueMillis(15000);
    agent->getAnalyticsPlugin()->logEvent("pay", {{"Product_Id", "1"}});
    agent->getAnalyticsPlugin()->logError("login", "fail");
    agent->getPushPlugin()->setTags({"easy", "fast"});
    agent->getSharePlugin()->share({{"title", "t"}});
    agent->getSocialPlugin()->submitScore("friend", 1);
    // The question whether a type is supported is not recorded; the expected list contains just
    // the showAds call that follows.
    ASSERT_TRUE(agent->getAdsPlugin()->isAdTypeSupported(AD_TYPE_FULLSCREEN));
    agent->getAdsPlugin()->showAds(AD_TYPE_FULLSCREEN);
    // All plugins write to one record, so this also checks the order across them. showAds is given
    // one argument but is recorded with two, the other coming from a default.
    EXPECT_EQ(PluginRecorder::texts(), (std::vector<std::string>{
                                           R"(pay.payForProduct({Product_Id=1, Product_Price=6}))",
                                           "analytics.setSessionContinueMillis(15000)",
                                           R"(analytics.logEvent("pay", {Product_Id=1}))",
                                           R"(analytics.logError("login", "fail"))",
                                           R"(push.setTags(["easy", "fast"]))",
                                           R"(share.share({title=t}))",
                                           R"(social.submitScore("friend", 1))",
                                           "ads.showAds(1, 1)",
                                       }));

    iap->injectPayResult(ePayCancel, "cancel", {{"Product_Id", "1"}});
    ASSERT_EQ(pay.results.size(), 1u);
    // The cancel code is compared by its number, 2, because the probe stores codes as int.
    EXPECT_EQ(pay.results[0].first, 2);
    EXPECT_EQ(pay.results[0].second.at("Product_Id"), "1");
}
