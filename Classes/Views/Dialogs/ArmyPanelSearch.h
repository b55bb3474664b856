/*
 * Declares the search panel's two pages, the commands behind them and the pointers to their
 * controls. One responseEvent takes the replies to both commands, and foundId links them: the
 * search sets it and the join request sends it.
 */
#pragma once
// Tab 3 of the army dialog: the player types an army name and sees that army in the detail view,
// with its join button. A name the server does not find floats a notice.

#include <json/value.h>

#include <vector>

#include "engine/Layer.h"
#include "engine/ScrollView.h"

class ArmyDialog;
class Button;
class Dialog;
// The global list class, distinct from the engine::ScrollView named in the callbacks below.
class ScrollView;
class ScrollViewItem;
namespace engine {
class EditBox;
class Scale9Sprite;
}  // namespace engine

class ArmyPanelSearch : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    // Plain int values, so they can be compared with the cmd passed to responseEvent.
    enum : int { CMD_APPLY_JOIN_ARMY = 1081, CMD_ARMY_SEARCH = 1091 };
    // Length limit given to the name box.
    static constexpr int kMaxName = 16;

    static ArmyPanelSearch* create();
    bool init() override;
    void setParent(Dialog* dialog);

    // The detail list needs a delegate, but nothing here reacts to its movement.
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    void createArmySearchUi();
    void createJoinArmy();
    void onReturnButton(engine::Ref* sender);
    void onButton_Search(engine::Ref* sender);
    void onTouchJoinArmyButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    engine::Node* getBackground() const;
    engine::Node* getSearchPage() const { return searchPage; }
    engine::Node* getResultPage() const { return resultPage; }
    Button* getReturnButton() const { return returnButton; }
    engine::EditBox* getNameBox() const { return nameBox; }
    Button* getSearchButton() const { return searchButton; }
    Button* getJoinButton() const { return joinButton; }
    const std::vector<ScrollViewItem*>& getDetailRows() const { return detailRows; }
    long long getFoundArmyId() const { return foundId; }

  private:
    engine::Scale9Sprite* background = nullptr;
    engine::Layer* searchPage = nullptr;
    engine::Layer* resultPage = nullptr;
    Button* returnButton = nullptr;
    ScrollView* detailView = nullptr;
    engine::EditBox* nameBox = nullptr;
    Button* searchButton = nullptr;
    // Null until a result is drawn, and reset each time the result page is rebuilt.
    Button* joinButton = nullptr;
    std::vector<ScrollViewItem*> detailRows;
    // Stays -1 until a search succeeds; a failed search keeps the previous id.
    long long foundId = -1;
    ArmyDialog* parent = nullptr;
};
