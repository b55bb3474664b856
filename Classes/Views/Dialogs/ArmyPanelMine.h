/*
 * Declares a layer that is also its own info-box listener and scroll delegate, so confirmation
 * clicks, scrolling and server replies all come back to one object. Command replies meet in
 * responseEvent, told apart by the cmd number. The list state is held in parallel vectors, while
 * the chosen member is kept as a pid and not as a row index.
 */
#pragma once
// The player's own army: header, members, leaving, the edit form's button for a deputy or leader,
// and the pop-up under a tapped member row through which they promote, demote and expel.

#include <json/value.h>

#include <vector>

#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"

class ArmyDialog;
class Button;
class Dialog;
// This global ScrollView is a different class from engine::ScrollView, which the delegate
// callbacks take, so keep the qualifier wherever the engine type is meant.
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
namespace engine {
class Scale9Sprite;
}

class ArmyPanelMine : public engine::Layer, public InfoBoxListener, public engine::ScrollViewDelegate {
  public:
    // Unscoped with an int base, so the values compare directly with the int cmd of responseEvent.
    enum : int { CMD_ARMY_EXIT = 1082, CMD_EDIT_ROOT = 1085, CMD_EDIT_ROOT_EXIT = 1086 };

    static ArmyPanelMine* create();
    bool init() override;
    void setParent(Dialog* dialog);

    // The member pop-up scrolls with the rows; a scroll hides it.
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    void createJoinArmy();
    void onButton_supportSoldier(engine::Ref* sender, widgetTouchType type);
    void onButton_showEdit(engine::Ref* sender);
    void onButton_buttonExit(engine::Ref* sender);
    void onButton_buttonEdit(engine::Ref* sender);
    void onButton_promote(engine::Ref* sender);
    void onButton_demote(engine::Ref* sender);
    void onButton_expel(engine::Ref* sender);
    void cmd_Army_Exit();
    void cmd_EditRoot(int up);
    void cmd_EditRoot_Exit();
    void responseEvent(int cmd, const Json::Value& reply);

    engine::Node* getEditView() const { return editView; }
    Button* getPromoteButton() const { return promoteButton; }
    Button* getDemoteButton() const { return demoteButton; }
    Button* getExpelButton() const { return expelButton; }
    Button* getLeaveButton() const { return leaveButton; }
    Button* getEditButton() const { return editButton; }
    // Returned by reference: a caller that holds on to it sees later changes to the list.
    const std::vector<ScrollViewItem*>& getRows() const { return rows; }
    // The pid each row shows, by row.
    const std::vector<long long>& getRowPids() const { return rowPids; }
    ScrollView* getListView() const { return listView; }
    long long getSelectedPid() const { return selectedPid; }

  private:
    void initEditView();
    void initList();
    void initArmyInfoDate();
    // Takes a row index, whereas selectedPid is a pid; rowPids translates between the two.
    void showEditView(int row);
    int ownRole() const;

    // Null until setParent has supplied a dialog.
    ArmyDialog* parent = nullptr;
    engine::Node* editView = nullptr;
    long long selectedPid = 0;
    Button* promoteButton = nullptr;
    Button* demoteButton = nullptr;
    Button* expelButton = nullptr;
    Button* leaveButton = nullptr;
    Button* editButton = nullptr;
    engine::Scale9Sprite* background = nullptr;
    ScrollViewPanel* listPanel = nullptr;
    ScrollView* listView = nullptr;
    std::vector<ScrollViewItem*> rows;
    std::vector<long long> rowPids;
};
