// The application as the renderer starts it: launch steps, a lost GL context, background and
// foreground, and the teardown order.

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "Logic/Script/ScriptManager.h"
#include "Platform/GameApplication.h"
#include "Platform/JniEntry.h"
#include "Platform/PluginChannel.h"
#include "StartupFixture.h"
#include "Views/LoginScene/SplashLayer.h"
#include "Views/LoginScene/SplashScene.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/ShaderCache.h"
#include "engine/SimpleAudio.h"
#include "engine/TextureCache.h"

namespace startup_test {
namespace {

using platform::plugin::PluginRecorder;

// Drives the application through the entry points the Java side uses and checks the state each
// phase leaves in the engine and the singletons. The fixture publishes the host settings and
// clears state left by earlier tests, boot() loads the library and creates the surface, and
// driver->step() then runs frames. Settings therefore have to be changed before boot(), and
// results are read after at least one step. The last test needs none of this and parses host
// settings directly from text.
TEST_F(StartupTest, LaunchPutsUpTheSplashWithItsBoxOverlayAndScript) {
    boot(1920, 1080);
    driver->step();

    // boot() has already loaded the library once and ignored the result. This second call checks
    // the returned version.
    EXPECT_EQ(JNI_OnLoad(nullptr, nullptr), JNI_VERSION_1_4);
    engine::Director* director = engine::Director::getInstance();
    // The fixture set the view to null before the boot, so a view found here was created during
    // native init. Fatal, because the next lines dereference it.
    ASSERT_NE(director->getOpenGLView(), nullptr);
    EXPECT_EQ(director->getOpenGLView()->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    // With the height fixed at 768, the width follows the surface's proportions: 1920 * 768 / 1080
    // = 1365.33.
    EXPECT_NEAR(director->getVisibleSize().width, 1365.33, 0.01);
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 768);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());

    const std::string w = engine::FileUtils::getInstance()->getWritablePath();
    const std::vector<std::string> expected = {"1024_768/",
                                               "1024_768/ani/",
                                               "1024_768/fonts/",
                                               "1024_768/scene/",
                                               "1024_768/scene/HomeMap/",
                                               "1024_768/scene/HomeMap2/",
                                               "1024_768/scene/BattleMap/",
                                               "1024_768/script/",
                                               "1024_768/3rdPics/",
                                               w + "downloads/",
                                               w + "downloads/tables/",
                                               "1024_768/sounds_android/",
                                               "1024_768/pics/pvr_android/",
                                               w + "downloads/pic/pvr_android/",
                                               w + "downloads/pics/pvr_android/",
                                               "1024_768/particles/"};
    // The version check found no newer version: the update storage ("downloads") goes in front.
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    // The number equals the length of the expected list, so the downloads folder was moved to the
    // front and not added a second time. Fatal, since front() and erase() need a non-empty list.
    ASSERT_EQ(paths.size(), 16u);
    EXPECT_EQ(paths.front(), w + "downloads/");
    paths.erase(paths.begin());
    std::vector<std::string> rest = expected;
    // The folder stands tenth in the launch order. Taking it out of both lists leaves 15 paths,
    // which must still be in their original order.
    rest.erase(std::find(rest.begin(), rest.end(), w + "downloads/"));
    EXPECT_EQ(paths, rest);

    auto* splash = dynamic_cast<SplashScene*>(running());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getName(), kSceneSplash);
    ASSERT_NE(InfoBoxManager::pCommonDialog, nullptr);
    EXPECT_EQ(InfoBoxManager::pCommonDialog->getParent(), splash);
    EXPECT_EQ(InfoBoxManager::pCommonDialog->getZOrder(), kCommonDialogZOrder);
    TeachLayer* overlay = TeachManager::getInstance()->getTeachLayer();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), splash);
    EXPECT_NE(splash->getLayers().count(kSplashLayerName), 0u);

    // Plug-ins loaded with the host's keys; the splash hid the tool bar the scene showed.
    const auto& keys = platform::plugin::PluginAgent::getInstance()->keys();
    EXPECT_EQ(keys.appKey, config.plugins.appKey);
    EXPECT_EQ(keys.loginCheckUrl, config.loginCheckUrl);
    // Collects the recorded calls to the user plug-in as text, in the order in which they were
    // made.
    const std::vector<std::string> user = [] {
        std::vector<std::string> v;
        for (const auto& c : PluginRecorder::callsOf("user")) v.push_back(c.text());
        return v;
    }();
    // Guards the index below: size() is unsigned, so size() - 2 would wrap around with fewer than
    // two calls.
    ASSERT_GE(user.size(), 2u);
    // Only the last two calls are looked at, so earlier ones may change freely. The show call must
    // come directly before the hide call; the other way round, the tool bar would stay visible
    // over the splash.
    EXPECT_NE(user[user.size() - 2].find("\"showToolBar\", 1"), std::string::npos) << user[user.size() - 2];
    EXPECT_NE(user.back().find("hideToolBar"), std::string::npos) << user.back();

    // "teach.lua" was loaded by the script host: its entry point is there to be run.
    lua_State* L = ScriptManager::getInstance()->getLuaState();
    ASSERT_NE(L, nullptr);
    lua_getglobal(L, "runTeachStep");
    EXPECT_TRUE(lua_isfunction(L, -1));
    // lua_getglobal pushed one value, and the state belongs to the running ScriptManager, so the
    // stack is put back to its earlier height.
    lua_pop(L, 1);
    EXPECT_EQ(countContaining(log->lines(), "unwired: the script host"), 0);
    EXPECT_EQ(LogHelper::getInstance()->getLevel(), 0);
}

// A second native init while the application exists stands for a lost GL context. The GL objects
// must be rebuilt, while the application and its scene stay the same objects.
TEST_F(StartupTest, SecondNativeInitRestoresTheContextOnceWithoutASecondApplication) {
    boot();
    driver->step();
    GameApplication* app = GameApplication::getInstance();
    Scene* splash = running();
    engine::ShaderCache* shaders = engine::ShaderCache::getInstance();
    // The program number is noted before the loss, so that the check below can tell a rebuilt
    // shader from one that was kept.
    const unsigned greyBefore = shaders->programForKey(CCColorUtil::kGrayShaderKey)->getProgram();
    const int shaderReloads = shaders->getReloadCount();

    int posted = 0;
    engine::RefPtr<engine::Node> observer(engine::Node::create());
    // The RefPtr keeps the observer node alive until the test ends, and the callback counts into a
    // local variable that outlives the frames stepped below.
    engine::NotificationCenter::getInstance()->addObserver(
        observer.get(), [&](engine::Ref*) { ++posted; }, kComeToForeground);
    jni_entry::nativeInit(1024, 768);
    // Runs several frames after a single init, so a notification repeated on each frame would show
    // up as a count above 1.
    driver->step(3);

    EXPECT_EQ(posted, 1);
    EXPECT_EQ(GameApplication::getInstance(), app);
    EXPECT_EQ(running(), splash);
    // Compared with the count taken after the boot, so the check does not depend on what the
    // launch itself did.
    EXPECT_EQ(shaders->getReloadCount(), shaderReloads + 1);
    engine::GLProgram* grey = shaders->programForKey(CCColorUtil::kGrayShaderKey);
    ASSERT_NE(grey, nullptr);
    EXPECT_TRUE(grey->isLinked());
    EXPECT_NE(grey->getProgram(), greyBefore);
    EXPECT_EQ(engine::TextureCache::getInstance()->getReloadCount(), 1);
    EXPECT_EQ(jni_entry::contextRestoreCount(), 1);
}

// Compares frame counts and not elapsed time: steps made in the background must add nothing and
// must not be made up for later.
TEST_F(StartupTest, BackgroundStopsFramesAndMusicAndForegroundResumesThem) {
    boot();
    driver->step();
    engine::SimpleAudio* audio = engine::SimpleAudio::getInstance();
    audio->playBackgroundMusic("music.mp3", true);
    const uint64_t frames = engine::Director::getInstance()->getTotalFrames();

    GameApplication::getInstance()->applicationDidEnterBackground();
    driver->step(30);
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    GameApplication::getInstance()->applicationWillEnterForeground();
    driver->step(30);
    // Of the 60 steps made since the count was taken, only the 30 after the return to the
    // foreground are counted.
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames + 30);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

// Joins a callback to each teardown step and records, as the step runs, which singletons still
// exist. This checks the order of the names and also the moment at which each object really goes.
TEST_F(StartupTest, TeardownReleasesInItsOrder) {
    boot();
    driver->step();
    // Without a live socket manager, the "socket" mark would be missing from the start and its
    // release could not be observed.
    ASSERT_TRUE(ZQSocketManager::exists());
    std::vector<std::string> order;
    std::vector<std::string> seen;
    for (const std::string& step : GameApplication::teardownSteps()) {
        // The callbacks run later, inside destroy(), when the loop variable is gone, so the step's
        // name is captured by copy. The two vectors outlive that call and are captured by
        // reference.
        ASSERT_TRUE(GameApplication::joinTeardown(step, [&order, &seen, step] {
            order.push_back(step);
            // What is still there when each step has run.
            seen.push_back(step + (ZQSocketManager::exists() ? " socket" : "") +
                           (Singleton<TeachManager>::exists() ? " teach" : "") +
                           (Singleton<InfoBoxManager>::exists() ? " box" : "") +
                           (PluginChannel::exists() ? " plugins" : ""));
        }));
    }
    // An unknown step name is refused, so a misspelt name shows in the return value.
    EXPECT_FALSE(GameApplication::joinTeardown("NoSuchStep", [] {}));
    InfoBoxManager::getInstance();

    GameApplication::destroy();
    EXPECT_EQ(GameApplication::getInstance(), nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"ArmatureData", "ZQSocketManager", "Audio", "ScriptEngine",
                                               "ResHelper", "SceneReader", "LogHelper", "PlayerState",
                                               "Tables", "LanguageManager", "InfoBoxManager",
                                               "ResAsyncManager", "HomeAndBattleManagers", "BattleEngine",
                                               "EventManager", "ScriptManager", "TeachManager", "Plugins"}));
    ASSERT_EQ(seen.size(), order.size());
    EXPECT_EQ(seen[0], "ArmatureData socket teach box plugins");
    // The socket mark is already missing in the entry of its own step, so a joined callback runs
    // after that step has released its object. The same holds for the box, teach and plug-in
    // entries below.
    EXPECT_EQ(seen[1], "ZQSocketManager teach box plugins");
    EXPECT_EQ(seen[10], "InfoBoxManager teach plugins");
    EXPECT_EQ(seen[16], "TeachManager plugins");
    EXPECT_EQ(seen[17], "Plugins");
    // The static pointer must be cleared along with its manager, or later code would find a dialog
    // that no longer exists.
    EXPECT_EQ(InfoBoxManager::pCommonDialog, nullptr);
}

TEST_F(StartupTest, BuildSwitchOffLoadsNoPlugins) {
    // Changes the fixture's copy only; useConfig() publishes it, and that has to happen before
    // boot() reads the settings.
    config.pluginBuild = false;
    useConfig();
    boot();
    driver->step();
    EXPECT_FALSE(platform::plugin::PluginAgent::getInstance()->isInitialized());
    EXPECT_FALSE(PluginChannel::exists());
    auto* splash = dynamic_cast<SplashScene*>(running());
    ASSERT_NE(splash, nullptr);
    // One step uses up one frame of the splash's two seconds: 2 - 1/60 is about 1.9833. The
    // tolerance allows for float rounding.
    EXPECT_NEAR(splash->getRemainingTime(), 2.0f - 1.0f / 60, 1e-4);
}

}  // namespace
}  // namespace startup_test

namespace startup_test {
namespace {

TEST(BuildSwitch, ComesFromTheHostConfigurationOnByDefault) {
    // The closing brace is left off on purpose, so each case can either end the object at once or
    // append one more key first.
    const std::string base =
        R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 1})";
    EXPECT_TRUE(platform::HostConfig::parse(base + "}").config.pluginBuild);
    EXPECT_FALSE(platform::HostConfig::parse(base + R"(, "pluginBuild": false})").config.pluginBuild);
    // A string in place of a boolean is an error and is not converted, and the message names the
    // key at fault.
    const auto wrong = platform::HostConfig::parse(base + R"(, "pluginBuild": "no"})");
    EXPECT_FALSE(wrong.ok());
    EXPECT_NE(wrong.error.find("\"pluginBuild\" must be true or false"), std::string::npos) << wrong.error;
}

}  // namespace
}  // namespace startup_test
