/*
 * Holds process-wide tables of callbacks through which scenes are created, managers released and
 * the script and tool bar reached, without their classes being needed here. Each table is a
 * function-local static, built on first use, so registering during static initialisation works in
 * whatever order the files start. A release run walks the fixed slot list for its order and looks
 * up each name in the callback table for the action. Names without a callback are skipped.
 */
#include "Views/Supports/SceneRegistry.h"

#include <map>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/ResHelper.h"
#include "engine/SceneReader.h"

namespace {

// Both release orders in one list: the way back to login keeps UserManager, InfoBoxManager,
// EventManager, LanguageManager and the log switch (the player is still known and the texts are
// loaded); the restart releases all but the texts.
struct ReleaseSlot {
    const char* name;
    // True puts the slot in both sequences, false in the restart only.
    bool onBackToLogin;
};
// Position is the run order, and the names are the only keys joinRelease accepts, so a new manager
// needs a row here before it can join.
constexpr ReleaseSlot kReleaseSlots[] = {
    {"ResHelper", true},
    {"SceneReader", true},
    {"LogHelper", false},
    {"FinancesManager", true},
    {"UserManager", false},
    {"ResAsyncManager", true},
    {"SoldiersManager", true},
    {"SkillsManager", true},
    {"HerosManager", true},
    {"InfoBoxManager", false},
    {"BuildingsManager", true},
    {"PersonsManager", true},
    {"TiledMapManager", true},
    {"BattleConfigurationManager", true},
    {"BattleMapManager", true},
    {"BBuildingsManager", true},
    {"BDropsManager", true},
    {"BHerosManager", true},
    {"BSkillsManager", true},
    {"BSoldiersManager", true},
    {"BArmySoldiersManager", true},
    {"BBossManager", true},
    {"BuffStatesManager", true},
    {"BattleEngine", true},
    {"EquipManager", true},
    {"ArmyManager", true},
    {"WorldBossManager", true},
    {"RankingManager", true},
    {"CCUserdefaultBase64", true},
    {"ChatManager", true},
    {"EventManager", false},
    {"TaskManager", true},
    {"BattleReportManager", true},
    {"BarracksManager", true},
    {"PVEManager", true},
    {"GlobleManager", true},
    {"ActivityManager", true},
};

// Keeps list order. For the restart every row passes; for the way back to login the four rows
// marked false drop out, so 37 rows give 33 names.
std::vector<std::string> slotNames(bool backToLogin) {
    std::vector<std::string> names;
    for (const ReleaseSlot& slot : kReleaseSlots)
        if (slot.onBackToLogin || !backToLogin) names.emplace_back(slot.name);
    return names;
}

// What exists today; every other slot waits for its manager.
std::map<std::string, std::function<void()>> builtInReleases() {
    return {
        {"ResHelper", [] { ResHelper::end(); }},
        {"SceneReader", [] { engine::SceneReader::purge(); }},
        {"LogHelper", [] { LogHelper::end(); }},
        {"ResAsyncManager", [] { ResAsyncManager::purgeResAsyncManager(); }},
        {"InfoBoxManager", [] { Singleton<InfoBoxManager>::release(); }},
        {"CCUserdefaultBase64", [] { Singleton<CCUserdefaultBase64>::release(); }},
        {"EventManager", [] { Singleton<EventManager>::release(); }},
    };
}

// The slots the managers join where they are defined.
std::map<std::string, std::function<void()>>& definedReleases() {
    // Kept apart from the live table so that these entries survive resetReleases.
    static std::map<std::string, std::function<void()>> table;
    return table;
}

// Defined entries are laid over the built-in ones, so a manager that defines a release for a
// built-in name replaces that action.
std::map<std::string, std::function<void()>> wiredReleases() {
    std::map<std::string, std::function<void()>> table = builtInReleases();
    for (const auto& [name, fn] : definedReleases()) table[name] = fn;
    return table;
}

std::map<std::string, std::function<void()>>& releases() {
    // Filled once, on first use. Later definitions do not reach it by themselves, which is why
    // defineRelease also writes here through joinRelease.
    static std::map<std::string, std::function<void()>> table = wiredReleases();
    return table;
}

std::map<std::string, SceneRegistry::SceneFactory>& sceneFactories() {
    static std::map<std::string, SceneRegistry::SceneFactory> table;
    return table;
}

SceneRegistry::LoginSceneFactory& loginFactory() {
    // Login has a slot of its own because its factory takes two flags, which the table of named
    // scenes cannot pass.
    static SceneRegistry::LoginSceneFactory factory;
    return factory;
}

std::function<void(float)>& scriptUpdate() {
    static std::function<void(float)> fn;
    return fn;
}

std::function<void(const std::string&)>& scriptReload() {
    static std::function<void(const std::string&)> fn;
    return fn;
}

std::function<void(int)>& toolBarHook() {
    static std::function<void(int)> fn;
    return fn;
}

}  // namespace

// An empty factory removes the name; otherwise the latest registration wins.
void SceneRegistry::registerScene(const std::string& name, SceneFactory factory) {
    if (factory) {
        sceneFactories()[name] = std::move(factory);
    } else {
        sceneFactories().erase(name);
    }
}

void SceneRegistry::registerLoginScene(LoginSceneFactory factory) {
    loginFactory() = std::move(factory);
}

void SceneRegistry::clearScenes() {
    sceneFactories().clear();
    loginFactory() = nullptr;
}

// Returns null after logging when the name is unknown, so callers must check before using the
// scene.
Scene* SceneRegistry::create(const std::string& name) {
    auto it = sceneFactories().find(name);
    if (it == sceneFactories().end() || !it->second) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no scene class!", name);
        return nullptr;
    }
    return it->second();
}

Scene* SceneRegistry::createLogin(bool reloadMode, bool needUpdate) {
    if (!loginFactory()) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no scene class!", kSceneLogin);
        return nullptr;
    }
    return loginFactory()(reloadMode, needUpdate);
}

bool SceneRegistry::getNeedUpdate() {
    return UserManager::getInstance()->getNeedUpdate();
}

// Both lists are built once and live until the program ends, so the returned reference stays
// valid.
const std::vector<std::string>& SceneRegistry::slots(Sequence sequence) {
    static const std::vector<std::string> backToLogin = slotNames(true);
    static const std::vector<std::string> restart = slotNames(false);
    return sequence == Sequence::Restart ? restart : backToLogin;
}

// Changes the live table only, so it lasts until resetReleases. An empty function takes the slot
// out of later runs, built-in action included; an unknown name is logged and changes nothing.
bool SceneRegistry::joinRelease(const std::string& name, std::function<void()> fn) {
    bool known = false;
    for (const ReleaseSlot& slot : kReleaseSlots) known = known || name == slot.name;
    if (!known) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no release slot!", name);
        return false;
    }
    if (fn) {
        releases()[name] = std::move(fn);
    } else {
        releases().erase(name);
    }
    return true;
}

bool SceneRegistry::defineRelease(const std::string& name, std::function<void()> fn) {
    // Passes a copy, since fn is still needed for the lasting table below. Joining first also
    // keeps names without a slot out of that table.
    if (!joinRelease(name, fn)) return false;
    // An empty fn is stored too: after a reset it still overrides the built-in action, and the run
    // skips it.
    definedReleases()[name] = std::move(fn);
    return true;
}

// Undoes what joinRelease changed and keeps what defineRelease added. If a test joins its own
// EventManager action, the reset brings back the singleton release, or the defined one if there is
// any.
void SceneRegistry::resetReleases() {
    releases() = wiredReleases();
}

void SceneRegistry::runReleases(Sequence sequence) {
    // Copies: a release may join or reset slots of its own.
    const std::map<std::string, std::function<void()>> table = releases();
    for (const std::string& name : slots(sequence)) {
        // Looks in the copy, so an action joined during this run first takes effect in the next
        // one.
        auto it = table.find(name);
        if (it != table.end() && it->second) it->second();
    }
}

void SceneRegistry::releaseOne(const std::string& name) {
    auto it = releases().find(name);
    if (it == releases().end() || !it->second) return;
    // The copy keeps the callable alive while it runs, even if it replaces or erases its own
    // entry.
    const std::function<void()> fn = it->second;
    fn();
}

// Both hooks are replaced together; passing an empty one clears it, and updateScript then does
// nothing.
void SceneRegistry::setScriptHooks(std::function<void(float)> update,
                                   std::function<void(const std::string&)> reload) {
    scriptUpdate() = std::move(update);
    scriptReload() = std::move(reload);
}

void SceneRegistry::updateScript(float dt) {
    if (scriptUpdate()) scriptUpdate()(dt);
}

void SceneRegistry::reloadScript(const std::string& file) {
    if (scriptReload()) {
        scriptReload()(file);
    } else {
        gLogf(eLogScene, "OK @ [Scene] --- no script host to load {}", file);
    }
}

void SceneRegistry::setToolBarHook(std::function<void(int)> show) {
    toolBarHook() = std::move(show);
}

void SceneRegistry::showToolBar(int place) {
    if (toolBarHook()) toolBarHook()(place);
}
