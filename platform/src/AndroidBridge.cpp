#include "platform/AndroidBridge.h"

#include <mutex>
#include <set>

namespace platform {
namespace {

struct BridgeState {
    std::mutex mutex;
    std::vector<JavaCall> calls;
    std::set<std::string> missing;
    std::function<void(const JavaCall&)> handler;
    std::function<void(const std::string&)> payMode;
    std::function<void()> endVideo;
};

BridgeState& state() {
    static BridgeState s;
    return s;
}

}  // namespace

bool AndroidBridge::callStaticVoidMethod(const std::string& className, const std::string& method,
                                         const std::string& signature, const std::vector<std::string>& args) {
    JavaCall call{className, method, signature, args};
    std::function<void(const JavaCall&)> handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().missing.count(method)) return false;
        state().calls.push_back(call);
        handler = state().handler;
    }
    if (handler) handler(call);
    return true;
}

bool AndroidBridge::exit() {
    return callStaticVoidMethod(kMainActivity, kExit, kVoidSignature);
}

bool AndroidBridge::showTipDialog() {
    return callStaticVoidMethod(kMainActivity, kShowTipDialog, kVoidSignature);
}

bool AndroidBridge::choosePayMode(const std::vector<std::string>& paymentNames) {
    return callStaticVoidMethod(kMainActivity, kChoosePayMode, kStringArraySignature, paymentNames);
}

bool AndroidBridge::playVideo() {
    return callStaticVoidMethod(kMainActivity, kPlayVideo, kVoidSignature);
}

std::vector<JavaCall> AndroidBridge::calls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<JavaCall> AndroidBridge::callsOf(const std::string& method) {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<JavaCall> out;
    for (const auto& c : state().calls)
        if (c.method == method) out.push_back(c);
    return out;
}

void AndroidBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
}

void AndroidBridge::setMethodMissing(const std::string& method, bool missing) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (missing)
        state().missing.insert(method);
    else
        state().missing.erase(method);
}

void AndroidBridge::setCallHandler(std::function<void(const JavaCall&)> handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().handler = std::move(handler);
}

void AndroidBridge::setPayModeCallback(std::function<void(const std::string& name)> callback) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().payMode = std::move(callback);
}

void AndroidBridge::setEndVideoCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().endVideo = std::move(callback);
}

void AndroidBridge::firePayMode(const std::string& name) {
    std::function<void(const std::string&)> cb;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        cb = state().payMode;
    }
    if (cb) cb(name);
}

void AndroidBridge::fireEndVideo() {
    std::function<void()> cb;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        cb = state().endVideo;
    }
    if (cb) cb();
}

void AndroidBridge::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().missing.clear();
    state().handler = nullptr;
    state().payMode = nullptr;
    state().endVideo = nullptr;
}

}  // namespace platform
