#pragma once
// Base of every screen: named layers, the one current modal dialog over the dim layer, and the
// non-modal dialogs, each kept in a registry by name; the fade layer of the switches, the loading
// circle of outstanding requests, the per-frame loop, the switches by name, the restart, and the
// keep-alive of the game-server connection. Dialog classes are made by name through a
// process-wide factory table that the screens fill when they start up; scene classes through
// SceneRegistry.
//
// Z orders: layers at their own z + 10000, dim layer 20000, modal dialogs 30000, tutorial overlay
// 30100, shared box 30200, non-modal dialogs 30000000 + their count, fade layer 99999, loading
// layer 999999999.

#include <json/value.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/LayerColor.h"
#include "engine/Ref.h"
#include "engine/SceneNode.h"
#include "engine/Sprite.h"

class Dialog;
class Layer;
class UnModalDialog;

inline constexpr int kLayerZBase = 10000;
inline constexpr int kDimLayerZOrder = 20000;
inline constexpr int kDialogZOrder = 30000;
inline constexpr int kUnModalDialogZBase = 30000000;
inline constexpr int kFadeLayerZOrder = 99999;
inline constexpr int kLoadingLayerZOrder = 999999999;
inline constexpr int kDimOpacity = 170;
inline constexpr float kSceneFadeSeconds = 0.5f;
inline constexpr const char* kLoadingCircleFrame = "commonBar/loadingCircle.png";
inline constexpr const char* kTeachScriptFile = "teach.lua";
inline constexpr int kReLoginTextId = 944;
// The network box: the link could not be restored, or a request stayed unanswered after it was.
inline constexpr int kNetworkBoxTextId = 3610;

class Scene : public engine::SceneNode, public InfoBoxListener {
  public:
    using DialogFactory = std::function<Dialog*()>;
    using UnModalDialogFactory = std::function<UnModalDialog*()>;

    // The factories behind the dialog names; a later registration of a name replaces the earlier.
    static void registerDialog(const std::string& name, DialogFactory factory);
    static void registerUnModalDialog(const std::string& name, UnModalDialogFactory factory);
    static void unregisterDialog(const std::string& name);
    static void unregisterUnModalDialog(const std::string& name);

    using engine::SceneNode::init;
    virtual bool init(std::string name);

    // Modal dialogs.
    virtual void showDialog(std::string name);
    Dialog* getDialogByName(const std::string& name);
    void addDialogByName(const std::string& name);
    void addDialog(Dialog* dialog);
    void removeDialogByName(const std::string& name);
    void hideDialog();
    void hideDialogWithNoDelay();
    // Null once the current dialog has left the scene, by whatever path.
    Dialog* getCurDialog() const;

    // Non-modal dialogs.
    void showUnModalDialog(const std::string& name);
    UnModalDialog* getUnModalDialogByName(const std::string& name);
    void addUnModalDialogByName(const std::string& name);
    void addUnModalDialog(UnModalDialog* dialog);
    void hideUnModalDialog(const std::string& name);
    void hideAllUnModalDialogs();
    void removeUnModalDialogByName(const std::string& name);
    // The registered non-modal dialogs still in the scene, by name.
    std::map<std::string, UnModalDialog*> getUnModalDialogs() const;

    // Layers.
    void addLayer(Layer* layer, int z);
    // The registered layers still in the scene, by name.
    std::map<std::string, Layer*> getLayers() const;

    // Switching. createScene gives the new scene its shared box and tutorial overlay.
    Scene* createScene(const std::string& name);
    void toNextScene(const std::string& name);
    void toScene();
    // True when the entry server answered and the login scene is on its way. On a failed connect
    // the screen and every manager stay, touches are given back, and the lost game link is left
    // to the keep-alive.
    bool toLoginScene();

    // The restart on OK of a box asking ASK_TYPE 3, 4 or 5.
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    // Keep-alive, scheduled by the entry of the home, battle and battle-loading scenes (the login
    // scene schedules them itself once the game login is answered).
    void updateIntervalPing(float dt);
    void updatePingCounter(float dt);
    void reconnection();
    void responseReconnection(int cmd, const Json::Value& reply);
    // Pings every interval seconds and counts every frame.
    void scheduleKeepAlive(float pingInterval);

    // Set by the user plug-in when the account was switched; the next frame goes back to login.
    void setBackToLogin(bool on) { backToLogin = on; }
    bool isBackToLogin() const { return backToLogin; }
    bool isRestartPending() const { return restartPending; }
    bool isSwitching() const { return switching; }
    const std::string& getNextSceneName() const { return nextSceneName; }
    bool isReconnecting() const { return keepAlive.isReconnecting(); }
    int getReconnectAttempts() const { return keepAlive.getAttempts(); }
    bool isReLoginShown() const { return reLoginShown; }
    bool isNetworkBoxShown() const { return networkBoxShown; }
    // A connect of the reconnection is under way off the main thread.
    bool isConnecting() const;
    const KeepAlive& getKeepAlive() const { return keepAlive; }

    engine::LayerColor* getDimLayer() const { return dimLayer.get(); }
    engine::LayerColor* getFadeLayer() const { return fadeLayer.get(); }
    engine::Layer* getLoadingLayer() const { return loadingLayer.get(); }
    engine::Sprite* getLoadingCircle() const { return loadingCircle.get(); }
    void setLoadingVisible(bool visible);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  protected:
    Scene();
    ~Scene() override;

    void dimTo(uint8_t opacity, float seconds);
    void enableLayerMenus(bool on);
    // The shared box asking the forced re-login; its OK restarts the client.
    void showReLoginQuestion();
    // The box telling the link is gone, whose OK is the way back to login: the login scene's
    // reload from a battle whose link is still up, a restart otherwise.
    void showNetworkBox();

    bool backToLogin = false;
    bool restartPending = false;
    // Children, watched: whoever removes them, the scene never reaches a dead one.
    engine::WeakRef<engine::Layer> loadingLayer;
    engine::WeakRef<engine::Sprite> loadingCircle;
    bool switching = true;
    std::string nextSceneName = kSceneNone;
    engine::WeakRef<engine::LayerColor> fadeLayer;
    engine::WeakRef<engine::LayerColor> dimLayer;
    // The registries observe: an entry whose node has left the scene's tree by any path (the
    // engine's removeFromParent, a parent removed with it) reads as absent at once, even while the
    // frame's pool still keeps the node alive.
    template <class T>
    using Registry = std::map<std::string, engine::WeakRef<T>>;
    engine::WeakRef<Dialog> curDialog;
    Registry<Dialog> dialogs;
    Registry<Layer> layers;
    Registry<UnModalDialog> unModalDialogs;
    KeepAlive keepAlive;
    bool reLoginShown = false;
    bool networkBoxShown = false;
    // Set by the login scene before init when it is the way home after a battle: its fade starts
    // opaque.
    bool loginReloadMode = false;

  private:
    // Removes every child with clean-up and forgets what pointed at them.
    void dropChildren();
    void purgeEngineCaches();
    // The shared box and tutorial overlay every new scene carries.
    static void furnish(Scene* scene);

    // Reused every frame so the update allocates nothing once warm.
    std::vector<engine::RefPtr<engine::Node>> updateScratch;
};
