#pragma once
// Keeps the one scene that was built ahead of time (by the login flow or the battle loader) alive
// until the scene switch takes it.

#include "Utils/Singleton.h"
#include "engine/Ref.h"
#include "engine/SceneNode.h"

class Scene;

class ResAsyncManager : public Singleton<ResAsyncManager> {
  public:
    ResAsyncManager() = default;
    ~ResAsyncManager();
    ResAsyncManager(const ResAsyncManager&) = delete;
    ResAsyncManager& operator=(const ResAsyncManager&) = delete;

    // Retains and keeps the scene; a scene kept before is released.
    void loadSceneTemporary(engine::SceneNode* scene);
    // Releases and forgets the kept scene.
    void unloadSceneTemporary();

    // The kept scene, or null. The default reads it as the game's Scene (null if it is not one).
    template <class T = Scene>
    T* getKeptScene() const {
        return dynamic_cast<T*>(keptScene.get());
    }
    engine::SceneNode* getKeptSceneNode() const { return keptScene.get(); }
    bool hasKeptScene() const { return keptScene.get() != nullptr; }

    static void purgeResAsyncManager();

  private:
    engine::RefPtr<engine::SceneNode> keptScene;
};
