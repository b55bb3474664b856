/*
 * Declares plug-in objects that keep a shared record of what the game asks of them and hand
 * results back through listener interfaces. Control starts at PluginAgent: setSetup stores what
 * the device offers, init supplies the keys, and loadAllPlugins then fills the agent's plug-in
 * slots. The agent owns the plug-ins and gives out raw pointers, which end with the plug-in. The
 * game registers a listener on a plug-in and makes its calls, and a result is delivered through
 * the matching inject method. Listeners are held as bare pointers, so whoever registers one has to
 * keep it alive for as long as it is set.
 */
#pragma once
// Stand-in for the platform's plug-in framework: an agent that is initialised with the
// deployment keys and loads the plug-ins (user, payment, analytics, push, share, social, ads).
// Each plug-in records every call; tests choose which plug-ins and user functions exist and
// inject the results the listeners receive.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform::plugin {

using StringMap = std::map<std::string, std::string>;

// A parameter of a plug-in call: nothing, a number, a text, a string map or a text list.
using PluginValue = std::variant<std::monostate, bool, int, long long, double, std::string, StringMap,
                                 std::vector<std::string>>;

std::string toText(const PluginValue& value);

struct PluginCall {
    std::string plugin;  // "agent", "user", "analytics", "push", "share", "social", "ads" or the payment
                         // plug-in's name
    std::string method;
    // The alternative held follows the type passed in: 5 is stored as int, 5LL as long long.
    // std::get throws when asked for a different one, so a test has to name the exact type.
    std::vector<PluginValue> args;

    // e.g. `analytics.logEvent("pay", {Product_Id="1"})`
    std::string text() const;
};

// Every call of every plug-in, oldest first. Thread-safe.
class PluginRecorder {
  public:
    static void record(PluginCall call);
    // Returned by value: the caller holds a snapshot that later calls do not change.
    static std::vector<PluginCall> calls();
    // Payment calls are found under the payment plug-in's own name, such as "pay" in the default
    // setup, not under a common word for payments.
    static std::vector<PluginCall> callsOf(const std::string& plugin);
    static std::vector<std::string> texts();
    // The record belongs to the class and not to a plug-in, so a test that counts calls should
    // start by clearing it.
    static void clear();
};

// Success is spread over several values (0 init, 2 login, 7 logout, 15 account switch), so
// comparing a code with 0 does not detect a login.
enum UserActionResultCode {
    eSdkActionInitSuccess = 0,
    eSdkActionInitFail = 1,
    eSdkActionLoginSuccess = 2,
    eSdkActionLoginNetworkError = 3,
    eSdkActionLoginNoNeed = 4,
    eSdkActionLoginFail = 5,
    eSdkActionLoginCancel = 6,
    eSdkActionLogoutSuccess = 7,
    eSdkActionLogoutFail = 8,
    eSdkActionPlatformEnter = 9,
    eSdkActionPlatformBack = 10,
    eSdkActionPausePage = 11,
    eSdkActionExitPage = 12,
    eSdkActionAntiAddictionQuery = 13,
    eSdkActionRealNameRegister = 14,
    eSdkActionAccountSwitchSuccess = 15,
    eSdkActionAccountSwitchFail = 16,
};

// The values jump from 4 to 7, so a code must not be used as an index into a table of consecutive
// entries.
enum PayResultCode {
    ePaySuccess = 0,
    ePayFail = 1,
    ePayCancel = 2,
    ePayNetworkError = 3,
    ePayProductionInforIncomplete = 4,
    ePayNowPaying = 7,
};

enum PushActionResultCode { ePushReceiveMessage = 0 };
// These enums are unscoped, so their enumerators land directly in the namespace; the prefixes keep
// eShareSuccess and eSocialSuccess from colliding.
enum ShareResultCode { eShareSuccess = 0, eShareFail = 1, eShareCancel = 2, eShareNetworkError = 3 };
enum SocialRetCode { eSocialSuccess = 0, eSocialFail = 1 };
enum AdsResultCode {
    eAdsReceived = 0,
    eAdsShown = 1,
    eAdsDismissed = 2,
    eAdsPointsSpendSucceed = 3,
    eAdsPointsSpendFailed = 4,
    eAdsNetworkError = 5,
    eAdsUnknownError = 6
};
enum AdsType { AD_TYPE_BANNER = 0, AD_TYPE_FULLSCREEN = 1, AD_TYPE_MOREAPP = 2, AD_TYPE_OFFERWALL = 3 };

// Declared ahead because the listener interfaces below take plug-in pointers before the classes
// are defined. ProtocolUser is an alias, so an override may use either name.
class UserPlugin;
using ProtocolUser = UserPlugin;
class PushPlugin;
class AdsPlugin;

class UserActionListener {
  public:
    virtual ~UserActionListener() = default;
    // msg is a plain pointer with no promise about its lifetime; copy the text if it is needed
    // after the callback returns.
    virtual void onActionResult(ProtocolUser* plugin, UserActionResultCode code, const char* msg) = 0;
};

class PayResultListener {
  public:
    virtual ~PayResultListener() = default;
    // info comes by value, so the listener may keep or change its copy without affecting the
    // sender.
    virtual void onPayResult(PayResultCode code, const char* msg, StringMap info) = 0;
};

class PushActionListener {
  public:
    virtual ~PushActionListener() = default;
    // Shares its name with the UserActionListener callback but differs in parameters, so a class
    // implementing both interfaces has to override both overloads.
    virtual void onActionResult(PushPlugin* plugin, PushActionResultCode code, const char* msg) = 0;
};

class ShareResultListener {
  public:
    virtual ~ShareResultListener() = default;
    virtual void onShareResult(ShareResultCode code, const char* msg) = 0;
};

class SocialListener {
  public:
    virtual ~SocialListener() = default;
    virtual void onSocialResult(SocialRetCode code, const char* msg) = 0;
};

class AdsListener {
  public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(AdsResultCode code, const char* msg) = 0;
    // Earned points come through this callback as a number, apart from the result codes; both
    // methods are pure, so an ads listener must implement the two.
    virtual void onPlayerGetPoints(AdsPlugin* plugin, int points) = 0;
};

// Common part of every plug-in: its name and the call record.
class PluginBase {
  public:
    explicit PluginBase(std::string name) : name_(std::move(name)) {}
    virtual ~PluginBase() = default;
    const std::string& getPluginName() const { return name_; }
    void setDebugMode(bool debug);
    bool debugMode() const { return debug_; }

  protected:
    // Takes no plug-in name, since the base already holds it in name_; derived classes pass just
    // the method and its arguments.
    void record(const std::string& method, std::vector<PluginValue> args = {}) const;

  private:
    std::string name_;
    bool debug_ = false;
};

class UserPlugin : public PluginBase {
  public:
    explicit UserPlugin(std::set<std::string> functions);
    void setActionListener(UserActionListener* listener) { listener_ = listener; }
    UserActionListener* getActionListener() const { return listener_; }

    void login();
    // Logout can also be reached by name, as "logout" is in the default function set; login has no
    // such entry there.
    void logout();
    // Kept apart from the user id: setUserID leaves this flag alone, so a non-empty id does not
    // prove that a login took place.
    bool isLogined() const { return logined_; }
    std::string getUserID() const { return userId_; }

    // Functions reached by name ("showToolBar", "hideToolBar", "exit", "antiAddictionQuery",
    // "realNameRegister", "accountSwitch", "submitLoginGameRole", ...).
    bool isSupportFunction(const std::string& name) const;
    void callFuncWithParam(const std::string& name, const std::vector<PluginValue>& params = {});

    // Tests: hand the listener a result as the platform would (a login success also marks the
    // plug-in logged in with the given user id).
    void injectActionResult(UserActionResultCode code, const std::string& msg);
    void setUserID(std::string id) { userId_ = std::move(id); }
    // Replaces the whole set instead of adding to it: passing {"exit"} drops "logout" and the
    // rest.
    void setSupportedFunctions(std::set<std::string> functions) { functions_ = std::move(functions); }

  private:
    std::set<std::string> functions_;
    UserActionListener* listener_ = nullptr;
    bool logined_ = false;
    std::string userId_;
};

// The inherited constructor takes the name from outside, which lets several payment plug-ins exist
// side by side. Each has its own listener slot, so a listener must be registered on every one
// whose results matter.
class PaymentPlugin : public PluginBase {
  public:
    using PluginBase::PluginBase;
    void setResultListener(PayResultListener* listener) { listener_ = listener; }
    PayResultListener* getResultListener() const { return listener_; }
    void payForProduct(const StringMap& info);
    void injectPayResult(PayResultCode code, const std::string& msg, const StringMap& info = {});

  private:
    PayResultListener* listener_ = nullptr;
};

// The one plug-in class without a listener: calls go out and no result comes back.
class AnalyticsPlugin : public PluginBase {
  public:
    AnalyticsPlugin() : PluginBase("analytics") {}
    void startSession();
    void stopSession();
    void setSessionContinueMillis(long millis);
    void setCaptureUncaughtException(bool enabled);
    void logError(const std::string& errorId, const std::string& message);
    void logEvent(const std::string& eventId);
    void logEvent(const std::string& eventId, const StringMap& params);
    // Returns no handle, so the event id alone ties a begin to its end; both calls need the same
    // text.
    void logTimedEventBegin(const std::string& eventId);
    void logTimedEventEnd(const std::string& eventId);
};

class PushPlugin : public PluginBase {
  public:
    PushPlugin() : PluginBase("push") {}
    void setActionListener(PushActionListener* listener) { listener_ = listener; }
    PushActionListener* getActionListener() const { return listener_; }
    void startPush();
    void closePush();
    void setAlias(const std::string& alias);
    void delAlias(const std::string& alias);
    void setTags(const std::vector<std::string>& tags);
    void delTags(const std::vector<std::string>& tags);
    void injectActionResult(PushActionResultCode code, const std::string& msg);

  private:
    PushActionListener* listener_ = nullptr;
};

class SharePlugin : public PluginBase {
  public:
    SharePlugin() : PluginBase("share") {}
    void setResultListener(ShareResultListener* listener) { listener_ = listener; }
    ShareResultListener* getResultListener() const { return listener_; }
    void share(const StringMap& content);
    void injectShareResult(ShareResultCode code, const std::string& msg);

  private:
    ShareResultListener* listener_ = nullptr;
};

class SocialPlugin : public PluginBase {
  public:
    SocialPlugin() : PluginBase("social") {}
    void setListener(SocialListener* listener) { listener_ = listener; }
    SocialListener* getListener() const { return listener_; }
    void submitScore(const std::string& leaderboardId, long score);
    void showLeaderboard(const std::string& leaderboardId);
    void unlockAchievement(const StringMap& info);
    void showAchievements();
    void injectSocialResult(SocialRetCode code, const std::string& msg);

  private:
    SocialListener* listener_ = nullptr;
};

class AdsPlugin : public PluginBase {
  public:
    explicit AdsPlugin(std::set<AdsType> types) : PluginBase("ads"), types_(std::move(types)) {}
    void setAdsListener(AdsListener* listener) { listener_ = listener; }
    AdsListener* getAdsListener() const { return listener_; }
    // Answers from the set given at construction. With the default setup AD_TYPE_FULLSCREEN gives
    // true and AD_TYPE_BANNER false.
    bool isAdTypeSupported(AdsType type) const { return types_.count(type) != 0; }
    // The default index matches that of hideAds, so a show and a hide that both leave it out refer
    // to the same index.
    void showAds(AdsType type, int index = 1);
    void hideAds(AdsType type, int index = 1);
    void injectAdsResult(AdsResultCode code, const std::string& msg);
    void injectPlayerGetPoints(int points);

  private:
    std::set<AdsType> types_;
    AdsListener* listener_ = nullptr;
};

// What the device offers; set before loadAllPlugins.
struct PluginSetup {
    bool user = true;
    std::set<std::string> userFunctions = {"showToolBar",
                                           "hideToolBar",
                                           "logout",
                                           "enterPlatform",
                                           "pause",
                                           "destroy",
                                           "exit",
                                           "antiAddictionQuery",
                                           "accountSwitch",
                                           "realNameRegister",
                                           "submitLoginGameRole"};
    // Names, not a flag, because several may be offered. The agent stores them in a map keyed by
    // name, so a repeated name cannot give a second plug-in.
    std::vector<std::string> paymentPlugins = {"pay"};
    bool analytics = true;
    bool push = true;
    bool share = true;
    bool social = true;
    bool ads = true;
    std::set<AdsType> adTypes = {AD_TYPE_FULLSCREEN};
    std::string channelId = "000000";
};

struct AgentKeys {
    std::string appKey;
    std::string appSecret;
    std::string privateKey;
    std::string loginCheckUrl;
};

// The framework's agent. Main thread only.
class PluginAgent {
  public:
    static PluginAgent* getInstance();
    static void destroyInstance();

    // Four strings in a row, in the order of the AgentKeys fields; the compiler cannot notice two
    // of them swapped.
    void init(const std::string& appKey, const std::string& appSecret, const std::string& privateKey,
              const std::string& loginCheckUrl);
    bool isInitialized() const { return initialized_; }
    const AgentKeys& keys() const { return keys_; }

    // Builds the plug-ins the setup offers; without init nothing is loaded.
    void loadAllPlugins();
    // Pointers obtained from the getters must not be used after this; fetch them again after the
    // next load.
    void unloadAllPlugins();

    // Null when the plug-in is not loaded.
    UserPlugin* getUserPlugin() const { return user_.get(); }
    AnalyticsPlugin* getAnalyticsPlugin() const { return analytics_.get(); }
    PushPlugin* getPushPlugin() const { return push_.get(); }
    SharePlugin* getSharePlugin() const { return share_.get(); }
    SocialPlugin* getSocialPlugin() const { return social_.get(); }
    AdsPlugin* getAdsPlugin() const { return ads_.get(); }
    // Payment plug-ins by name (empty when none is loaded).
    std::map<std::string, PaymentPlugin*>* getIAPPlugin() { return &paymentView_; }
    PaymentPlugin* getPaymentPlugin(const std::string& name) const;

    // Read straight from the setup, so it needs neither init nor loaded plug-ins and follows
    // setSetup at once.
    std::string getChannelId() const { return setup_.channelId; }

    // Only stores the setup; plug-ins already loaded stay as they are.
    void setSetup(PluginSetup setup) { setup_ = std::move(setup); }
    const PluginSetup& setup() const { return setup_; }

  private:
    // loadAllPlugins depends on this, so init has to come first.
    bool initialized_ = false;
    AgentKeys keys_;
    PluginSetup setup_;
    // An empty pointer is how a plug-in that is not loaded is represented; the getter then returns
    // null.
    std::unique_ptr<UserPlugin> user_;
    std::map<std::string, std::unique_ptr<PaymentPlugin>> payments_;
    // Raw-pointer view of payments_, needed because getIAPPlugin hands out a map of plain
    // pointers. It owns nothing, so the two maps have to change together or the view would dangle.
    std::map<std::string, PaymentPlugin*> paymentView_;
    std::unique_ptr<AnalyticsPlugin> analytics_;
    std::unique_ptr<PushPlugin> push_;
    std::unique_ptr<SharePlugin> share_;
    std::unique_ptr<SocialPlugin> social_;
    std::unique_ptr<AdsPlugin> ads_;
};

}  // namespace platform::plugin
