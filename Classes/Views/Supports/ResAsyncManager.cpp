/*
 * Holds at most one scene through a counted reference, which a new load replaces and an unload, a
 * release or the registered reset drops.
 */
#include "Views/Supports/ResAsyncManager.h"
#include "Utils/ResetRegistry.h"

ResAsyncManager::~ResAsyncManager() {
    keptScene.reset();
}

void ResAsyncManager::loadSceneTemporary(engine::SceneNode* scene) {
    keptScene.reset(scene);
}

void ResAsyncManager::unloadSceneTemporary() {
    keptScene.reset();
}

void ResAsyncManager::purgeResAsyncManager() {
    Singleton<ResAsyncManager>::release();
}

GAME_JOIN_RESET("ResAsyncManager", [] { Singleton<ResAsyncManager>::release(); });
