// The home-map scroller's pan, glide, pinch and clamps; the sky birds.

#include "HomeCityFixture.h"
#include "Logic/Home/Managers/PersonsManager.h"
#include "engine/Seams.h"

using namespace homecity;

namespace {
// A 2048 x 1536 map behind a 1024 x 768 window, as on the home screen.
class ScrollerTest : public HomeCityTest {
  protected:
    // At zoom 1 the offset may run from -1024 to 0 across and from -768 to 0 down. Starting near
    // the middle leaves the drags below room to move without meeting a limit.
    void SetUp() override {
        HomeCityTest::SetUp();
        buildMap();
        view->setContentOffset(engine::Vec2(-500, -400));
    }
    engine::Vec2 offset() const { return view->getContentOffset(); }
};
}  // namespace

// The 60 points of drag move the offset from -500 to -560. The last step, 30, becomes the glide's
// speed: the first frame moves the full 30, the next ones 28.5, then about 27.1, each 0.95 of the
// one before.
TEST_F(ScrollerTest, DragWithALongLastStepGlidesSlowingEachFrameUntilItStops) {
    driver->press(engine::Vec2(500, 400));
    driver->move(engine::Vec2(470, 400));
    driver->move(engine::Vec2(440, 400));  // last step 30
    driver->release(engine::Vec2(440, 400));
    EXPECT_EQ(offset(), engine::Vec2(-560, -400));
    float step = 30;
    float x = offset().x;
    driver->step();
    EXPECT_NEAR(offset().x, x - step, 0.01);
    for (int i = 0; i < 5; ++i) {
        step *= 0.95f;
        x = offset().x;
        driver->step();
        EXPECT_NEAR(offset().x, x - step, 0.01) << i;
    }
    // 200 frames are ample for the glide to end. Five more must then leave the offset exactly
    // where it was, not merely close to it.
    driver->step(200);
    const float settled = offset().x;
    driver->step(5);
    EXPECT_EQ(offset().x, settled);
}

// The whole drag is 40 points, but only its last step of 10 decides about the glide, and that is
// too short to start one.
TEST_F(ScrollerTest, DragWhoseLastStepIsShortStopsOnTheFirstGlideFrame) {
    driver->press(engine::Vec2(500, 400));
    driver->move(engine::Vec2(470, 400));
    driver->move(engine::Vec2(460, 400));  // last step 10
    driver->release(engine::Vec2(460, 400));
    const engine::Vec2 at = offset();
    EXPECT_EQ(at, engine::Vec2(-540, -400));
    driver->step(10);
    EXPECT_EQ(offset(), at);
}

// Five even steps of 10 add up to 50, which the map follows exactly, from -500 to -550.
TEST_F(ScrollerTest, SlowDragFollowsTheFingerWithoutGliding) {
    driver->press(engine::Vec2(500, 400));
    for (int i = 1; i <= 5; ++i) driver->move(engine::Vec2(500 - 10.0f * i, 400));
    driver->release(engine::Vec2(450, 400));
    EXPECT_EQ(offset(), engine::Vec2(-550, -400));
    EXPECT_FALSE(view->isDragging());
    driver->step(10);
    EXPECT_EQ(offset(), engine::Vec2(-550, -400));
}

// Spreading the fingers from 100 to 400 asks for four times the zoom and stops at kMaxZoom.
// Closing them from 400 to 40 asks for a tenth and stops at 0.5, where the 2048-wide map just
// fills the 1024-wide window.
TEST_F(ScrollerTest, PinchClampsTheZoomAtBothEnds) {
    driver->pinch(engine::Vec2(512, 384), 100, 400, 8);
    EXPECT_FLOAT_EQ(view->getZoomScale(), FDScrollView::kMaxZoom);
    EXPECT_EQ(view->getGestureMode(), 0);  // every finger lifted
    driver->pinch(engine::Vec2(512, 384), 400, 40, 8);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1024.0f / 2048.0f);
}

// The starting finger distance is the divisor for the zoom. With both fingers on one point it is
// 0, so the later move must leave the zoom at 1 while the pinch mode stays on.
TEST_F(ScrollerTest, TwoFingersOnOnePointNeverDivideByZero) {
    driver->press(engine::Vec2(500, 400), 0);
    driver->press(engine::Vec2(500, 400), 1);
    EXPECT_EQ(view->getTouchLength(), 0);
    driver->move(engine::Vec2(520, 400), 0);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_EQ(view->getGestureMode(), 2);
}

TEST_F(ScrollerTest, AThirdFingerResetsTheGesture) {
    driver->press(engine::Vec2(500, 400), 0);
    driver->press(engine::Vec2(600, 400), 1);
    EXPECT_EQ(view->getTrackedTouchCount(), 2u);
    // The third finger empties the tracked set instead of joining it, so the count drops from 2 to
    // 0.
    driver->press(engine::Vec2(700, 400), 2);
    EXPECT_EQ(view->getTrackedTouchCount(), 0u);
    EXPECT_EQ(view->getGestureMode(), 0);
}

TEST_F(ScrollerTest, OffsetsAreClampedIntoTheLimits) {
    struct Case {
        engine::Vec2 asked;
        float zoom;
        engine::Vec2 expected;
    };
    // Limits: max (0, 0); min = view - map x zoom; where the scaled map is smaller, the minimum wins.
    const Case cases[] = {
        {{100, 100}, 1.0f, {0, 0}},
        {{-5000, -5000}, 1.0f, {1024 - 2048, 768 - 1536}},
        {{-300, -200}, 1.0f, {-300, -200}},
        {{-5000, 50}, 1.5f, {1024 - 3072, 0}},
        {{100, 100}, 0.4f, {1024 - 2048 * 0.4f, 768 - 1536 * 0.4f}},
    };
    for (const Case& c : cases) {
        // The zoom goes first because the limits depend on it. At 0.4 the map is 819.2 wide, so
        // the minimum is 1024 - 819.2 = 204.8, above the maximum of 0, and the offset becomes
        // positive.
        view->setZoomScale(c.zoom);
        view->setContentOffset(c.asked);
        EXPECT_NEAR(offset().x, c.expected.x, 0.01) << c.zoom;
        EXPECT_NEAR(offset().y, c.expected.y, 0.01) << c.zoom;
    }
}

TEST_F(HomeCityTest, BirdsWrapOnlyAfterLeavingTheSkyAndKeepTheirDirection) {
    buildMap();
    engine::Node* sky = engine::SceneReader::getComponentNode(sceneNode->getChildByTag(10012), "Sprite");
    ASSERT_NE(sky, nullptr);
    PersonsManager* birds = PersonsManager::getInstance();
    birds->setSkySize(engine::Size(300, 200));
    // Asking for 0 birds still yields one, as the next check shows.
    birds->createBirdsListAndAddToMap(0, sky);
    ASSERT_EQ(birds->getBirds().size(), 1u);
    engine::Armature* bird = birds->getBirds()[0];
    const int direction = birds->getDirections()[0];
    const float width = bird->boundingBox().size.width;
    bool wrapped = false;
    // Each update moves the bird 3 points, so 400 updates cover up to 1200, enough to cross the
    // 300-point sky and leave it.
    for (int i = 0; i < 400 && !wrapped; ++i) {
        const float before = bird->getPositionX();
        birds->update(1.0f / 60);
        const float after = bird->getPositionX();
        // A step against the flying direction can only be the jump back to the far side, because
        // normal steps always follow the direction.
        if ((after - before) * static_cast<float>(direction) < 0) {
            wrapped = true;
            // The previous frame's box had fully left the sky on the side it flew to.
            const float left = before + static_cast<float>(direction) * 3 - width / 2;
            // Here left is the box's left edge after this frame's 3-point step. A bird flying
            // right is gone once that edge passes 300; one flying left, once its right edge, left
            // + width, is below 0.
            if (direction > 0) {
                EXPECT_GT(left, 300);
                EXPECT_EQ(after, 0);
            } else {
                EXPECT_LT(left + width, 0);
                EXPECT_EQ(after, 300);
            }
        } else {
            EXPECT_FLOAT_EQ(after - before, 3.0f * static_cast<float>(direction));
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(birds->getDirections()[0], direction);
}

// The sky is only half a point high, so all five birds have to sit at height 0.
TEST_F(HomeCityTest, BirdsFlyAtHeightZeroUnderALowSky) {
    buildMap();
    engine::Node* sky = engine::SceneReader::getComponentNode(sceneNode->getChildByTag(10012), "Sprite");
    PersonsManager::getInstance()->setSkySize(engine::Size(300, 0.5f));
    PersonsManager::getInstance()->createBirdsListAndAddToMap(5, sky);
    ASSERT_EQ(PersonsManager::getInstance()->getBirds().size(), 5u);
    for (engine::Armature* b : PersonsManager::getInstance()->getBirds()) EXPECT_EQ(b->getPositionY(), 0);
}

// The bird tests above find the sky under tag 10012; camp 2's scene has no such node to hang birds
// on.
TEST_F(HomeCityTest, CampTwosHomeMapHasNoSky) {
    buildMap(2);
    EXPECT_EQ(sceneNode->getChildByTag(10012), nullptr);
}
