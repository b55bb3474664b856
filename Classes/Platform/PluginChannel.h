#pragma once
// The game's one front end to the platform's plug-in framework: initialises it with the
// deployment keys of the host configuration and loads the plug-ins, drives the user plug-in
// (login, tool bar, exit, logout, account switch, role submission) and turns its results into
// message boxes, an exit, a return to login or the login scene's account login. It also holds a
// payment path through the payment plug-ins, which nothing in the game starts.
//
// Only used in the plug-in build (Platform::isAndroidAnySDKVersion()); callers check the switch.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/PluginFramework.h"

// What the role submission reports of the player; the player's profile provides it.
struct PluginGameRole {
    long long uid = 0;
    std::string nickname;
    int level = 0;
    std::string serverName;
};

class PluginChannel : public platform::plugin::PayResultListener,
                      public platform::plugin::UserActionListener {
  public:
    static constexpr const char* kLogTag = "PluginChannel";
    static constexpr const char* kLoginFailedText = "呀！登录失败了，再试下吧亲!";
    static constexpr const char* kLoginFailedTitle = "提示";
    static constexpr long kSessionContinueMillis = 15000;

    static PluginChannel* getInstance();
    static bool exists() { return _pInstance != nullptr; }
    static void purge();

    void loadPlugins();
    void unloadPlugins();

    void login();
    bool isSupportFunction(const std::string& name) const;
    void showToolBar(int place);
    void hideToolBar();
    void logout();
    void enterPlatform();
    void pause();
    void destroy();
    void Exit();
    void antiAddictionQuery();
    void accountSwitch();
    void realNameRegister();
    bool isLoginSuccess() const { return loginSuccess; }
    std::string getUserId() const;
    std::string getChannelId() const;
    void submitLoginGameRole();

    void onActionResult(platform::plugin::ProtocolUser* plugin, platform::plugin::UserActionResultCode code,
                        const char* msg) override;
    void onPayResult(platform::plugin::PayResultCode code, const char* msg,
                     std::map<std::string, std::string> info) override;

    void payMode(const std::string& name);
    void pay();
    void resetPayState();
    static bool isPaying() { return _paying; }
    const std::map<std::string, std::string>& getProductInfo() const { return productInfo; }

    // Seams to the screens and managers that come with the login issue and the player's
    // profile; each logs once while unwired.
    struct LoginSceneHooks {
        // The plug-in's login succeeded while the login scene runs; msg is the plug-in's login
        // JSON (it carries the password: never log it).
        std::function<void(const std::string& msg)> pluginLoggedIn;
        // The login screen's start button, shown again after a failed plug-in login.
        std::function<void()> showStartButton;
    };
    static void setLoginSceneHooks(LoginSceneHooks hooks);
    static void setRoleSource(std::function<PluginGameRole()> source);

  private:
    PluginChannel() = default;
    ~PluginChannel() override;
    // Calls a user plug-in function by name when the plug-in is loaded and supports it.
    void callUser(const char* name, const std::vector<platform::plugin::PluginValue>& params = {}) const;
    static bool runningSceneIsLogin();

    static PluginChannel* _pInstance;
    static bool _paying;

    std::map<std::string, std::string> productInfo;
    std::map<std::string, platform::plugin::PaymentPlugin*>* payments = nullptr;
    bool loginSuccess = false;
};
