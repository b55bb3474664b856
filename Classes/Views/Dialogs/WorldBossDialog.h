#pragma once
// The world bosses of the day as a strip of cards: each with the boss's picture, name, time window,
// an enter button (the boss dialog, after the boss's state is asked) and a rank button (the damage
// ranking, after the ranking is asked). Cards beyond the bosses are placeholders. The cards follow
// WorldBossManager's timers through its refresh flag.

#include <json/value.h>

#include <string>
#include <vector>

#include "Views/Dialogs/BossUiInfo.h"
#include "Views/Dialogs/WorldBossScreens.h"
#include "Views/Supports/Dialog.h"

class ScrollView;
namespace engine {
class Node;
}

class WorldBossDialog : public Dialog {
  public:
    static constexpr float kCardWidth = 230;
    static constexpr float kCardHeight = 450;

    static WorldBossDialog* create();
    using Dialog::init;
    bool init() override;
    ~WorldBossDialog() override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    void initBossInfo();
    void setBossUiInfo();
    void freeBossUiInfo();
    static std::string dateTimeToStr(long long ms);

    void onButtonEnter(engine::Ref* sender);
    void onButtonRank(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    ScrollView* getCardStrip() const { return cardStrip; }
    // Every card's node, bosses first, then the placeholders.
    const std::vector<engine::Node*>& getCards() const { return cards; }
    const std::vector<BossUiInfo*>& getBossUiInfos() const { return bossUiInfos; }
    int getCardGap() const { return cardGap; }

  private:
    ScrollView* cardStrip = nullptr;
    int cardGap = 0;
    std::vector<BossUiInfo*> bossUiInfos;
    std::vector<engine::Node*> cards;
};
