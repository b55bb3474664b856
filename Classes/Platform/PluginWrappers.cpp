/*
 * Passes requests from the Java host to the framework's ads, push, share and social plug-ins, and
 * writes received push messages to the log. A host entry fetches the matching front object, which
 * is built and attached as listener on that first fetch; the front then looks its plug-in up
 * through the agent and forwards the call. The instances live in function-local slots shared by
 * getInstance() and purge(). The reset hook empties the four slots, and a later host call starts
 * again with a new object.
 */
#include "Platform/PluginWrappers.h"

#include <string>
#include <vector>

#include "Utils/ResetRegistry.h"
#include "platform/AndroidLog.h"

using namespace platform::plugin;

namespace {

// Asked anew on each use instead of being kept, so the fronts store no plug-in pointer that could
// go stale between calls.
PluginAgent* agent() {
    return PluginAgent::getInstance();
}

// Built on the first call and returned by reference, so setTags() and delTags() work on the same
// list: the tags that are set are the ones deleted.
const std::vector<std::string>& sampleTags() {
    static const std::vector<std::string> tags = {"easy", "fast"};
    return tags;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ads

Ads::Ads() {
    if (AdsPlugin* p = agent()->getAdsPlugin()) p->setAdsListener(this);
}

Ads::~Ads() {
    // Detaches only if this object is still the listener. Without the comparison, destroying it
    // would also cut off another listener set in the meantime; without the reset, the plug-in
    // would keep a pointer to a deleted object.
    if (AdsPlugin* p = agent()->getAdsPlugin(); p && p->getAdsListener() == this) p->setAdsListener(nullptr);
}

namespace {
// Returns a reference to the pointer, so callers can both read and replace the slot. The static
// starts as null, which getInstance() takes to mean that nothing has been built yet.
Ads*& adsSlot() {
    static Ads* instance = nullptr;
    return instance;
}
Push*& pushSlot() {
    static Push* instance = nullptr;
    return instance;
}
Share*& shareSlot() {
    static Share* instance = nullptr;
    return instance;
}
Social*& socialSlot() {
    static Social* instance = nullptr;
    return instance;
}
}  // namespace

Ads* Ads::getInstance() {
    if (!adsSlot()) adsSlot() = new Ads();
    return adsSlot();
}

void Ads::purge() {
    // The slot is emptied before the delete, so it never refers to an object being destroyed. With
    // no instance, old is null and the delete does nothing. Pointers obtained earlier from
    // getInstance() are invalid afterwards.
    Ads* old = adsSlot();
    adsSlot() = nullptr;
    delete old;
}

void Ads::showAds() {
    AdsPlugin* p = agent()->getAdsPlugin();
    // A loaded plug-in may still lack fullscreen ads, so support is checked first; without it the
    // request is dropped. hideAds() applies the same test.
    if (p && p->isAdTypeSupported(AD_TYPE_FULLSCREEN)) p->showAds(AD_TYPE_FULLSCREEN);
}

void Ads::hideAds() {
    AdsPlugin* p = agent()->getAdsPlugin();
    if (p && p->isAdTypeSupported(AD_TYPE_FULLSCREEN)) p->hideAds(AD_TYPE_FULLSCREEN);
}

// ---------------------------------------------------------------------------------------------
// Push

Push::Push() {
    // The listener is attached only in this constructor. The push plug-in therefore has to be
    // loaded before the first getInstance() if its messages are to reach onActionResult().
    if (PushPlugin* p = agent()->getPushPlugin()) p->setActionListener(this);
}

Push::~Push() {
    if (PushPlugin* p = agent()->getPushPlugin(); p && p->getActionListener() == this)
        p->setActionListener(nullptr);
}

Push* Push::getInstance() {
    if (!pushSlot()) pushSlot() = new Push();
    return pushSlot();
}

void Push::purge() {
    Push* old = pushSlot();
    pushSlot() = nullptr;
    delete old;
}

void Push::startPush() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->startPush();
}

void Push::closePush() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->closePush();
}

void Push::setAlias() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->setAlias(kAlias);
}

void Push::delAlias() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->delAlias(kAlias);
}

void Push::setTags() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->setTags(sampleTags());
}

void Push::delTags() {
    if (PushPlugin* p = agent()->getPushPlugin()) p->delTags(sampleTags());
}

void Push::onActionResult(PushPlugin*, PushActionResultCode code, const char* msg) {
    // A null msg is replaced by an empty string, so the log call still receives a valid C string.
    if (code == ePushReceiveMessage) platform::androidLogDebug("Push", msg ? msg : "");
}

// ---------------------------------------------------------------------------------------------
// Share

Share::Share() {
    if (SharePlugin* p = agent()->getSharePlugin()) p->setResultListener(this);
}

Share::~Share() {
    if (SharePlugin* p = agent()->getSharePlugin(); p && p->getResultListener() == this)
        p->setResultListener(nullptr);
}

Share* Share::getInstance() {
    if (!shareSlot()) shareSlot() = new Share();
    return shareSlot();
}

void Share::purge() {
    Share* old = shareSlot();
    shareSlot() = nullptr;
    delete old;
}

void Share::share() {
    SharePlugin* p = agent()->getSharePlugin();
    // Leaves before the key and value pairs are built, as they are needed only when there is a
    // plug-in to take them.
    if (!p) return;
    p->share({{"title", "Sample share"},
              {"titleUrl", "http://127.0.0.1/"},
              {"site", "Sample site"},
              {"siteUrl", "http://127.0.0.1/"},
              {"text", "Sample text"},
              {"comment", "Sample comment"}});
}

// ---------------------------------------------------------------------------------------------
// Social

Social::Social() {
    if (SocialPlugin* p = agent()->getSocialPlugin()) p->setListener(this);
}

Social::~Social() {
    if (SocialPlugin* p = agent()->getSocialPlugin(); p && p->getListener() == this) p->setListener(nullptr);
}

Social* Social::getInstance() {
    if (!socialSlot()) socialSlot() = new Social();
    return socialSlot();
}

void Social::purge() {
    Social* old = socialSlot();
    socialSlot() = nullptr;
    delete old;
}

void Social::submitScore() {
    if (SocialPlugin* p = agent()->getSocialPlugin()) p->submitScore("friend", 1);
}

void Social::showLeaderboard() {
    if (SocialPlugin* p = agent()->getSocialPlugin()) p->showLeaderboard("friends");
}

void Social::showAchievements() {
    if (SocialPlugin* p = agent()->getSocialPlugin()) p->showAchievements();
}

void Social::unlockAchievement() {
    if (SocialPlugin* p = agent()->getSocialPlugin()) p->unlockAchievement({{"rank", "friends"}});
}

// The order of the four purges does not matter, since each touches only its own slot and plug-in.
GAME_JOIN_RESET("PluginWrappers", [] {
    Ads::purge();
    Push::purge();
    Share::purge();
    Social::purge();
});

// ---------------------------------------------------------------------------------------------
// Host entries

extern "C" {
// JNI can find a native method by a symbol made of "Java_", package, class and method name. These
// names must therefore match the Java side exactly, and C linkage keeps them unmangled. The two
// pointers JNI passes are not used.
void Java_com_anysdk_sample_wrapper_nativeShowAds(void*, void*) {
    Ads::getInstance()->showAds();
}
void Java_com_anysdk_sample_wrapper_nativeHideAds(void*, void*) {
    Ads::getInstance()->hideAds();
}
void Java_com_anysdk_sample_wrapper_nativeStartPush(void*, void*) {
    // If this is the first push call, getInstance() attaches the listener before startPush() runs.
    Push::getInstance()->startPush();
}
void Java_com_anysdk_sample_wrapper_nativeClosePush(void*, void*) {
    Push::getInstance()->closePush();
}
void Java_com_anysdk_sample_wrapper_nativeSetAlias(void*, void*) {
    Push::getInstance()->setAlias();
}
void Java_com_anysdk_sample_wrapper_nativeDelAlias(void*, void*) {
    Push::getInstance()->delAlias();
}
void Java_com_anysdk_sample_wrapper_nativeSetTags(void*, void*) {
    Push::getInstance()->setTags();
}
void Java_com_anysdk_sample_wrapper_nativeDelTags(void*, void*) {
    Push::getInstance()->delTags();
}
void Java_com_anysdk_sample_wrapper_nativeShare(void*, void*) {
    Share::getInstance()->share();
}
void Java_com_anysdk_sample_wrapper_nativeSubmitScore(void*, void*) {
    Social::getInstance()->submitScore();
}
void Java_com_anysdk_sample_wrapper_nativeShowLeaderboard(void*, void*) {
    Social::getInstance()->showLeaderboard();
}
void Java_com_anysdk_sample_wrapper_nativeShowAchievements(void*, void*) {
    Social::getInstance()->showAchievements();
}
void Java_com_anysdk_sample_wrapper_nativeUnlockAchievement(void*, void*) {
    Social::getInstance()->unlockAchievement();
}
}
