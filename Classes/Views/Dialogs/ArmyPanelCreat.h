/*
 * Declares a layer whose state falls into three nodes (intro, form and picker) plus the values the
 * form works on: openness, honour option and requirement, icon, and a mode for founding or
 * editing. The button handlers share these fields, so a value set by one handler is there for the
 * next. The icon has a second, pending value beside it, so the picker can hold a choice apart from
 * the one in force. The server's answer comes back through responseEvent, told apart by its
 * command number.
 */
#pragma once
// Founding an army (intro page, form, icon picker) and, for a deputy or leader, editing the own
// army in the same form. Confirming sends 1078; the hub then re-checks the membership.

#include <json/value.h>

#include <map>

#include "engine/Layer.h"

// Forward declarations are enough because this header uses these types only through pointers. A
// source file that calls into them, or casts a Dialog to an ArmyDialog, needs their full headers.
class ArmyDialog;
class Button;
class Dialog;
namespace engine {
class EditBox;
class LabelTTF;
class Scale9Sprite;
class Sprite;
}  // namespace engine

class ArmyPanelCreat : public engine::Layer {
  public:
    enum eCreatType { eCreat = 0, eEdit = 1 };
    enum : int { CMD_ARMY_CREAT = 1078 };
    // honourOption starts on this value. It is an option number and not an amount of honour, which
    // is held in honourRequirement.
    static constexpr int kFirstHonourOption = 116;

    static ArmyPanelCreat* create();
    bool init() override;
    void onExit() override;
    // Swallows every touch while the icon picker is open.
    bool touchBegan(engine::Touch* touch) override;
    void setParent(Dialog* dialog);

    void showView1();
    void showView2();
    void showView3();
    void refreshViewRoot(eCreatType mode);

    void onButton_next(engine::Ref* sender);
    void onButton_icon(engine::Ref* sender);
    void onButton_checkBox(engine::Ref* sender);
    void onButton_iconYes(engine::Ref* sender);
    void onButton_iconNo(engine::Ref* sender);
    void onButton_openLeft(engine::Ref* sender);
    void onButton_openRight(engine::Ref* sender);
    void onButton_openNumLeft(engine::Ref* sender);
    void onButton_openNumRight(engine::Ref* sender);
    void onButton_create(engine::Ref* sender);
    void onButton_backMineGroup(engine::Ref* sender);
    void cmd_Army_Creat();
    void responseEvent(int cmd, const Json::Value& reply);

    // The node and widget getters hand out the stored raw pointer, which is null until the field
    // has been assigned.
    engine::Node* getIntroPage() const { return intro; }
    engine::Node* getFormPage() const { return form; }
    engine::Node* getPicker() const { return picker; }
    Button* getNextButton() const { return nextButton; }
    engine::LabelTTF* getCampNotice() const { return campNotice; }
    Button* getBackButton() const { return backButton; }
    Button* getConfirmButton() const { return confirmButton; }
    engine::Sprite* getPriceIcon() const { return priceIcon; }
    engine::EditBox* getNameBox() const { return nameBox; }
    engine::EditBox* getDecBox() const { return decBox; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }
    engine::LabelTTF* getOpenLabel() const { return openLabel; }
    engine::LabelTTF* getHonourLabel() const { return honourLabel; }
    engine::Sprite* getIconSprite() const { return iconSprite; }
    int getOpenStatus() const { return openStatus; }
    int getHonourOption() const { return honourOption; }
    int getHonourRequirement() const { return honourRequirement; }
    int getIcon() const { return icon; }
    int getMode() const { return mode; }

  private:
    void initCreatView1();
    void initCreatView2();
    void initCreatView3();
    void setHonourOption(int option);
    int lastHonourOption() const;
    void releasePickerTouch();

    ArmyDialog* parent = nullptr;
    Button* backButton = nullptr;
    engine::LabelTTF* nameLabel = nullptr;
    engine::EditBox* nameBox = nullptr;
    engine::EditBox* decBox = nullptr;
    Button* confirmButton = nullptr;
    engine::Sprite* priceIcon = nullptr;
    engine::Sprite* iconSprite = nullptr;
    engine::LabelTTF* openLabel = nullptr;
    int openStatus = 2;
    engine::LabelTTF* honourLabel = nullptr;
    // 0 while the edited army's requirement is none of the options.
    int honourOption = kFirstHonourOption;
    int pendingIcon = 0;
    int icon = 1;
    int honourRequirement = 0;
    // Holds plain pointers and owns no sprite. Reading a missing key with operator[] would insert
    // a null entry, so use find for lookups.
    std::map<int, engine::Sprite*> highlights;
    // Stored as an int, so turning it back into an eCreatType needs a cast.
    int mode = eCreat;
    engine::Scale9Sprite* background = nullptr;
    engine::Node* intro = nullptr;
    engine::Node* form = nullptr;
    engine::Node* picker = nullptr;
    Button* nextButton = nullptr;
    engine::LabelTTF* campNotice = nullptr;
    bool pickerTouch = false;
};
