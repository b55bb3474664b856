#pragma once
// The raid rival panel: the rival the last search found (name, army, honour, ranking, fighting
// value, the resources that can be taken, heroes and soldiers), a find button under the
// find-rival cool-down and the attack button that opens the set-up dialog in raid mode. It reads
// the rival only from BattleConfigurationManager; the home scene fills it and rebuilds the panel.

#include "Views/Supports/Dialog.h"

class Button;
class ScrollView;
class ScrollViewPanel;
namespace engine {
class LabelTTF;
}

inline constexpr const char* kHomePvpBattleConfigDialogName = "HomePvpBattleConfigDialog";

class HomePvpBattleConfigDialog : public Dialog {
  public:
    static constexpr int kFindRivalCmd = 2007;

    static HomePvpBattleConfigDialog* create();
    using Dialog::init;
    bool init() override;

    // (Re)builds the content from the current rival; a repeated call replaces the earlier content.
    void initPvpBattleConfigUi();
    void initRivalUiDate();
    void initRivalHeroAndSoldiersDate();
    void toTouchFindRival(engine::Ref* sender);
    void toTouchAttack(engine::Ref* sender);
    void onCloseButton(engine::Ref* sender) override;
    void update(float dt) override;

    engine::LabelTTF* getCoolDownLabel() const { return coolDownLabel_; }
    Button* getFindButton() const { return findButton_; }
    ScrollView* getTroopView() const { return troopView_; }
    engine::Node* getPanelFrame() const { return frame_; }
    engine::Node* getContent() const { return content_; }

  private:
    engine::LabelTTF* coolDownLabel_ = nullptr;
    Button* findButton_ = nullptr;
    ScrollView* troopView_ = nullptr;
    ScrollViewPanel* troopPanel_ = nullptr;
    engine::Node* frame_ = nullptr;
    // Everything initPvpBattleConfigUi builds, replaced as a whole by the next call.
    engine::Node* content_ = nullptr;
};
