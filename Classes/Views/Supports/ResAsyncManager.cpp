#include "Views/Supports/ResAsyncManager.h"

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
