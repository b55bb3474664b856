#pragma once
// The raid reports in two tabs: defences (other players' raids on this base) and attacks (the
// player's own raids), drawn from BattleReportManager when built. A defence report with its revenge
// open carries a revenge button: 2012 asks whether the raid may go, then 2007 {type 1, id} asks the
// home scene for that opponent as the next rival, the report id kept for the raid's result.

#include <string>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

#include <json/value.h>

class Button;
class ScrollView;
class ScrollViewPanel;
struct BattleReportDetail;
namespace engine {
class LabelTTF;
class Node;
}  // namespace engine

inline constexpr const char* kHomeBattleReportDialogName = "HomeBattleReportDialog";

namespace reportlooks {
// The report, losses and ranking frames (once per cache), with the home dialogs' own.
void loadFrames();
}  // namespace reportlooks

class HomeBattleReportDialog : public Dialog, public InfoBoxListener {
  public:
    static constexpr int kRevengeCheckCmd = 2012;
    static constexpr int kFindRivalCmd = 2007;
    static constexpr float kListWidth = 703;
    static constexpr float kListHeight = 520;

    static HomeBattleReportDialog* create();
    using Dialog::init;
    bool init() override;

    // Selects the defence tab, as the HUD does after showing the dialog.
    void InHomeBattleReportDialog();
    void setDefendList();
    void setAttackList();
    void showDefendList();
    void showAttackList();
    void onDefendButtonDown(engine::Ref* sender);
    void onAttackButtonDown(engine::Ref* sender);
    // The revenge button of a defence row; its tag is the row index.
    void onRecruitButtonDown(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void onExit() override;

    ScrollView* getDefendView() const { return defendView_; }
    ScrollView* getAttackView() const { return attackView_; }
    ScrollViewPanel* getDefendPanel() const { return defendPanel_; }
    ScrollViewPanel* getAttackPanel() const { return attackPanel_; }
    Button* getDefendTab() const { return defendTab_; }
    Button* getAttackTab() const { return attackTab_; }
    long long getRevengeReportId() const { return revengeId_; }

  private:
    void fillList(bool defence);
    void addRow(ScrollViewPanel* panel, const BattleReportDetail& r, int i, float rowHeight, float listHeight,
                bool defence);
    void selectTab(bool defence);
    void sendRevenge();

    ScrollViewPanel* defendPanel_ = nullptr;
    Button* defendTab_ = nullptr;
    engine::LabelTTF* defendCaption_ = nullptr;
    ScrollViewPanel* attackPanel_ = nullptr;
    Button* attackTab_ = nullptr;
    engine::LabelTTF* attackCaption_ = nullptr;
    ScrollView* defendView_ = nullptr;
    ScrollView* attackView_ = nullptr;
    long long revengeId_ = -1;
};
