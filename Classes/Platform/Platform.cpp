/*
 * Carries the end of the intro video from the host into the game and sends two requests the other
 * way, to the main activity. The end of the video can arrive through the callback set by
 * registerHostCallbacks or through the exported Java entry; both run endVedio, which calls the
 * handler registered here.
 */
#include "Platform/Platform.h"

#include <utility>

#include "Utils/CCUserdefaultBase64.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "engine/SimpleAudio.h"
#include "platform/AndroidBridge.h"
#include "platform/HostConfig.h"

namespace {
std::function<void()>& askUserInfoHandler() {
    static std::function<void()> handler;
    return handler;
}
}  // namespace

GAME_JOIN_RESET("Platform", [] { askUserInfoHandler() = nullptr; });

bool Platform::isAndroidAnySDKVersion() {
    return platform::HostConfig::current().pluginBuild;
}

void Platform::setAskUserInfoHandler(std::function<void()> handler) {
    askUserInfoHandler() = std::move(handler);
}

void Platform::endVedio() {
    // Stored before the handler runs, so the flag is set whatever the handler goes on to do.
    CCUserdefaultBase64::getInstance()->setIntegerForKey_Base64(SettingsKeys::kIntroVideoSeen, 1);
    // Copy first: asking may end the login scene, which clears the handler.
    std::function<void()> ask = askUserInfoHandler();
    if (ask) ask();
    engine::SimpleAudio::getInstance()->resumeBackgroundMusic();
}

void Platform::registerHostCallbacks() {
    platform::AndroidBridge::setEndVideoCallback([] { Platform::endVedio(); });
}

namespace {
void callMainActivity(const char* method) {
    platform::AndroidBridge::callStaticVoidMethod(platform::AndroidBridge::kMainActivity, method,
                                                  platform::AndroidBridge::kVoidSignature);
}
}  // namespace

void CCExit() {
    callMainActivity(platform::AndroidBridge::kExit);
}

void ShowTipDialog() {
    callMainActivity(platform::AndroidBridge::kShowTipDialog);
}

extern "C" void Java_velkarion_game_zarn_VedioActivity_endVedio(void*, void*) {
    Platform::endVedio();
}
