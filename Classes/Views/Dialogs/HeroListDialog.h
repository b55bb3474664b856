#pragma once
// The roster: every hero of HerosManager's list as a card, owned or not; a tap on an owned card
// opens its information dialog. On opening it presents the heroes unlocked since the last time,
// one after another (UnlockHeroDialog), and tells the server (1506; 1010 at guide step 7).

#include <json/value.h>

#include <vector>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/Widget.h"

class Button;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;

inline constexpr const char* kHeroListDialogName = "HeroListDialog";

class HeroListDialog : public Dialog {
  public:
    enum : int {
        CMD_SET_GUIDE_STEP = 1010,
        CMD_ARMY_GET_WELFARE = 1087,
        CMD_SHOW_NEW_HERO = 1506,
    };
    // Tutorial codes of getButtonRect.
    static constexpr int kPosHeroList = 7;
    static constexpr int kPosDialog = 9;
    static constexpr int kButClose = 6;

    static HeroListDialog* create();
    using Dialog::init;
    bool init() override;

    void touchScollView(engine::Ref* sender, widgetTouchType type);
    long long getNewOpenHeroID();
    void checkNewHero(engine::Ref* sender);
    void cmd_showNewHero();
    void responseEvent(int cmd, const Json::Value& reply);
    void onCloseButton(engine::Ref* sender) override;
    void onEnter() override;

    bool getButtonRect(int posType, engine::Rect& out, int n) const;
    void setScrollviewEnable(bool enabled);

    const std::vector<ScrollViewItem*>& getCards() const { return cards; }
    // The hero id each card shows, by card.
    const std::vector<long long>& getCardHeroIds() const { return cardHeroIds; }
    ScrollView* getScrollView() const { return view; }
    Button* getCloseButton() const { return closeButton; }

  private:
    void buildLayout();
    void buildCard(int i, const class HeroInfo& hero, float viewWidth, float contentHeight);

    ScrollView* view = nullptr;
    ScrollViewPanel* panel = nullptr;
    std::vector<ScrollViewItem*> cards;
    std::vector<long long> cardHeroIds;
    Button* closeButton = nullptr;
    bool shown = false;
};
