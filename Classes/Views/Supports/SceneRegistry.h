#pragma once
// What the scene switch needs of the classes and managers that land with later screens: the
// scene classes by name, the manager releases on the way back to login and on a full restart,
// and the two calls into the tutorial script host.
//
// Each sequence is written once, in its fixed order. A manager joins its slot with joinRelease
// when it exists; a slot nobody has joined is skipped.

#include <functional>
#include <string>
#include <vector>

class Scene;

inline constexpr const char* kSceneNone = "NoneScene";
inline constexpr const char* kSceneSplash = "SplashScene";
inline constexpr const char* kSceneLogin = "LoginScene";
inline constexpr const char* kSceneHome = "HomeScene";
inline constexpr const char* kSceneBattle = "BattleScene";
inline constexpr const char* kSceneBattleTransfer = "BattleTransferScene";

class SceneRegistry {
  public:
    // A scene class's create(); null when it failed.
    using SceneFactory = std::function<Scene*()>;
    // The login scene's create(reloadMode, needUpdate).
    using LoginSceneFactory = std::function<Scene*(bool reloadMode, bool needUpdate)>;

    // Any name but "LoginScene"; a later registration replaces the earlier, an empty one removes.
    static void registerScene(const std::string& name, SceneFactory factory);
    static void registerLoginScene(LoginSceneFactory factory);
    static void clearScenes();
    // Null (and a log line) for a name no class stands behind.
    static Scene* create(const std::string& name);
    static Scene* createLogin(bool reloadMode, bool needUpdate);

    // The login scene's update flag, set by the splash screen in the player's profile.
    static bool getNeedUpdate();

    enum class Sequence { BackToLogin, Restart };
    // Slot names of a sequence, in release order.
    static const std::vector<std::string>& slots(Sequence sequence);
    // Runs fn in every slot of that name (the same manager sits in both sequences); an empty fn
    // leaves the slot. False when no sequence has the name.
    static bool joinRelease(const std::string& name, std::function<void()> fn);
    // A manager's own file joins its slot with this at static initialisation: the slot is then
    // part of what the framework wires and survives resetReleases.
    static bool defineRelease(const std::string& name, std::function<void()> fn);
    // Puts every slot back to what the framework wires itself.
    static void resetReleases();
    static void runReleases(Sequence sequence);
    // The one manager the login scene's reload path releases on its own.
    static void releaseOne(const std::string& name);

    // The tutorial script host: its pause timer every frame, and the reload of "teach.lua".
    static void setScriptHooks(std::function<void(float)> update,
                               std::function<void(const std::string&)> reload);
    static void updateScript(float dt);
    static void reloadScript(const std::string& file);

    // The platform's tool bar, shown by every screen as it is set up on the plug-in build (the
    // channel wrapper installs it; without one nothing is shown).
    static void setToolBarHook(std::function<void(int)> show);
    static void showToolBar(int place);
};
