// Which touches the overlay claims (and so keeps from the game below), which become tutorial
// events, the forced-tap overlay, and the overlay once the tutorial is over.

#include <gtest/gtest.h>

#include <functional>

#include "TeachFixture.h"
#include "Views/Supports/GuidLayer.h"

using namespace teach_test;

namespace {

// Taps points in and around a button and reads the outcome from two sides: the events list shows
// what the overlay raised, and the touch probes show whether a touch got past it. The table of
// cases sets rules against each other on one overlay to fix which comes first. The single tests
// cover what changes between taps, with the touch priority or with the tutorial step. The last
// fixture puts the forced-tap overlay ahead of probes at several priorities.
const engine::Rect kButton(100, 100, 200, 80);
// The button spans x 100 to 300 and y 100 to 180, so this point lies inside it and the next one is
// clear of it on both axes.
const engine::Vec2 kInside(150, 130);
const engine::Vec2 kOutside(700, 600);

struct TouchCase {
    const char* name;
    // Gets the step by reference; the value it leaves there is applied once the overlay has been
    // arranged.
    std::function<void(TeachLayer*, int& guideStep)> setUp;
    engine::Vec2 at;
    bool claimed;
    std::vector<int> raised;
};

class TouchDecisionTest : public TeachTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchDecisionTest, ClaimsAndRaisesByTheFirstRuleThatApplies) {
    TeachLayer* layer = addOverlay();
    int guideStep = TeachManager::getGuideStep();
    GetParam().setUp(layer, guideStep);
    // Comes after setUp, so a case that ends the tutorial has first opened its guide box and
    // highlight while the tutorial was still running.
    setGuideStep(guideStep);
    driver.tap(GetParam().at);
    // The probe is asked after the overlay, so it counts just the touches the overlay did not
    // claim.
    EXPECT_EQ(probe->began, GetParam().claimed ? 0 : 1);
    EXPECT_EQ(events, GetParam().raised);
}

// With anywhere set, a tap at any point raises the press-object event. Without it the rectangle is
// a hole that lets touches through, and touches around it are swallowed.
void highlight(TeachLayer* l, bool anywhere) {
    l->showTouchRect(kButton, anywhere, 0, !anywhere);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TouchDecisionTest,
    ::testing::Values(TouchCase{"TutorialOverPassesEverything",
                                [](TeachLayer* l, int& step) {
                                    // While the tutorial runs, this box or the highlight below
                                    // would claim the tap; at step 8 neither does.
                                    l->showGuideWord(1, -1, false);
                                    highlight(l, true);
                                    step = 8;
                                },
                                kOutside,
                                false,
                                {}},
                      TouchCase{"TouchDisabledSwallowsSilently",
                                [](TeachLayer* l, int&) {
                                    highlight(l, true);
                                    l->showGuideWord(1, -1, false);
                                    // The disabled state is checked ahead of tap-anywhere and the
                                    // guide box: the touch is still claimed, but neither raises
                                    // its event.
                                    l->setTouchEnable(false);
                                },
                                kInside,
                                true,
                                {}},
                      TouchCase{"GuideBoxTapIsTheGuidePress",
                                [](TeachLayer* l, int&) { l->showGuideWord(1, -1, false); },
                                kOutside,
                                true,
                                {EVENT_TYPE_PRESS_GUIDE}},
                      TouchCase{"GuideBoxCoversTheHighlightedButton",
                                [](TeachLayer* l, int&) {
                                    // The tap lands in this hole, yet the open guide box takes it
                                    // before the hole counts.
                                    highlight(l, false);
                                    l->showGuideWord(1, -1, false);
                                },
                                kInside,
                                true,
                                {EVENT_TYPE_PRESS_GUIDE}},
                      TouchCase{"TapAnywhereEvenOnTheButton",
                                [](TeachLayer* l, int&) { highlight(l, true); },
                                kInside,
                                true,
                                {EVENT_TYPE_PRESS_OBJECT}},
                      TouchCase{"TapAnywhereFarAway",
                                [](TeachLayer* l, int&) { highlight(l, true); },
                                kOutside,
                                true,
                                {EVENT_TYPE_PRESS_OBJECT}},
                      TouchCase{"InsideTheHighlightReachesTheButton",
                                [](TeachLayer* l, int&) { highlight(l, false); },
                                kInside,
                                false,
                                {}},
                      TouchCase{"OutsideTheHighlightIsSwallowed",
                                [](TeachLayer* l, int&) { highlight(l, false); },
                                kOutside,
                                true,
                                {}},
                      TouchCase{"NoHighlightReachesTheGame", [](TeachLayer*, int&) {}, kOutside, false, {}},
                      TouchCase{"ClosedHighlightReachesTheGame",
                                [](TeachLayer* l, int&) {
                                    highlight(l, false);
                                    // Without this call the same tap would be swallowed, as in the
                                    // case OutsideTheHighlightIsSwallowed.
                                    l->closeTouchRect();
                                },
                                kOutside,
                                false,
                                {}},
                      // Pushed wholly off screen the rectangle keeps no area, not even its edge.
                      TouchCase{"OffScreenHighlightSwallowsAll",
                                [](TeachLayer* l, int&) {
                                    // Spans x -300 to -200. The tap at (0, 120) is on the left
                                    // screen edge and within y 100 to 180, so a rectangle merely
                                    // clamped to a zero-width strip at x 0 could still match it.
                                    l->showTouchRect(engine::Rect(-300, 100, 100, 80), false, 0, true);
                                },
                                engine::Vec2(0, 120),
                                true,
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeachTest, TapAnywhereWinsOverTheGuideBoxOnceThenTheGuideBoxAnswers) {
    TeachLayer* layer = addOverlay();
    layer->showTouchRect(kButton, true, 0, false);
    layer->showGuideWord(1, -1, false);
    driver.tap(kOutside);
    EXPECT_EQ(events, std::vector<int>{EVENT_TYPE_PRESS_OBJECT});
    // One tap uses up tap-anywhere, so the second falls to the guide box, which was open all
    // along.
    EXPECT_FALSE(layer->isTapAnywhere());
    driver.tap(kOutside);
    EXPECT_EQ(events, (std::vector<int>{EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_PRESS_GUIDE}));
    EXPECT_EQ(probe->began, 0);
}

TEST_F(TeachTest, OverlayTakesTouchesAheadOfDialogMenus) {
    TeachLayer* layer = addOverlay();
    // Lower numbers are asked first, so the overlay needs a priority below -1001 to swallow the
    // tap outside the hole before this probe sees it.
    TouchProbe* menu = TouchProbe::create(-1001);
    scene->addChild(menu);
    driver.step(1);
    layer->showTouchRect(kButton, false, 0, true);
    driver.tap(kOutside);
    EXPECT_EQ(menu->began, 0);
    driver.tap(kInside);
    EXPECT_EQ(menu->began, 1);
}

TEST_F(TeachTest, OverlayBuiltAfterTheTutorialIsEmptyAndInert) {
    setGuideStep(8);
    TeachLayer* layer = addOverlay();
    // An overlay whose tutorial ends later keeps its nodes and merely stops claiming. This one
    // never builds them, and the calls below must not make up for that.
    EXPECT_FALSE(layer->isBuilt());
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_FALSE(layer->isTouchEnabled());
    driver.step(1);
    EXPECT_FALSE(driver.director().getTouchDispatcher()->isRegistered(layer));

    // Script calls on it are harmless and show nothing.
    layer->showStory();
    layer->showGuideWord(1, -1, true);
    layer->showTouchRect(kButton, true, 0, true);
    layer->showTouchMove(kButton, false, 0, true, 0);
    layer->showTouchRectList(kButton, false, 0, true, {1, 2});
    layer->closeTouchRect();
    layer->setShadowArea(true);
    driver.advance(2.0);
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(layer->getStoryState(), 0);

    // Even should the step drop back, nothing registered means nothing is claimed.
    setGuideStep(3);
    driver.tap(kOutside);
    EXPECT_EQ(probe->began, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(TeachTest, OverlayRegistersAtItsPriorityWhileTheTutorialRuns) {
    TeachLayer* layer = addOverlay();
    driver.step(1);
    auto* dispatcher = driver.director().getTouchDispatcher();
    ASSERT_TRUE(dispatcher->isRegistered(layer));
    EXPECT_EQ(dispatcher->getPriority(layer), kTeachTouchPriority);
    // These are direct children of a built overlay; one created at step 8 has none.
    EXPECT_EQ(layer->getChildrenCount(), 4u);
}

// --- the forced-tap overlay ---

class GuidLayerTest : public TeachTest {
  protected:
    void SetUp() override {
        TeachTest::SetUp();
        // Listed in the order they are asked, so below[0] is the first to claim a touch that the
        // overlay lets through.
        for (int priority : {-2000, -1001, -128, 0}) {
            TouchProbe* p = TouchProbe::create(priority);
            scene->addChild(p);
            below.push_back(p);
        }
        guid = GuidLayer::create(kButton);
        scene->addChild(guid, 9000);
        driver.step(1);
    }
    // Adds the fixture's own probe to the four made here. A touch claimed by one probe is not
    // offered to the next, so a tap adds at most 1.
    int reached() const {
        int n = probe->began;
        for (TouchProbe* p : below) n += p->began;
        return n;
    }
    std::vector<TouchProbe*> below;
    GuidLayer* guid = nullptr;
};

TEST_F(GuidLayerTest, OnlyTheHoleReachesTheDialog) {
    EXPECT_EQ(driver.director().getTouchDispatcher()->getPriority(guid), kGuidTouchPriority);
    // (99, 130) is one point left of the hole and (150, 181) one point above its top at 180, so
    // the edges are tested closely and not just from afar.
    for (engine::Vec2 p : {kOutside, engine::Vec2(99, 130), engine::Vec2(150, 181), engine::Vec2(0, 0)})
        driver.tap(p);
    EXPECT_EQ(reached(), 0);

    driver.tap(kInside);
    EXPECT_EQ(below[0]->began, 1);  // the first claimant after the overlay
    EXPECT_EQ(reached(), 1);
}

TEST_F(GuidLayerTest, ShadesAllButTheHoleAndFramesIt) {
    EXPECT_EQ(guid->getTouchRect(), kButton);
    // 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140. Stencil, frame and hand all sit on this point.
    const engine::Vec2 centre(200, 140);
    EXPECT_EQ(guid->getHoleStencil()->getPosition(), centre);
    EXPECT_EQ(guid->getHoleStencil()->getContentSize(), kButton.size);
    EXPECT_EQ(guid->getTeachBox()->getPosition(), centre);
    EXPECT_EQ(guid->getTeachBox()->getPreferredSize(), kButton.size);
    EXPECT_EQ(guid->getHand()->getPosition(), centre);
    EXPECT_EQ(guid->getShadeLayer()->getOpacity(), 100);
    EXPECT_EQ(guid->getShadeLayer()->getZOrder(), 9999);

    auto* clip = dynamic_cast<engine::ClippingNode*>(guid->getShadeLayer()->getParent());
    ASSERT_NE(clip, nullptr);
    // Inverted clipping draws the shade where the stencil is not, which turns a stencil of the
    // button's size into the clear hole.
    EXPECT_TRUE(clip->isInverted());
    EXPECT_FALSE(clip->showsPoint(kInside));
    EXPECT_TRUE(clip->showsPoint(kOutside));

    // The hand pulses for as long as the overlay stands.
    driver.advance(0.1);
    // A scale below 1 after 0.1 s shows the pulse starting with a shrink; an action still running
    // 10 s later shows that it repeats.
    EXPECT_LT(guid->getHand()->getScale(), 1.0f);
    driver.advance(10.0);
    EXPECT_GT(guid->getHand()->getNumberOfRunningActions(), 0u);
}

TEST_F(GuidLayerTest, RemovedOverlayLetsEverythingThrough) {
    // guid is not used after this. The tap then reaches the first probe, which claims it, so the
    // total is 1.
    guid->removeFromParentAndCleanup(true);
    driver.step(1);
    driver.tap(kOutside);
    EXPECT_EQ(reached(), 1);
}

TEST_F(GuidLayerTest, IgnoresTheTutorialStep) {
    // The teach overlay lets touches through from step 8 on; this one goes on swallowing them
    // until it is removed.
    setGuideStep(9);
    driver.tap(kOutside);
    EXPECT_EQ(reached(), 0);
}

}  // namespace
