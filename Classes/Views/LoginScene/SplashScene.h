#pragma once
// The first screen: the logo, the resource-update check, the data tables and texts, the first
// connection to the game server and the hand-over to the login scene.
//
// No update due: the tables load 0.5 s after entry and the switch happens at the first frame,
// once the minimum display time (2.0 s; 3.0 s in the plug-in build) has run out, at which the
// entry server accepts; a refused connection is tried again the next frame. Update due: the
// tables are left to the update, the connection is tried 2.0 s and 4.0 s after entry, then every
// frame until the server answers, and the login scene is told to run the update.

#include <memory>

#include "Views/Supports/Scene.h"

namespace engine {
class AssetsManager;
}
class SplashLayer;

inline constexpr const char* kSplashSheet = "newSplashLogo.plist";
inline constexpr float kSplashSeconds = 2.0f;
inline constexpr float kSplashSecondsPluginBuild = 3.0f;
inline constexpr float kSplashTablesDelay = 0.5f;
inline constexpr float kSplashUpdateConnectDelay = 2.0f;

class SplashScene : public Scene {
  public:
    static SplashScene* create();
    using Scene::init;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void loadResource(float dt);
    void loadFinish(float dt);

    // "http://" + update address + ":" + port + path, unless "updateUrl" is stored.
    static std::string updateBaseUrl();

    engine::AssetsManager* getAssetsManager() const { return assetsManager.get(); }
    SplashLayer* getSplashLayer() const { return splashLayer; }
    bool areTablesLoaded() const { return tablesLoaded; }
    float getRemainingTime() const { return remainingTime; }
    bool isLeaving() const { return leaving; }

  private:
    SplashScene();
    ~SplashScene() override;
    // One connection to the entry server; on success the login scene takes over.
    bool connectAndLeave();

    std::unique_ptr<engine::AssetsManager> assetsManager;
    SplashLayer* splashLayer = nullptr;
    bool tablesLoaded = false;
    float remainingTime = kSplashSeconds;
    bool leaving = false;
    int updateConnectTries = 0;
    bool retryEveryFrame = false;
};
