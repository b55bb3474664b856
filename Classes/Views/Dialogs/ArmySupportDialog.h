/*
 * Declares a dialog that joins a scrolling list of request rows with a picker of soldier cells.
 * The methods named cmd_ sit beside one responseEvent, which takes a command number and its JSON
 * reply. The private fields carry the current choice (row, requester id, soldier type) from one
 * handler to the next, next to raw pointers to the widgets. The getters expose that state without
 * changing it.
 */
#pragma once
// The army camp's soldier support: the player asks the army for soldiers, sees the members' open
// requests and gives soldiers from his own troops to one of them, one per request to the server.
// Soldiers received fill the camp's capacity; asking is limited by a cool-down runes can clear.

#include <json/value.h>

#include <vector>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"

// Forward declarations are enough because this header only stores and returns pointers to these
// types; code that calls into them must include their own headers.
class Button;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
class LegionCampBuilding;
namespace engine {
class EditBox;
class LabelTTF;
class Layer;
class ProgressTimer;
class Sprite;
}  // namespace engine

inline constexpr const char* kArmySupportDialogName = "ArmySupportDialog";

class ArmySupportDialog : public Dialog, public InfoBoxListener {
  public:
    // An unscoped enum over int, so a constant compares with the int cmd of responseEvent without
    // a cast. The values have a gap: 1096 and 1097 are not defined here.
    enum : int {
        CMD_APPLICATION_SUPPORT = 1092,
        CMD_APPLICATION_SUPPORT_LIST = 1093,
        CMD_SUPPORT_SOLDIER = 1094,
        CMD_CLEAR_SUPPORT_CD = 1095,
        CMD_MINE_GROUP_SUPPORT_INFO = 1098,
    };
    static constexpr int kMaxGivers = 5;
    static constexpr int kCells = 8;

    static ArmySupportDialog* create();
    using Dialog::init;
    // Declaring init here hides the overloads inherited from Dialog; the using line above keeps
    // those reachable through this class.
    bool init() override;
    void update(float dt) override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void onCloseButton(engine::Ref* sender) override;

    void cmd_application_support_list();
    void cmd_mineGroupSupportInfo();
    void cmd_application_support();
    void cmd_support_soldier(int type);
    void refreshBtn_support();
    bool isFullArmy() const;
    void refreshSoldierView();
    void responseEvent(int cmd, const Json::Value& reply);

    void onAskButton(engine::Ref* sender);
    void onSpeedUpButton(engine::Ref* sender);
    // Has no effect, yet gives a button a valid handler to be bound to.
    void onBusyButton(engine::Ref* sender) {}
    void onGiveButton(engine::Ref* sender);
    void onPickerClose(engine::Ref* sender);
    void onCellTouch(engine::Ref* sender, widgetTouchType type);

    // Returned by reference, so a caller sees later changes to the rows and must not keep the
    // reference beyond the dialog's life.
    const std::vector<ScrollViewItem*>& getRows() const { return rows; }
    const std::vector<ScrollViewItem*>& getCells() const { return cells; }
    bool isPickerOpen() const;
    engine::Layer* getPicker() const { return picker; }
    engine::LabelTTF* getPickerTitle() const { return pickerTitle; }
    engine::LabelTTF* getPickerCapacity() const { return pickerCapacity; }
    Button* getPickerCloseButton() const { return pickerClose; }
    Button* getAskButton() const { return askButton; }
    Button* getSpeedUpButton() const { return speedUpButton; }
    Button* getBusyButton() const { return busyButton; }
    engine::LabelTTF* getCoolDownLabel() const { return coolDownLabel; }
    engine::EditBox* getTextBox() const { return textBox; }
    ScrollView* getListView() const { return listView; }
    long long getChosenRequester() const { return chosenPid; }
    int getGivenTotal() const { return givenTotal; }
    Button* getCloseButton() const { return closeButton; }

  private:
    static LegionCampBuilding* camp();
    void closePicker();
    void rebuildRows();
    void dropCellDelegates();

    // The widget pointers start null, so a getter called before its widget is built returns null.
    engine::EditBox* textBox = nullptr;
    engine::LabelTTF* coolDownLabel = nullptr;
    Button* busyButton = nullptr;
    Button* askButton = nullptr;
    Button* speedUpButton = nullptr;
    engine::Layer* picker = nullptr;
    engine::Sprite* pickerFrame = nullptr;
    ScrollView* pickerView = nullptr;
    ScrollViewPanel* pickerPanel = nullptr;
    engine::LabelTTF* pickerTitle = nullptr;
    engine::LabelTTF* pickerHint = nullptr;
    engine::LabelTTF* pickerCapacity = nullptr;
    engine::ProgressTimer* pickerBar = nullptr;
    Button* pickerClose = nullptr;
    Button* closeButton = nullptr;
    int chosenRow = 0;
    // Starts at -1, unlike chosenRow, whose initial 0 cannot be told apart from a choice of the
    // first row.
    long long chosenPid = -1;
    int chosenType = -1;
    std::vector<engine::Vec2> rowPoints;
    std::vector<engine::Vec2> cellPoints;
    std::vector<ScrollViewItem*> cells;
    int givenTotal = 0;
    ScrollView* listView = nullptr;
    ScrollViewPanel* listPanel = nullptr;
    std::vector<ScrollViewItem*> rows;
};
