#pragma once
// Small fronts to the plug-in framework's ads, push, share and social plug-ins (analytics is in
// Analytics.h). Each is created on first use and registers itself as its plug-in's listener when
// the plug-in is loaded; every operation does nothing while its plug-in is not loaded. The shared
// content, alias, tags and leaderboard names are fixed sample values.

#include "platform/PluginFramework.h"

class Ads : public platform::plugin::AdsListener {
  public:
    static Ads* getInstance();
    static void purge();

    void showAds();
    void hideAds();
    void onAdsResult(platform::plugin::AdsResultCode code, const char* msg) override {}
    void onPlayerGetPoints(platform::plugin::AdsPlugin* plugin, int points) override {}

  private:
    Ads();
    ~Ads() override;
};

class Push : public platform::plugin::PushActionListener {
  public:
    static constexpr const char* kAlias = "AnySDK";

    static Push* getInstance();
    static void purge();

    void startPush();
    void closePush();
    void setAlias();
    void delAlias();
    void setTags();
    void delTags();
    // A received message goes to the log (tag "Push"); other results do nothing.
    void onActionResult(platform::plugin::PushPlugin* plugin, platform::plugin::PushActionResultCode code,
                        const char* msg) override;

  private:
    Push();
    ~Push() override;
};

class Share : public platform::plugin::ShareResultListener {
  public:
    static Share* getInstance();
    static void purge();

    void share();
    void onShareResult(platform::plugin::ShareResultCode code, const char* msg) override {}

  private:
    Share();
    ~Share() override;
};

class Social : public platform::plugin::SocialListener {
  public:
    static Social* getInstance();
    static void purge();

    void submitScore();
    void showLeaderboard();
    void showAchievements();
    void unlockAchievement();
    void onSocialResult(platform::plugin::SocialRetCode code, const char* msg) override {}

  private:
    Social();
    ~Social() override;
};

// Entries the host's Java wrapper calls.
extern "C" {
void Java_com_anysdk_sample_wrapper_nativeShowAds(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeHideAds(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeStartPush(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeClosePush(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeSetAlias(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeDelAlias(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeSetTags(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeDelTags(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeShare(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeSubmitScore(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeShowLeaderboard(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeShowAchievements(void* env, void* thiz);
void Java_com_anysdk_sample_wrapper_nativeUnlockAchievement(void* env, void* thiz);
}
