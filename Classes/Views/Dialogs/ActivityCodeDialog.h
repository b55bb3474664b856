#pragma once
// Redeems a typed gift code (1121). The rewards of the reply go to the reward list, which applies
// them; a redeemed code hides the HUD's code button. A refused code keeps the dialog open with the
// code as typed.

#include <json/value.h>

#include "Views/Supports/Dialog.h"

namespace engine {
class EditBox;
}
class Button;

inline constexpr const char* kActivityCodeDialogName = "ActivityCodeDialog";

class ActivityCodeDialog : public Dialog {
  public:
    static constexpr int kCmdGetCodeReward = 1121;

    static ActivityCodeDialog* create();
    using Dialog::init;
    bool init() override;
    void onCloseButton(engine::Ref* sender) override;

    void onSendButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    engine::EditBox* getEditBox() const { return editBox; }
    Button* getSendButton() const { return sendButton; }
    Button* getCloseButton() const { return closeButton; }

  private:
    engine::Node* content = nullptr;
    engine::Node* spare = nullptr;
    engine::EditBox* editBox = nullptr;
    Button* sendButton = nullptr;
    Button* closeButton = nullptr;
};
