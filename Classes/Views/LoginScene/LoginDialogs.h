/*
 * Declares the login dialogs with the limits, tags and touch priorities their code shares. The
 * constructors are private, so objects come from the static create methods, which may return null.
 * The getters hand out raw pointers to controls that live in the node tree, so they must not be
 * deleted and are of use only while the dialog exists.
 */
#pragma once
// The four dialogs of the login scene: the own account's name and password, the server list,
// the login notice (non-modal) and a new player's nickname with its random-name button.
//
// Lengths are counted in bytes (a three-byte character counts three). Typed text with a
// character the server could not read whole is refused before anything is sent.

#include <json/value.h>

#include <string>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/UnModalDialog.h"
#include "Views/Supports/Widget.h"

namespace engine {
// Forward declarations are enough because these types appear here as pointers; the .cpp includes
// the full headers.
class EditBox;
class LabelTTF;
class Menu;
class Sprite;
}  // namespace engine
class Button;
class ScrollView;
class ScrollViewPanel;
class LoginScene;

inline constexpr const char* kLoginAccountDialogName = "LoginAccountDialog";
inline constexpr const char* kLoginServersDialogName = "LoginServersDialog";
inline constexpr const char* kLoginCampDialogName = "LoginCampDialog";
inline constexpr int kLoginDialogTouchPriority = -5;
inline constexpr int kLoginEditBoxTouchPriority = -10;
inline constexpr int kAccountMinBytes = 6;
// Also given to both edit boxes as their input limit, so a change here affects typing as well as
// the check before sending.
inline constexpr int kAccountMaxBytes = 16;
inline constexpr int kNicknameMinBytes = 2;
inline constexpr int kNicknameMaxBytes = 36;
// Must stay even and above 0: onTouchLayout rounds odd tags down to find the row and takes 0 to
// mean that no row is pressed.
inline constexpr int kServerRowTagBase = 1000;
// Sets both the distance between rows and the height of the whole list; the list view shows 135,
// three rows of this height.
inline constexpr float kServerRowHeight = 45;
inline constexpr int kAnnouncementFrameTag = 111;

// Registers the four dialog classes under their names.
void registerLoginDialogs();

// Asks for name and password, logs in and then fetches the server list. It also works under an
// owner that is not a LoginScene, but then it can only process replies, not start a login.
class LoginAccountDialog : public Dialog {
  public:
    static LoginAccountDialog* create();
    using Dialog::init;
    bool init() override;

    void setCloseButtonVisivle(bool visible);
    void enableAllMenus(bool on) override;
    void hideOver() override;
    virtual void onStartButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& value);
    bool touchBegan(engine::Touch*) override { return true; }

    engine::EditBox* getNameBox() const { return nameBox; }
    engine::EditBox* getPasswordBox() const { return passwordBox; }
    Button* getCloseButton() const { return closeButton; }
    Button* getConfirmButton() const { return confirmButton; }

  private:
    LoginAccountDialog() = default;
    LoginScene* loginScene() const;

    // The texts as read at the latest press of the confirm button, set before they are checked, so
    // they can hold refused input.
    std::string name;
    std::string password;
    engine::EditBox* nameBox = nullptr;
    engine::EditBox* passwordBox = nullptr;
    Button* closeButton = nullptr;
    Button* confirmButton = nullptr;
    engine::Menu* menu = nullptr;
};

class LoginServersDialog : public Dialog {
  public:
    static LoginServersDialog* create();
    using Dialog::init;
    bool init() override;

    void setServerList();
    virtual void onTouchLayout(engine::Ref* sender, widgetTouchType type);
    ScrollView* getScrollView() const { return scrollView; }
    ScrollViewPanel* getPanel() const { return panel; }
    int getPressedTag() const { return pressedTag; }
    // Shown while the list holds no server.
    engine::LabelTTF* getNoServerLabel() const { return noServerLabel; }

  private:
    LoginServersDialog() = default;

    // Tag of the row under the finger, rounded to an even number, or 0 when there is none.
    int pressedTag = 0;
    ScrollView* scrollView = nullptr;
    ScrollViewPanel* panel = nullptr;
    engine::LabelTTF* noServerLabel = nullptr;
};

class LoginAnnouncementDialog : public UnModalDialog {
  public:
    static LoginAnnouncementDialog* create();
    using UnModalDialog::init;
    bool init() override;

    void setAnnouncementUiInfoByString(const std::string& text);
    engine::LabelTTF* getTextLabel() const { return textLabel; }

  private:
    LoginAnnouncementDialog() = default;

    engine::Sprite* sizer = nullptr;
    // Null until the first notice is set; replaced with its label at each later one.
    engine::ScrollView* textView = nullptr;
    engine::LabelTTF* textLabel = nullptr;
};

// Takes a nickname or fetches a random one. Both commands are answered in responseEvent.
class LoginCampDialog : public Dialog {
  public:
    static LoginCampDialog* create();
    using Dialog::init;
    bool init() override;

    virtual void onButtonRand(engine::Ref* sender);
    virtual void onButtonUse(engine::Ref* sender);
    virtual void responseEvent(int cmd, const Json::Value& value);
    virtual void updateShowNickName();
    bool touchBegan(engine::Touch*) override { return true; }

    engine::EditBox* getNickBox() const { return nickBox; }
    std::string getNickText() const;

  private:
    LoginCampDialog() = default;

    engine::Node* frame = nullptr;
    engine::EditBox* nickBox = nullptr;
};
