/*
 * Forwards analytics calls to the framework's analytics plug-in, which plugin() looks up anew each
 * time instead of keeping the pointer, so plug-ins can be loaded or unloaded between calls without
 * notice here. The singleton holds no session data: purge frees only the wrapper, and the next
 * getInstance builds a fresh one.
 */
#include "Platform/Analytics.h"

#include "Utils/ResetRegistry.h"
#include "platform/PluginFramework.h"

namespace {

Analytics* gInstance = nullptr;

platform::plugin::AnalyticsPlugin* plugin() {
    return platform::plugin::PluginAgent::getInstance()->getAnalyticsPlugin();
}

}  // namespace

Analytics* Analytics::getInstance() {
    if (!gInstance) gInstance = new Analytics();
    return gInstance;
}

void Analytics::purge() {
    // Deleting null does nothing, so purge may run twice in a row or before the first getInstance.
    delete gInstance;
    gInstance = nullptr;
}

GAME_JOIN_RESET("Analytics", [] { Analytics::purge(); });

void Analytics::startSession() {
    if (auto* p = plugin()) p->startSession();
}

void Analytics::stopSession() {
    if (auto* p = plugin()) p->stopSession();
}

void Analytics::setSessionContinueMillis(long ms) {
    if (auto* p = plugin()) p->setSessionContinueMillis(ms);
}

void Analytics::setCaptureUncaughtException(bool capture) {
    if (auto* p = plugin()) p->setCaptureUncaughtException(capture);
}

void Analytics::logError(std::string id, std::string message) {
    if (auto* p = plugin()) p->logError(id, message);
}

void Analytics::logEvent(std::string id) {
    if (auto* p = plugin()) p->logEvent(id);
}

void Analytics::logEvent(std::string id, std::map<std::string, std::string> params) {
    if (auto* p = plugin()) p->logEvent(id, params);
}

void Analytics::logTimedEventBegin(std::string id) {
    if (auto* p = plugin()) p->logTimedEventBegin(id);
}

void Analytics::logTimedEventEnd(std::string id) {
    if (auto* p = plugin()) p->logTimedEventEnd(id);
}

// Both arguments are ignored, so the host may pass null for either.
extern "C" void Java_com_anysdk_sample_wrapper_nativeStartSession(void*, void*) {
    Analytics::getInstance()->startSession();
}

extern "C" void Java_com_anysdk_sample_wrapper_nativeStopSession(void*, void*) {
    Analytics::getInstance()->stopSession();
}
