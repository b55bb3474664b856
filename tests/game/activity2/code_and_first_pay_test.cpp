// The gift-code and first-purchase screens over the development server: codes kept in its world,
// the first-purchase state its charges change, and the HUD's buttons that open them.

#include "ActivityFixture.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Net/Charge.h"
#include "Tables/TableHeroProperty.h"
#include "Views/Dialogs/ActivityCodeDialog.h"
#include "Views/Dialogs/ActivityFirstPayDialog.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Supports/NoticeLabel.h"
#include "engine/EditBox.h"
#include "engine/Ime.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace activity2 {
namespace {

// Drives the gift-code dialog through player input alone: open() reaches it from the HUD, type()
// fills the edit box and send() presses the button, after which a test compares the requests the
// server recorded with what the screen shows.
class ActivityCodeDialogTest : public ActivityScreensTest {
  protected:
    ActivityCodeDialog* open() {
        EXPECT_NE(hud(), nullptr);
        // The ASSERT_ macros need a void function, so this helper records an EXPECT failure and
        // returns null itself. A failed assertion inside tapActivityButton also ends just that
        // helper, which is why each test asserts the returned pointer before using it.
        if (!hud()) return nullptr;
        tapActivityButton(hud()->getCodeButton());
        return current<ActivityCodeDialog>();
    }
    // The tap on the edit box has to come first, because the IME dispatcher is given the text
    // without being told which box it is for.
    void type(ActivityCodeDialog* d, const std::string& text) {
        tap(d->getEditBox());
        engine::ImeDispatcher::instance().insertText(text);
        driver->step();
    }
    void send(ActivityCodeDialog* d) {
        driver->step(40);  // past the button's second-click guard
        tap(d->getSendButton());
        settle();
        driver->step(30);
    }
};

// The client does not filter codes itself: an empty one goes out as an empty string and the server
// refuses it. The sent counts are cumulative, so the second attempt expects 2.
TEST_F(ActivityCodeDialogTest, AnEmptyOrUnknownCodeIsSentAndTheRefusalKeepsTheTypedCode) {
    enterHome();
    ActivityCodeDialog* d = open();
    ASSERT_NE(d, nullptr);
    send(d);
    ASSERT_EQ(sent(1121), 1u);
    EXPECT_EQ(lastSent(1121)["code"].asString(), "");
    ASSERT_TRUE(box()->isVisible());  // the error text of the refusal
    // The error box is dismissed before typing so that the next tap reaches the edit box and not
    // the box raised over it.
    pressBox(true);

    type(d, "NOPE");
    send(d);
    ASSERT_EQ(sent(1121), 2u);
    EXPECT_EQ(lastSent(1121)["code"].asString(), "NOPE");
    EXPECT_EQ(current<ActivityCodeDialog>(), d);
    EXPECT_EQ(d->getEditBox()->getText(), "NOPE");
    EXPECT_TRUE(hud()->getCodeButton()->isVisible());
    EXPECT_EQ(rewardList(), nullptr);
}

// The code is put into the server's world before the player redeems it, so this one request is
// accepted, unlike the unknown code above.
TEST_F(ActivityCodeDialogTest, ARedeemedCodeShowsCopiesOfItsRewardsHidesTheHudButtonAndCloses) {
    ASSERT_TRUE(
        server
            ->call("world_code", {{"code", "SPRING"}, {"reward", json(R"([{"type":0,"typeId":-1,"count":700},
                                                               {"type":3,"typeId":-1,"count":15}])")}})["ok"]
            .asBool());
    enterHome();
    ActivityCodeDialog* d = open();
    ASSERT_NE(d, nullptr);
    type(d, "SPRING");
    send(d);
    ASSERT_EQ(sent(1121), 1u);
    ResourceDialog* list = rewardList();
    ASSERT_NE(list, nullptr);
    // The vector is copied but its pointers are still the manager's own records, which lets the
    // loop below compare identity as well as content.
    const std::vector<ResourceDetails*> kept = ActivityManager::getInstance()->getCodeRewardDate();
    ASSERT_EQ(list->getResources().size(), 2u);
    ASSERT_EQ(kept.size(), 2u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // A different pointer with an equal count shows that the list was handed copies, so the
        // lifetime of its entries is not tied to the manager's records.
        EXPECT_NE(list->getResources()[i], kept[i]);
        EXPECT_EQ(list->getResources()[i]->count, kept[i]->count);
    }
    EXPECT_EQ(kept[0]->count, 700);
    EXPECT_FALSE(hud()->getCodeButton()->isVisible());
    // The reward list is looked up among the un-modal dialogs, so it can be on screen while no
    // current dialog is left.
    EXPECT_EQ(home->getCurDialog(), nullptr);
}

TEST_F(ActivityCodeDialogTest, ACodeTheServersCharsetCannotCarryIsNotSent) {
    enterHome();
    ActivityCodeDialog* d = open();
    ASSERT_NE(d, nullptr);
    type(d, "\xF0\x9F\x8E\x81");  // an emoji
    send(d);
    EXPECT_EQ(sent(1121), 0u);
    bool noticed = false;
    // The predicate keeps just the nodes that really are NoticeLabels, which the static_cast in
    // the loop relies on. Other notices may be showing too, so one match is enough.
    for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
        noticed = noticed || static_cast<NoticeLabel*>(n)->getString() == txt(kTextNotSendable);
    EXPECT_TRUE(noticed);
}

class ActivityFirstPayDialogTest : public ActivityScreensTest {
  protected:
    // Status 0 is the offer before a purchase, 1 a reward ready to claim, and 2 the state in which
    // the HUD button is gone.
    void firstPay(int status) {
        ASSERT_TRUE(server->call("world_first_pay", {{"name", "mayor"}, {"status", status}})["ok"].asBool());
    }
    // Unlike the gift-code button, this one is tapped directly, without sliding the activity menu
    // out. Opening the dialog also requests the first-purchase info, which the failed-info test
    // below depends on.
    ActivityFirstPayDialog* open() {
        EXPECT_NE(hud(), nullptr);
        if (!hud()) return nullptr;
        tap(hud()->getFirstPayButton());
        settle();
        driver->step(30);
        return current<ActivityFirstPayDialog>();
    }
    FirstPayInfo* info() const { return ActivityManager::getInstance()->getFistyPayInfo(); }
    // Returns the index of the first reward of that type, or -1 if there is none. The same index
    // serves the dialog's labels and icons, which run parallel to the rewards, so callers check
    // for -1 before indexing.
    int rewardOfType(int type) const {
        for (std::size_t i = 0; i < info()->rewards.size(); ++i)
            if (info()->rewards[i]->type == type) return static_cast<int>(i);
        return -1;
    }
};

// The expected HUD for one status. A false sparkle means that the sparkle is not checked, not that
// it must be dark.
struct HudCase {
    int status;
    bool button;
    bool sparkle;
};

class ActivityFirstPayDialogHud : public ActivityFirstPayDialogTest,
                                  public ::testing::WithParamInterface<HudCase> {};

TEST_P(ActivityFirstPayDialogHud, TheHudButtonShowsWhileTheOfferIsOpen) {
    const HudCase c = GetParam();
    firstPay(c.status);
    signIn(0, 0, true);  // no sign-in prompt to light the sparkle
    enterHome();
    driver->step(2);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(info()->status, c.status);
    EXPECT_EQ(hud()->getFirstPayButton()->isVisible(), c.button);
    // A claimable offer lights the sparkle; at the other statuses the day's login reward, the quiz
    // or a running boss may light it all the same.
    if (c.sparkle) EXPECT_TRUE(hud()->getActivitySparkle()->isVisible());
    // Its menu is among those the HUD switches.
    auto* menu = dynamic_cast<engine::Menu*>(hud()->getFirstPayButton()->getParent());
    // The button's parent must be a menu for the switch below to be observable. It is turned off
    // and on again, since a menu missing from the HUD's set would simply stay enabled.
    ASSERT_NE(menu, nullptr);
    hud()->enableAllMenus(false);
    EXPECT_FALSE(menu->isEnabled());
    hud()->enableAllMenus(true);
    EXPECT_TRUE(menu->isEnabled());
}

// Status 0 shows the button, 1 adds the sparkle, and 2 hides the button.
INSTANTIATE_TEST_SUITE_P(Status, ActivityFirstPayDialogHud,
                         ::testing::Values(HudCase{0, true, false}, HudCase{1, true, true},
                                           HudCase{2, false, false}));

TEST_F(ActivityFirstPayDialogTest, BeforeThePurchaseThePayButtonAndTheRuneRateShow) {
    enterHome();
    ActivityFirstPayDialog* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->getPayButton(), nullptr);
    EXPECT_TRUE(d->getPayButton()->isVisible());
    EXPECT_FALSE(d->getClaimButton()->isVisible());
    ASSERT_EQ(info()->status, 0);
    const int rune = rewardOfType(3);
    const int hero = rewardOfType(9);
    ASSERT_GE(rune, 0);
    ASSERT_GE(hero, 0);
    // Every reward has a slot in the label list, even the hero, whose slot is null. That keeps
    // label and reward indices aligned.
    ASSERT_EQ(d->getRewardLabels().size(), info()->rewards.size());
    // Before the purchase the rune label shows the rate as a percentage, so 2.0 reads "200%". Once
    // the reward is claimable the same label shows the count, as the charge test checks.
    EXPECT_FLOAT_EQ(info()->rewards[rune]->rate, 2.0f);
    EXPECT_EQ(d->getRewardLabels()[rune]->getString(), "200%");
    // A hero shows its portrait and no count.
    EXPECT_EQ(d->getRewardLabels()[hero], nullptr);
    HeroProperty* row = HerosManager::getInstance()->getHeroBaseInfoByType(info()->rewards[hero]->typeId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(d->getRewardIcons()[hero]->getDisplayFrameName(), row->picHeadIconNameMin);

    // The shop closed: the notice only.
    tap(d->getPayButton());
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1088));
    EXPECT_EQ(current<ActivityFirstPayDialog>(), d);
}

TEST_F(ActivityFirstPayDialogTest, WithTheShopOpenThePayButtonShowsTheRuneShopInstead) {
    // The flag is set before entering home so that the player's profile arrives with it. Without
    // it the pay button ends in the notice tested above.
    ASSERT_TRUE(server->call("world_player", {{"name", "mayor"}, {"set", json(R"({"open_store":1})")}})["ok"]
                    .asBool());
    enterHome();
    ASSERT_NE(UserManager::getInstance()->getOpenStore(), 0);
    ActivityFirstPayDialog* d = open();
    ASSERT_NE(d, nullptr);
    tap(d->getPayButton());
    settle();
    driver->step(30);
    EXPECT_NE(current<HomePayStoreDialog>(), nullptr);
}

TEST_F(ActivityFirstPayDialogTest, AChargeMakesItClaimableAndTheClaimHandsCopiesAndHidesTheButton) {
    // As the launch wires the charge notice to the first-purchase record.
    Charge::setFirstPurchaseHook([] { ActivityManager::getInstance()->markFirstPayBought(); });
    enterHome();
    ASSERT_EQ(info()->status, 0);
    Json::Value charged = server->call("charge", {{"name", "mayor"}, {"rune", 60}});
    ASSERT_EQ(charged["sent"].asInt(), 1) << charged.toStyledString();
    // The charge reaches the client as a notice while the scene steps, and the hook then moves the
    // record to status 1. Opening the dialog before that could still show the pay button.
    ASSERT_TRUE(stepUntil([&] { return info()->status == 1; }));
    ActivityFirstPayDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->getPayButton()->isVisible());
    ASSERT_TRUE(d->getClaimButton()->isVisible());
    const int rune = rewardOfType(3);
    ASSERT_GE(rune, 0);
    EXPECT_EQ(d->getRewardLabels()[rune]->getString(), std::to_string(info()->rewards[rune]->count));

    tap(d->getClaimButton());
    settle();
    driver->step(30);
    ASSERT_EQ(sent(1100), 1u);
    ResourceDialog* list = rewardList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getResources().size(), info()->rewards.size());
    for (std::size_t i = 0; i < info()->rewards.size(); ++i) {
        // As with gift codes, the list must hold its own copies and not the record's pointers.
        EXPECT_NE(list->getResources()[i], info()->rewards[i]);
        EXPECT_EQ(list->getResources()[i]->type, info()->rewards[i]->type);
    }
    EXPECT_FALSE(hud()->getFirstPayButton()->isVisible());
    EXPECT_EQ(home->getCurDialog(), nullptr);
}

// The dialog reacts to the kind of box it listens to: confirming the no-rune kind follows the pay
// button's path, while confirming the closing kind shuts the dialog.
TEST_F(ActivityFirstPayDialogTest, AsListenerOfANoRuneBoxItPaysAndOfAKind24BoxItCloses) {
    enterHome();
    ActivityFirstPayDialog* d = open();
    ASSERT_NE(d, nullptr);
    // Boxes another part may raise with this dialog as listener.
    InfoBoxManager::getInstance()->showInfoBoxEx("runes", "", d, ASK_TYPE_NO_RUNE, true, -1, false,
                                                 eFinancesRune);
    pressBox(true);
    // The shared box is visible again because the answer to the first one raised the shop-closed
    // notice in it.
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1088));
    pressBox(true);
    EXPECT_EQ(current<ActivityFirstPayDialog>(), d);
    InfoBoxManager::getInstance()->showInfoBoxEx("close", "", d, ASK_TYPE_FIRST_PAY_CLOSE, true, -1, false,
                                                 eFinancesRune);
    // Cancel is tried first, on the same dialog, to show that the closing kind acts on
    // confirmation alone. The box is then raised anew for the OK press.
    pressBox(false);
    EXPECT_EQ(current<ActivityFirstPayDialog>(), d);
    InfoBoxManager::getInstance()->showInfoBoxEx("close", "", d, ASK_TYPE_FIRST_PAY_CLOSE, true, -1, false,
                                                 eFinancesRune);
    pressBox(true);
    driver->step(40);
    EXPECT_EQ(home->getCurDialog(), nullptr);
}

TEST_F(ActivityFirstPayDialogTest, AFailedInfoLeavesTheDialogEmpty) {
    enterHome();
    // Set after entering home and limited to one reply, so the failure meets the request made by
    // opening the dialog.
    server->call("reply_mode", {{"cmd", 1099}, {"mode", "result"}, {"result", -1}, {"times", 1}});
    ActivityFirstPayDialog* d = open();
    ASSERT_NE(d, nullptr);
    // The buttons are null here, not merely hidden as in the other states, so code using these
    // getters has to allow for a dialog without content.
    EXPECT_EQ(d->getPayButton(), nullptr);
    EXPECT_EQ(d->getClaimButton(), nullptr);
    EXPECT_TRUE(d->getRewardIcons().empty());
    EXPECT_TRUE(box()->isVisible());
}

}  // namespace
}  // namespace activity2
