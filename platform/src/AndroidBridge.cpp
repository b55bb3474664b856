/*
 * Records calls meant for Java static methods instead of making them, and lets registered
 * callbacks play the Java side. The named wrappers go through callStaticVoidMethod, which refuses
 * methods marked missing, logs the call and then runs the handler. Answers travel the other way
 * through firePayMode and fireEndVideo. All of it sits in one process-wide state, so reset() is
 * what separates one use from the next.
 */
#include "platform/AndroidBridge.h"

#include <mutex>
#include <set>

#include "CallLog.h"

namespace platform {
namespace {

struct BridgeState {
    std::mutex mutex;  // everything but the call log, which locks itself
    detail::CallLog<JavaCall> calls;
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

// Only the method name decides whether a call is refused; class and signature are just recorded. A
// refused call returns false and reaches neither the log nor the handler.
bool AndroidBridge::callStaticVoidMethod(const std::string& className, const std::string& method,
                                         const std::string& signature, const std::vector<std::string>& args) {
    JavaCall call{className, method, signature, args};
    std::function<void(const JavaCall&)> handler;
    {
        // The handler is copied under the lock and run after its release. std::mutex is not
        // recursive, so a handler that calls back into the bridge would otherwise deadlock.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().missing.count(method)) return false;
        handler = state().handler;
    }
    // Logged before the handler runs, so a handler that reads calls() finds its own call there.
    state().calls.add(call);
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
    return state().calls.all();
}

std::vector<JavaCall> AndroidBridge::callsOf(const std::string& method) {
    return state().calls.matching([&](const JavaCall& c) { return c.method == method; });
}

void AndroidBridge::clearCalls() {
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
    // With no callback set the event is dropped, not kept for a callback set later.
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
    state().calls.clear();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().missing.clear();
    state().handler = nullptr;
    state().payMode = nullptr;
    state().endVideo = nullptr;
}

}  // namespace platform
