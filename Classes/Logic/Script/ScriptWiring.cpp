/*
 * Creates the script host and hands the scene framework, the login scene and the home scene
 * callbacks that lead to it.
 */
#include "Logic/Script/ScriptWiring.h"

#include "Logic/Script/ScriptManager.h"
#include "Platform/GameApplication.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/SceneRegistry.h"

void ScriptWiring::wireAll() {
    // The host exists before the first script runs and stays until the application ends.
    ScriptManager::getInstance();
    SceneRegistry::setScriptHooks(
        [](float dt) { ScriptManager::getInstance()->update(dt); },
        [](const std::string& file) { ScriptManager::getInstance()->loadScriptFile(file); });
    LoginScene::setTeachStepRunner(
        [] { ScriptManager::getInstance()->runScriptFunction(kScriptRunTeachStep); });
    HomeSceneSeams::setScriptRunner(
        [](const std::string& function) { ScriptManager::getInstance()->runScriptFunction(function); });
    // Release is left to the application's teardown; the callbacks above look the instance up on
    // each call and hold no pointer to it.
    GameApplication::joinTeardown("ScriptManager", [] { Singleton<ScriptManager>::release(); });
}
