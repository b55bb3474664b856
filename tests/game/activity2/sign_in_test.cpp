// The sign-in calendar over the development server's month: the grid and streak rewards as the
// entry batch reported them, the sign once a day, the make-up for runes and the streak claims.

#include "ActivityFixture.h"
#include "Views/Dialogs/ActivitySignInDialog.h"
#include "engine/LabelBMFont.h"

namespace activity2 {
namespace {

// Each test fixes the server's date and sign-in record first, then enters home and opens the
// calendar, because the screen is built from what the server reported on entry.
class ActivitySignInDialogTest : public ActivityScreensTest {
  protected:
    ActivitySignInDialog* open() {
        EXPECT_NE(hud(), nullptr);
        if (!hud()) return nullptr;
        tapActivityButton(driver->findByName("HudSignInButton"));
        return current<ActivitySignInDialog>();
    }
    // Null when the server refused the sign-in info, as in the last test.
    SignInDetail* detail() const { return ActivityManager::getInstance()->getSignInDetail(); }
    // The reward list shows one reward, as the sign handed it.
    void expectOneReward(const SignInInfo& sign) {
        ResourceDialog* list = rewardList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getResources().size(), 1u);
        const ResourceDetails* r = list->getResources()[0];
        EXPECT_EQ(r->type, sign.type);
        EXPECT_EQ(r->typeId, sign.typeId);
        EXPECT_EQ(r->count, sign.count);
        // The sign record supplies type, id and count; the rate is expected to be -1 whichever
        // reward was signed.
        EXPECT_FLOAT_EQ(r->rate, -1.0f);
    }
};

// Bit k of takenMask marks streak reward k as already claimed, so a mask of 2 means the second
// one, for ten days.
struct StreakCase {
    int signedDays;
    int takenMask;
    bool unlocked[5];
};

class ActivitySignInDialogStreaks : public ActivitySignInDialogTest,
                                    public ::testing::WithParamInterface<StreakCase> {};

// Streak k unlocks at 5 * (k + 1) signed days, giving 5, 10, 15, 20 and 25. Marks fill cells in
// order and not by date: with 4 days signed, cells 0 to 3 are marked although the clock stands at
// the 28th.
TEST_P(ActivitySignInDialogStreaks, UnlockFiveSignedDaysEachAndMarkTheFirstCells) {
    const StreakCase c = GetParam();
    clockAt(2026, 3, 28);
    signIn(c.signedDays, c.takenMask);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getFilledCells(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(d->getSignedMark(i)->isVisible(), i < c.signedDays) << "cell " << i;
    EXPECT_EQ(d->getSignedLabel()->getString(), std::to_string(c.signedDays));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("streak " + std::to_string(k));
        EXPECT_EQ(d->getStreakTitle(k)->getString(), LanguageManager::formatText(txt(1086), {5 * (k + 1)}));
        EXPECT_EQ(d->getStreakButton(k)->isVisible(), c.unlocked[k]);
        EXPECT_EQ(d->getStreakNotYet(k)->isVisible(), !c.unlocked[k]);
        const bool taken = (c.takenMask & (1 << k)) != 0;
        // A locked streak shows its not-yet label in place of the button, so the button's state
        // matters just for unlocked ones. The 1121 below is a text id, unrelated to the gift-code
        // request of the same number.
        if (c.unlocked[k]) {
            EXPECT_EQ(d->getStreakButton(k)->isEnabled(), !taken);
            EXPECT_EQ(d->getStreakButton(k)->getLabel()->getString(), txt(taken ? 1121 : 785));
        }
    }
}

// One day short of the first threshold, exactly on it, and all five unlocked with the second
// already claimed.
INSTANTIATE_TEST_SUITE_P(SignedDays, ActivitySignInDialogStreaks,
                         ::testing::Values(StreakCase{4, 0, {false, false, false, false, false}},
                                           StreakCase{5, 0, {true, false, false, false, false}},
                                           StreakCase{25, 2, {true, true, true, true, true}}));

TEST_F(ActivitySignInDialogTest, SignsOnceAndMarksTheNextCell) {
    clockAt(2026, 4, 10);
    signIn(3);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->getSignButton()->isEnabled());
    // Nine days have passed before the 10th and three are signed, which leaves six to make up;
    // today does not count as missed.
    EXPECT_EQ(d->getMakeUpLabel()->getString(), "6");
    EXPECT_EQ(d->getMakeUpNote()->getString(), LanguageManager::formatText(txt(1083), {50}));
    // Cells count from 0, so cell 3 is the fourth and the next to be signed. Checking it unmarked
    // here makes the later check prove a change.
    EXPECT_FALSE(d->getSignedMark(3)->isVisible());

    tap(d->getSignButton());
    settle();
    ASSERT_EQ(sent(1111), 1u);
    EXPECT_FALSE(d->getSignButton()->isEnabled());
    EXPECT_TRUE(detail()->signedToday);
    EXPECT_TRUE(d->getSignedMark(3)->isVisible());
    EXPECT_FALSE(d->getSignedMark(4)->isVisible());
    EXPECT_EQ(d->getSignedLabel()->getString(), "4");
    expectOneReward(*detail()->signs[3]);
    // Called with just the name, this reads the server's own count, so the client's label and the
    // server are shown to agree.
    EXPECT_EQ(server->call("world_sign_in", {{"name", "mayor"}})["sign_in"]["signed"].asInt(), 4);
}

// On the first of the month with today signed there is no earlier day to miss, so the make-up
// count is 0.
TEST_F(ActivitySignInDialogTest, SignedTodayAndNoMissedDayDisableTheirButtonsAtOpening) {
    clockAt(2026, 4, 1);
    signIn(1, 0, true);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->getSignButton()->isEnabled());
    EXPECT_FALSE(d->getMakeUpButton()->isEnabled());
    EXPECT_EQ(d->getMakeUpLabel()->getString(), "0");
    // Disabled buttons send nothing.
    driver->tap(centreOf(d->getMakeUpButton()));
    driver->step(30);
    // An enabled make-up button would ask through the shared box first, so its absence shows that
    // the tap did nothing.
    EXPECT_FALSE(box()->isVisible());
}

TEST_F(ActivitySignInDialogTest, MakeUpAsksFirstAndCostsItsRunes) {
    clockAt(2026, 4, 10);
    signIn(3, 0, true);
    resource("rune", 100);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    const int cost = detail()->resignCost;
    ASSERT_GT(cost, 0);

    tap(d->getMakeUpButton());
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1087));
    EXPECT_EQ(box()->getCostLabel()->getString(), std::to_string(cost));
    pressBox(false);
    settle();
    EXPECT_EQ(sent(1112), 0u);

    driver->step(40);  // past the button's second-click guard
    // Read after the cancelled attempt, so the difference below measures the confirmed make-up
    // alone.
    const int runes = finance(eFinancesRune);
    tap(d->getMakeUpButton());
    pressBox(true);
    settle();
    ASSERT_EQ(sent(1112), 1u);
    EXPECT_EQ(finance(eFinancesRune), runes - cost);
    // A make-up fills the next cell in order, just as a normal sign does, and hands over that
    // cell's reward.
    EXPECT_TRUE(d->getSignedMark(3)->isVisible());
    expectOneReward(*detail()->signs[3]);
}

// The client does not compare the balance with the cost: confirming sends the request even with 1
// rune, and the server decides. The mark and the count must therefore wait for its answer.
TEST_F(ActivitySignInDialogTest, MakeUpWithTooFewRunesIsStillSentAndTheRefusalChangesNothing) {
    clockAt(2026, 4, 10);
    signIn(3);
    resource("rune", 1);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    tap(d->getMakeUpButton());
    pressBox(true);
    settle();
    EXPECT_EQ(sent(1112), 1u);
    EXPECT_FALSE(d->getSignedMark(3)->isVisible());
    EXPECT_EQ(detail()->getSignedNum(), 3);
    EXPECT_EQ(rewardList(), nullptr);
}

// Five signed days unlock just the first streak, and the request names it by its index from 0.
TEST_F(ActivitySignInDialogTest, AStreakClaimIsTakenOnceAndHandsItsReward) {
    clockAt(2026, 4, 10);
    signIn(5);
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    tap(d->getStreakButton(0));
    settle();
    ASSERT_EQ(sent(1114), 1u);
    EXPECT_EQ(lastSent(1114)["index"].asInt(), 0);
    EXPECT_TRUE(detail()->continues[0]->done);
    EXPECT_FALSE(d->getStreakButton(0)->isEnabled());
    EXPECT_EQ(d->getStreakButton(0)->getLabel()->getString(), txt(1121));
    expectOneReward(*detail()->continues[0]);
}

// Both replies report success yet point at nothing: all 30 days are signed, so no next sign
// exists, and index 7 lies outside the five streaks 0 to 4. The client must check its own record
// before marking or rewarding.
TEST_F(ActivitySignInDialogTest, RepliesNamingNoSignOrStreakChangeNothing) {
    clockAt(2026, 4, 10);
    signIn(30);  // every day of April signed
    enterHome();
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    // A server that accepts a sign with nothing left, and one that names a sixth streak reward.
    server->call("reply_mode", {{"cmd", 1111}, {"mode", "result"}, {"result", 0}});
    server->call("reply_mode",
                 {{"cmd", 1114}, {"mode", "result"}, {"result", 0}, {"extra", json(R"({"index":7})")}});
    tap(d->getSignButton());
    settle();
    ASSERT_EQ(sent(1111), 1u);
    EXPECT_FALSE(detail()->signedToday);
    EXPECT_TRUE(d->getSignButton()->isEnabled());
    EXPECT_EQ(rewardList(), nullptr);
    // The last streak is unlocked by 30 signed days, so the tap does send a claim; the index in
    // the reply, not the tapped button, decides what is marked.
    tap(d->getStreakButton(4));
    settle();
    ASSERT_EQ(sent(1114), 1u);
    for (const SignInInfo* s : detail()->continues) EXPECT_FALSE(s->done);
    EXPECT_EQ(rewardList(), nullptr);
}

TEST_F(ActivitySignInDialogTest, WithoutASignInRecordOnlyTheFrameAndItsCloseButtonWork) {
    for (int cmd : {1110, 1113})
        server->call("reply_mode", {{"cmd", cmd}, {"mode", "result"}, {"result", -1}});
    enterHome();
    ASSERT_EQ(detail(), nullptr);
    // Each refusal may raise its own error box, so they are dismissed in turn. The limit of three
    // ends the loop even if a box keeps coming back.
    for (int i = 0; i < 3 && box()->isVisible(); ++i) pressBox(true);  // the refusals' error boxes
    ActivitySignInDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getFilledCells(), 0);
    // Streak buttons are not created without a record, whereas the sign and make-up buttons exist
    // but are disabled.
    EXPECT_EQ(d->getStreakButton(0), nullptr);
    EXPECT_FALSE(d->getSignButton()->isEnabled());
    EXPECT_FALSE(d->getMakeUpButton()->isEnabled());
    tap(d->getCloseButton());
    driver->step(40);
    EXPECT_EQ(home->getCurDialog(), nullptr);
}

}  // namespace
}  // namespace activity2
