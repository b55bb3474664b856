#pragma once
// Stand-in for the host activity: the static Java methods the game calls and the native
// callbacks the host fires. Every call is recorded; tests read the record and fire the callbacks.

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct JavaCall {
    std::string className;
    std::string method;
    std::string signature;
    std::vector<std::string> args;

    bool operator==(const JavaCall&) const = default;
};

class AndroidBridge {
  public:
    // The game's main activity class.
    static constexpr const char* kMainActivity = "velkarion/game/zarn/Zarn";

    static constexpr const char* kExit = "Exit";
    static constexpr const char* kShowTipDialog = "showTipDialog";
    static constexpr const char* kChoosePayMode = "ChoosePayMode";
    static constexpr const char* kPlayVideo = "playVedio";
    static constexpr const char* kVoidSignature = "()V";
    static constexpr const char* kStringArraySignature = "([Ljava/lang/String;)V";

    // Calls a static void method of a host class. False (and nothing recorded) when the host
    // does not have the method.
    static bool callStaticVoidMethod(const std::string& className, const std::string& method,
                                     const std::string& signature, const std::vector<std::string>& args = {});

    // The four methods of the main activity.
    static bool exit();
    static bool showTipDialog();
    static bool choosePayMode(const std::vector<std::string>& paymentNames);
    static bool playVideo();

    // Record of the calls made, oldest first.
    static std::vector<JavaCall> calls();
    static std::vector<JavaCall> callsOf(const std::string& method);
    static void clearCalls();

    // Host behaviour for tests: a method the host lacks, and a handler run on every call.
    static void setMethodMissing(const std::string& method, bool missing);
    static void setCallHandler(std::function<void(const JavaCall&)> handler);

    // Native callbacks the host fires: the player's choice of payment mode and the end of the
    // intro video. The game registers its handlers; tests (or the host) fire them.
    static void setPayModeCallback(std::function<void(const std::string& name)> callback);
    static void setEndVideoCallback(std::function<void()> callback);
    static void firePayMode(const std::string& name);
    static void fireEndVideo();

    // Back to no record, no missing methods, no handlers.
    static void reset();
};

}  // namespace platform
