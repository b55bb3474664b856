#include "Views/Supports/SceneRegistry.h"

#include <map>

#include "Logic/Base/EventManager.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/ResHelper.h"
#include "engine/SceneReader.h"

namespace {

// UserManager, InfoBoxManager, EventManager, LanguageManager and the log switch survive the way
// back to login: the player is still known and the texts are loaded.
const std::vector<std::string> kBackToLogin = {"ResHelper",
                                               "SceneReader",
                                               "FinancesManager",
                                               "ResAsyncManager",
                                               "SoldiersManager",
                                               "SkillsManager",
                                               "HerosManager",
                                               "BuildingsManager",
                                               "PersonsManager",
                                               "TiledMapManager",
                                               "BattleConfigurationManager",
                                               "BattleMapManager",
                                               "BBuildingsManager",
                                               "BDropsManager",
                                               "BHerosManager",
                                               "BSkillsManager",
                                               "BSoldiersManager",
                                               "BArmySoldiersManager",
                                               "BBossManager",
                                               "BuffStatesManager",
                                               "BattleEngine",
                                               "EquipManager",
                                               "ArmyManager",
                                               "WorldBossManager",
                                               "RankingManager",
                                               "CCUserdefaultBase64",
                                               "ChatManager",
                                               "TaskManager",
                                               "BattleReportManager",
                                               "BarracksManager",
                                               "PVEManager",
                                               "GlobleManager",
                                               "ActivityManager"};

const std::vector<std::string> kRestart = {"ResHelper",
                                           "SceneReader",
                                           "LogHelper",
                                           "FinancesManager",
                                           "UserManager",
                                           "ResAsyncManager",
                                           "SoldiersManager",
                                           "SkillsManager",
                                           "HerosManager",
                                           "InfoBoxManager",
                                           "BuildingsManager",
                                           "PersonsManager",
                                           "TiledMapManager",
                                           "BattleConfigurationManager",
                                           "BattleMapManager",
                                           "BBuildingsManager",
                                           "BDropsManager",
                                           "BHerosManager",
                                           "BSkillsManager",
                                           "BSoldiersManager",
                                           "BArmySoldiersManager",
                                           "BBossManager",
                                           "BuffStatesManager",
                                           "BattleEngine",
                                           "EquipManager",
                                           "ArmyManager",
                                           "WorldBossManager",
                                           "RankingManager",
                                           "CCUserdefaultBase64",
                                           "ChatManager",
                                           "EventManager",
                                           "TaskManager",
                                           "BattleReportManager",
                                           "BarracksManager",
                                           "PVEManager",
                                           "GlobleManager",
                                           "ActivityManager"};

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

std::map<std::string, std::function<void()>>& releases() {
    static std::map<std::string, std::function<void()>> table = builtInReleases();
    return table;
}

std::map<std::string, SceneRegistry::SceneFactory>& sceneFactories() {
    static std::map<std::string, SceneRegistry::SceneFactory> table;
    return table;
}

SceneRegistry::LoginSceneFactory& loginFactory() {
    static SceneRegistry::LoginSceneFactory factory;
    return factory;
}

std::function<bool()>& needUpdateSource() {
    static std::function<bool()> source;
    return source;
}

std::function<void(float)>& scriptUpdate() {
    static std::function<void(float)> fn;
    return fn;
}

std::function<void(const std::string&)>& scriptReload() {
    static std::function<void(const std::string&)> fn;
    return fn;
}

}  // namespace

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

void SceneRegistry::setNeedUpdateSource(std::function<bool()> source) {
    needUpdateSource() = std::move(source);
}

bool SceneRegistry::getNeedUpdate() {
    return needUpdateSource() ? needUpdateSource()() : false;
}

const std::vector<std::string>& SceneRegistry::slots(Sequence sequence) {
    return sequence == Sequence::Restart ? kRestart : kBackToLogin;
}

bool SceneRegistry::joinRelease(const std::string& name, std::function<void()> fn) {
    auto known = [&](const std::vector<std::string>& list) {
        for (const std::string& s : list)
            if (s == name) return true;
        return false;
    };
    if (!known(kBackToLogin) && !known(kRestart)) {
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

void SceneRegistry::resetReleases() {
    releases() = builtInReleases();
}

void SceneRegistry::runReleases(Sequence sequence) {
    // Copies: a release may join or reset slots of its own.
    const std::map<std::string, std::function<void()>> table = releases();
    for (const std::string& name : slots(sequence)) {
        auto it = table.find(name);
        if (it != table.end() && it->second) it->second();
    }
}

void SceneRegistry::releaseOne(const std::string& name) {
    auto it = releases().find(name);
    if (it == releases().end() || !it->second) return;
    const std::function<void()> fn = it->second;
    fn();
}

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
