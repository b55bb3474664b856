#pragma once
// The rune shop: the goods of the store list in a grid of three a row; a completed tap on a goods
// item asks to buy it (1500).

#include <json/value.h>

#include <vector>

#include "Logic/Home/Managers/UserManager.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"

class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;

inline constexpr const char* kHomePayStoreDialogName = "HomePayStoreDialog";

class HomePayStoreDialog : public Dialog, public InfoBoxListener {
  public:
    static HomePayStoreDialog* create();
    using Dialog::init;
    bool init() override;
    void initPayStoreUi();
    void touchScollView(engine::Ref* sender, widgetTouchType type);
    void responseEvent(int cmd, const Json::Value& reply);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void setPayStoreJump(bool on) { jump = on; }
    void onExit() override;

    const std::vector<ScrollViewItem*>& getItems() const { return items; }
    ScrollView* getScrollView() const { return view; }

  private:
    void createPayStoreListView();
    ScrollViewPanel* panel = nullptr;
    ScrollView* view = nullptr;
    std::vector<ScrollViewItem*> items;
    std::vector<PayStoreInfo> goods;
    bool jump = false;
};
