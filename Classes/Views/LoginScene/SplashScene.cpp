/*
 * Carries the program from its first screen to the login scene. Entering checks for a newer
 * resource version, and the answer picks one of two timer paths: loadResource fills the tables and
 * leaves connecting to the per-frame update, or loadFinish makes timed tries itself before update
 * takes over. Until tablesLoaded or retryEveryFrame is set, update only counts the display time
 * down. Both paths end in connectAndLeave, whose leaving flag stops further tries.
 */
#include "Views/LoginScene/SplashScene.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Platform/StartupSeams.h"
#include "Tables/TableRegistry.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/SplashLayer.h"
#include "Views/LoginScene/UpdateLayer.h"
#include "engine/AssetsManager.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "platform/HostConfig.h"

SplashScene::SplashScene() = default;
SplashScene::~SplashScene() = default;

SplashScene* SplashScene::create() {
    auto* scene = new SplashScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool SplashScene::init() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSplashSheet);
    if (!Scene::init(std::string(kSceneSplash))) return false;
    splashLayer = SplashLayer::create();
    if (splashLayer) addLayer(splashLayer, 0);
    remainingTime = kSplashSeconds;
    if (Platform::isAndroidAnySDKVersion()) {
        remainingTime = kSplashSecondsPluginBuild;
        PluginChannel::getInstance()->hideToolBar();
    }
    return true;
}

// A stored address replaces the whole URL, path included. Otherwise an empty configured path
// becomes "/update". UpdateLayer builds its own addresses from this function too, so both follow
// the same setting.
std::string SplashScene::updateBaseUrl() {
    const std::string stored =
        engine::UserDefault::getInstance()->getStringForKey(SettingsKeys::kUpdateUrl, "");
    if (!stored.empty()) return stored;
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    const std::string& path = platform::HostConfig::current().updateServer.path;
    return fmt::format("http://{}:{}{}", manager->getUpdateAddress(), manager->getUpdatePort(),
                       path.empty() ? "/update" : path);
}

void SplashScene::onEnter() {
    Scene::onEnter();
    assetsManager.reset();

    const std::string storedVersion =
        engine::UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrentVersionCode, "0");
    const long long version = engine::AssetsManager::parseStoredVersion(storedVersion);
    // The folder packages are unpacked into: put first when no update is due, so what earlier
    // updates installed is found before the packaged files.
    const std::string storage = UpdateLayer::storageFolder();
    const std::string base = updateBaseUrl();
    // Packages go one version at a time: with version 4 stored this ends in data5.zip, even when
    // the server is at 9.
    const std::string packageUrl = fmt::format("{}/data{}.zip", base, version + 1);
    const std::string versionUrl = base + "/version.txt";

    assetsManager = std::make_unique<engine::AssetsManager>(packageUrl, versionUrl, storage);
    if (assetsManager->checkUpdate()) {
        gLogf(eLogScene, "OK @ [Scene] --- {} found resource version {}", kSceneSplash,
              assetsManager->getServerVersion());
        // The repeat count of 1 comes on top of the first run, so loadFinish runs twice, matching
        // its limit of 2 tries.
        schedule(engine::schedule_fn(&SplashScene::loadFinish), kSplashUpdateConnectDelay, 1,
                 kSplashUpdateConnectDelay);
        UserManager::getInstance()->setNeedUpdate(true);
    } else {
        scheduleOnce(engine::schedule_fn(&SplashScene::loadResource), kSplashTablesDelay);
    }
}

void SplashScene::onExit() {
    Scene::onExit();
    engine::TextureCache::getInstance()->dumpCachedTextureInfo();
}

void SplashScene::loadResource(float) {
    unschedule(engine::schedule_fn(&SplashScene::loadResource));
    const bool all = TableRegistry::loadAll([] { LanguageManager::getInstance()->setLanguageType(1); });
    if (!all) gLogAlwaysf("FAILED @ [Scene] --- {}: some data tables did not load; going on", kSceneSplash);
    // Set even when a table failed, because update would otherwise never connect on this path.
    tablesLoaded = true;
}

void SplashScene::loadFinish(float) {
    // The second timed run may still come after the first one has connected.
    if (leaving) return;
    ++updateConnectTries;
    // Both timed tries failed: from now on every frame tries, as without an update.
    if (!connectAndLeave() && updateConnectTries >= 2) retryEveryFrame = true;
}

bool SplashScene::connectAndLeave() {
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    manager->CreateSocket();
    if (!manager->ConnectEnter()) return false;
    // Set before the switch, so that neither the timer nor a later frame connects again.
    leaving = true;
    toNextScene(kSceneLogin);
    return true;
}

void SplashScene::update(float dt) {
    // Leaving can drop the scene's last reference; this one keeps the object alive until the
    // function returns, since members are read after the base update.
    engine::RefPtr<SplashScene> keep(this);
    Scene::update(dt);
    if (switching) return;
    remainingTime -= dt;
    if (remainingTime <= 0 && (tablesLoaded || retryEveryFrame) && !leaving) connectAndLeave();
}
