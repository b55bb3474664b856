/*
 * Launches the game on an existing GL view and takes its process-wide objects apart again. start
 * publishes the one instance and runs applicationDidFinishLaunching, which prepares the screen,
 * files, logging and plug-ins before it builds and runs the splash scene. The destructor walks
 * stepTable from top to bottom, calling a step's own release and then the functions joinTeardown
 * stored under that step's name. Those functions live outside the instance, so they can be
 * registered before it exists and stay until resetTeardown.
 */
#include "Platform/GameApplication.h"

#include <map>
#include <utility>

#include "Logic/Base/EventManager.h"
#include "Net/ZQSocketManager.h"
#include "Platform/Analytics.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Platform/PluginWrappers.h"
#include "Platform/StartupSeams.h"
#include "Tables/TableRegistry.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/LoginScene/SplashScene.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LuaHost.h"
#include "engine/SceneReader.h"
#include "engine/SimpleAudio.h"

namespace {

GameApplication* gApplication = nullptr;

// The teardown in its order; each step's built-in release first, then what joined it.
struct TeardownStep {
    const char* name;
    std::function<void()> builtIn;
};

// Built on first use, so joinTeardown can check names even while static objects of other files are
// still being set up. A null release marks a step with nothing built in, kept for its place in the
// order: BattleEngine runs only what joined it, after HomeAndBattleManagers and before
// EventManager.
const std::vector<TeardownStep>& stepTable() {
    static const std::vector<TeardownStep> steps = {
        {"ArmatureData", [] { engine::ArmatureDataManager::destroyInstance(); }},
        {"ZQSocketManager", [] { Singleton<ZQSocketManager>::release(); }},
        {"Audio", [] { engine::SimpleAudio::end(); }},
        {"ScriptEngine", [] { engine::LuaHost::destroyInstance(); }},
        {"ResHelper", [] { ResHelper::end(); }},
        {"SceneReader", [] { engine::SceneReader::purge(); }},
        {"LogHelper", [] { LogHelper::end(); }},
        {"PlayerState", nullptr},
        {"Tables", [] { TableRegistry::releaseAll(); }},
        {"LanguageManager", [] { Singleton<LanguageManager>::release(); }},
        {"InfoBoxManager", [] { Singleton<InfoBoxManager>::release(); }},
        {"ResAsyncManager", [] { ResAsyncManager::purgeResAsyncManager(); }},
        {"HomeAndBattleManagers", nullptr},
        {"BattleEngine", nullptr},
        {"EventManager", [] { Singleton<EventManager>::release(); }},
        {"ScriptManager", nullptr},
        {"TeachManager", [] { Singleton<TeachManager>::release(); }},
        // The plug-ins stay for the whole process and leave with it.
        {"Plugins",
         [] {
             // The channel goes first because its destructor unloads the plug-ins and reports that
             // through Analytics::getInstance, which would create the wrapper again if it had
             // already been purged.
             PluginChannel::purge();
             Analytics::purge();
         }},
    };
    return steps;
}

std::map<std::string, std::vector<std::function<void()>>>& joined() {
    static std::map<std::string, std::vector<std::function<void()>>> table;
    return table;
}

}  // namespace

GAME_JOIN_RESET("GameApplication", [] {
    // destroy comes first because its teardown still needs the joined functions that resetTeardown
    // drops.
    GameApplication::destroy();
    GameApplication::resetTeardown();
});

GameApplication* GameApplication::getInstance() {
    return gApplication;
}

GameApplication* GameApplication::start() {
    if (gApplication) return gApplication;
    // The pointer is set before the launch runs, so code called during the launch already finds
    // the application. It also stays set when the launch fails, so a later start returns that
    // instance and does not launch again.
    gApplication = new GameApplication();
    // The engine's run loop on this platform: the launch, then frames from the renderer.
    if (!gApplication->applicationDidFinishLaunching())
        gLogAlways("FAILED @ [App] --- the launch did not finish; the screen stays empty");
    return gApplication;
}

void GameApplication::destroy() {
    // The pointer is cleared before the delete, so a teardown step that asks for the application
    // gets null instead of a half-destroyed object.
    GameApplication* old = gApplication;
    gApplication = nullptr;
    delete old;
}

std::vector<std::string> GameApplication::searchPaths(const std::string& writablePath) {
    // No separator is added here, so writablePath has to end in a slash: "/data/" gives
    // "/data/downloads/" and "/data/downloads/tables/".
    const std::string downloads = writablePath + "downloads/";
    return {
        "1024_768/",
        "1024_768/ani/",
        "1024_768/fonts/",
        "1024_768/scene/",
        "1024_768/scene/HomeMap/",
        "1024_768/scene/HomeMap2/",
        "1024_768/scene/BattleMap/",
        "1024_768/script/",
        "1024_768/3rdPics/",
        downloads,
        downloads + "tables/",
        "1024_768/sounds_android/",
        "1024_768/pics/pvr_android/",
        downloads + "pic/pvr_android/",
        downloads + "pics/pvr_android/",
        "1024_768/particles/",
    };
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        gLogAlways("FAILED @ [App] --- no GL view to launch on");
        return false;
    }
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths(searchPaths(files->getWritablePath()));

    LogHelper::getInstance()->setLevel(0);
    gRoutePlatformLogToEngine();
    Platform::registerHostCallbacks();
    CCColorUtil::registerGrayShader();

    // The plug-ins are loaded before the splash scene exists, so the tool bar hook that
    // loadPlugins installs is in place when the first screen is built.
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->loadPlugins();
    StartupSeams::wireAll();

    SplashScene* splash = SplashScene::create();
    if (!splash) {
        gLogAlways("FAILED @ [App] --- the splash scene could not be built");
        return false;
    }
    // A box that cannot be built does not stop the launch; pCommonDialog then keeps its earlier
    // value.
    if (CommonDialog* box = CommonDialog::create()) {
        InfoBoxManager::pCommonDialog = box;
        splash->addChild(box, kCommonDialogZOrder);
    }
    director->runWithScene(splash);
    TeachManager::getInstance()->addTeachLayerToScene(splash);
    SceneRegistry::reloadScript(kTeachScriptFile);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::SimpleAudio::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::SimpleAudio::getInstance()->resumeBackgroundMusic();
}

const std::vector<std::string>& GameApplication::teardownSteps() {
    // Derived from stepTable, so the names and their order cannot drift from what the teardown
    // runs.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const TeardownStep& step : stepTable()) v.emplace_back(step.name);
        return v;
    }();
    return names;
}

bool GameApplication::joinTeardown(const std::string& step, std::function<void()> fn) {
    for (const TeardownStep& s : stepTable()) {
        if (step == s.name) {
            // An empty function is accepted but not stored, since calling it in the destructor
            // would throw; the result only tells whether the step name is known.
            if (fn) joined()[step].push_back(std::move(fn));
            return true;
        }
    }
    gLogAlwaysf("FAILED @ [App] --- {} is no teardown step", step);
    return false;
}

void GameApplication::resetTeardown() {
    joined().clear();
}

GameApplication::~GameApplication() {
    // The running scene's shared box is one of its children; nothing may point at it after this.
    InfoBoxManager::pCommonDialog = nullptr;
    // The loop works on a copy, so a release that joins or clears steps while it runs cannot
    // invalidate what is being walked.
    const auto extra = joined();
    for (const TeardownStep& step : stepTable()) {
        if (step.builtIn) step.builtIn();
        auto it = extra.find(step.name);
        if (it == extra.end()) continue;
        for (const auto& fn : it->second) fn();
    }
}
