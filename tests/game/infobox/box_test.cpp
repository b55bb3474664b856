// What the shared box shows: button words by question kind, the cost line, and a timed price
// that counts down with the exact elapsed time and answers cancel when it runs out.

#include <gtest/gtest.h>

#include "InfoBoxFixture.h"
#include "Utils/GlobalHelpers.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace infobox_test;

namespace {

// One hour, used both as a remaining time and, in the cost table, as a plain number to print.
constexpr long long kHourMs = 3600000;

TEST_F(InfoBoxTest, ButtonWordsFollowTheQuestionKind) {
    runScene();
    struct Case {
        int ask;  // -1: a plain notice, no listener
        const char* ok;
        const char* cancel;
        bool closeShown;
    };
    const Case cases[] = {
        {ASK_TYPE_PVE_PLAY, "Fight", "Sweep", true},
        {ASK_TYPE_ARMY_EXIT, "Leave", "Stay", false},
        {ASK_TYPE_NO_RUNE, "Buy runes", "Later", false},
        {ASK_TYPE_EXIT_BATTLE, "OK", "Cancel", false},
        {-1, "OK", "Cancel", false},  // after a relabelled question the words go back
    };
    Recording who;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        // The notice has no listener and no kind, so -1 must branch off here and never be cast to
        // ASK_TYPE.
        if (c.ask < 0)
            manager()->showInfoBox("notice", "title");
        else
            ask(who, static_cast<ASK_TYPE>(c.ask));
        EXPECT_EQ(okText(), c.ok);
        EXPECT_EQ(cancelText(), c.cancel);
        EXPECT_EQ(box->getCloseButton()->isVisible(), c.closeShown);
        // Closing directly answers nobody, which is why the list of answers must still be empty
        // after the loop. The two frames let the close finish before the next question opens.
        box->onClose(nullptr);
        driver.step(2);
        EXPECT_FALSE(box->isVisible());
    }
    EXPECT_TRUE(who.answers.empty());
}

// The campaign question is used because it is the kind that shows the close button. Closing is a
// third way out, neither OK nor cancel: the box goes, the manager forgets its listener and no
// answer is given.
TEST_F(InfoBoxTest, CloseButtonOfACampaignQuestionCallsNoListener) {
    runScene();
    Recording who;
    ask(who, ASK_TYPE_PVE_PLAY);
    EXPECT_EQ(who.getAskType(), ASK_TYPE_PVE_PLAY);
    press(box->getCloseButton());
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(who.answers.empty());
    EXPECT_EQ(manager()->getInfoBoxListener(), nullptr);
}

TEST_F(InfoBoxTest, CostLine) {
    runScene();
    struct Case {
        long long cost;
        bool asIs;
        FinancesType icon;
        bool shown;
        const char* label;
        const char* frame;
    };
    // Zero is a valid cost and is shown; only a negative one hides the line, whatever asIs says.
    // The same 3,600,000 prints unchanged as a plain number but becomes 30 when it is priced as a
    // time.
    const Case cases[] = {
        {-1, true, eFinancesRune, false, nullptr, nullptr},
        {-1, false, eFinancesGold, false, nullptr, nullptr},
        {0, true, eFinancesRune, true, "0", "icon/icon_018.png"},
        {kHourMs, true, eFinancesRune, true, "3600000", "icon/icon_018.png"},
        {kHourMs, false, eFinancesRune, true, "30", "icon/icon_018.png"},
        {25, true, eFinancesPopulation, true, "25", "icon/icon_006.png"},
        // A kind without an icon shows the number alone, not the previous case's image.
        {7, true, eFinancesHeroExp, true, "7", ""},
    };
    Recording who;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        ask(who, ASK_TYPE_SPEED_UP, true, c.cost, c.asIs, c.icon);
        // Visibility is asked for through the whole tree, so the check holds whether the node
        // itself or a parent of it was hidden.
        EXPECT_EQ(box->getCostIcon()->isVisibleInTree(), c.shown);
        EXPECT_EQ(box->getCostLabel()->isVisibleInTree(), c.shown);
        if (c.shown) {
            EXPECT_EQ(box->getCostLabel()->getString(), c.label);
            EXPECT_EQ(box->getCostIcon()->getDisplayFrameName(), c.frame);
        }
        // Both conditions are needed: the case with -1 and asIs false has no time to count, and a
        // plain number never runs down.
        EXPECT_EQ(box->isCountingDown(), c.cost >= 0 && !c.asIs);
        box->onClose(nullptr);
        driver.step(2);
    }
}

TEST_F(InfoBoxTest, TimedPriceCountsDownWithTheExactElapsedTime) {
    runScene();
    Recording who;
    // Half a second above one hour costs 31; exactly one hour costs 30.
    ask(who, ASK_TYPE_SPEED_UP, true, kHourMs + 500, false);
    // These prices fit one unit for each started 120 s: 3600 s make exactly 30, and the extra half
    // second starts the 31st.
    EXPECT_EQ(box->getCostLabel()->getString(), "31");
    driver.step(30);  // 30 frames are 500 ms; whole milliseconds per frame would lose 20
    EXPECT_EQ(box->getRemainingMs(), kHourMs);
    EXPECT_EQ(box->getCostLabel()->getString(), "30");
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(who.answers.empty());
}

// At 60 frames a second, 1000 ms last exactly 60 frames. After 59 about 17 ms are left and nothing
// may have happened yet; the next frame must give the answer.
TEST_F(InfoBoxTest, TimedPriceAnswersCancelWhenItRunsOut) {
    runScene();
    Recording who;
    ask(who, ASK_TYPE_SPEED_UP, true, 1000, false);
    driver.step(59);
    EXPECT_TRUE(box->isCountingDown());
    EXPECT_TRUE(who.answers.empty());
    driver.step(1);  // one second has passed
    ASSERT_EQ(who.answers.size(), 1u);
    EXPECT_EQ(who.answers[0], eInfoBoxButtonCancel);
    EXPECT_FALSE(box->isCountingDown());
    // The answer comes in the frame that reaches zero, the hiding a little later. These frames
    // also show that the expired question does not answer a second time.
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->getCountDialog(), 0);
    EXPECT_EQ(who.answers.size(), 1u);
}

// The handler opens a new question while the box is still dealing with the old one running out.
// The close that belongs to the old question must not take the new one down or stop its countdown.
TEST_F(InfoBoxTest, ACancelHandlerMayAskATimedQuestionAgain) {
    runScene();
    Recording who;
    who.then = [&](InfoBoxButtonType) {
        // Asks again only after the first answer; without the condition every later timeout would
        // open yet another question.
        if (who.answers.size() == 1) ask(who, ASK_TYPE_SPEED_UP, true, kHourMs, false);
    };
    ask(who, ASK_TYPE_SPEED_UP, true, 100, false);
    // 100 ms are used up after six frames, so seven are enough for the first question to run out.
    driver.step(7);
    ASSERT_EQ(who.answers.size(), 1u);
    driver.step(3);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isCountingDown());
    EXPECT_EQ(box->getCostLabel()->getString(), "30");
}

// Each kind of box prices a remaining time with its own formula, from the first frame on and for
// the whole countdown.
TEST_F(InfoBoxTest, ThreePriceFormulas) {
    runScene();
    enum Kind { Normal, Army, Boss };
    struct Case {
        Kind kind;
        long long ms;
        int atOpen;
        int afterOneSecond;
    };
    // Army and Boss agree at seven minutes and part at ten seconds, 0 against 1, so both times are
    // needed to tell them apart. The step from 19 to 18 within a second shows that the running
    // countdown keeps the formula it opened with; the normal one would give 4.
    const Case cases[] = {
        {Normal, 420000, 4, 4}, {Army, 420000, 19, 18}, {Boss, 420000, 19, 18},
        {Normal, 10000, 1, 1},  {Army, 10000, 0, 0},    {Boss, 10000, 1, 1},
    };
    Recording who;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " ms " << c.ms);
        // The army price is chosen by its own call, the boss price only by the question kind,
        // though both use the same listener and times.
        if (c.kind == Army)
            manager()->showInfoBoxEx_ArmyCDTime("q", "t", &who, ASK_TYPE_SPEED_UP, true, c.ms, false,
                                                eFinancesRune);
        else
            ask(who, c.kind == Boss ? ASK_TYPE_BOSS_CD : ASK_TYPE_SPEED_UP, true, c.ms, false);
        EXPECT_EQ(box->getCostLabel()->getString(), std::to_string(c.atOpen));
        driver.step(60);
        EXPECT_EQ(box->getRemainingMs(), c.ms - 1000);
        EXPECT_EQ(box->getCostLabel()->getString(), std::to_string(c.afterOneSecond));
        box->onClose(nullptr);
        driver.step(2);
    }
    EXPECT_TRUE(who.answers.empty());
}

// The packaged art, not stand-ins: every picture the box asks for is in the shared atlas.
TEST_F(InfoBoxTest, PackagedAtlasHoldsTheBoxArt) {
    // Throws away the plain frames SetUp added under the same names. This has to happen before
    // runScene() creates the box, or the lookups would find those and prove nothing about the
    // packaged files.
    engine::SpriteFrameCache::destroyInstance();
    engine::FileUtils::getInstance()->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/"});
    runScene();
    EXPECT_EQ(box->getFrame()->getDisplayFrameName(), "commonFrame/frame_085.png");
    // A width above zero shows that the frame carries a real size and not just a matching name.
    EXPECT_GT(box->getFrame()->getContentSize().width, 0);
    for (const char* name : {"commonButton/button_normal_001.png", "commonButton/button_press_001.png",
                             "commonButton/button_normal_002.png", "commonButton/button_press_002.png"})
        EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name), nullptr) << name;
    Recording who;
    for (FinancesType icon :
         {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal, eFinancesRune, eFinancesPopulation}) {
        ask(who, ASK_TYPE_SPEED_UP, true, 5, true, icon);
        EXPECT_EQ(box->getCostIcon()->getDisplayFrameName(), InfoBoxManager::getCostIconFrame(icon));
        box->onClose(nullptr);
    }
}

}  // namespace
