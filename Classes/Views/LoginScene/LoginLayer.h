#pragma once
// The visible login screen: background, the sliding picture, sparkles, the account buttons and
// label, the server button with the current server's name and status, the start button, the
// loading bar the load steps fill, the title and the version. In reload mode (back from a
// battle) only the transfer picture with its bar.

#include <vector>

#include "Views/Supports/Layer.h"
#include "engine/Geometry.h"

namespace engine {
class LabelTTF;
class Menu;
class ProgressTimer;
class Sprite;
}  // namespace engine
class Button;

// The colour and text id of a server status; false for a status without one.
bool gServerStatusLook(int status, engine::Color3B& colour, int& textId);

inline constexpr const char* kLoginLayerName = "LoginLayer";
inline constexpr int kLoginSlideTag = 10;
inline constexpr int kLoginBarBgTag = 1110;
inline constexpr int kLoginBarTag = 1111;
inline constexpr int kLoginStartButtonTag = 1112;
inline constexpr int kLoginMenuTag = 1113;
inline constexpr int kLoginLightCount = 5;

class LoginLayer : public ::Layer {
  public:
    static LoginLayer* create(bool reloadMode);
    using ::Layer::init;
    virtual bool init(bool reloadMode);

    void enableAllMenus(bool on) override;
    void setAccountLable();
    void setServerLabel();
    Button* getServerButton() const { return serverButton; }
    void setEffectsVisible(bool on);
    bool showServerMaintenance();
    void reUseButton(engine::Ref* sender);
    void createLightAction(engine::Node* node);

    void onAccountButton(engine::Ref* sender);
    void onSetButton(engine::Ref*) {}
    void onCancelButton(engine::Ref* sender);
    void onServerButton(engine::Ref* sender);
    void onStartButton(engine::Ref* sender);
    void onStartButtonForAndroidAnySDK(engine::Ref* sender);

    void keyBackClicked() override;
    void update(float dt) override;
    void onEnter() override;

    engine::Menu* getMenu() const { return menu; }
    Button* getStartButton() const { return startButton; }
    Button* getAccountButton() const { return accountButton; }
    Button* getSwitchButton() const { return switchButton; }
    engine::Sprite* getNameFrame() const { return nameFrame; }
    engine::LabelTTF* getAccountLabel() const { return accountLabel; }
    engine::LabelTTF* getServerNameLabel() const { return serverNameLabel; }
    engine::LabelTTF* getServerStatusLabel() const { return serverStatusLabel; }
    const std::vector<engine::Sprite*>& getLights() const { return lights; }
    bool areLightsRunning() const { return lightsRunning; }
    bool isReloadMode() const { return reloadMode; }

  private:
    LoginLayer() = default;
    void initReload();
    void initNormal();

    engine::Menu* menu = nullptr;
    engine::LabelTTF* serverNameLabel = nullptr;
    engine::LabelTTF* serverStatusLabel = nullptr;
    engine::LabelTTF* accountLabel = nullptr;
    engine::Sprite* nameFrame = nullptr;
    Button* accountButton = nullptr;
    Button* switchButton = nullptr;
    Button* serverButton = nullptr;
    Button* startButton = nullptr;
    bool reloadMode = false;
    std::vector<engine::Sprite*> lights;
    bool lightsRunning = false;
};
