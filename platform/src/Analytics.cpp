#include "platform/Analytics.h"

#include <charconv>
#include <memory>
#include <mutex>

namespace platform {
namespace {

struct RecorderState {
    std::mutex mutex;
    std::vector<AnalyticsCall> calls;
    std::unique_ptr<TDCCAccount> account;
    bool accountSet = false;
};

RecorderState& state() {
    static RecorderState s;
    return s;
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string number(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

void put(std::string api, std::vector<std::string> args, std::map<std::string, std::string> params = {}) {
    AnalyticsRecorder::record(AnalyticsCall{std::move(api), std::move(args), std::move(params)});
}

}  // namespace

void AnalyticsRecorder::record(AnalyticsCall call) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(std::move(call));
}

std::vector<AnalyticsCall> AnalyticsRecorder::calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<AnalyticsCall> AnalyticsRecorder::callsOf(const std::string& api) {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<AnalyticsCall> out;
    for (const auto& c : state().calls)
        if (c.api == api) out.push_back(c);
    return out;
}

void AnalyticsRecorder::clear() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
}

}  // namespace platform

using platform::number;
using platform::put;
using platform::state;
using platform::text;

TDCCAccount* TDCCAccount::setAccount(const char* accountId) {
    put("TDCCAccount::setAccount", {text(accountId)});
    std::lock_guard<std::mutex> lock(state().mutex);
    // One account object for the whole process: callers keep the pointer across logins.
    if (!state().account) state().account = std::make_unique<TDCCAccount>();
    *state().account = TDCCAccount{};
    state().account->id_ = text(accountId);
    state().accountSet = true;
    return state().account.get();
}

TDCCAccount* TDCCAccount::current() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().accountSet ? state().account.get() : nullptr;
}

void TDCCAccount::setAccountName(const char* name) {
    name_ = text(name);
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
    put("TDCCItem::onPurchase", {text(item), std::to_string(number), platform::number(price)});
}

void TDCCItem::onUse(const char* item, int number) {
    put("TDCCItem::onUse", {text(item), std::to_string(number)});
}

void TDCCVirtualCurrency::onChargeRequest(const char* orderId, const char* iapId, double currencyAmount,
                                          const char* currencyType, double virtualCurrencyAmount,
                                          const char* paymentType) {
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
    put("TDCCTalkingDataGA::onEvent", {text(eventId)}, params ? *params : EventParamMap{});
}

void TDCCTalkingDataGA::onKill() {
    put("TDCCTalkingDataGA::onKill", {});
    std::lock_guard<std::mutex> lock(state().mutex);
    state().accountSet = false;
}
