/*
 * Declares a layer with two pages, a list and a detail view, that share one background and one
 * return button. The command numbers below serve both for sending a request and for telling the
 * replies apart in responseEvent. Pointers to widgets are raw; the rows and views belong to the
 * page they were added to and are replaced when that page is rebuilt.
 */
#pragma once
// Tab 2 of the army dialog: the armies by honour, with each one's place and change since the last
// ranking; a tapped row opens the army detail view with its join button.

#include <json/value.h>

#include <vector>

#include "Views/Supports/Widget.h"
#include "engine/Layer.h"
#include "engine/ScrollView.h"

class ArmyDialog;
class Button;
class Dialog;
// The game's own scroll view, a different class from the engine::ScrollView named in the delegate
// methods.
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
namespace engine {
class Scale9Sprite;
}

class TopArmyPanel : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    enum : int { CMD_MINE_ARMY = 1079, CMD_APPLY_JOIN_ARMY = 1081 };

    static TopArmyPanel* create();
    bool init() override;
    void setParent(Dialog* dialog);

    // The delegate interface is taken on so the panel can be passed to its scroll view; scrolling
    // and zooming need no reaction here.
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void createTopArmyUI();
    void createJoinArmy();
    void onReturnButton(engine::Ref* sender);
    void onBuildDetailEvent(engine::Ref* sender, widgetTouchType type);
    void onTouchJoinArmyButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    engine::Node* getListPage() const { return listPage; }
    engine::Node* getDetailPage() const { return detailPage; }
    Button* getReturnButton() const { return returnButton; }
    Button* getJoinButton() const { return joinButton; }
    ScrollView* getListView() const { return listView; }
    const std::vector<ScrollViewItem*>& getListRows() const { return listRows; }
    const std::vector<ScrollViewItem*>& getDetailRows() const { return detailRows; }
    long long getChosenArmyId() const { return chosenId; }

  private:
    ScrollViewPanel* listPanel = nullptr;
    ScrollView* listView = nullptr;
    ScrollView* detailView = nullptr;
    Button* returnButton = nullptr;
    engine::Scale9Sprite* background = nullptr;
    std::vector<ScrollViewItem*> detailRows;
    std::vector<ScrollViewItem*> listRows;
    std::vector<long long> listRowIds;
    // Army of the last tapped row. It is set before the request goes out, so it can run ahead of
    // the page on display.
    long long chosenId = 0;
    // Army whose record was last drawn on the detail page; this is the one a join request names.
    long long joinId = 0;
    // Null until a detail page has been drawn, and again when no record was found for the chosen
    // army.
    Button* joinButton = nullptr;
    engine::Layer* listPage = nullptr;
    engine::Layer* detailPage = nullptr;
    ArmyDialog* parent = nullptr;
};
