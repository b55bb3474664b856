#pragma once
// From the splash screen to the home screen: the stored account, the account login (own or
// through the platform's user plug-in), the notice and the server list, the gateway and the game
// login on the chosen server, the profile, a new player's nickname and camp, the building list,
// then sixteen load steps (one per frame) while the home scene is built, and the switch to it.
//
// Reload mode (the way home after a battle) skips the road: the profile and the building list
// are asked again and the home scene is rebuilt.
//
// Every reply of the road comes to responseEvent; the account and nickname dialogs answer their
// own. A failed connect (gateway or game server) gives the player the start button back with
// the network-failure text instead of leaving the screen stuck; so does a lost connection or a
// reply missing for kRoadReplySeconds of play while an account login, the server list, the
// gateway or the game login is awaited (the keep-alive only starts with the game login's reply).

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "Net/NetCommands.h"
#include "Utils/GlobalHelpers.h"
#include "Views/LoginScene/UpdateLayer.h"
#include "Views/Supports/Scene.h"

class CampLayer;
class Layer;
class LoginLayer;

inline constexpr const char* kLoginSheet = "newLoginBg.plist";
inline constexpr const char* kLoginReloadSheet = "newTransforBg.plist";
inline constexpr const char* kCampSheet = "newCampSelect.plist";
inline constexpr const char* kLoginMusic = "LoginMusic.mp3";
inline constexpr const char* kUnderAttackNotice = "under attack";
inline constexpr int kCampLayerZOrder = 99999;
inline constexpr int kLoadStepCount = 16;
// The shared box's text when the game server cannot be reached, and the refusal of typed text
// the server could not read whole.
inline constexpr int kNetworkFailureTextId = 3610;
inline constexpr int kUnsupportedCharacterTextId = kUnsendableTextId;
// The server list box's line when the list holds no server.
inline constexpr int kNoServerTextId = 3630;
// How long an awaited reply of the road may take before the step counts as failed.
inline constexpr float kRoadReplySeconds = 15.0f;

// The road's commands besides the account and game logins of Net/NetCommands.h.

enum LoginCommand {
    CMD_RANDOM_NICKNAME = 3,
    CMD_SERVER_LIST = 4,
    CMD_CHECK_GATEWAY = 5,
    CMD_ANNOUNCEMENT = 11,
    CMD_ASK_USER_INFO = 1000,
    CMD_CHOOSE_CAMP = 1001,
    CMD_SUBMIT_NICKNAME = 1002,
};

class LoginScene : public Scene {
  public:
    static LoginScene* create(bool reloadMode, bool needUpdate);
    using Scene::init;
    virtual bool init(bool reloadMode, bool needUpdate);
    virtual void initAfterResAll(engine::Ref* sender);

    LoginLayer* getLoginLayer() const { return loginLayer; }
    CampLayer* getCampLayer() const { return campLayer; }
    ::Layer* getUpdateLayer() const { return updateLayer; }
    bool isReloadMode() const { return reloadMode; }
    bool isNeedUpdate() const { return needUpdate; }
    bool isLoading() const { return loading; }
    int getLoadStep() const { return loadStep; }

    void showAnnouncement();
    void askUserInfo();
    void AskBuildingList();
    void loginAccount();
    void checkGateWay();
    void showLoginCamp();
    void addResStep();
    void responseEvent(int cmd, const Json::Value& value);

    // The user plug-in's login succeeded while this scene runs; msg is its login JSON.
    void onPluginLoggedIn(const std::string& msg);
    // The shared parts of the account road, also used by the account dialog. A reply without a
    // numeric "uid" or a non-empty "name" is refused: false, and nothing is stored.
    static bool isUsableAccountReply(const Json::Value& reply);
    bool onAccountLoggedIn(const Json::Value& reply);
    void onServerList(const Json::Value& reply);
    void showAccountRefused(int result);
    // The game server could not be reached: the start button is given back with the text.
    void onConnectFailed();
    // Connects to ip:port off the frame (the road's steps wait for it, the screen does not):
    // next runs once connected, failed (onConnectFailed when none) once every attempt failed.
    // False when nothing could start; a request while one is under way is dropped.
    bool connectThen(const std::string& ip, int port, std::function<void()> next,
                     std::function<void()> failed = nullptr);
    // The same to the entry server.
    bool connectEnterThen(std::function<void()> next, std::function<void()> failed = nullptr);
    bool isConnectPending() const { return static_cast<bool>(afterConnect); }

    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The running scene when it is the login scene, else null.
    static LoginScene* running();

    // Seams to what lands with other screens; each logs once while unwired.
    // The resource update layer of a due update (it posts "update finish" when done).
    static void setUpdateLayerFactory(std::function<::Layer*()> factory);
    // The tutorial script's "runTeachStep".
    static void setTeachStepRunner(std::function<void()> run);

  private:
    LoginScene();
    ~LoginScene() override;
    void sendAccountLogin();
    // Watches the road's own requests (1, 4, 5, 6) for a lost link or a reply that never comes.
    void watchRoadRequests(float dt);
    void onRoadStepFailed();
    void watchConnect();
    void sendGatewayCheck();
    void sendGameLogin();

    LoginLayer* loginLayer = nullptr;
    bool reloadMode = false;
    bool needUpdate = false;
    CampLayer* campLayer = nullptr;
    ::Layer* updateLayer = nullptr;
    bool loading = false;
    int loadStep = 0;
    bool layersBuilt = false;
    std::vector<int> roadAwaited;
    float roadWaitSeconds = 0;
    std::function<void()> afterConnect;
    std::function<void()> connectFailed;
    std::string pendingIp;
    unsigned pendingPort = 0;
};
