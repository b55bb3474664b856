/*
 * Checks the calls that cross between the game and its Android host in both directions, and what
 * the analytics wrapper hands to the plug-in framework. Outgoing calls are read back from what
 * AndroidBridge and PluginRecorder have recorded; incoming ones are made through the exported
 * Java_ functions or fired by the bridge. The state behind them is shared by the whole process, so
 * both fixtures reset it before and after each test. The analytics tests also need the agent
 * initialised before its plug-ins are loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Analytics.h"
#include "Platform/Platform.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/ResetRegistry.h"
#include "engine/SimpleAudio.h"
#include "engine/testing/Driver.h"
#include "platform/AndroidBridge.h"
#include "platform/PluginFramework.h"

namespace {

using platform::AndroidBridge;
using platform::JavaCall;
namespace plugin = platform::plugin;

class HostCallsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistry::resetAll(); }
    void TearDown() override { ResetRegistry::resetAll(); }
};

TEST_F(HostCallsTest, ExitAndTipDialogCallTheMainActivity) {
    // The whole record is compared, so order and number count too. The signature "()V" is JNI for
    // no arguments and no result, which is why the argument lists are empty.
    CCExit();
    ShowTipDialog();
    EXPECT_EQ(AndroidBridge::calls(), (std::vector<JavaCall>{
                                          {"velkarion/game/zarn/Zarn", "Exit", "()V", {}},
                                          {"velkarion/game/zarn/Zarn", "showTipDialog", "()V", {}},
                                      }));
}

TEST_F(HostCallsTest, MissingMethodIsSkipped) {
    // A method the host lacks must leave no record and must not stop the call after it.
    AndroidBridge::setMethodMissing("Exit", true);
    CCExit();
    ShowTipDialog();
    ASSERT_EQ(AndroidBridge::calls().size(), 1u);
    EXPECT_EQ(AndroidBridge::calls()[0].method, "showTipDialog");
}

TEST_F(HostCallsTest, EndOfIntroVideoRemembersItAsksForTheProfileAndResumesMusic) {
    // `loginSceneUp` decides whether a profile handler is set, and `throughHost` picks one of the
    // two ways in, which have to have the same effect.
    struct Case {
        const char* what;
        bool loginSceneUp;
        bool throughHost;
    };
    for (const Case& c :
         {Case{"login scene up, host callback", true, true},
          Case{"login scene up, exported entry", true, false}, Case{"no login scene", false, false}}) {
        SCOPED_TRACE(c.what);
        engine::testing::Driver driver;  // fresh writable folder for the settings
        // Drops the settings object of the previous round so that the next access opens the new
        // driver's folder. Otherwise the 1 stored earlier could pass the check below.
        Singleton<CCUserdefaultBase64>::release();
        engine::SimpleAudio::getInstance()->clearCalls();
        int asked = 0;
        // Without a login scene the handler is empty, and the end of the video must still store
        // its flag and resume the music.
        Platform::setAskUserInfoHandler(c.loginSceneUp ? std::function<void()>([&] { ++asked; }) : nullptr);
        Platform::registerHostCallbacks();

        if (c.throughHost) {
            AndroidBridge::fireEndVideo();
        } else {
            Java_velkarion_game_zarn_VedioActivity_endVedio(nullptr, nullptr);
        }
        EXPECT_EQ(CCUserdefaultBase64::getInstance()->getIntegerForKey_Base64("yrqfqieiv"), 1);
        EXPECT_EQ(asked, c.loginSceneUp ? 1 : 0);
        EXPECT_EQ(engine::SimpleAudio::getInstance()->callsOf("resumeBackgroundMusic").size(), 1u);
    }
    // A handler from the loop refers to that round's local `asked`, so none may outlive the test.
    Platform::setAskUserInfoHandler(nullptr);
    Singleton<CCUserdefaultBase64>::release();
}

class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistry::resetAll(); }
    void TearDown() override { ResetRegistry::resetAll(); }

    // Shared by both tests, so the one that expects silence makes the very calls the other one
    // sees recorded.
    static void callEverything() {
        Analytics* a = Analytics::getInstance();
        a->setCaptureUncaughtException(true);
        a->setSessionContinueMillis(15000);
        a->startSession();
        a->logTimedEventBegin("Load");
        a->logTimedEventEnd("Load");
        a->logEvent("login");
        a->logEvent("pay", {{"Product_Id", "1"}});
        a->logError("login", "fail");
        a->stopSession();
    }
};

TEST_F(AnalyticsTest, ForwardsEveryCallWithItsIdsToThePlugin) {
    plugin::PluginAgent* agent = plugin::PluginAgent::getInstance();
    agent->init("key", "secret", "private", "http://127.0.0.1/check");
    agent->loadAllPlugins();
    // Clears what loading the plug-ins may have recorded, so the list below holds only the calls
    // of callEverything().
    plugin::PluginRecorder::clear();

    callEverything();
    // Each call is compared as text and in order: strings appear in quotes and the event's
    // parameters as {Product_Id=1}.
    std::vector<std::string> texts;
    for (const auto& call : plugin::PluginRecorder::callsOf("analytics")) texts.push_back(call.text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "analytics.setCaptureUncaughtException(true)",
                         "analytics.setSessionContinueMillis(15000)",
                         "analytics.startSession()",
                         "analytics.logTimedEventBegin(\"Load\")",
                         "analytics.logTimedEventEnd(\"Load\")",
                         "analytics.logEvent(\"login\")",
                         "analytics.logEvent(\"pay\", {Product_Id=1})",
                         "analytics.logError(\"login\", \"fail\")",
                         "analytics.stopSession()",
                     }));

    // The host's session entries reach the same plug-in.
    plugin::PluginRecorder::clear();
    Java_com_anysdk_sample_wrapper_nativeStartSession(nullptr, nullptr);
    Java_com_anysdk_sample_wrapper_nativeStopSession(nullptr, nullptr);
    ASSERT_EQ(plugin::PluginRecorder::callsOf("analytics").size(), 2u);
}

TEST_F(AnalyticsTest, DoesNothingWithoutTheAnalyticsPlugin) {
    plugin::PluginSetup setup;
    // The setup is given to the agent before init and loadAllPlugins, so that the analytics
    // plug-in is left out when they are loaded.
    setup.analytics = false;
    plugin::PluginAgent* agent = plugin::PluginAgent::getInstance();
    agent->setSetup(setup);
    agent->init("key", "secret", "private", "http://127.0.0.1/check");
    agent->loadAllPlugins();

    callEverything();
    EXPECT_TRUE(plugin::PluginRecorder::callsOf("analytics").empty());

    // Nor before the framework has loaded anything.
    plugin::PluginAgent::destroyInstance();
    // The record was not cleared in between, so the last check covers both rounds: an agent
    // without the plug-in and no loaded agent at all.
    callEverything();
    EXPECT_TRUE(plugin::PluginRecorder::callsOf("analytics").empty());
}

}  // namespace
