#include "Platform/StartupSeams.h"

#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/LoginScene/SplashScene.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachManager.h"

namespace {

bool gNeedUpdate = false;

struct Notes {
    bool session = false;
    bool guideStep = false;
    bool scriptUpdate = false;
    bool scriptLoad = false;
};
Notes& notes() {
    static Notes n;
    return n;
}

void noteUnwired(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    gLogAlwaysf("FAILED @ [Startup] --- unwired: {}", what);
}

}  // namespace

GAME_JOIN_RESET("StartupSeams", [] {
    gNeedUpdate = false;
    notes() = {};
    SceneRegistry::registerScene(kSceneSplash, nullptr);
    SceneRegistry::setNeedUpdateSource({});
    SceneRegistry::setScriptHooks({}, {});
    KeepAlive::setSessionSource({});
    TeachManager::setGuideStepSource({});
});

void StartupSeams::setNeedUpdate(bool on) {
    gNeedUpdate = on;
}

bool StartupSeams::getNeedUpdate() {
    return gNeedUpdate;
}

void StartupSeams::wireAll() {
    SceneRegistry::registerScene(kSceneSplash, []() -> Scene* { return SplashScene::create(); });

    SceneRegistry::setNeedUpdateSource([] { return StartupSeams::getNeedUpdate(); });

    // Waiting for the player's profile (UserManager).
    KeepAlive::setSessionSource([] {
        noteUnwired(notes().session, "the reconnection's session (UserManager)");
        // Until then: the game server the connection knows, without credentials.
        ReconnectSession session;
        if (ZQSocketManager::exists()) {
            session.ip = ZQSocketManager::getInstance()->getGameAddress();
            session.port = ZQSocketManager::getInstance()->getGamePort();
        }
        return session;
    });
    TeachManager::setGuideStepSource([] {
        noteUnwired(notes().guideStep, "the tutorial step (UserManager)");
        return 0;
    });

    // Waiting for the tutorial script host.
    SceneRegistry::setScriptHooks([](float) { noteUnwired(notes().scriptUpdate, "the script host's timer"); },
                                  [](const std::string& file) {
                                      noteUnwired(notes().scriptLoad, "the script host");
                                      gLogf(eLogScene, "OK @ [Scene] --- {} is not loaded: no script host",
                                            file);
                                  });
}
