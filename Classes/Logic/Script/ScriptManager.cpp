/*
 * Runs the tutorial script inside the engine's Lua state and connects it to the game. Functions
 * and constants are registered whenever a new state appears, a script file is run only from
 * permitted folders, and the script then advances by calls to its global functions. After a wait
 * or a pause, control comes back through one resume function, called by after_event when an event
 * is raised and by update when the time is over. Screens this library cannot reach directly are
 * served by callbacks kept beside the singleton.
 */
#include "Logic/Script/ScriptManager.h"

#include <lua.hpp>

#include <filesystem>
#include <set>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/BattleTypes.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Script/LuaAPI.h"
#include "Logic/Script/ScriptConstants.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/LoginScene/UpdateLayer.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LuaHost.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace {

// Kept outside the singleton because setScreens, screens and noteUnwired work without an instance.
// The set remembers which missing callbacks have already been logged.
struct HostState {
    ScriptScreens screens;
    std::set<std::string> noted;
};
HostState& hostState() {
    static HostState s;
    return s;
}

// Compares whole path components, not characters, so /data/res contains /data/res/a.lua but not
// /data/resources/a.lua. The file must already be canonical, as only the folder is resolved here.
// An empty folder is refused first, since a root without components would match every file.
bool isUnder(const std::filesystem::path& file, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // the trailing separator of a folder
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

// One side of the scripted battle, read as a line-up reply is: heroes, the camp, wall and
// storage figures, the soldiers (the tutorial's cool-down, level 1 where none is given), no army
// bonus; then each hero's details.
void fillBattleSide(const Json::Value& side, int group) {
    BHerosManager* heroes = BHerosManager::getInstance();
    heroes->initBattleHero(side, group);
    BBuildingsManager::getInstance()->initBattleBuildingInfos(group, side);
    BSoldiersManager::getInstance()->initBSoldierInfos(side, group);
    BArmySoldiersManager::getInstance()->setArmyAddRates(0, 0, 0);

    const Json::Value& heroList = JsonAccess::getArray(side, "heros");
    for (unsigned i = 0; i < JsonAccess::size(heroList); ++i) {
        // A hero without details is logged and skipped, and the rest of the side is still read.
        // The details are applied after initBattleHero has set up the heroes of this side.
        const Json::Value& details = JsonAccess::element(heroList, i)["details"];
        if (!details.isObject()) {
            gLogAlwaysf("FAILED @ [Script] --- battle file: hero {} of side {} has no details", i, group);
            continue;
        }
        heroes->setHeroInfoByJson(details);
    }
}

}  // namespace

// Besides the instance, the callbacks and the list of logged notes are cleared, so after a reset
// the screens must be set again and a missing one is logged anew.
GAME_JOIN_RESET("ScriptManager", [] {
    Singleton<ScriptManager>::release();
    hostState() = {};
});

ScriptManager::ScriptManager() {
    getLuaState();
}

// The engine's Lua host owns the state and closes it in the teardown's script-engine step.
ScriptManager::~ScriptManager() = default;

// Every path into Lua goes through here, because the comparison with the remembered state is what
// triggers registration. Taking the state straight from the engine's host could run a script
// without its globals.
lua_State* ScriptManager::getLuaState() {
    lua_State* L = engine::LuaHost::getInstance()->getLuaState();
    // A fresh engine state (after a restart of the engine's host) gets the globals again.
    if (L != luaState) {
        luaState = L;
        registerAll(L);
    }
    return L;
}

void ScriptManager::registerAll(lua_State* L) {
    bindLuaAPI(L);
    engine::LuaHost* host = engine::LuaHost::getInstance();
    for (const ScriptFunction& f : scriptFunctions()) host->registerFunction(f.name, f.fn);
    for (const ScriptConstant& c : scriptConstants()) host->setIntegerGlobal(c.name, c.value);
}

// The path is first resolved, so ".." and links are judged by where they lead. The order of the
// checks matters: with /w writable and /w/update as storage, /w/update/a.lua passes the first
// check, while /w/a.lua is refused by the second. A path that cannot be resolved is refused.
bool ScriptManager::isTrustedScriptPath(const std::string& fullPath) {
    if (fullPath.empty()) return false;
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::weakly_canonical(fullPath, ec);
    if (ec) return false;
    // Without a root the packaged folders resolve against the working folder.
    std::string root = engine::FileUtils::getInstance()->getResourceRoot();
    // If the working folder cannot be read either, root stays empty and isUnder refuses the file.
    if (root.empty()) root = std::filesystem::current_path(ec).string();
    // The update layer unpacks a package there only once its signature verified.
    if (isUnder(file, UpdateLayer::storageFolder())) return true;
    // Anything else in the writable folder was written at run time, even were it inside the root.
    if (isUnder(file, engine::FileUtils::getInstance()->getWritablePath())) return false;
    return isUnder(file, root);
}

bool ScriptManager::loadScriptFile(const std::string& name) {
    // Called for its effect: the functions and constants must be registered before the file's
    // top-level code runs.
    lua_State* L = getLuaState();
    (void)L;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        gLogAlwaysf("FAILED @ [Script] --- {} is not found; the tutorial stays silent", name);
        return false;
    }
    if (!isTrustedScriptPath(path)) {
        gLogAlwaysf("FAILED @ [Script] --- {} at {} is outside the packaged and verified folders: not run",
                    name, path);
        return false;
    }
    gLogf(eLogScene, "OK @ [Script] --- running {}", path);
    return engine::LuaHost::getInstance()->executeScriptFile(path) == 0;
}

int ScriptManager::runScriptFunction(const std::string& name) {
    getLuaState();
    engine::LuaHost* host = engine::LuaHost::getInstance();
    // Without the script its functions are simply not there: nothing to call, nothing to log.
    if (!host->hasGlobalFunction(name)) return 0;
    return host->executeGlobalFunction(name);
}

// Starts a step from a clean state. Pending waits and a running pause are dropped first, otherwise
// an event or timer left from the previous step would resume the new one too early.
int ScriptManager::runTeachStep() {
    EventManager::getInstance()->cancelEventListener(after_event);
    pauseSeconds = 0;
    return runScriptFunction(kScriptRunTeachStep);
}

void ScriptManager::update(float dt) {
    if (pauseSeconds <= 0) return;
    pauseSeconds -= dt;
    if (pauseSeconds > 0) return;
    // With 0.05 s left and a dt of 0.1 the rest is -0.05, so the pause is over and the script
    // resumes once. The value is cleared before the call because the resumed script may set a new
    // pause, which clearing afterwards would erase.
    pauseSeconds = 0;
    runScriptFunction(kScriptResumeFunction);
}

// Both sides are checked before anything is changed, so an unusable file leaves the current state
// as it was.
void ScriptManager::gotoBattle() {
    const Json::Value config = gLoadJsonFile(kScriptBattleConfigFile, kScriptBattleConfigDir, true);
    if (!config.isObject() || !config["self"].isObject() || !config["enemy"].isObject()) {
        gLogAlwaysf("FAILED @ [Script] --- {}{} has no \"self\" and \"enemy\" sides: no battle",
                    kScriptBattleConfigDir, kScriptBattleConfigFile);
        return;
    }
    gLogf(eLogJson, "{}", config.toStyledString());
    gLogf(eLogJson, "{}", config["self"].toStyledString());

    // Fresh records on both sides: a second scripted battle must not add to the first.
    BSoldiersManager::release();
    fillBattleSide(config["self"], eBattleGroupOur);
    fillBattleSide(config["enemy"], eBattleGroupEnemy);

    engine::UserDefault::getInstance()->flush();
    GlobleManager::getInstance()->setBattleType(ePvpBattleType);
    // Runs after both sides are filled, since it works on the heroes loaded above.
    BHerosManager::getInstance()->countAttriAndSetToBattlObj(false);

    engine::ArmatureDataManager::getInstance()->removeAll();
    engine::Director* director = engine::Director::getInstance();
    director->purgeCachedData();
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();

    auto* running = dynamic_cast<Scene*>(director->getRunningScene());
    Scene* next = running ? running->createScene(kSceneBattleTransfer) : nullptr;
    if (!next) {
        gLogAlwaysf("FAILED @ [Script] --- no {} to start the scripted battle in", kSceneBattleTransfer);
        return;
    }
    director->replaceScene(next);
}

// Replaces the whole set: a callback left empty in the new one counts as unwired, even if it was
// set before.
void ScriptManager::setScreens(ScriptScreens screens) {
    hostState().screens = std::move(screens);
}

const ScriptScreens& ScriptManager::screens() {
    return hostState().screens;
}

void ScriptManager::noteUnwired(const char* what) {
    if (!hostState().noted.insert(what).second) return;
    gLogAlwaysf("FAILED @ [Script] --- unwired: {}", what);
}

// The layer is closed before the script resumes, because the resumed script may show its next tip
// at once and closing afterwards would remove that one. A guide press closes the guide regardless
// of the tap setting.
void after_event(EVENT_TYPE e, EventListener* listener) {
    gLogf(eLogScene, "after event--------------------{}", getEventTypeName(e));
    if (listener) listener->done = true;
    ScriptManager* host = ScriptManager::getInstance();
    if (TeachLayer* layer = TeachManager::getInstance()->getTeachLayer()) {
        const bool tapped = e == EVENT_TYPE_PRESS_OBJECT || e == EVENT_TYPE_TOUCH_MOVE_RIGHT ||
                            e == EVENT_TYPE_TOUCH_MOVE_LEFT;
        if (tapped && host->isCloseTeachOnTap()) layer->closeTouchRect();
        if (e == EVENT_TYPE_PRESS_GUIDE) layer->closeGuide();
    }
    host->runScriptFunction(kScriptResumeFunction);
}
