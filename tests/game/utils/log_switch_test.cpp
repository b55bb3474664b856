/*
 * Covers the level filter of LogHelper and the route that lines take into the engine log. The
 * tests set a level on the shared LogHelper, write through the logging helpers and read the result
 * back from a LogCapture. The capture has to exist before the first line is written.
 */
#include <gtest/gtest.h>

#include <string>

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Log.h"
#include "platform/AndroidLog.h"

namespace {

class LogSwitch : public ::testing::Test {
  protected:
    // The level lives in a shared LogHelper, so shared state is reset after each test.
    void TearDown() override { ResetRegistry::resetAll(); }
};

}  // namespace

TEST_F(LogSwitch, LevelDecidesEachType) {
    struct Case {
        int level;
        int type;
        bool written;
    };
    // Level 0 lets types through and level 1 silences them; otherwise the level acts as a set of
    // bits. 512 | 64 admits 512 and 64 but not eLogScene. A type made of two bits is refused even
    // when it equals the level, as with 3 and 6. Level -1 has all bits set, yet 8192 is still
    // refused.
    const Case cases[] = {
        {0, eLogSocket, true},
        {0, eLogJson, true},
        {1, eLogSocket, false},
        {1, eLogRes, false},
        {512 | 64, 512, true},
        {512 | 64, 64, true},
        {512 | 64, eLogScene, false},
        {3, 3, false},
        {3, eLogRes, true},
        {256, 256, true},
        {6, 6, false},
        {4096, eLogJson, true},
        {2048, eLogBuilding, false},
        {-1, eLogTouch, true},
        {-1, 8192, false},
    };
    for (const auto& c : cases) {
        LogHelper::getInstance()->level = c.level;
        EXPECT_EQ(LogHelper::getInstance()->checkLogSwitch(static_cast<LogType>(c.type)), c.written)
            << "level " << c.level << " type " << c.type;
    }
}

TEST_F(LogSwitch, LinesReachTheEngineLogOnlyWhenAllowed) {
    engine::LogCapture log;
    LogHelper::getInstance()->setLevel(eLogState);
    gLogf(eLogState, "OK @ [State] --- {} is onEnter", "Idle");
    gLogf(eLogSocket, "OK @ [Socket] Save net recieve cmd = {}", 7);
    gLog(eLogState, "FAILED @ [State] --- Walk has already exist!");
    // Written although the level is eLogState, which drops the socket line above.
    gLogAlwaysf("Send cmd = {}", 1057);
    // Data with printf directives is text, never a format.
    gLogf(eLogState, "OK @ [State] --- {} is onExit", "%s%n%d");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"OK @ [State] --- Idle is onEnter",
                                        "FAILED @ [State] --- Walk has already exist!", "Send cmd = 1057",
                                        "OK @ [State] --- %s%n%d is onExit"}));
}

TEST_F(LogSwitch, AssertNamesTheExpressionThenWhere) {
    engine::LogCapture log;
    int hp = -1;
    GAME_ASSERT(hp >= 0);
    // This condition holds and adds nothing, so the two lines counted below both come from the
    // failed one.
    GAME_ASSERT(hp < 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "Assert failed: hp >= 0");
    EXPECT_NE(log.lines()[1].find("log_switch_test.cpp"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("TestBody"), std::string::npos);
}

TEST_F(LogSwitch, EndStartsAfreshAtLevelZero) {
    LogHelper::getInstance()->setLevel(1);
    LogHelper::end();
    // Must be checked before the next getInstance(), which creates a new object.
    EXPECT_FALSE(LogHelper::exists());
    EXPECT_EQ(LogHelper::getInstance()->getLevel(), 0);
}

TEST_F(LogSwitch, PlatformLogJoinsTheEngineLog) {
    engine::LogCapture log;
    gRoutePlatformLogToEngine();
    platform::androidLogDebug("PluginChannel", "Load plugins invoked");
    // The sink is global, so it is removed before later tests run.
    platform::setAndroidLogSink(nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"PluginChannel: Load plugins invoked"});
}
