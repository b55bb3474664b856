// The highlight (clipping, geometry, hand movements), the guide-word box and the overlay manager.

#include <gtest/gtest.h>

#include "TeachFixture.h"
#include "Views/Supports/Scene.h"
#include "engine/FileUtils.h"
#include "engine/testing/ViewProbes.h"

using namespace teach_test;

namespace {

// Pairs a rectangle given to the overlay with what clipping must leave of it. The expected width
// may be negative, which is how a rectangle wholly off screen shows that no area is left.
struct ClipCase {
    engine::Rect in;
    engine::Rect out;
};

class AdjustTouchRectTest : public TeachTest, public ::testing::WithParamInterface<ClipCase> {};

// Sets the rectangle and runs the clip step directly, with no highlight shown. The cases assume a
// 1024 by 768 screen. With x at -10.6 the origin moves to 0 and the width drops by 10, not 10.6,
// giving 90. At (1000, 700) the far edges are cut to 1024 - 1000 = 24 and 768 - 700 = 68. A
// rectangle past the right edge at 1100 keeps its x and gets 1024 - 1100 = -76.
TEST_P(AdjustTouchRectTest, ClipsToTheVisibleArea) {
    TeachLayer* layer = addOverlay();
    layer->setTouchRect(GetParam().in);
    layer->adjustTouchRect();
    const engine::Rect& r = layer->getTouchRect();
    const engine::Rect& want = GetParam().out;
    EXPECT_FLOAT_EQ(r.origin.x, want.origin.x);
    EXPECT_FLOAT_EQ(r.origin.y, want.origin.y);
    EXPECT_FLOAT_EQ(r.size.width, want.size.width);
    EXPECT_FLOAT_EQ(r.size.height, want.size.height);
}

INSTANTIATE_TEST_SUITE_P(Rects, AdjustTouchRectTest,
                         ::testing::Values(
                             // Overhang below zero is cut in whole points.
                             ClipCase{{-10.6f, -5, 100, 50}, {0, 0, 90, 45}},
                             ClipCase{{1000, 700, 100, 100}, {1000, 700, 24, 68}},
                             ClipCase{{10, 20, 100, 50}, {10, 20, 100, 50}},
                             // Wider than the screen on both sides.
                             ClipCase{{-50, 10, 1200, 50}, {0, 10, 1024, 50}},
                             // Wholly off screen: no area left.
                             ClipCase{{-300, 10, 100, 50}, {0, 10, -200, 50}},
                             ClipCase{{1100, 10, 50, 50}, {1100, 10, -76, 50}}));

TEST_F(TeachTest, HighlightFramesTheClippedRectangle) {
    writeGuideWords({{4, "tap the camp"}});
    TeachLayer* layer = addOverlay();
    // The rectangle runs from x -10 to 200, so clipping leaves x 0 and width 200, and every
    // expectation below is measured from that clipped result. The 4 is the ID of the word written
    // above, and the last argument asks for the hand.
    layer->showTouchRect(engine::Rect(-10, 100, 210, 80), false, 4, true);

    engine::LayerColor* node = layer->getRectNode();
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 100));
    EXPECT_EQ(node->getContentSize(), engine::Size(200, 80));
    EXPECT_EQ(node->getOpacity(), 0);
    // The box is placed in the highlight node's own space, so its centre is half the clipped size:
    // (200 / 2, 80 / 2).
    EXPECT_EQ(layer->getTeachBox()->getPosition(), engine::Vec2(100, 40));
    EXPECT_EQ(layer->getTeachBox()->getContentSize(), engine::Size(200, 80));
    // The hole in the shadow sits over the rectangle's centre in world space.
    EXPECT_TRUE(layer->getShadowClip()->isVisible());
    // The stencil is not in the node's space, so the node's position is added to the half size: (0
    // + 100, 100 + 40).
    EXPECT_EQ(layer->getShadowStencil()->getPosition(), engine::Vec2(100, 140));
    EXPECT_FALSE(layer->getShadowClip()->showsPoint(engine::Vec2(100, 140)));
    EXPECT_TRUE(layer->getShadowClip()->showsPoint(engine::Vec2(600, 500)));
    EXPECT_EQ(layer->getTipLabel()->getString(), "tap the camp");
    EXPECT_EQ(layer->getTipLabel()->getPosition(), engine::Vec2(100, 100));
    EXPECT_EQ(layer->getHand()->getPosition(), engine::Vec2(100, 40));
    EXPECT_TRUE(layer->getHand()->isVisible());
    EXPECT_GT(layer->getHand()->getNumberOfRunningActions(), 0u);
    driver.advance(0.25);
    // A quarter of a second into the pulse the hand must already have shrunk; a running action
    // alone would not prove that it changes the scale.
    EXPECT_LT(layer->getHand()->getScale(), 1.0f);

    // Opens the guide box first, so that the last check shows closing the highlight hides the box
    // too, and not that it was never open.
    layer->showGuideWord(4, -1, false);
    layer->closeTouchRect();
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(layer->getShadowClip()->isVisible());
    EXPECT_FALSE(layer->getGuideBox()->isVisible());
}

TEST_F(TeachTest, UnknownTipWordShowsTheHighlightWithoutWords) {
    TeachLayer* layer = addOverlay();
    // No guide words were written in this test, so ID 77 has no text. The highlight must still
    // open, and the false at the end keeps the hand hidden.
    layer->showTouchRect(engine::Rect(10, 10, 100, 100), false, 77, false);
    EXPECT_TRUE(layer->getRectNode()->isVisible());
    EXPECT_EQ(layer->getTipLabel()->getString(), "");
    EXPECT_FALSE(layer->getHand()->isVisible());
}

TEST_F(TeachTest, SteppingHandVisitsEachXOnceASecondAndWraps) {
    TeachLayer* layer = addOverlay();
    // The listed x values are used as they are, inside the highlight: the hand starts at 10, not
    // 110, and its y is half the height, 40.
    layer->showTouchRectList(engine::Rect(100, 100, 200, 80), false, 0, true, {10, 50, 90});
    engine::Sprite* hand = layer->getHand();
    EXPECT_FLOAT_EQ(hand->getPositionX(), 10);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 40);
    float previous = 10;
    for (float x : {50.0f, 90.0f, 10.0f, 50.0f}) {
        // Each second is split in two: after 0.9 the hand must not have moved yet, and the last
        // 0.1 must bring the step. The four targets take it through the list and past its end,
        // back to 10 and on to 50.
        driver.advance(0.9);
        EXPECT_FLOAT_EQ(hand->getPositionX(), previous);
        driver.advance(0.1);
        EXPECT_FLOAT_EQ(hand->getPositionX(), x);
        previous = x;
        EXPECT_FLOAT_EQ(hand->getPositionY(), 40);
    }
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u);  // still pulsing

    layer->closeTouchRect();
    const float stopped = hand->getPositionX();
    // Three seconds would be three more steps if closing had left the stepping on.
    driver.advance(3.0);
    EXPECT_FLOAT_EQ(hand->getPositionX(), stopped);
}

TEST_F(TeachTest, NewSteppingListReplacesTheOpenOneInPlace) {
    TeachLayer* layer = addOverlay();
    layer->showTouchRectList(engine::Rect(100, 100, 200, 80), false, 0, true, {10, 50, 90});
    // One step is done and the next is half way when the list is replaced, so the new list has to
    // start again from its first entry and index 0.
    driver.advance(1.5);
    layer->showTouchRectList(engine::Rect(0, 0, 400, 80), false, 0, true, {200, 300});
    EXPECT_FLOAT_EQ(layer->getHand()->getPositionX(), 200);
    EXPECT_EQ(layer->getHandIndex(), 0);
    // With two entries, one extra step left over from the old list within this second would wrap
    // the hand back to 200 and fail the check.
    driver.advance(1.0);
    EXPECT_FLOAT_EQ(layer->getHand()->getPositionX(), 300);
    driver.advance(1.0);
    EXPECT_FLOAT_EQ(layer->getHand()->getPositionX(), 200);
}

// An empty list gives the hand nowhere to step to, so it keeps the centre of the rectangle, (200 /
// 2, 80 / 2), through more than two step periods.
TEST_F(TeachTest, SteppingHandWithNoPositionsStaysAtTheCentre) {
    TeachLayer* layer = addOverlay();
    layer->showTouchRectList(engine::Rect(100, 100, 200, 80), false, 0, true, {});
    driver.advance(2.5);
    EXPECT_EQ(layer->getHand()->getPosition(), engine::Vec2(100, 40));
}

TEST_F(TeachTest, PlainHighlightEndsAnEarlierSteppingHand) {
    TeachLayer* layer = addOverlay();
    layer->showTouchRectList(engine::Rect(100, 100, 200, 80), false, 0, true, {10, 50});
    // There is no close in between: showing a plain highlight must itself drop the list. The hand
    // then holds the new centre (50, 50), as the pulse changes scale and not position.
    layer->showTouchRect(engine::Rect(0, 0, 100, 100), false, 0, true);
    driver.advance(2.5);
    EXPECT_EQ(layer->getHand()->getPosition(), engine::Vec2(50, 50));
    EXPECT_TRUE(layer->getHandXs().empty());
}

// One swipe direction and where the hand starts and ends. On the 400 wide rectangle used below,
// 0.375 is x 150 and 0.625 is x 250, so direction 0 moves right and direction 1 moves left.
struct SwipeCase {
    int direction;
    float startX;  // fractions of the width
    float endX;
};

class SlidingHandTest : public TeachTest, public ::testing::WithParamInterface<SwipeCase> {};

// Samples the swipe just after its start, near its end and just after it restarts. The tolerance
// of 10 points allows for samples that fall slightly inside either end of the 100 point path.
TEST_P(SlidingHandTest, HandSwipesAcrossTheRectangle) {
    TeachLayer* layer = addOverlay();
    layer->showTouchMove(engine::Rect(0, 100, 400, 60), false, 0, true, GetParam().direction);
    engine::Sprite* hand = layer->getHand();
    driver.step(1);
    EXPECT_NEAR(hand->getPositionX(), 400 * GetParam().startX, 10);
    driver.advance(0.75);
    EXPECT_NEAR(hand->getPositionX(), 400 * GetParam().endX, 10);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 30);
    EXPECT_FLOAT_EQ(hand->getScale(), 1.0f);  // slides, does not pulse
    driver.advance(0.1);
    EXPECT_NEAR(hand->getPositionX(), 400 * GetParam().startX, 10);  // jumped back
}

INSTANTIATE_TEST_SUITE_P(Directions, SlidingHandTest,
                         ::testing::Values(SwipeCase{0, 0.375f, 0.625f}, SwipeCase{1, 0.625f, 0.375f}));

// Direction 2 is neither of the two swipes, so no action is started and the hand rests at the
// centre, without even the pulse.
TEST_F(TeachTest, SlidingHandWithAnotherDirectionStandsStill) {
    TeachLayer* layer = addOverlay();
    layer->showTouchMove(engine::Rect(0, 100, 400, 60), false, 0, true, 2);
    engine::Sprite* hand = layer->getHand();
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    driver.advance(1.0);
    EXPECT_EQ(hand->getPosition(), engine::Vec2(200, 30));
    EXPECT_FLOAT_EQ(hand->getScale(), 1.0f);
}

TEST_F(TeachTest, GuideWordWithTheGuidePortrait) {
    writeGuideWords({{12, "welcome"}});
    TeachLayer* layer = addOverlay();
    // A hero of -1 selects the guide's own portrait. Its place, (60, 90), is half of the 120 by
    // 180 frame, and the true for the right side does not move it.
    layer->showGuideWord(12, -1, true);
    EXPECT_TRUE(layer->getGuideBox()->isVisible());
    EXPECT_EQ(layer->getGuideBox()->getContentSize(), engine::Size(1024, 200));
    EXPECT_EQ(layer->getGuideBox()->getPosition(), engine::Vec2(512, 100));
    EXPECT_EQ(layer->getGuideLabel()->getString(), "welcome");
    EXPECT_EQ(layer->getGuideLabel()->getDimensions(), engine::Size(624, 150));
    EXPECT_EQ(engine::testing::spriteFrameName(layer->getGuidePortrait()), "Novice/shiyi.png");
    EXPECT_EQ(layer->getGuidePortrait()->getPosition(), engine::Vec2(60, 90));
}

struct PortraitCase {
    bool rightSide;
    float x;
};

class HeroPortraitTest : public TeachTest, public ::testing::WithParamInterface<PortraitCase> {};

// The portrait stands half its width from the chosen end: 100 / 2 = 50 on the left, 1024 - 50 =
// 974 on the right, where it is also mirrored.
TEST_P(HeroPortraitTest, HeroHeadStandsAtTheChosenEnd) {
    addFrame("head/hero3_max.png", 100, 140);
    Json::Value row;
    // The hero number passed to showGuideWord is matched with this Type, and the row names the
    // sprite frame, which therefore has to be in the cache as well.
    row["Type"] = 3;
    row["PicHeadIconNameMax"] = "head/hero3_max.png";
    ASSERT_TRUE(TableHeroProperty::getInstance()->AddRow(row));
    TeachLayer* layer = addOverlay();
    layer->showGuideWord(1, 3, GetParam().rightSide);
    engine::Sprite* portrait = layer->getGuidePortrait();
    EXPECT_EQ(engine::testing::spriteFrameName(portrait), "head/hero3_max.png");
    EXPECT_EQ(portrait->getPosition(), engine::Vec2(GetParam().x, 72));
    EXPECT_EQ(portrait->isFlipX(), GetParam().rightSide);
    EXPECT_EQ(layer->getGuideLabel()->getString(), "");  // no such word: an empty box
}

INSTANTIATE_TEST_SUITE_P(Sides, HeroPortraitTest,
                         ::testing::Values(PortraitCase{false, 50}, PortraitCase{true, 974}));

TEST_F(TeachTest, HeroWithoutARowLeavesThePortraitAsItWas) {
    TeachLayer* layer = addOverlay();
    layer->showGuideWord(1, -1, false);
    // The table is empty, so hero 19 has no row. Frame, position and flip all stay as the first
    // call left them, even though this call asks for the right side.
    layer->showGuideWord(1, 19, true);
    EXPECT_EQ(engine::testing::spriteFrameName(layer->getGuidePortrait()), "Novice/shiyi.png");
    EXPECT_EQ(layer->getGuidePortrait()->getPosition(), engine::Vec2(60, 90));
    EXPECT_FALSE(layer->getGuidePortrait()->isFlipX());
}

// The origin goes through the parent's transform, while the size takes only the button's own
// scale: 40 * 1.5 = 60 and 20 * 1.5 = 30, without the parent's 2. A null node gives the zero
// rectangle.
TEST_F(TeachTest, NodeWorldRectScalesByTheNodeOnly) {
    engine::Node* parent = engine::Node::create();
    parent->setPosition(engine::Vec2(100, 50));
    parent->setScale(2.0f);
    engine::Sprite* button = engine::Sprite::create();
    button->setContentSize(engine::Size(40, 20));
    button->setPosition(engine::Vec2(10, 10));
    button->setScale(1.5f);
    parent->addChild(button);
    scene->addChild(parent);

    // The lower-left corner in world space, once: (10 - 30, 10 - 15) in the parent, times 2.
    const engine::Rect r = TeachManager::getNodeWorldRect(button);
    EXPECT_TRUE(r.origin.fuzzyEquals(engine::Vec2(60, 40), 1e-3f));
    EXPECT_FLOAT_EQ(r.size.width, 60);
    EXPECT_FLOAT_EQ(r.size.height, 30);
    EXPECT_EQ(TeachManager::getNodeWorldRect(nullptr), engine::Rect::ZERO);
}

// A bare Scene for the manager to attach overlays to. The object from create() is autoreleased, so
// a test that needs it beyond the next pool drain must hold a reference.
class OverlayScene : public Scene {
  public:
    static OverlayScene* create() {
        auto* s = new OverlayScene();
        s->init("TestScene");
        s->autorelease();
        return s;
    }
};

TEST_F(TeachTest, ManagerTracksTheNewestOverlayAndForgetsItWithItsScene) {
    TeachManager* manager = TeachManager::getInstance();
    EXPECT_EQ(manager->getTeachLayer(), nullptr);
    // The scene is never run by the driver, so this reference is what keeps it, and the overlay
    // under it, alive for the checks.
    engine::RefPtr<OverlayScene> first(OverlayScene::create());
    manager->addTeachLayerToScene(first.get());
    TeachLayer* firstLayer = manager->getTeachLayer();
    ASSERT_NE(firstLayer, nullptr);
    EXPECT_EQ(firstLayer->getParent(), first.get());
    EXPECT_EQ(firstLayer->getZOrder(), kTeachLayerZOrder);

    manager->setTouchEnable(false);
    EXPECT_FALSE(firstLayer->isTouchEnable());

    // A null scene must neither add an overlay nor lose track of the current one.
    manager->addTeachLayerToScene(nullptr);
    EXPECT_EQ(manager->getTeachLayer(), firstLayer);

    engine::RefPtr<OverlayScene> second(OverlayScene::create());
    manager->addTeachLayerToScene(second.get());
    EXPECT_NE(manager->getTeachLayer(), firstLayer);
    EXPECT_EQ(manager->getTeachLayer()->getParent(), second.get());

    // Drops the test's reference; the scene goes once the pool is drained. The first scene and its
    // overlay are still held here, so the null below also shows that the manager does not fall
    // back to an older overlay.
    second.reset();
    driver.step(1);  // drains the pool
    EXPECT_EQ(manager->getTeachLayer(), nullptr);
    manager->setTouchEnable(true);  // nothing to reach, nothing happens
}

// The packaged art, not stand-ins: every picture the overlay draws is in its atlas.
TEST_F(TeachTest, PackagedAtlasHoldsTheOverlayArt) {
    // Throws away the made-up frames from SetUp; otherwise the lookups below would find those and
    // pass without the packaged art. This and the new search paths must come before the overlay is
    // created.
    engine::SpriteFrameCache::destroyInstance();
    engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
    engine::FileUtils::getInstance()->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/"});
    TeachLayer* layer = addOverlay();
    ASSERT_TRUE(layer->isBuilt());
    EXPECT_EQ(engine::testing::spriteFrameName(layer->getHand()), "Novice/hand.png");
    for (const char* name : {"Novice/clip.png", "Novice/teachBox.png", "Novice/guideBg.png",
                             "Novice/storyBg.png", "Novice/shiyi.png"})
        EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name), nullptr) << name;
}

}  // namespace
