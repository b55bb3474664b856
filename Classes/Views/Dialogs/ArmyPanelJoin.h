#pragma once
// The armies offered to a player without one, and the army detail view (header, members and the
// join button) that a tapped row opens; the search and ranking panels show the same view.

#include <json/value.h>

#include <vector>

#include "Views/Supports/Widget.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"

class ArmyDialog;
class Button;
class Dialog;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
struct sArmyInfo;
namespace engine {
class Scale9Sprite;
}

class ArmyPanelJoin : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    enum : int { CMD_MINE_ARMY = 1079, CMD_APPLY_JOIN_ARMY = 1081 };

    static ArmyPanelJoin* create();
    bool init() override;
    void setParent(Dialog* dialog);

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void createBuildArmyJoinList();
    void createJoinArmy();
    void onReturnButton(engine::Ref* sender);
    void onBuildDetailEvent(engine::Ref* sender, widgetTouchType type);
    void onTouchJoinArmyButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    // Whether the player may join this army now: not full, not closed, enough honour, no army.
    static bool canJoin(const sArmyInfo& army);

    engine::Node* getListPage() const { return listPage; }
    engine::Node* getDetailPage() const { return detailPage; }
    Button* getReturnButton() const { return returnButton; }
    Button* getJoinButton() const { return joinButton; }
    const std::vector<ScrollViewItem*>& getListRows() const { return listRows; }
    const std::vector<long long>& getListRowArmyIds() const { return listRowIds; }
    const std::vector<ScrollViewItem*>& getDetailRows() const { return detailRows; }
    ScrollView* getListView() const { return listView; }
    long long getChosenArmyId() const { return chosenId; }

  private:
    engine::Scale9Sprite* background = nullptr;
    engine::Layer* listPage = nullptr;
    engine::Layer* detailPage = nullptr;
    Button* returnButton = nullptr;
    Button* joinButton = nullptr;
    ScrollViewPanel* listPanel = nullptr;
    ScrollView* listView = nullptr;
    std::vector<ScrollViewItem*> listRows;
    std::vector<long long> listRowIds;
    ScrollView* detailView = nullptr;
    std::vector<ScrollViewItem*> detailRows;
    long long chosenId = 0;
    ArmyDialog* parent = nullptr;
};
