#pragma once
// The army hub: asks whether the player belongs to an army and offers the matching tabs (no
// army: join, create, ranking, search; in an army: ranking, search, applications for a deputy
// or leader, the own army, welfare). Each tab's panel is built when first needed and kept until
// the dialog closes; only the selected one shows.

#include <json/value.h>

#include <map>
#include <vector>

#include "Views/Supports/Dialog.h"

namespace engine {
class MenuItemToggle;
}
class ArmyPanelApplication;
class ArmyPanelAward;
class ArmyPanelCreat;
class ArmyPanelJoin;
class ArmyPanelMine;
class ArmyPanelSearch;
class TopArmyPanel;
class Button;

inline constexpr const char* kArmyDialogName = "ArmyDialog";

class ArmyDialog : public Dialog {
  public:
    enum : int {
        CMD_MINE_ARMY = 1079,
        CMD_JOIN_ARMY = 1080,
        CMD_TOP_ARMY = 1090,
        CMD_CHECK_HAVE_ARMY = 1097,
    };
    static constexpr int kTabCount = 7;
    static constexpr int kTabJoin = 0, kTabCreat = 1, kTabTop = 2, kTabSearch = 3, kTabApplications = 4,
                         kTabMine = 5, kTabWelfare = 6;

    static ArmyDialog* create();
    using Dialog::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onCloseButton(engine::Ref* sender) override;

    void refreshCheckBox();
    void initFirstCheckBoxState_HaveArmy();
    void initFirstCheckBoxState_NoArmy();
    void army_no();
    void army_own();
    void cmd_CHECK_HAVE_ARMY();
    void cmd_Join_ARMY();
    void cmd_Top_ARMY();
    void cmd_MINE_ARMY(long long parid);
    void onButton_exitArmy();
    void onButton_editArmyView();
    void onButton_checkBox(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    engine::MenuItemToggle* getTab(int tab) const;
    engine::Node* getPanel(int tab) const;
    ArmyPanelJoin* getJoinPanel() const { return joinPanel; }
    ArmyPanelCreat* getCreatPanel() const { return creatPanel; }
    ArmyPanelMine* getMinePanel() const { return minePanel; }
    TopArmyPanel* getTopPanel() const { return topPanel; }
    ArmyPanelSearch* getSearchPanel() const { return searchPanel; }
    ArmyPanelApplication* getApplicationPanel() const { return applicationPanel; }
    ArmyPanelAward* getAwardPanel() const { return awardPanel; }
    Button* getCloseButton() const { return closeButton; }
    bool isReplySeen() const { return replySeen; }

  private:
    void initCheckBoxPosition();
    // Builds the panel of a tab once; tabs without a panel yet log once and mount nothing.
    engine::Node* mount(int tab);
    void showTabs(std::initializer_list<int> shown);

    ArmyPanelJoin* joinPanel = nullptr;
    ArmyPanelCreat* creatPanel = nullptr;
    ArmyPanelMine* minePanel = nullptr;
    TopArmyPanel* topPanel = nullptr;
    ArmyPanelSearch* searchPanel = nullptr;
    ArmyPanelApplication* applicationPanel = nullptr;
    ArmyPanelAward* awardPanel = nullptr;
    bool replySeen = false;
    std::map<int, engine::MenuItemToggle*> tabs;
    std::map<int, engine::Node*> panels;
    engine::Node* container = nullptr;
    std::vector<engine::Vec2> tabPositions;
    Button* closeButton = nullptr;
};
