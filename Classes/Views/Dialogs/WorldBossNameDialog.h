#pragma once
// One world boss, WorldBossManager's current one: its name, picture and hit points, the player's
// damage bonus, the boss's rewards and the top of its damage ranking, and three actions: hearten
// (a further bonus for runes), clear the attack cool-down for runes, and attack (the battle set-up
// dialog in boss mode). While open it asks the boss's state and ranking again every
// TableConstant 157 seconds.

#include <json/value.h>

#include "Views/Dialogs/WorldBossScreens.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

class Button;
class ScrollView;
namespace engine {
class LabelTTF;
class ProgressTimer;
class Sprite;
}  // namespace engine

class WorldBossNameDialog : public Dialog, public InfoBoxListener {
  public:
    enum : int { kTagAttack = 0, kTagClearCd = 1, kTagHearten = 2 };
    // Rows of the ranking: the head row, ten places, and the player's own row below them.
    static constexpr float kRankViewWidth = 340;
    static constexpr float kRankViewHeight = 370;

    static WorldBossNameDialog* create();
    using Dialog::init;
    bool init() override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void initDialogInfo();
    void setAwardList();
    void setRankList();
    void onButtonAll(engine::Ref* sender);
    void onBackButton(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void responseEvent(int cmd, const Json::Value& reply);

    engine::LabelTTF* getHpLabel() const { return hpLabel; }
    engine::ProgressTimer* getHpBar() const { return hpBar; }
    engine::Sprite* getBossPicture() const { return bossPicture; }
    ScrollView* getRankView() const { return rankView; }
    engine::LabelTTF* getBonusLabel() const { return bonusLabel; }
    engine::LabelTTF* getHeartenCostLabel() const { return heartenCostLabel; }
    Button* getHeartenButton() const { return heartenButton; }
    Button* getAttackButton() const { return attackButton; }
    Button* getClearCdButton() const { return clearCdButton; }
    Button* getBackButton() const { return backButton; }
    engine::LabelTTF* getBonusStepLabel() const { return bonusStepLabel; }
    engine::LabelTTF* getCdCostLabel() const { return cdCostLabel; }
    engine::LabelTTF* getCdTimeLabel() const { return cdTimeLabel; }
    engine::LabelTTF* getMaxLabel() const { return maxLabel; }
    engine::LabelTTF* getTitleLabel() const { return titleLabel; }
    engine::Node* getAwardNode() const { return awardNode; }
    float getRefreshCountdown() const { return refreshCountdown; }

  private:
    void showHeartenState();
    void showCoolDown();
    float refreshPeriod() const;

    engine::LabelTTF* hpLabel = nullptr;
    engine::ProgressTimer* hpBar = nullptr;
    engine::Sprite* bossPicture = nullptr;
    ScrollView* rankView = nullptr;
    engine::LabelTTF* bonusLabel = nullptr;
    engine::LabelTTF* heartenCostLabel = nullptr;
    Button* heartenButton = nullptr;
    Button* attackButton = nullptr;
    Button* clearCdButton = nullptr;
    engine::LabelTTF* bonusStepLabel = nullptr;
    engine::LabelTTF* cdCostLabel = nullptr;
    engine::LabelTTF* cdTimeLabel = nullptr;
    engine::LabelTTF* maxLabel = nullptr;
    engine::LabelTTF* titleLabel = nullptr;
    float refreshCountdown = 0;

    Button* backButton = nullptr;
    engine::Node* awardNode = nullptr;
};
