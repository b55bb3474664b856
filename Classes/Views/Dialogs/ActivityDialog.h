#pragma once
// The activity hub: a column of tabs for the open activities (login rewards, transcript, quiz)
// and the panel of the chosen one. Shown on arrival with a forced claim of the day's login
// reward; closing it always asks the home scene for the losses suffered while away.

#include <json/value.h>

#include <vector>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/Widget.h"

class ActivityPanelLogin;
class ActivityPanelTranscript;
class ActivityPanelQueAndAns;
class Button;
class GuidLayer;
class ScrollView;
class ScrollViewItem;
namespace engine {
class Sprite;
}

inline constexpr const char* kActivityDialogName = "ActivityDialog";

class ActivityDialog : public Dialog {
  public:
    // Activity ids of the tab column.
    static constexpr int kLogin = 0;
    static constexpr int kTranscript = 1;
    static constexpr int kQuiz = 2;
    static constexpr int kGuideZOrder = 9000;

    static ActivityDialog* create();
    using Dialog::init;
    bool init() override;
    void update(float dt) override;
    void onCloseButton(engine::Ref* sender) override;

    void onButtonActivity(engine::Ref* sender, widgetTouchType type);
    void setCurSelectPanel(int activity);
    // On: a guide layer over the dialog lets only the claim button be touched (none while the
    // claim button is hidden, so nothing traps the player).
    void setForceGetReward(bool on);

    bool isForceGetReward() const { return forceGetReward; }
    GuidLayer* getGuidLayer() const { return guide; }
    ActivityPanelLogin* getLoginPanel() const { return loginPanel; }
    ActivityPanelTranscript* getTranscriptPanel() const { return transcriptPanel; }
    ActivityPanelQueAndAns* getQuizPanel() const { return quizPanel; }
    const std::vector<ScrollViewItem*>& getTabs() const { return tabs; }
    const std::vector<engine::Sprite*>& getBadges() const { return badges; }
    ScrollView* getTabView() const { return tabView; }
    Button* getCloseButton() const { return closeButton; }

  private:
    ActivityPanelLogin* loginPanel = nullptr;
    ActivityPanelTranscript* transcriptPanel = nullptr;
    ActivityPanelQueAndAns* quizPanel = nullptr;
    std::vector<ScrollViewItem*> tabs;
    std::vector<engine::Sprite*> badges;
    ScrollView* tabView = nullptr;
    Button* closeButton = nullptr;
    bool forceGetReward = false;
    bool refreshLoginDay = false;
    GuidLayer* guide = nullptr;
};
