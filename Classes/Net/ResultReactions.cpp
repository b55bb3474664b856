/*
 * Logging defaults for the reactions, plus one process-wide slot that decides which implementation
 * current() hands out. The slot is read again on each lookup, so an install takes effect from the
 * next call of current().
 */
#include "Net/ResultReactions.h"

#include "Utils/LogHelper.h"

#include <atomic>

namespace {
std::atomic<ResultReactions*> installed{nullptr};
}

void ResultReactions::showResourcesBuyOffer() {
    gLogf(eLogSocket, "OK @ [Socket] reaction: resources buy offer");
}
void ResultReactions::showLackRuneBox() {
    gLogf(eLogSocket, "OK @ [Socket] reaction: lack rune box");
}
void ResultReactions::showNotice(int textId) {
    gLogf(eLogSocket, "OK @ [Socket] reaction: notice text {}", textId);
}
void ResultReactions::showRestartBox(int result) {
    gLogf(eLogSocket, "OK @ [Socket] reaction: restart box, result = {}", result);
}
void ResultReactions::showErrorBox(int result) {
    gLogf(eLogSocket, "OK @ [Socket] reaction: error box, result = {}", result);
}
void ResultReactions::setLoadingCircleVisible(bool visible) {
    gLogf(eLogSocket, "OK @ [Socket] reaction: loading circle {}", visible ? "shown" : "hidden");
}
// False lets ZQSocket's idle check go on and hide the loading circle.
bool ResultReactions::isSceneSwitching() {
    return false;
}
// Refusing the push makes ZQSocket::resourcesBuyInfoProc keep it and offer it again on its next
// call.
bool ResultReactions::deliverResourcesBuyPush(const Json::Value&) {
    return false;
}

ResultReactions& ResultReactions::current() {
    static ResultReactions fallback;
    ResultReactions* r = installed.load();
    return r ? *r : fallback;
}

void ResultReactions::install(ResultReactions* reactions) {
    // The previous object is not deleted, and a reference already taken from current() still
    // points to it.
    installed.store(reactions);
}
