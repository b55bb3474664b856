#pragma once
// What the connection asks of the screens: the central reactions to a failed reply, the
// loading circle, and the resource-purchase offer push. The scene framework installs the real
// implementation; until then the default one only writes a log line per call.
// Every call is made on the main thread.

#include <json/value.h>

class ResultReactions {
  public:
    virtual ~ResultReactions() = default;

    // -7, -8, -9, -93: the non-modal "ResourcesBuyDialog", told the name of the modal dialog
    // open at this moment.
    virtual void showResourcesBuyOffer();
    // -10: hide the non-modal dialogs; box of texts 1049/1048 asking ASK_TYPE_NO_RUNE with a
    // cancel button, the running scene as listener.
    virtual void showLackRuneBox();
    // -12 (text 524), -81 (text 1062): the floating notice of a text id.
    virtual void showNotice(int textId);
    // -55: box with the error text of the code, ASK_TYPE_ERROR_RESTART, no cancel button.
    virtual void showRestartBox(int result);
    // Any other failure (also after -44's notification): one-button box with the error text of
    // the code titled with text 26, no listener.
    virtual void showErrorBox(int result);

    // The running scene's loading circle, while requests are outstanding.
    virtual void setLoadingCircleVisible(bool visible);
    // True while a scene switch is under way (the circle is then left alone).
    virtual bool isSceneSwitching();

    // A resource-purchase offer push; true when the dialog took it (it is then dropped).
    virtual bool deliverResourcesBuyPush(const Json::Value& push);

    // The installed implementation, or the logging default. Not owned; nullptr restores the
    // default.
    static ResultReactions& current();
    static void install(ResultReactions* reactions);
};
