#pragma once
// The full damage ranking of the current world boss: each player's place, camp, name, damage and
// rewards, the boss's extra rewards, and the player's own place. Its opener fills the ranking
// (initRankList) after the ranking reply; the dialog sends nothing itself.

#include "Views/Dialogs/WorldBossScreens.h"
#include "Views/Supports/Dialog.h"

class Button;
class ScrollView;

class WorldBossRankDialog : public Dialog {
  public:
    static constexpr float kViewWidth = 688;
    static constexpr float kViewHeight = 380;

    static WorldBossRankDialog* create();
    using Dialog::init;
    bool init() override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void initRankList();
    void onBackButton(engine::Ref* sender);

    ScrollView* getRankView() const { return rankView; }
    Button* getBackButton() const { return backButton; }

  private:
    ScrollView* rankView = nullptr;
    Button* backButton = nullptr;
};
