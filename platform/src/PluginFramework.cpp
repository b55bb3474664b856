/*
 * Stands in for a set of SDK plugins by recording each request as a plugin name, a method name and
 * a list of values. Requests go through PluginBase::record into one process-wide log that
 * PluginRecorder reads back. Results come from outside: the inject methods pass a result to the
 * plugin's listener, if one is set, and are not logged. PluginAgent owns the plugins; init() has
 * to come before loadAllPlugins() for any to be created.
 */
#include "platform/PluginFramework.h"

#include "CallLog.h"

namespace platform::plugin {
namespace {

detail::CallLog<PluginCall>& recorder() {
    static detail::CallLog<PluginCall> log;
    return log;
}

std::string numberText(double v) {
    return detail::shortestDecimal(v);
}

// Adds no escaping, so a quote inside the text appears as it is; the result is for reading and
// comparing, not for parsing back.
std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Returns a reference to the pointer so that creating and destroying the agent can both assign it.
PluginAgent*& agentSlot() {
    static PluginAgent* agent = nullptr;
    return agent;
}

}  // namespace

// Texts are quoted, so the text "1" and the number 1 stay apart in a record. An empty value gives
// null.
std::string toText(const PluginValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const { return numberText(d); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        // Keys and values go in unquoted, as {a=1, b=2}, unlike the quoted items of a list.
        std::string operator()(const StringMap& m) const {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : m) {
                if (!first) out += ", ";
                first = false;
                out += k + "=" + v;
            }
            return out + "}";
        }
        std::string operator()(const std::vector<std::string>& list) const {
            std::string out = "[";
            for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + quoted(list[i]);
            return out + "]";
        }
    };
    return std::visit(Visitor{}, value);
}

// Builds one readable line, for example user.callFuncWithParam("pause", 3), or user.login() when
// there are no arguments.
std::string PluginCall::text() const {
    std::string out = plugin + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + toText(args[i]);
    return out + ")";
}

void PluginRecorder::record(PluginCall call) {
    recorder().add(std::move(call));
}

std::vector<PluginCall> PluginRecorder::calls() {
    return recorder().all();
}

std::vector<PluginCall> PluginRecorder::callsOf(const std::string& plugin) {
    // The test runs while the log is locked, so it must not call back into the recorder.
    return recorder().matching([&](const PluginCall& c) { return c.plugin == plugin; });
}

std::vector<std::string> PluginRecorder::texts() {
    std::vector<std::string> out;
    // Loops over a copy of the log, so the texts are built without holding its lock.
    for (const auto& c : calls()) out.push_back(c.text());
    return out;
}

void PluginRecorder::clear() {
    recorder().clear();
}

void PluginBase::setDebugMode(bool debug) {
    debug_ = debug;
    record("setDebugMode", {debug});
}

// Puts the plugin's own name on the record, which is what callsOf() filters by.
void PluginBase::record(const std::string& method, std::vector<PluginValue> args) const {
    PluginRecorder::record(PluginCall{name_, method, std::move(args)});
}

// ---- user

UserPlugin::UserPlugin(std::set<std::string> functions)
    : PluginBase("user"), functions_(std::move(functions)) {}

// Does not log in by itself: logined_ turns true only when injectActionResult() delivers
// eSdkActionLoginSuccess.
void UserPlugin::login() {
    record("login");
}

void UserPlugin::logout() {
    record("logout");
    // Takes effect at once, without waiting for an injected logout result, and the listener is not
    // told.
    logined_ = false;
}

bool UserPlugin::isSupportFunction(const std::string& name) const {
    return functions_.count(name) != 0;
}

void UserPlugin::callFuncWithParam(const std::string& name, const std::vector<PluginValue>& params) {
    // The function name becomes the first argument and the parameters follow in order, so two
    // parameters make three recorded values.
    std::vector<PluginValue> args{name};
    args.insert(args.end(), params.begin(), params.end());
    record("callFuncWithParam", std::move(args));
}

void UserPlugin::injectActionResult(UserActionResultCode code, const std::string& msg) {
    // The flag changes before the listener is called, so a listener that asks the plugin sees the
    // new state. Codes other than these two leave it alone.
    if (code == eSdkActionLoginSuccess) logined_ = true;
    if (code == eSdkActionLogoutSuccess) logined_ = false;
    if (listener_) listener_->onActionResult(this, code, msg.c_str());
}

// ---- payment

void PaymentPlugin::payForProduct(const StringMap& info) {
    record("payForProduct", {info});
}

void PaymentPlugin::injectPayResult(PayResultCode code, const std::string& msg, const StringMap& info) {
    if (listener_) listener_->onPayResult(code, msg.c_str(), info);
}

// ---- analytics

void AnalyticsPlugin::startSession() {
    record("startSession");
}
void AnalyticsPlugin::stopSession() {
    record("stopSession");
}
void AnalyticsPlugin::setSessionContinueMillis(long millis) {
    // Widened because a plugin value holds int or long long but not long; submitScore() does the
    // same.
    record("setSessionContinueMillis", {static_cast<long long>(millis)});
}
void AnalyticsPlugin::setCaptureUncaughtException(bool enabled) {
    record("setCaptureUncaughtException", {enabled});
}
void AnalyticsPlugin::logError(const std::string& errorId, const std::string& message) {
    record("logError", {errorId, message});
}
void AnalyticsPlugin::logEvent(const std::string& eventId) {
    record("logEvent", {eventId});
}
void AnalyticsPlugin::logEvent(const std::string& eventId, const StringMap& params) {
    record("logEvent", {eventId, params});
}
void AnalyticsPlugin::logTimedEventBegin(const std::string& eventId) {
    record("logTimedEventBegin", {eventId});
}
void AnalyticsPlugin::logTimedEventEnd(const std::string& eventId) {
    record("logTimedEventEnd", {eventId});
}

// ---- push

void PushPlugin::startPush() {
    record("startPush");
}
void PushPlugin::closePush() {
    record("closePush");
}
void PushPlugin::setAlias(const std::string& alias) {
    record("setAlias", {alias});
}
void PushPlugin::delAlias(const std::string& alias) {
    record("delAlias", {alias});
}
void PushPlugin::setTags(const std::vector<std::string>& tags) {
    // The whole list is one argument, so two tags are recorded as setTags(["a", "b"]) and not as
    // two values.
    record("setTags", {tags});
}
void PushPlugin::delTags(const std::vector<std::string>& tags) {
    record("delTags", {tags});
}
void PushPlugin::injectActionResult(PushActionResultCode code, const std::string& msg) {
    if (listener_) listener_->onActionResult(this, code, msg.c_str());
}

// ---- share

void SharePlugin::share(const StringMap& content) {
    record("share", {content});
}
void SharePlugin::injectShareResult(ShareResultCode code, const std::string& msg) {
    if (listener_) listener_->onShareResult(code, msg.c_str());
}

// ---- social

void SocialPlugin::submitScore(const std::string& leaderboardId, long score) {
    record("submitScore", {leaderboardId, static_cast<long long>(score)});
}
void SocialPlugin::showLeaderboard(const std::string& leaderboardId) {
    record("showLeaderboard", {leaderboardId});
}
void SocialPlugin::unlockAchievement(const StringMap& info) {
    record("unlockAchievement", {info});
}
void SocialPlugin::showAchievements() {
    record("showAchievements");
}
void SocialPlugin::injectSocialResult(SocialRetCode code, const std::string& msg) {
    if (listener_) listener_->onSocialResult(code, msg.c_str());
}

// ---- ads

void AdsPlugin::showAds(AdsType type, int index) {
    // The type is recorded as its number, since a plugin value cannot hold the enum.
    record("showAds", {static_cast<int>(type), index});
}
void AdsPlugin::hideAds(AdsType type, int index) {
    record("hideAds", {static_cast<int>(type), index});
}
void AdsPlugin::injectAdsResult(AdsResultCode code, const std::string& msg) {
    if (listener_) listener_->onAdsResult(code, msg.c_str());
}
void AdsPlugin::injectPlayerGetPoints(int points) {
    if (listener_) listener_->onPlayerGetPoints(this, points);
}

// ---- agent

PluginAgent* PluginAgent::getInstance() {
    // Created on first use, and again on the first call after destroyInstance(). The new agent has
    // no keys, so init() must be repeated.
    if (!agentSlot()) agentSlot() = new PluginAgent();
    return agentSlot();
}

void PluginAgent::destroyInstance() {
    PluginAgent* old = agentSlot();
    // Emptied before the delete, so the slot does not point at an agent being destroyed. With no
    // agent the delete does nothing.
    agentSlot() = nullptr;
    delete old;
}

void PluginAgent::init(const std::string& appKey, const std::string& appSecret, const std::string& privateKey,
                       const std::string& loginCheckUrl) {
    // Replaces all the keys on a repeated call; plugins already loaded are not touched.
    keys_ = AgentKeys{appKey, appSecret, privateKey, loginCheckUrl};
    initialized_ = true;
    // The secret and the private key stay out of the record.
    PluginRecorder::record(PluginCall{"agent", "init", {appKey, loginCheckUrl}});
}

void PluginAgent::loadAllPlugins() {
    // Recorded even when the agent is not initialised, so the log shows a load attempt that
    // created nothing.
    PluginRecorder::record(PluginCall{"agent", "loadAllPlugins", {}});
    if (!initialized_) return;
    // Loading again starts from nothing. Plugin pointers handed out earlier dangle after this, so
    // callers must fetch them again, and listeners set on the old plugins are gone.
    unloadAllPlugins();
    if (setup_.user) user_ = std::make_unique<UserPlugin>(setup_.userFunctions);
    for (const auto& name : setup_.paymentPlugins) {
        auto plugin = std::make_unique<PaymentPlugin>(name);
        // The view holds plain pointers and payments_ owns the objects. The pointer must be taken
        // before the move on the next line empties plugin.
        paymentView_[name] = plugin.get();
        payments_[name] = std::move(plugin);
    }
    if (setup_.analytics) analytics_ = std::make_unique<AnalyticsPlugin>();
    if (setup_.push) push_ = std::make_unique<PushPlugin>();
    if (setup_.share) share_ = std::make_unique<SharePlugin>();
    if (setup_.social) social_ = std::make_unique<SocialPlugin>();
    if (setup_.ads) ads_ = std::make_unique<AdsPlugin>(setup_.adTypes);
}

void PluginAgent::unloadAllPlugins() {
    // Recorded only if something was loaded, so a first loadAllPlugins() logs no unload, while a
    // second one logs its own call and then the unload.
    if (user_ || !payments_.empty() || analytics_ || push_ || share_ || social_ || ads_)
        PluginRecorder::record(PluginCall{"agent", "unloadAllPlugins", {}});
    user_.reset();
    // Cleared before payments_, so the view does not hold pointers to deleted plugins.
    paymentView_.clear();
    payments_.clear();
    analytics_.reset();
    push_.reset();
    share_.reset();
    social_.reset();
    ads_.reset();
}

// Gives null for a name that was not loaded. The agent keeps ownership, so the pointer is good
// only until the next load or unload.
PaymentPlugin* PluginAgent::getPaymentPlugin(const std::string& name) const {
    auto it = payments_.find(name);
    return it == payments_.end() ? nullptr : it->second.get();
}

}  // namespace platform::plugin
