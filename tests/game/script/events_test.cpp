// How the script waits and is resumed: awaited taps and guide words, the pause timer, and what
// the highlight, the dialogs and the shared box show while it runs.

#include <gtest/gtest.h>

#include <tuple>

#include "Logic/Battle/BattleEngine.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "ScriptFixture.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/SimpleAudio.h"

using namespace script_test;

namespace {

// Most of these tests run a Lua chunk that opens a highlight or guide words and then calls
// wait_event, which leaves a listener in EventManager. A tap or an event raised by hand sets it
// off, and the counting resume_co from the fixture shows how often the script was woken.
// countResumes has to come before the wake-up, or there is no counter to read. The other tests
// check the pause timer, dialog queries, stacking order and screen hooks directly. kSomewhere is
// the tap point shared by the tests in which the exact spot does not matter.
const engine::Vec2 kSomewhere(500, 400);

TEST_F(ScriptTest, AnAwaitedTapResumesOnceAndClosesTheHighlight) {
    countResumes();
    ASSERT_TRUE(lua(
        "object_touch_tip(POS_TYPE_LAYER_HOME_UI, DIALOG_TASK_BG, 15) wait_event(EVENT_TYPE_PRESS_OBJECT)"));
    // Checked before the tap, so that the hidden highlight afterwards is a change made by the tap.
    ASSERT_TRUE(overlay()->getRectNode()->isVisible());
    driver->tap(kSomewhere);
    EXPECT_EQ(resumes(), 1);
    EXPECT_FALSE(overlay()->getRectNode()->isVisible());
    EXPECT_TRUE(EventManager::getInstance()->getListeners().empty());
    // The listener was one-shot: a second press wakes nothing.
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    // With the listener used up and the highlight closed, neither a raised event nor a real tap
    // may add to the count.
    driver->tap(kSomewhere);
    EXPECT_EQ(resumes(), 1);
}

TEST_F(ScriptTest, WithCloseOnTapOffTheHighlightStaysAfterTheTap) {
    countResumes();
    ASSERT_TRUE(
        lua("set_enable_close_teach(false) object_touch_tip(POS_TYPE_LAYER_HOME_UI, DIALOG_TASK_BG, 15)"
            " wait_event(EVENT_TYPE_PRESS_OBJECT)"));
    driver->tap(kSomewhere);
    EXPECT_EQ(resumes(), 1);
    EXPECT_TRUE(overlay()->getRectNode()->isVisible());
    // The setting outlasts the tap: it stays off until something sets it again, so a script that
    // turns it off has to close its highlights itself.
    EXPECT_FALSE(ScriptManager::getInstance()->isCloseTeachOnTap());
}

TEST_F(ScriptTest, ATapOnTheGuideWordsClosesTheirBoxAndResumes) {
    countResumes();
    ASSERT_TRUE(lua("show_guide_word(2, eHeroNone, false) wait_event(EVENT_TYPE_PRESS_GUIDE)"));
    engine::Node* box = overlay()->getGuideBox();
    ASSERT_TRUE(box->isVisible());
    // The point is fixed and not taken from the box, so the words are answered by a tap that was
    // not aimed at them.
    driver->tap(kSomewhere);
    EXPECT_EQ(resumes(), 1);
    EXPECT_FALSE(box->isVisible());
}

// event -> closes the highlight, closes the guide words.
class AfterEventTest : public ScriptTest,
                       public ::testing::WithParamInterface<std::tuple<int, bool, bool>> {};

// Highlight and guide words are both open before the event, so each row shows what its event
// closes and also what it must leave alone. Event 14, for instance, expects the highlight still
// visible and the guide words gone, while 0 and 6 resume the script and close neither.
TEST_P(AfterEventTest, EachAwaitedEventResumesAndClosesWhatItAnswered) {
    const auto [event, closesHighlight, closesGuide] = GetParam();
    countResumes();
    ASSERT_TRUE(
        lua("object_touch_tip(POS_TYPE_BATTLE_MAP_MOVE, 0, 12) show_guide_word(2, eHeroNone, false)"
            " wait_event(" +
            std::to_string(event) + ")"));
    // Raised directly, without a tap, so whatever closes is closed by the handling of the event
    // and not by the overlay's own touch code.
    EventManager::getInstance()->onEvent(static_cast<EVENT_TYPE>(event));
    EXPECT_EQ(resumes(), 1);
    EXPECT_EQ(overlay()->getRectNode()->isVisible(), !closesHighlight);
    EXPECT_EQ(overlay()->getGuideBox()->isVisible(), !closesGuide);
}

// Closing the highlight closes the guide words with it.
INSTANTIATE_TEST_SUITE_P(Events, AfterEventTest,
                         ::testing::Values(std::make_tuple(7, true, true), std::make_tuple(20, true, true),
                                           std::make_tuple(21, true, true), std::make_tuple(14, false, true),
                                           std::make_tuple(0, false, false),
                                           std::make_tuple(6, false, false)));

TEST_F(ScriptTest, ANewStartOfTheTutorialDropsTheWaitAndPauseOfTheLastOne) {
    countResumes();
    ASSERT_TRUE(
        lua("starts = 0 function runTeachStep() starts = starts + 1 return 0 end"
            " wait_event(EVENT_TYPE_PRESS_OBJECT) pause_script(500)"));
    // The C++ runTeachStep clears the old wait and pause and then calls the Lua function of that
    // name, passing its return value back.
    EXPECT_EQ(ScriptManager::getInstance()->runTeachStep(), 0);
    EXPECT_EQ(global("starts"), 1);
    // Tries both old wake-ups: the awaited event, then a frame of 1.0 second against a pause of
    // 0.5. Either one surviving would resume the script in the middle of its new run.
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    SceneRegistry::updateScript(1.0f);
    EXPECT_EQ(resumes(), 0);
}

TEST_F(ScriptTest, ExitBattleStopsTheMusicAndGoesHomeThroughTheLoginScene) {
    SceneRegistry::registerLoginScene([](bool, bool) -> Scene* { return Screen::create(kSceneLogin); });
    // Music has to be playing first, or the check that it stopped would pass without exit_battle
    // doing anything.
    engine::SimpleAudio::getInstance()->playBackgroundMusic("BattleMusic.mp3", true);
    ASSERT_TRUE(lua("exit_battle()"));
    EXPECT_FALSE(engine::SimpleAudio::getInstance()->isBackgroundMusicPlaying());
    // Polls frame by frame, so the test does not depend on how many frames the change of scene
    // takes.
    ASSERT_TRUE(driver->stepUntil([] {
        engine::SceneNode* s = engine::Director::getInstance()->getRunningScene();
        return s && s->getName() == kSceneLogin;
    }));
}

TEST_F(ScriptTest, APauseResumesOnTheFirstFrameAtOrPastItsEnd) {
    countResumes();
    // The script gives milliseconds and the manager keeps seconds: 1500 becomes 1.5.
    ASSERT_TRUE(lua("pause_script(1500)"));
    EXPECT_FLOAT_EQ(ScriptManager::getInstance()->getPauseSeconds(), 1.5f);
    // Quarter seconds: exact in binary, so the sum reaches 1.5 exactly on the sixth frame.
    for (int frame = 1; frame <= 5; ++frame) {
        SceneRegistry::updateScript(0.25f);
        EXPECT_EQ(resumes(), 0) << "frame " << frame;
    }
    // Five frames add up to 1.25 and this one brings the sum to 1.5, so reaching the end exactly
    // already counts as over.
    SceneRegistry::updateScript(0.25f);
    EXPECT_EQ(resumes(), 1);
    EXPECT_EQ(ScriptManager::getInstance()->getPauseSeconds(), 0.0f);
    // The remaining pause is now 0, which means no pause at all; a further frame must not resume
    // the script again.
    SceneRegistry::updateScript(0.25f);
    EXPECT_EQ(resumes(), 1);
}

// (kind, arg) -> tap anywhere, hand shown.
class TouchTipTest : public ScriptTest, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {};

// The hand and the tap anywhere exclude each other: a hand points at one spot, so it is hidden
// when the whole screen answers. The highlight is shown in both cases.
TEST_P(TouchTipTest, BattleBuildingsAndTheTaskLineTakeATapAnywhereWithoutAHand) {
    const auto [kind, arg, anywhere] = GetParam();
    ASSERT_TRUE(lua("object_touch_tip(" + std::to_string(kind) + ", " + std::to_string(arg) + ", 3)"));
    EXPECT_EQ(overlay()->isTapAnywhere(), anywhere);
    EXPECT_EQ(overlay()->getHand()->isVisible(), !anywhere);
    EXPECT_TRUE(overlay()->getRectNode()->isVisible());
}

// Kind 10 appears with both outcomes, 10 giving a tap anywhere and 7 a hand, so the kind alone
// does not decide; the argument has to be looked at too.
INSTANTIATE_TEST_SUITE_P(Kinds, TouchTipTest,
                         ::testing::Values(std::make_tuple(1, 0, true), std::make_tuple(2, 1, true),
                                           std::make_tuple(10, 10, true), std::make_tuple(10, 7, false),
                                           std::make_tuple(0, eBuildingMainCamp, false),
                                           std::make_tuple(4, 4, false), std::make_tuple(23, 0, false)));

TEST_F(ScriptTest, DialogChecksNameTheirOwnDialogAndTheSharedBoxOnlyWhenShown) {
    // The name is captured by value, so each factory keeps its own name after the loop variable
    // has moved on.
    for (const char* name : {kHomeBuildingInfoDialog, kSoldierProductDialog, "OtherDialog"})
        Scene::registerDialog(name, [name]() -> Dialog* { return NamedDialog::create(name); });
    auto shown = [&](int kind) { return boolean("is_show_dialog(" + std::to_string(kind) + ")"); };

    screen->showDialog(kHomeBuildingInfoDialog);
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(6));
    EXPECT_FALSE(shown(4));  // a dialog is open, the shared box is not

    // Closes at once, without running frames, so the next showDialog starts with no dialog open.
    screen->hideDialogWithNoDelay();
    screen->showDialog(kSoldierProductDialog);
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(6));

    screen->hideDialogWithNoDelay();
    screen->showDialog("OtherDialog");
    EXPECT_FALSE(shown(3));
    EXPECT_FALSE(shown(6));
    EXPECT_FALSE(shown(5));

    // The shared box is not one of the screen's dialogs: it opens while OtherDialog is still up,
    // and kind 4 answers for the box alone.
    InfoBoxManager::getInstance()->showInfoBox("text", "title");
    EXPECT_TRUE(shown(4));
    ASSERT_TRUE(lua("close_dialog(POS_TYPE_DIALOG_COMMON)"));
    // Sixty frames leave time for the box to close, so the test does not demand that it vanishes
    // immediately.
    driver->step(60);
    EXPECT_FALSE(shown(4));
    // Registrations are held by Scene and not by this test, so they are taken back under the same
    // names.
    for (const char* name : {kHomeBuildingInfoDialog, kSoldierProductDialog, "OtherDialog"})
        Scene::unregisterDialog(name);
}

TEST_F(ScriptTest, TeachLayerUpSwapsItWithTheSharedBox) {
    CommonDialog* box = InfoBoxManager::pCommonDialog;
    ASSERT_TRUE(lua("set_teach_layer_up(true)"));
    // The two layers trade the values 30100 and 30200, so one is always above the other and they
    // never share an order; the box's enable index changes along with its place, 0 below and -1 on
    // top.
    EXPECT_EQ(overlay()->getZOrder(), 30200);
    EXPECT_EQ(box->getZOrder(), 30100);
    EXPECT_EQ(box->getEnableIndex(), 0);
    ASSERT_TRUE(lua("set_teach_layer_up(false)"));
    EXPECT_EQ(overlay()->getZOrder(), 30100);
    EXPECT_EQ(box->getZOrder(), 30200);
    EXPECT_EQ(box->getEnableIndex(), -1);
}

TEST_F(ScriptTest, FlagsAndStepsReachTheirOwners) {
    ASSERT_TRUE(lua("set_teach_step(3) step = get_teach_step() enable_touch(0)"));
    EXPECT_EQ(UserManager::getInstance()->getGuideStep(), 3);
    EXPECT_EQ(global("step"), 3);
    // A Lua 0 is true in Lua; as a flag it reads false.
    EXPECT_FALSE(overlay()->isTouchEnable());
    // Touch was switched off above, so finding it on here proves that the boolean form is read as
    // well as the number.
    ASSERT_TRUE(
        lua("enable_touch(true) set_can_dead(false) set_listen_distance(250) "
            "set_battle_pause(BATTLE_PASUE_ALL)"));
    EXPECT_TRUE(overlay()->isTouchEnable());
    EXPECT_FALSE(BattleEngine::getInstance()->getCanDead());
    EXPECT_EQ(BattleEngine::getInstance()->getTeachListenRange(), 250);
    EXPECT_EQ(BattleEngine::getInstance()->getPauseBattle(), BATTLE_PASUE_ALL);
}

}  // namespace

namespace {

// What the script asks of the battle screens and of other screens' dialogs goes through their
// hooks, with the arguments the script gave.
TEST_F(ScriptTest, BattleScreenRequestsReachTheirHooks) {
    std::vector<std::string> calls;
    ScriptScreens screens;
    // A target hook answers through its two reference parameters, the rectangle and the x
    // positions for the hand, and returns true to say the target was found. These hooks also write
    // to the local call list, so they may run only while this test body does.
    screens.targetRect = [&](int kind, int arg, engine::Rect& rect, std::vector<int>& xs) {
        calls.push_back("rect " + std::to_string(kind) + " " + std::to_string(arg));
        rect = engine::Rect(100, 50, 300, 80);
        xs = {10, 60, 110};
        return true;
    };
    screens.scrollSwitch = [&](int kind, bool on) {
        calls.push_back("scroll " + std::to_string(kind) + (on ? " on" : " off"));
    };
    screens.battleMapDragDirection = [&](int d) { calls.push_back("drag " + std::to_string(d)); };
    screens.battleUiVisible = [&](bool on) { calls.push_back(on ? "hud on" : "hud off"); };
    ScriptManager::setScreens(screens);

    ASSERT_TRUE(lua("object_touch_tip(POS_TYPE_LAYER_BATTLE_UI_SOLDIER, 2, 12)"));
    EXPECT_EQ(overlay()->getHandXs(), (std::vector<int>{10, 60, 110}));
    EXPECT_EQ(overlay()->getTouchRect().origin, engine::Vec2(100, 50));
    ASSERT_TRUE(lua("object_touch_tip(POS_TYPE_BATTLE_MAP_MOVE, 1, 12)"));
    // A map drag needs no target hook: the rectangle spans the full width and leaves 150 free at
    // the top and at the bottom, hence the height less 300.
    EXPECT_EQ(overlay()->getTouchRect(),
              engine::Rect(0, 150, VisibleRect::width(), VisibleRect::height() - 300));
    // A list of a dialog only while a dialog is open; the battle map always.
    ASSERT_TRUE(
        lua("enable_scrollview_scroll(POS_TYPE_SCROLLVIEW_HERO_LIST, true)"
            " enable_scrollview_scroll(POS_TYPE_BATTLE_MAP, false) set_battle_ui_visible(true)"));
    // The hero list request is absent because no dialog is open. The order matters too, as the
    // list is compared entry by entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"rect 22 2", "drag 1", "scroll 18 off", "hud on"}));
}

TEST_F(ScriptTest, UnwiredScreenPiecesAreLoggedOnceAndHighlightNothing) {
    engine::LogCapture log;
    ASSERT_TRUE(
        lua("object_touch_tip(POS_TYPE_DIALOG_HEROLIST, 6, 14) object_touch_tip(POS_TYPE_NODE_PVE, 1, 14)"));
    EXPECT_EQ(overlay()->getTouchRect().size, engine::Size(0, 0));
    // Counts the matching lines, since a plain search would also pass if each of the two requests
    // had logged its own.
    int lines = 0;
    for (const std::string& l : log.lines())
        if (l.find("unwired: the tap targets of other screens") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
