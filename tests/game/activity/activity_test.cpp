// The activity dialog and the quiz over the development server's player: the real home scene
// entered with the server's entry batch, the forced login-reward claim on arrival, the tabs and
// panels, and the quiz played to its end.

#include "../homescene/HomeSceneFixture.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/ActivityAnswerDialog.h"
#include "Views/Dialogs/ActivityDialog.h"
#include "Views/Dialogs/ActivityPanels.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/GuidLayer.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Armature.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"

using homecity::json;
using test_support::centreOf;

namespace {

constexpr long long kDay = 24LL * 3600 * 1000;
// Noon of day 20000, in milliseconds: 1,728,000,000,000 + 43,200,000. Half a day from either
// midnight, it leaves room for a quiz window of an hour on each side. The LL in kDay keeps the
// product out of 32-bit range.
constexpr long long kNoon = 20000 * kDay + kDay / 2;

class ActivityFixture : public homescene::HomeSceneTest {
  protected:
    // If the tables fail to load, the assertion leaves SetUp here; GoogleTest then skips the test
    // body but still runs TearDown.
    void SetUp() override {
        HomeSceneTest::SetUp();
        ASSERT_TRUE(TableRegistry::loadAll());
        registerHomeDialogs();
        // The login scene loads the soul stones' sheet ahead of the home screen.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newHeroSoulStone.plist");
        connect();
        // With the clock frozen at kNoon, the login day and the quiz window come out the same on
        // every run.
        server->call("clock", {{"freeze", true}});
        server->call("clock", {{"set", Json::Int64(kNoon)}});
    }
    // The tables are released last, after the base class has taken down what it set up.
    void TearDown() override {
        HomeSceneTest::TearDown();
        TableRegistry::releaseAll();
    }
    // A reply of the server replaced by this message for its next request of cmd.
    void replyWith(int cmd, const std::string& message) {
        Json::Value args(Json::objectValue);
        args["cmd"] = cmd;
        args["mode"] = "message";
        args["times"] = 1;
        args["message"] = json(message);
        server->call("reply_mode", args);
    }
    // Makes the server answer cmd with the error result -5, where the successful replies in these
    // tests carry 0. Call it before the tap that sends cmd.
    void refuse(int cmd) {
        Json::Value args(Json::objectValue);
        args["cmd"] = cmd;
        args["mode"] = "result";
        args["result"] = -5;
        server->call("reply_mode", args);
    }
    // The home scene entered after the login's profile, at the given guide step.
    void enterHome(int guideStep) {
        // The step is written to the server first, and the player is then read back to build the
        // entry batch from the stored buildings. Step 10 makes the activity dialog open by itself
        // on arrival; step 5 leaves it to openActivities.
        Json::Value set(Json::objectValue);
        set["guide_step"] = guideStep;
        server->call("world_player", {{"name", "mayor"}, {"set", set}});
        std::vector<Json::Value> items;
        const Json::Value world = server->call("world_player", {{"name", "mayor"}});
        for (const Json::Value& b : world["buildings"])
            items.push_back(homecity::HomeCityTest::item(b["id"].asInt64(), b["type"].asInt(),
                                                         b["level"].asInt(), b["level"].asInt() > 0 ? 0 : 4));
        // The login scene leaves the profile's guide step behind.
        enter(items, [&] { UserManager::getInstance()->setGuideStep(guideStep); });
        // The message box and the teach layer are added by hand here. The pointer kept in
        // InfoBoxManager is the one box() returns, so tests that look for a message need this
        // step.
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        home->addChild(box, kCommonDialogZOrder);
        TeachManager::getInstance()->addTeachLayerToScene(home);
        // A failed assertion returns from this helper alone, not from the calling test, which is
        // why callers check the dialog pointer themselves.
        ASSERT_TRUE(settle());
        driver->step(30);
    }
    ActivityDialog* openActivities() {
        home->showDialog(kActivityDialogName);
        driver->step(30);
        return current<ActivityDialog>();
    }
    template <class T>
    T* current() const {
        // Null both when no dialog is open and when the open one is of another type.
        return dynamic_cast<T*>(home->getCurDialog());
    }
    // Runs one frame after the tap and does not wait for the server. Use it where the state right
    // after the tap matters, and tapAndSettle otherwise.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        driver->tap(centreOf(n));
        driver->step();
    }
    // Taps and waits for every answer, as a player waits out the loading circle.
    void tapAndSettle(engine::Node* n) {
        tap(n);
        ASSERT_TRUE(settle());
        driver->step(2);
    }
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }
    std::size_t sent(int cmd) { return server->received(cmd).size(); }
    // With nothing sent, this is a null value whose "answer" would read as 0, the same as a No.
    // Callers therefore assert that the request arrived before they look at its content.
    Json::Value lastSent(int cmd) {
        auto all = server->received(cmd);
        return all.empty() ? Json::Value() : all.back()["message"];
    }
    static std::string txt(int id) { return dialogkit::text(id); }
    // The struct keyword declares the case types early, so each can be defined next to its tests.
    // The checks are members in order to reach the protected helpers.
    void checkTabs(const struct TabCase& c);
    void checkStart(const struct StartCase& c);
    void checkCountdown(const struct CountdownCase& c);
    // The reward box is looked up by name among the unmodal dialogs, so it can be examined while
    // the activity dialog is still the current one. Null when it is not there.
    ResourceDialog* rewards() const {
        return dynamic_cast<ResourceDialog*>(home->getUnModalDialogByName(kResourceDialogName));
    }
};

// These empty classes give each group of tests its own suite name over the same set-up.
class ActivityDialogTest : public ActivityFixture {};
class ActivityPanelLoginTest : public ActivityFixture {};
class ActivityPanelQueAndAnsTest : public ActivityFixture {};
class ActivityAnswerDialogTest : public ActivityFixture {};

// The whole forced path: the dialog is up without openActivities, the guide layer lets touches
// through at the claim button alone, and the claim (1104) takes that layer away. The request for
// losses (1058) must wait until the dialog is closed.
TEST_F(ActivityDialogTest, ArrivalForcesTodaysClaimAndClosingAsksForLosses) {
    enterHome(10);
    ActivityDialog* d = current<ActivityDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isForceGetReward());
    ASSERT_NE(d->getGuidLayer(), nullptr);
    EXPECT_EQ(sent(1058), 0u);
    Button* claim = d->getLoginPanel()->getClaimButton();
    ASSERT_TRUE(claim->isVisible());
    // The tap lands on the button's centre, so that point has to lie inside the hole.
    EXPECT_TRUE(d->getGuidLayer()->getTouchRect().containsPoint(centreOf(claim)));

    // Outside the hole nothing answers: the close button stays shut.
    tap(d->getCloseButton());
    driver->step(30);
    EXPECT_EQ(current<ActivityDialog>(), d);
    EXPECT_EQ(sent(1058), 0u);

    // Read before the claim, so that the check below compares a difference of 2000 and holds for
    // any starting amount.
    const int gold = server->call("world_player", {{"name", "mayor"}})["resources"]["gold"].asInt();
    tapAndSettle(claim);
    EXPECT_EQ(sent(1104), 1u);
    EXPECT_EQ(d->getGuidLayer(), nullptr);
    EXPECT_FALSE(claim->isVisible());
    ASSERT_NE(rewards(), nullptr);
    ASSERT_EQ(rewards()->getResources().size(), 1u);
    EXPECT_EQ(rewards()->getResources()[0]->type, 0);
    EXPECT_EQ(rewards()->getResources()[0]->count, 2000);
    EXPECT_EQ(server->call("world_player", {{"name", "mayor"}})["resources"]["gold"].asInt(), gold + 2000);
    // The client's own record of the day must change as well, not just the server's gold.
    EXPECT_EQ(ActivityManager::getInstance()->getLoginRewardDetail()->days[0]->status, 1);

    driver->step(30);
    tapAndSettle(rewards()->getButton());
    driver->step(30);
    driver->advance(1.0f);
    tapAndSettle(d->getCloseButton());
    EXPECT_EQ(sent(1058), 1u);
}

// While the guide layer is up, nothing but the claim button answers. If a refusal left it in
// place, the player could neither claim nor close the dialog.
TEST_F(ActivityDialogTest, ARefusedClaimFreesThePlayer) {
    refuse(1104);
    enterHome(10);
    ActivityDialog* d = current<ActivityDialog>();
    ASSERT_NE(d, nullptr);
    tapAndSettle(d->getLoginPanel()->getClaimButton());
    EXPECT_EQ(d->getGuidLayer(), nullptr);
    EXPECT_FALSE(d->isForceGetReward());
    // No reward box and an empty one count as the same result.
    EXPECT_EQ(rewards() ? rewards()->getResources().size() : 0u, 0u);
    // The test accepts a refusal with or without a message box. One that is shown has to be
    // dismissed before the close button is tapped.
    if (box() && box()->isVisible()) {
        driver->step(30);
        tapAndSettle(box()->getOkButton());
    }
    tapAndSettle(d->getCloseButton());
    driver->step(30);
    EXPECT_EQ(home->getCurDialog(), nullptr);
    EXPECT_EQ(sent(1058), 1u);
}

// tabs lists the expected tags in order: 0 is the login reward, 1 the transcript, 2 the quiz.
struct TabCase {
    bool loginReward;
    std::vector<int> tabs;
};

void ActivityFixture::checkTabs(const TabCase& c) {
    {
        // An empty list of days removes the login tab and its panel. The reply must be queued
        // before the home scene is entered, so that it is in place for the first 1103 request.
        if (!c.loginReward) replyWith(1103, R"({"cmd": 1103, "result": 0, "lastLogin": 4, "days": []})");
        // Before the tutorial's end nothing is forced: the HUD's button opens the dialog.
        enterHome(5);
        ActivityDialog* d = openActivities();
        ASSERT_NE(d, nullptr);
        std::vector<int> tags;
        for (ScrollViewItem* tab : d->getTabs()) tags.push_back(tab->getTag());
        EXPECT_EQ(tags, c.tabs);
        EXPECT_EQ(d->getLoginPanel() != nullptr, c.loginReward);
        // The first tab's panel is shown; tabs that fit do not scroll.
        if (c.loginReward)
            EXPECT_TRUE(d->getLoginPanel()->isVisible());
        else
            EXPECT_TRUE(d->getTranscriptPanel()->isVisible());
        EXPECT_FALSE(d->getTabView()->isTouchEnabled());
        // The quiz is open with tries: its badge shows until its tab is chosen.
        engine::Sprite* badge = d->getBadges().back();
        EXPECT_EQ(badge->getTag(), ActivityDialog::kQuiz);
        EXPECT_TRUE(badge->isVisible());
        tapAndSettle(d->getTabs().back());
        EXPECT_FALSE(badge->isVisible());
        EXPECT_TRUE(d->getQuizPanel()->isVisible());
        EXPECT_FALSE(d->getTranscriptPanel()->isVisible());
        tapAndSettle(d->getCloseButton());
        // Closing accounts for one of the two, as in the forced arrival; the other has gone out
        // before it.
        EXPECT_EQ(sent(1058), 2u);
    }
}

TEST_F(ActivityDialogTest, TabsWithALoginReward) {
    checkTabs({true, {0, 1, 2}});
}

TEST_F(ActivityDialogTest, TabsWithoutALoginRewardStartAtTheTranscript) {
    checkTabs({false, {1, 2}});
}

TEST_F(ActivityPanelLoginTest, EachDayShowsItsRewardsAndOnlyTodayClaims) {
    // lastLogin counts from 1, so 2 makes index 1 today. That day lists five rewards while the
    // panel shows four, so the count of 50 must not appear.
    replyWith(1103, R"({"cmd": 1103, "result": 0, "lastLogin": 2, "days": [
        {"status": 0, "rewards": [{"type": 0, "typeId": 0, "count": 10}]},
        {"status": 0, "rewards": [{"type": 4, "typeId": 1, "count": 5}, {"type": 1, "typeId": 0, "count": 20},
                                  {"type": 3, "typeId": 0, "count": 30}, {"type": 6, "typeId": 0, "count": 40},
                                  {"type": 2, "typeId": 0, "count": 50}]},
        {"status": 0, "rewards": [{"type": 3, "typeId": 0, "count": 7}]}]})");
    enterHome(5);
    ActivityDialog* d = openActivities();
    ASSERT_NE(d, nullptr);
    ActivityPanelLogin* p = d->getLoginPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getCurItem(), 1);
    // Buttons are indexed from 0 but labelled from 1: index 3 reads as day 4.
    EXPECT_EQ(p->getDayButtons()[3]->getLabel()->getString(), LanguageManager::formatText(txt(1045), {4}));
    struct Case {
        int day;
        bool claim;
        std::vector<std::string> counts;
    };
    // Every listed day has status 0, yet index 0 is past and index 2 is still to come, so neither
    // can be claimed. Index 5 has no entry in the reply and must show no rewards at all.
    for (const Case& c : {Case{1, true, {"X5", "X20", "X30", "X40"}}, Case{0, false, {"X10"}},
                          Case{2, false, {"X7"}}, Case{5, false, {}}}) {
        SCOPED_TRACE(c.day);
        driver->advance(1.0f);
        tapAndSettle(p->getDayButtons()[c.day]);
        EXPECT_EQ(p->getCurItem(), c.day);
        EXPECT_EQ(p->getClaimButton()->isVisible(), c.claim);
        std::vector<std::string> shown;
        // Hidden slots are skipped, so this also proves that going from today's four rewards to a
        // day with one hides the other three.
        for (engine::Sprite* slot : p->getSlots())
            if (slot->isVisible())
                shown.push_back(
                    static_cast<engine::LabelTTF*>(slot->getChildByTag(ActivityPanelLogin::kCountTag))
                        ->getString());
        EXPECT_EQ(shown, c.counts);
    }
    // The hero soul shows that hero's soul picture at its smaller scale.
    tapAndSettle(p->getDayButtons()[1]);
    // The loop ended on a day without rewards, hence the return to index 1. Its first reward has
    // type 4, the hero soul.
    auto* soul = static_cast<engine::Sprite*>(p->getSlots()[0]->getChildByTag(ActivityPanelLogin::kIconTag));
    EXPECT_FLOAT_EQ(soul->getScale(), 0.55f);
    EXPECT_EQ(soul->getDisplayFrameName(), ActivityManager::getResPathByType(4, 1));
    // The next slot holds an ordinary reward at full size, so the smaller scale belongs to the
    // soul and not to every slot.
    EXPECT_FLOAT_EQ(
        static_cast<engine::Sprite*>(p->getSlots()[1]->getChildByTag(ActivityPanelLogin::kIconTag))
            ->getScale(),
        1.0f);
}

// An open value of 0 means the quiz is running and 1 that it is closed. caption is a text id: 1093
// to start, 1094 when closed, 1104 when no tries are left. That 1104 has nothing to do with the
// claim command of the same number.
struct StartCase {
    int open, remain;
    int caption;
    bool enabled;
};

void ActivityFixture::checkStart(const StartCase& c) {
    {
        // The window runs an hour to each side of the frozen noon, so the caption depends on open
        // and remain alone. Doubled braces are how fmt writes a literal brace.
        replyWith(1118,
                  fmt::format(R"({{"cmd": 1118, "result": 0, "start": {}, "end": {}, "open": {}, "sum": 5,
                                        "remain": {}, "sumRune": 50, "curRune": 0, "time": 20}})",
                              kNoon - 3600000, kNoon + 3600000, c.open, c.remain));
        enterHome(5);
        ActivityDialog* d = openActivities();
        ASSERT_NE(d, nullptr);
        tapAndSettle(d->getTabs().back());
        ActivityPanelQueAndAns* q = d->getQuizPanel();
        ASSERT_NE(q->getStartButton(), nullptr);
        EXPECT_EQ(q->getStartButton()->getLabel()->getString(), txt(c.caption));
        EXPECT_EQ(q->getStartButton()->isEnabled(), c.enabled);
        // The expected text is built with the panel's own dateTimeToStr, so this checks which two
        // times are shown and not how they are formatted.
        EXPECT_EQ(
            q->getValues()[1]->getString(),
            LanguageManager::formatText(txt(1090), {ActivityPanelQueAndAns::dateTimeToStr(kNoon - 3600000),
                                                    ActivityPanelQueAndAns::dateTimeToStr(kNoon + 3600000)}));
        EXPECT_EQ(q->getRemainLabel()->getString(), txt(1106) + std::to_string(c.remain));
        EXPECT_EQ(q->getPoolLabel()->getString(), "50");
    }
}

TEST_F(ActivityPanelQueAndAnsTest, AnOpenQuizWithTriesStarts) {
    checkStart({0, 5, 1093, true});
}

TEST_F(ActivityPanelQueAndAnsTest, AClosedQuizIsFinishedEvenWithTries) {
    checkStart({1, 5, 1094, false});
}

TEST_F(ActivityPanelQueAndAnsTest, NoTriesLeftEndsTheQuiz) {
    checkStart({0, 0, 1104, false});
}

TEST_F(ActivityPanelQueAndAnsTest, ARefusedStartClosesTheQuizWithABox) {
    enterHome(5);
    ActivityDialog* d = openActivities();
    ASSERT_NE(d, nullptr);
    tapAndSettle(d->getTabs().back());
    // Set after the quiz tab has loaded and before the start button sends 1119.
    refuse(1119);
    tapAndSettle(d->getQuizPanel()->getStartButton());
    EXPECT_EQ(sent(1119), 1u);
    // The refusal itself marks the quiz closed in the client's data, which is what turns the
    // caption to 1094.
    EXPECT_EQ(ActivityManager::getInstance()->getQueAndAnsInfo()->open, 1);
    EXPECT_EQ(d->getQuizPanel()->getStartButton()->getLabel()->getString(), txt(1094));
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1103));
    EXPECT_EQ(box()->getTitleLabel()->getString(), txt(1102));
    EXPECT_EQ(current<ActivityDialog>(), d);
}

// Plays all questions with alternating answers. 1119 asks for a question and 1120 sends the
// answer. The test does not know the right answers, so it checks that the dialog, the manager and
// the server agree on the runes won.
TEST_F(ActivityAnswerDialogTest, TheDayIsPlayedToTheFinishedBox) {
    enterHome(5);
    ActivityDialog* d = openActivities();
    ASSERT_NE(d, nullptr);
    tapAndSettle(d->getTabs().back());
    const int sum = ActivityManager::getInstance()->getQueAndAnsInfo()->sum;
    // At least three questions make the loop use both buttons and pass through the pause between
    // questions more than once.
    ASSERT_GT(sum, 2);
    tapAndSettle(d->getQuizPanel()->getStartButton());
    driver->step(30);
    ActivityAnswerDialog* quiz = current<ActivityAnswerDialog>();
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->getRulesLabel()->getString(), LanguageManager::formatText(txt(1101), {sum}));
    // Both totals are noted before the first answer, so the end can compare gains on the client
    // and on the server.
    const int runes = FinancesManager::getInstance()->getResouceNum(eFinancesRune);
    const int serverRunes = server->call("world_player", {{"name", "mayor"}})["resources"]["rune"].asInt();
    int won = 0;
    for (int k = 0; k < sum; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(quiz->getNumberLabel()->getString(), std::to_string(k + 1));
        // With five questions, the first round (k = 0) shows number 1 and 4 left; the last shows
        // number 5 and 0 left.
        EXPECT_EQ(quiz->getLeftLabel()->getString(), std::to_string(sum - k - 1));
        EXPECT_EQ(quiz->getWonLabel()->getString(), std::to_string(won));
        EXPECT_TRUE(quiz->isCounting());
        EXPECT_TRUE(quiz->getAnswerMenu()->isVisible());
        const std::size_t asked = sent(1119);
        tapAndSettle(k % 2 == 0 ? quiz->getYesButton() : quiz->getNoButton());
        // Fatal on purpose: the next line reads the last message and would otherwise look at an
        // older answer.
        ASSERT_EQ(sent(1120), static_cast<std::size_t>(k + 1));
        EXPECT_EQ(lastSent(1120)["answer"].asInt(), k % 2 == 0 ? 1 : 0);
        // Once answered, the countdown stands still and the buttons are gone, so a question cannot
        // be answered twice or time out as well.
        EXPECT_FALSE(quiz->isCounting());
        EXPECT_FALSE(quiz->getAnswerMenu()->isVisible());
        won = ActivityManager::getInstance()->getQueAndAnsInfo()->curRune;
        EXPECT_EQ(quiz->getWonLabel()->getString(), std::to_string(won));
        EXPECT_EQ(ActivityManager::getInstance()->getQueAndAnsInfo()->remain, sum - k - 1);
        // Checks that some judgement animation has been chosen, not which one, as right and wrong
        // are unknown here.
        EXPECT_EQ(quiz->getJudgement()->getAnimation()->getCurrentMovementID().empty(), false);
        // The next question follows a pause of about three seconds: nothing is sent after 2.9, and
        // the request is out after 3.1.
        driver->advance(2.9f);
        EXPECT_EQ(sent(1119), asked);
        driver->advance(0.2f);
        // The last round has no further question to ask for; the finished box checked below takes
        // its place.
        if (k + 1 < sum) {
            ASSERT_TRUE(settle());
            driver->step(2);
            EXPECT_EQ(sent(1119), asked + 1);
        }
    }
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesRune), runes + won);
    EXPECT_EQ(won,
              server->call("world_player", {{"name", "mayor"}})["resources"]["rune"].asInt() - serverRunes);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(quiz->getAskType(), ASK_TYPE_QUIZ_FINISHED);
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1105));
    EXPECT_FALSE(box()->getCancelButton()->isVisible());
    // Counted just before the box is confirmed, so that any request caused by closing would show
    // up as a difference.
    const std::size_t losses = sent(1058);
    driver->step(30);
    tapAndSettle(box()->getOkButton());
    driver->step(60);
    EXPECT_EQ(home->getCurDialog(), nullptr);
    // Closing the quiz neither reopens the hub nor asks for losses.
    EXPECT_EQ(sent(1058), losses);
}

// time is the number of seconds per question that the server announces in its 1118 reply.
struct CountdownCase {
    int time;
    bool pulsesAtOnce;
    bool timesOutAtOnce;
};

void ActivityFixture::checkCountdown(const CountdownCase& c) {
    {
        replyWith(1118,
                  fmt::format(R"({{"cmd": 1118, "result": 0, "start": {}, "end": {}, "open": 0, "sum": 5,
                                        "remain": 5, "sumRune": 50, "curRune": 0, "time": {}}})",
                              kNoon - 3600000, kNoon + 3600000, c.time));
        enterHome(5);
        ActivityDialog* d = openActivities();
        ASSERT_NE(d, nullptr);
        tapAndSettle(d->getTabs().back());
        const std::size_t answers = sent(1120);
        // A plain tap, since tapAndSettle would run further frames and miss the state of the
        // dialog's first one. stepUntil stops as soon as the dialog exists, and one more step lets
        // it count.
        tap(d->getQuizPanel()->getStartButton());
        ASSERT_TRUE(stepUntil([&] { return current<ActivityAnswerDialog>() != nullptr; }));
        ActivityAnswerDialog* quiz = current<ActivityAnswerDialog>();
        driver->step();
        // A countdown that has already ended also passes as pulsing, because the label may have no
        // running action by then. That is the case for time 0; for 5 the action itself must run,
        // and for 20 neither holds.
        EXPECT_EQ(quiz->getCountdownLabel()->getNumberOfRunningActions() > 0 || !quiz->isCounting(),
                  c.pulsesAtOnce);
        EXPECT_EQ(!quiz->isCounting(), c.timesOutAtOnce);
        if (c.timesOutAtOnce) {
            // The answer has to reach the server before it can be read. Its value 2 stands for a
            // timeout, next to 1 for Yes and 0 for No.
            ASSERT_TRUE(server->waitReceived(1120, answers + 1));
            EXPECT_EQ(lastSent(1120)["answer"].asInt(), 2);
        }
    }
}

TEST_F(ActivityAnswerDialogTest, AFiveSecondQuestionPulsesAtOnce) {
    checkCountdown({5, true, false});
}

TEST_F(ActivityAnswerDialogTest, ANoSecondQuestionTimesOutInTheFirstFrame) {
    checkCountdown({0, true, true});
}

TEST_F(ActivityAnswerDialogTest, ALongQuestionCountsWithoutPulsing) {
    checkCountdown({20, false, false});
}

// Closes the dialog after an answer, inside the pause that would lead to the next question.
TEST_F(ActivityAnswerDialogTest, ClosingDuringThePauseAsksNothingMore) {
    enterHome(5);
    ActivityDialog* d = openActivities();
    ASSERT_NE(d, nullptr);
    tapAndSettle(d->getTabs().back());
    tapAndSettle(d->getQuizPanel()->getStartButton());
    driver->step(30);
    ActivityAnswerDialog* quiz = current<ActivityAnswerDialog>();
    ASSERT_NE(quiz, nullptr);
    tapAndSettle(quiz->getYesButton());
    ASSERT_TRUE(quiz->getCloseButton()->isEnabled());
    const std::size_t asked = sent(1119);
    tapAndSettle(quiz->getCloseButton());
    // Longer than the three-second pause, so a timer that outlived the dialog would have fired.
    // Settling afterwards gives such a request time to be counted.
    driver->advance(5.0f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sent(1119), asked);
    EXPECT_EQ(home->getCurDialog(), nullptr);
}

}  // namespace
