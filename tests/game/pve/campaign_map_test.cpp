// The campaign map: forty level nodes on four chapter pages, the page of the furthest open level,
// paging, stamina regeneration and purchase, and the chapter chests.

#include "Logic/Base/EventManager.h"
#include "PveFixture.h"
#include "Utils/GlobalHelpers.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/ProgressTimer.h"

namespace pve {
namespace {

using MapTest = PveTest;

// The page shown is the furthest open level divided by ten, in whole numbers, plus one: level 9
// gives page 1, level 10 page 2, level 23 page 3. An empty list, written as furthest open -1,
// still shows page 1. The node count is the list length cut at 40, so 45 levels give 40 nodes.
TEST_F(MapTest, NodesFollowTheLevelListAndTheShownPageTheFurthestOpenLevel) {
    struct Case {
        int levels;
        int furthestOpen;
        std::size_t nodes;
        int page;
    };
    // Lists of other lengths than forty draw what they have, and never more than the four pages hold.
    for (const Case& c : {Case{40, 23, 40, 3}, Case{40, 0, 40, 1}, Case{40, 9, 40, 1}, Case{40, 10, 40, 2},
                          Case{40, 39, 40, 4}, Case{12, 11, 12, 2}, Case{45, 44, 40, 4}, Case{0, -1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, open to " << c.furthestOpen);
        // Each case starts from reset managers, and maxPower is given again because SetUp stored
        // it before this reset.
        ResetRegistry::resetAll();
        BuildingsManager::getInstance()->setMainBuildingInfo(json(R"({"maxPower": 120})"), 0);
        build();
        fill(levelList(c.levels, c.furthestOpen));
        // This has to stop the case on a mismatch, since the loop below indexes the nodes up to
        // the expected count.
        ASSERT_EQ(map->getLevelNodes().size(), c.nodes);
        for (std::size_t i = 0; i < c.nodes; ++i) {
            PVELevelNode* n = map->getLevelNodes()[i];
            EXPECT_EQ(n->getID(), static_cast<int>(i));
            // Ten levels share a page, so node 9 hangs on page 1 and node 10 on page 2. The parent
            // is the page layer itself, which lets a hidden page take its nodes out of sight with
            // it.
            EXPECT_EQ(n->getParent(), map->getChapterLayer(static_cast<int>(i) / 10 + 1));
            EXPECT_EQ(n->getIsOpen(), static_cast<int>(i) <= c.furthestOpen);
            // Level names are consecutive text ids starting at 798, so node 39 reads text 837.
            EXPECT_EQ(n->getLevelName(), str(798 + static_cast<int>(i)));
        }
        open();
        EXPECT_TRUE(map->pveIsOpen());
        EXPECT_EQ(map->getPage(), c.page);
        for (int p = 1; p <= 4; ++p) EXPECT_EQ(map->getChapterLayer(p)->isVisible(), p == c.page);
        // Page titles are texts 1003 to 1006. The arrow that would lead past the first or last
        // page is hidden, so page 1 has only the right one and page 4 only the left one.
        EXPECT_EQ(map->getTitle()->getString(), str(1002 + c.page));
        EXPECT_EQ(map->getLeftButton()->isVisible(), c.page != 1);
        EXPECT_EQ(map->getRightButton()->isVisible(), c.page != 4);
    }
}

// A level's place depends on its index modulo ten: level 37 sits on page 4 exactly where level 7
// sits on page 1.
TEST_F(MapTest, LevelPlacesRepeatOnEveryPage) {
    build();
    fill(levelList(40, 5));
    const auto& nodes = map->getLevelNodes();
    EXPECT_EQ(nodes[0]->getPosition(), engine::Vec2(123, 179));
    EXPECT_EQ(nodes[7]->getPosition(), engine::Vec2(575, 602));
    EXPECT_EQ(nodes[37]->getPosition(), nodes[7]->getPosition());
    EXPECT_EQ(nodes[39]->getPosition(), engine::Vec2(917, 383));
    // The amounts come from levelList: for index 3 that is 100 * (3 + 1) = 400 gold and 10 * 3 =
    // 30 crystal.
    EXPECT_EQ(nodes[3]->getGoldNum(), 400);
    EXPECT_EQ(nodes[3]->getCrystalNum(), 30);
}

// Five stars on an open level are cut to three, while three stars on a locked level draw none. The
// nodes are created directly, without a level list, because levelList cannot give a locked level
// stars.
TEST_F(MapTest, StarsDrawnAreAtMostThreeAndOnlyOnOpenLevels) {
    build();
    for (auto [stars, open, drawn] :
         {std::tuple{0, true, 0}, {2, true, 2}, {3, true, 3}, {5, true, 3}, {3, false, 0}}) {
        PVELevelNode* n = PVELevelNode::create(4, "x", engine::Vec2(0, 0), 0, 0, open, stars, map);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getDrawnStars(), drawn) << stars << " stars, open " << open;
    }
}

TEST_F(MapTest, PagingMovesOnePageWithinTheFour) {
    build();
    fill(levelList(40, 3));
    open();
    ASSERT_EQ(map->getPage(), 1);
    // The handler is called directly because the left button is hidden on page 1 and cannot be
    // tapped. The handler must hold the lower bound itself.
    map->onButton_pveLeftBtn(nullptr);
    EXPECT_EQ(map->getPage(), 1);
    // The 1.2 seconds after each tap let the page change finish before its result is read and
    // before the next tap is made.
    for (int p = 2; p <= 4; ++p) {
        driver->tap(test_support::centreOf(map->getRightButton()));
        driver->advance(1.2);
        EXPECT_EQ(map->getPage(), p);
        EXPECT_TRUE(map->getChapterLayer(p)->isVisible());
        EXPECT_EQ(map->getTitle()->getString(), str(1002 + p));
    }
    EXPECT_FALSE(map->getRightButton()->isVisible());
    // As on page 1, the button is hidden here, so only a direct call can show that the handler
    // stops at page 4.
    map->onButton_pveRightBtn(nullptr);
    EXPECT_EQ(map->getPage(), 4);
    map->onButton_pveLeftBtn(nullptr);
    driver->advance(1.2);
    EXPECT_EQ(map->getPage(), 3);
    EXPECT_TRUE(map->getLeftButton()->isVisible() && map->getRightButton()->isVisible());
}

TEST_F(MapTest, ClosedMapIsOutOfSightAndClaimsNoTouch) {
    build();
    fill(levelList(40, 3));
    // A filled map stays hidden until showLayer is called; building the buttons does not show it.
    EXPECT_FALSE(map->isVisible());
    open();
    EXPECT_EQ(map->getTouchCatcher()->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(map->getMap()->getPosition(), VisibleRect::center());
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), eNullBattleType);
    // Opening leaves the battle type at null, so it is set to a campaign battle by hand. The null
    // type read after closing can then only come from the close itself.
    GlobleManager::getInstance()->setBattleType(ePveBattleType);
    driver->tap(test_support::centreOf(map->getCloseButton()));
    // The open flag drops at the tap, while the map itself may stay visible until its closing time
    // has run. Code that asks whether the map is open must not use visibility for it.
    EXPECT_FALSE(map->pveIsOpen());
    driver->advance(0.5);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), eNullBattleType);
    // Closing moves the touch catcher above the top of the screen, so it no longer covers what
    // lies below. Opening puts it back at (0, 0).
    EXPECT_GT(map->getTouchCatcher()->getPositionY(), VisibleRect::height());
}

// ---------------------------------------------------------------------------------------------
// Stamina

TEST_F(MapTest, StaminaAtTheMaximumHidesTheCountdown) {
    // SetUp has already set the stamina to kMaxPower, which equals the maxPower given to the
    // buildings manager, so nothing is left to regenerate.
    build();
    driver->step();
    EXPECT_FALSE(map->getPowerTimerLabel()->isVisible());
    EXPECT_EQ(map->getPowerLabel()->getString(), "120/120");
    EXPECT_FLOAT_EQ(map->getPowerProgress()->getPercentage(), 100);
}

TEST_F(MapTest, StaminaGrowsOnePointPerIntervalFromTheStoredElapsedTime) {
    // Constant 174 counts minutes and is turned into milliseconds here, the unit of the stored
    // elapsed time. The LL suffix makes the product 64-bit.
    const long long interval = TableConstant::getInstance()->getNumById(174) * 60000LL;
    ASSERT_GT(interval, 0);
    UserManager::getInstance()->setCurPower(kMaxPower - 2);
    // Only 2000 ms of the interval are left, so the first point is due two seconds after the map
    // starts counting.
    UserManager::getInstance()->setPower_moreTime(interval - 2000);
    build();
    EXPECT_EQ(map->getPowerLabel()->getString(), "118/120");
    // 118 of 120 is 98.33 percent; the bar takes the whole number, 98.
    EXPECT_FLOAT_EQ(map->getPowerProgress()->getPercentage(), 98);
    // The stored elapsed time counts: two seconds later the point is there.
    driver->advance(1.5);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), kMaxPower - 2);
    EXPECT_TRUE(map->getPowerTimerLabel()->isVisible());
    // Together with the 1.5 seconds before, 2.5 seconds have passed, which crosses the 2-second
    // mark once.
    driver->advance(1.0);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), kMaxPower - 1);
    EXPECT_EQ(map->getPowerLabel()->getString(), "119/120");
    // The point came about half a second ago, so the count towards the next one has to be below
    // 1000 ms.
    EXPECT_LT(map->getPowerElapsedMs(), 1000);
    // The next one takes a whole interval, with the countdown showing what is left.
    map->update(static_cast<float>(interval - 61000) / 1000.0f);
    // Less than a second was on the clock before this update, so the total is still more than 60
    // seconds short of the interval.
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), kMaxPower - 1);
    EXPECT_EQ(map->getPowerTimerLabel()->getString(),
              gTimeToStrEx(static_cast<float>((interval - map->getPowerElapsedMs()) / 1000)));
    // The two updates add up to one whole interval on top of the time already counted, which
    // brings the last missing point.
    map->update(61.0f);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), kMaxPower);
    driver->step();
    EXPECT_FALSE(map->getPowerTimerLabel()->isVisible());
    // A full interval spent at the maximum adds nothing, so the stamina cannot grow past it.
    map->update(static_cast<float>(interval) / 1000.0f);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), kMaxPower);
}

TEST_F(MapTest, UnknownOrOddMaximumsNeverDivideByZero) {
    struct Case {
        int max;
        int cur;
        const char* label;
        float percent;
        bool timer;
    };
    // A maximum of 0 or -1 is shown as 0 with an empty bar and no countdown. With 150 of 120 the
    // bar is capped at 100 percent. Only 0 of 120 has something to regenerate, so only there does
    // the countdown show.
    for (const Case& c : {Case{0, 10, "10/0", 0, false}, Case{-1, 10, "10/0", 0, false},
                          Case{120, 150, "150/120", 100, false}, Case{120, 0, "0/120", 0, true}}) {
        SCOPED_TRACE(c.label);
        Json::Value info(Json::objectValue);
        info["maxPower"] = c.max;
        BuildingsManager::getInstance()->setMainBuildingInfo(info, 0);
        UserManager::getInstance()->setCurPower(c.cur);
        build();
        driver->step();
        EXPECT_EQ(map->getPowerLabel()->getString(), c.label);
        EXPECT_FLOAT_EQ(map->getPowerProgress()->getPercentage(), c.percent);
        EXPECT_EQ(map->getPowerTimerLabel()->isVisible(), c.timer);
        // Stamina above the maximum is kept as it is: 150 is neither trimmed to 120 nor raised.
        EXPECT_EQ(UserManager::getInstance()->getCurPower(), c.cur);
    }
}

TEST_F(MapTest, BuyingStaminaAsksFirstAndSendsOnlyOnOk) {
    connect();
    build();
    // With no purchases left the map shows a notice and leaves the shared box closed, so there is
    // no question to answer.
    UserManager::getInstance()->setBuyPowerCount(0);
    map->onButton_buyPower(nullptr);
    EXPECT_EQ(notices(map), std::vector<std::string>{str(1212)});
    EXPECT_FALSE(box->isVisible());

    UserManager::getInstance()->setBuyPowerCount(2);
    map->onButton_buyPower(nullptr);
    driver->step();
    ASSERT_TRUE(box->isVisible());
    // The first line of the question carries the maximum stamina, the second the number of
    // purchases left.
    EXPECT_EQ(box->getMessageLabel()->getString(), LanguageManager::formatText(str(1209), {kMaxPower}) +
                                                       "\n" + LanguageManager::formatText(str(1211), {2}));
    EXPECT_EQ(box->getTitleLabel()->getString(), str(3522));
    EXPECT_EQ(map->getAskType(), ASK_TYPE_BUY_POWER);
    // Cancel leaves the question pending, so the OK right after it still sends. The map also hands
    // both answers on to its scene, in order.
    map->onInfoBoxButtonClick(eInfoBoxButtonCancel);
    map->onInfoBoxButtonClick(eInfoBoxButtonOk);
    EXPECT_EQ(scene->sceneAnswers, (std::vector<InfoBoxButtonType>{eInfoBoxButtonCancel, eInfoBoxButtonOk}));
    flushRequests();
    EXPECT_EQ(sent(1513).size(), 1u);
    // A second OK of the same answered question sends nothing more.
    map->onInfoBoxButtonClick(eInfoBoxButtonOk);
    // Checking that nothing was sent needs this marker request first; without it a late 1513 could
    // still be on its way when the count is read.
    flushRequests();
    EXPECT_EQ(sent(1513).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Levels and chapters

TEST_F(MapTest, AnOpenLevelAsksForItselfALockedOneDoesNothing) {
    connect();
    build();
    fill(levelList(40, 23));
    open();
    // The counter's address serves as the listener's data, so the callback can count presses
    // without capturing anything.
    int presses = 0;
    EventManager::getInstance()->addEventListener(
        EVENT_TYPE_PRESS_OBJECT, &presses,
        [](EVENT_TYPE, EventListener* l) { ++*static_cast<int*>(l->data); });
    // Level 24 is the first locked one and lies on page 3, the page shown when level 23 is the
    // furthest open. The tap therefore reaches a visible button, and the lock alone stops it.
    driver->tap(test_support::centreOf(map->getLevelNodes()[24]->getButton()));
    flushRequests();
    EXPECT_TRUE(sent(2001).empty());
    EXPECT_EQ(presses, 0);
    driver->tap(test_support::centreOf(map->getLevelNodes()[22]->getButton()));
    flushRequests();
    ASSERT_EQ(sent(2001).size(), 1u);
    // The request carries the zero-based level index, the same number the manager keeps as the
    // current level.
    EXPECT_EQ(sent(2001)[0]["message"]["fb"].asInt(), 22);
    EXPECT_EQ(GlobleManager::getInstance()->getCurPVELevel(), 22);
    EXPECT_EQ(presses, 1);
}

TEST_F(MapTest, ChapterButtonsShowTheirStateAndNotices) {
    build();
    // Five chapters from the server: only the four pages' are drawn.
    fill(levelList(40, 39, 3, {2, 0, 1, 0, 1}));
    const auto& buttons = map->getChapterButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // Chapter k has tag 200 + k and belongs to page k + 1. The button's grandparent is the page
    // layer, because one node lies between them.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(buttons[k]->getTag(), 200 + k);
        EXPECT_EQ(buttons[k]->getParent()->getParent(), map->getChapterLayer(k + 1));
    }
    // The child tagged 3527 is there for chapter 2, whose status is 0, and absent for chapter 1,
    // whose status is 2.
    EXPECT_NE(map->getChapterLayer(2)->getChildByTag(3527), nullptr);
    EXPECT_EQ(map->getChapterLayer(1)->getChildByTag(3527), nullptr);
    // Three clicks give two notices: status 2 answers with text 1240 and status 0 with text 1239,
    // while status 1 adds none.
    map->onButton_chapters(buttons[0]);
    map->onButton_chapters(buttons[1]);
    map->onButton_chapters(buttons[2]);
    EXPECT_EQ(notices(map), (std::vector<std::string>{str(1240), str(1239)}));
}

TEST_F(MapTest, ClaimedChapterTurnsGreyAndItsRewardsGoToTheRewardDialog) {
    Scene::registerUnModalDialog(kResourceDialogName,
                                 []() -> UnModalDialog* { return ResourceDialog::create(); });
    build();
    fill(levelList(40, 19, 3, {2, 1, 0, 0}));
    open();
    ASSERT_EQ(map->getPage(), 2);
    // Called directly, without a server, this claims the chapter of the page shown: page 2, which
    // is record 1 with status 1. The record's status then becomes 2.
    map->getChapterReward();
    auto* dialog = dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->getResources().size(), 2u);
    EXPECT_EQ(dialog->getResources()[1]->count, 500);
    EXPECT_EQ(PVEManager::getInstance()->getChapterList()[1].status, 2);
    // The manager keeps its own records: the dialog was given copies.
    EXPECT_NE(dialog->getResources()[0], PVEManager::getInstance()->getChapterList()[1].rewards[0]);
    // The reward dialog covers the screen; the button's own click.
    auto* button = dynamic_cast<Button*>(map->getChapterButtons()[1]);
    ASSERT_NE(button, nullptr);
    // The pair stands in for a touch on the button. Status 2 now brings the same notice as a
    // chapter that arrived claimed.
    button->selected();
    button->activate();
    EXPECT_EQ(notices(map), std::vector<std::string>{str(1240)});
    Scene::unregisterUnModalDialog(kResourceDialogName);
}

TEST_F(MapTest, TutorialRectsNameTheCloseButtonAndLevelButtons) {
    build();
    fill(levelList(12, 3));
    open();
    engine::Rect r;
    map->getButtoRect(kPosTypeLayerPveUI, r, kPveCloseButtonCode);
    EXPECT_GT(r.size.width, 0);
    // Level 11 is the last of the twelve, is locked and lies on page 2 while page 1 shows, yet it
    // still has a rectangle.
    map->getButtoRect(kPosTypeNodePve, r, 11);
    EXPECT_GT(r.size.width, 0);
    // Level 12 is one past the end, and the other two pairs name nothing known. The rectangle
    // still holds a width from the call above, so a zero shows that a failed lookup clears it.
    for (auto [type, n] : {std::pair{kPosTypeNodePve, 12}, {kPosTypeLayerPveUI, 1}, {13, 6}}) {
        map->getButtoRect(type, r, n);
        EXPECT_EQ(r.size.width, 0) << type << " " << n;
    }
}

}  // namespace
}  // namespace pve
