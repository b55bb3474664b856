#pragma once
// Tab 4 of the army dialog, for a deputy or leader: the players who applied to join, each with an
// accept and a refuse button.

#include <json/value.h>

#include <vector>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

class Button;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
namespace engine {
class Scale9Sprite;
}

class ArmyPanelApplication : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    enum : int { CMD_JOINLIST_ARMY = 1083, CMD_ARMY_APPLICATION_DECIDE = 1084 };

    static ArmyPanelApplication* create();
    bool init() override;

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void cmd_JoinList_ARMY();
    void createBuildArmyJoinList();
    void onArrayBtEvent(engine::Ref* sender);
    void onRefuseBtEvent(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    const std::vector<ScrollViewItem*>& getRows() const { return rows; }
    int getApplicationCount() const { return applicationCount; }

  private:
    void decide(engine::Ref* sender, int decision);

    engine::Scale9Sprite* background = nullptr;
    ScrollView* listView = nullptr;
    ScrollViewPanel* listPanel = nullptr;
    std::vector<ScrollViewItem*> rows;
    // The jid of each row's buttons, by the buttons' tag.
    std::vector<long long> rowJids;
    int applicationCount = 0;
};
