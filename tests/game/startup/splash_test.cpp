// The splash screen: the version check, its timing in both builds, the retry while the entry
// server refuses, and the update-due road with its own retry.

#include <string>
#include <vector>

#include "Logic/Home/Managers/UserManager.h"
#include "Platform/StartupSeams.h"
#include "StartupFixture.h"
#include "Utils/LanguageManager.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/SplashScene.h"
#include "Views/Supports/CommonDialog.h"
#include "engine/AssetsManager.h"
#include "engine/UserDefault.h"

namespace startup_test {
namespace {

// Adds a way to watch connection attempts from outside: the splash screen logs a line for each
// try, and the tests compare the play times at which the number of lines grows.
class SplashTest : public StartupTest {
  protected:
    // Steps one frame at a time up to `seconds` of play (or until the login scene runs) and
    // returns the play time of every frame that tried to connect.
    std::vector<double> framesThatConnect(double seconds) {
        std::vector<double> times;
        int before = connectLines();
        // Also stops once the splash screen is leaving, since its work is done and the switch
        // takes one more frame. splash() is tested first because it is null when another scene
        // runs.
        while (now() < seconds && runningName() != kSceneLogin && !(splash() && splash()->isLeaving())) {
            driver->step();
            const int after = connectLines();
            // Compares against the count of the previous frame, so a frame counts once however
            // many lines it adds.
            if (after > before) times.push_back(now());
            before = after;
        }
        return times;
    }
    int connectLines() const { return countContaining(log->lines(), "##Connect ip = "); }
    // Gives null as soon as a different scene is running, so tests assert on it before they use
    // it.
    SplashScene* splash() const { return dynamic_cast<SplashScene*>(driver->runningScene()); }
};

// One driver step in seconds. The time tolerances below are given in multiples of it.
constexpr double kFrame = 1.0 / 60;

TEST_F(SplashTest, ConnectsAtTheFirstFrameAfterItsTimeAndSwitchesAtOnce) {
    for (bool pluginBuild : {true, false}) {
        SCOPED_TRACE(pluginBuild ? "plug-in build" : "plain build");
        // The first round uses the state the framework has set up. The second needs a rebuild,
        // because the first one left the login scene running and its creation counted.
        if (!pluginBuild) {
            TearDown();
            SetUp();
            config.pluginBuild = false;
            useConfig();
        }
        const double minimum = pluginBuild ? 3.0 : 2.0;
        boot();
        // Watches a full second past the expected time, so that a second attempt would be caught
        // as well.
        const std::vector<double> times = framesThatConnect(minimum + 1);
        ASSERT_EQ(times.size(), 1u);
        // Adding up sixtieths of a second leaves a rounding error, which the small margin absorbs.
        // The upper limit is one and a half frames: for 3.0 seconds the attempt must come before
        // 3.025.
        EXPECT_GE(times[0], minimum - 1e-6);
        EXPECT_LT(times[0], minimum + 1.5 * kFrame);
        // The tables were long loaded; the login scene runs from the very next frame, no fade.
        EXPECT_EQ(runningName(), kSceneSplash);
        driver->step();
        EXPECT_EQ(runningName(), kSceneLogin);
        auto* login = dynamic_cast<LoginStandIn*>(running());
        ASSERT_NE(login, nullptr);
        EXPECT_FALSE(login->needUpdate);
        EXPECT_FALSE(login->reload);
        EXPECT_EQ(loginCreated, 1);
        EXPECT_NE(InfoBoxManager::pCommonDialog, nullptr);
        // The shared dialog has to have moved to the new scene.
        EXPECT_EQ(InfoBoxManager::pCommonDialog->getParent(), login);
    }
}

TEST_F(SplashTest, RetriesEveryFrameWhileTheEntryServerRefuses) {
    // Nothing listens on this port, so each attempt fails at once and the splash screen has to
    // stay.
    config.loginServer.port = Loopback::refusedPort();
    useConfig();
    boot();
    // The first try comes at about 3.0 seconds, and ten more frames end at about 3.17, which
    // leaves room for at least ten tries.
    const std::vector<double> times = framesThatConnect(3.0 + 10 * kFrame);
    ASSERT_GE(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], kFrame, 1e-6);
    EXPECT_EQ(runningName(), kSceneSplash);
    EXPECT_EQ(loginCreated, 0);

    // The server comes up: the next frame gets through.
    ZQSocketManager::getInstance()->setGameServer("127.0.0.1", static_cast<unsigned>(entry.port()));
    // Two steps are needed: one for the attempt that succeeds, one for the login scene to run.
    driver->step(2);
    EXPECT_EQ(runningName(), kSceneLogin);
}

TEST_F(SplashTest, UpdateDueTriesAtTwoAndFourSecondsThenEveryFrameUntilTheServerAnswers) {
    // The served version 2 is newer than the stored one, which puts the splash screen on the
    // update road.
    update.setBody("/update/version.txt", "2\n");
    config.loginServer.port = Loopback::refusedPort();
    useConfig();
    boot();
    // The extra half frame keeps the limit away from a frame boundary, where rounding could decide
    // whether a last frame counts. The tries at 2 and 4 seconds plus ten single frames make the
    // twelve expected below.
    const std::vector<double> times = framesThatConnect(4.0 + 10.5 * kFrame);
    ASSERT_GE(times.size(), 12u);
    EXPECT_NEAR(times[0], 2.0, 1.5 * kFrame);
    EXPECT_NEAR(times[1], 4.0, 1.5 * kFrame);
    // Starts at 2 because the first gap is two seconds long; from the second try on, the gaps are
    // one frame.
    for (size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], kFrame, 1e-6);
    ASSERT_NE(splash(), nullptr);
    EXPECT_FALSE(splash()->areTablesLoaded());
    // With an update due the tables are not loaded, and the language type keeps -1. On the road
    // without an update it becomes 1.
    EXPECT_EQ(LanguageManager::getInstance()->getLanguageType(), -1);
    EXPECT_TRUE(UserManager::getInstance()->getNeedUpdate());
    EXPECT_EQ(runningName(), kSceneSplash);

    // The server comes up: the next frame gets through, and the login scene runs the update.
    ZQSocketManager::getInstance()->setGameServer("127.0.0.1", static_cast<unsigned>(entry.port()));
    driver->step(2);
    auto* login = dynamic_cast<LoginStandIn*>(running());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->needUpdate);
    EXPECT_EQ(loginCreated, 1);
}

TEST_F(SplashTest, UpdateDueHandsTheFlagToTheLoginScene) {
    update.setBody("/update/version.txt", "2\n");
    boot();
    // The returned times are not needed. The call plays until the attempt at two seconds succeeds,
    // which ends it well before the limit.
    framesThatConnect(3.0);
    driver->step();
    auto* login = dynamic_cast<LoginStandIn*>(running());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->needUpdate);
    EXPECT_EQ(LanguageManager::getInstance()->getLanguageType(), -1);
}

TEST_F(SplashTest, VersionCheckAsksTheStoredBaseOrTheConfiguredOne) {
    struct Case {
        const char* what;
        const char* storedVersion;  // null: none stored
        std::string storedUrl;      // empty: none stored
        std::string askedPath;
        std::string packageUrl;
    };
    // The rows store this port while the loop runs SetUp again, so the update server has to keep
    // the same port from round to round.
    const std::string base = "http://127.0.0.1:" + std::to_string(update.port());
    // The package number is the stored version plus one: nothing stored asks for data1, a stored 3
    // for data4. A stored base replaces the configured one for both the version file and the
    // package.
    for (const Case& c : {
             Case{"nothing stored", nullptr, "", "/update/version.txt", base + "/update/data1.zip"},
             Case{"stored version", "3", "", "/update/version.txt", base + "/update/data4.zip"},
             Case{"stored base", "3", base + "/mirror", "/mirror/version.txt", base + "/mirror/data4.zip"},
         }) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The values are written after SetUp and before boot, because the splash screen reads them
        // when it makes its check.
        engine::UserDefault* store = engine::UserDefault::getInstance();
        if (c.storedVersion) store->setStringForKey(SettingsKeys::kCurrentVersionCode, c.storedVersion);
        if (!c.storedUrl.empty()) store->setStringForKey(SettingsKeys::kUpdateUrl, c.storedUrl);
        boot();
        driver->step();
        ASSERT_NE(splash(), nullptr);
        ASSERT_NE(splash()->getAssetsManager(), nullptr);
        EXPECT_EQ(splash()->getAssetsManager()->getPackageUrl(), c.packageUrl);
        EXPECT_EQ(update.paths().back(), c.askedPath);
    }
}

// A version check that fails must not hold up the start: the tables load and no update is flagged,
// just as if the versions were equal.
TEST_F(SplashTest, UnreachableVersionFileTakesTheNoUpdateRoad) {
    config.updateServer.port = Loopback::refusedPort();
    useConfig();
    boot();
    driver->advance(0.6);
    ASSERT_NE(splash(), nullptr);
    EXPECT_TRUE(splash()->areTablesLoaded());
    EXPECT_FALSE(UserManager::getInstance()->getNeedUpdate());
    EXPECT_EQ(LanguageManager::getInstance()->getLanguageType(), 1);
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().front(),
              engine::FileUtils::getInstance()->getWritablePath() + "downloads/");
}

TEST_F(SplashTest, VersionsCompareAsNumbers) {
    struct Case {
        const char* served;
        const char* stored;  // null: none stored
        bool due;
    };
    // As text "10" sorts before "9", so that row fails unless numbers are compared. Spaces around
    // the served number and letters after the stored one are ignored, making 7 against 6. Text
    // without digits, a negative number and one too large to hold all count as no update.
    for (const Case& c : {
             Case{"1\n", nullptr, true},
             Case{"3\n", "3", false},
             Case{"3", "5", false},
             Case{"10", "9", true},
             Case{" 7 \r\n", "6abc", true},
             Case{"abc", "0", false},
             Case{"", "0", false},
             Case{"-4", "0", false},
             Case{"99999999999999999999999", "0", false},
         }) {
        SCOPED_TRACE(std::string("served '") + c.served + "' stored " + (c.stored ? c.stored : "none"));
        update.setBody("/update/version.txt", c.served);
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // The rows share one store, as SetUp does not run between them, so the key is removed
        // first. Otherwise a row with nothing stored could see the value of an earlier one.
        store->deleteValueForKey(engine::AssetsManager::kVersionKey);
        if (c.stored) store->setStringForKey(engine::AssetsManager::kVersionKey, c.stored);
        const std::string base = "http://127.0.0.1:" + std::to_string(update.port()) + "/update";
        engine::AssetsManager manager(base + "/data1.zip", base + "/version.txt", "/tmp/storage");
        EXPECT_EQ(manager.checkUpdate(), c.due);
    }
}

TEST_F(SplashTest, OversizeOrFailedVersionFileIsNoUpdate) {
    update.setBody("/update/version.txt", std::string(500, '9'));
    const std::string base = "http://127.0.0.1:" + std::to_string(update.port());
    // Three ways to get no version: a body that is too long, a path the server does not have, and
    // an address that is not http. Each one leaves the server version at -1.
    for (const std::string& url :
         {base + "/update/version.txt", base + "/missing.txt", std::string("file:///etc/hostname")}) {
        SCOPED_TRACE(url);
        engine::AssetsManager manager(base + "/data1.zip", url, "/tmp/storage");
        EXPECT_FALSE(manager.checkUpdate());
        EXPECT_EQ(manager.getServerVersion(), -1);
    }
}

}  // namespace
}  // namespace startup_test
