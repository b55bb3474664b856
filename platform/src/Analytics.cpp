/*
 * Turns each analytics call into an AnalyticsCall of texts and appends it to one process-wide log.
 * The TDCC classes convert their arguments with text and number and pass them to put, which goes
 * through AnalyticsRecorder. The account is the one piece that also keeps state: a single object,
 * created by the first setAccount and reset by later ones, with a flag telling whether it is
 * current.
 */
#include "platform/Analytics.h"

#include <memory>
#include <mutex>

#include "CallLog.h"

namespace platform {
namespace {

struct RecorderState {
    detail::CallLog<AnalyticsCall> log;
    // Guards the creation and reset of the account and the accountSet flag; the log is used
    // without holding it.
    std::mutex accountMutex;
    std::unique_ptr<TDCCAccount> account;
    // Separate from the pointer because onKill ends the account without destroying the object that
    // callers may still point to.
    bool accountSet = false;
};

RecorderState& state() {
    // Built on first use, with initialisation that the language makes thread-safe, so a call from
    // another static's constructor finds it ready.
    static RecorderState s;
    return s;
}

std::string text(const char* s) {
    // Building a std::string from a null pointer is undefined, so null is recorded as an empty
    // text.
    return s ? std::string(s) : std::string();
}

std::string number(double v) {
    return detail::shortestDecimal(v);
}

void put(std::string api, std::vector<std::string> args, std::map<std::string, std::string> params = {}) {
    AnalyticsRecorder::record(AnalyticsCall{std::move(api), std::move(args), std::move(params)});
}

}  // namespace

void AnalyticsRecorder::record(AnalyticsCall call) {
    state().log.add(std::move(call));
}

std::vector<AnalyticsCall> AnalyticsRecorder::calls() {
    return state().log.all();
}

std::vector<AnalyticsCall> AnalyticsRecorder::callsOf(const std::string& api) {
    // Compares the full name: "TDCCItem" does not find "TDCCItem::onUse".
    return state().log.matching([&](const AnalyticsCall& c) { return c.api == api; });
}

void AnalyticsRecorder::clear() {
    state().log.clear();
}

}  // namespace platform

using platform::number;
using platform::put;
using platform::state;
using platform::text;

TDCCAccount* TDCCAccount::setAccount(const char* accountId) {
    // Recorded before the lock is taken, so the account mutex is not held while the log is
    // written.
    put("TDCCAccount::setAccount", {text(accountId)});
    std::lock_guard<std::mutex> lock(state().accountMutex);
    // One account object for the whole process: callers keep the pointer across logins.
    if (!state().account) state().account = std::make_unique<TDCCAccount>();
    *state().account = TDCCAccount{};
    // Has to follow the reset above, which also wipes the previous player's name, type, level and
    // server. The private field is reachable because this is a static member.
    state().account->id_ = text(accountId);
    state().accountSet = true;
    return state().account.get();
}

TDCCAccount* TDCCAccount::current() {
    std::lock_guard<std::mutex> lock(state().accountMutex);
    // The object outlives onKill, so the flag and not the pointer decides whether there is a
    // current account.
    return state().accountSet ? state().account.get() : nullptr;
}

void TDCCAccount::setAccountName(const char* name) {
    name_ = text(name);
    // The id goes first so that a record can be tied to its account: id "p1" with name "Ann" gives
    // {"p1", "Ann"}.
    put("TDCCAccount::setAccountName", {id_, name_});
}

void TDCCAccount::setAccountType(int type) {
    type_ = type;
    put("TDCCAccount::setAccountType", {id_, std::to_string(type)});
}

void TDCCAccount::setLevel(int level) {
    level_ = level;
    put("TDCCAccount::setLevel", {id_, std::to_string(level)});
}

void TDCCAccount::setGameServer(const char* server) {
    server_ = text(server);
    put("TDCCAccount::setGameServer", {id_, server_});
}

void TDCCItem::onPurchase(const char* item, int number, double price) {
    // The parameter number hides the helper of the same name, hence the platform:: qualifier.
    put("TDCCItem::onPurchase", {text(item), std::to_string(number), platform::number(price)});
}

void TDCCItem::onUse(const char* item, int number) {
    put("TDCCItem::onUse", {text(item), std::to_string(number)});
}

void TDCCVirtualCurrency::onChargeRequest(const char* orderId, const char* iapId, double currencyAmount,
                                          const char* currencyType, double virtualCurrencyAmount,
                                          const char* paymentType) {
    // Readers rely on positions: the currency amount is at index 2, its type at 3 and the virtual
    // amount at 4.
    put("TDCCVirtualCurrency::onChargeRequest",
        {text(orderId), text(iapId), number(currencyAmount), text(currencyType),
         number(virtualCurrencyAmount), text(paymentType)});
}

void TDCCVirtualCurrency::onChargeSuccess(const char* orderId) {
    put("TDCCVirtualCurrency::onChargeSuccess", {text(orderId)});
}

void TDCCVirtualCurrency::onReward(double virtualCurrencyAmount, const char* reason) {
    put("TDCCVirtualCurrency::onReward", {number(virtualCurrencyAmount), text(reason)});
}

void TDCCMission::onBegin(const char* missionId) {
    put("TDCCMission::onBegin", {text(missionId)});
}

void TDCCMission::onCompleted(const char* missionId) {
    put("TDCCMission::onCompleted", {text(missionId)});
}

void TDCCMission::onFailed(const char* missionId, const char* cause) {
    put("TDCCMission::onFailed", {text(missionId), text(cause)});
}

void TDCCTalkingDataGA::onStart(const char* appId, const char* channelId) {
    put("TDCCTalkingDataGA::onStart", {text(appId), text(channelId)});
}

void TDCCTalkingDataGA::onEvent(const char* eventId, const EventParamMap* params) {
    // Null and an empty map give the same record, with no parameters.
    put("TDCCTalkingDataGA::onEvent", {text(eventId)}, params ? *params : EventParamMap{});
}

void TDCCTalkingDataGA::onKill() {
    put("TDCCTalkingDataGA::onKill", {});
    std::lock_guard<std::mutex> lock(state().accountMutex);
    // Just the flag is dropped: current() returns null until the next setAccount, which reuses the
    // object.
    state().accountSet = false;
}
