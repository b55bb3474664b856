#pragma once
// The few calls between the client and its host: the plug-in build switch, the end of the intro
// video, and the static methods of the host's main activity.

#include <functional>

class Platform {
  public:
    // The build goes through the platform's plug-in framework for login, payment, push and
    // analytics. The host configuration's "pluginBuild" (on unless it says otherwise).
    static bool isAndroidAnySDKVersion();

    // The intro video has ended: remembers it, asks the login scene for the player's profile and
    // resumes the background music.
    static void endVedio();

    // The login scene registers how it asks for the profile while it runs (it lives above this
    // layer); null when no login scene is up, and endVedio then only stores the flag and resumes.
    static void setAskUserInfoHandler(std::function<void()> handler);

    // Routes the host's end-of-video callback to endVedio.
    static void registerHostCallbacks();
};

// Static methods "Exit" and "showTipDialog" ("()V") of the host's main activity; skipped silently
// when the host lacks them.
void CCExit();
void ShowTipDialog();

// Entry the host's video activity calls when the intro video ends.
extern "C" void Java_velkarion_game_zarn_VedioActivity_endVedio(void* env, void* thiz);
