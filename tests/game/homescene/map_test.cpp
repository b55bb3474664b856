// The home map layer: touch routing, the scripted scroll, the zoom pause and the shake.

#include "HomeSceneFixture.h"
#include "Utils/GlobalHelpers.h"
#include "engine/Seams.h"

namespace homescene {
namespace {

// Checks how the home map layer handles touches, scripted scrolling, zooming and shaking. Touches
// go through the driver as a player's would, while the zoom and accelerometer callbacks are called
// on the layer directly. Scroll and pause lengths are counted in driver frames, and the shake's
// interval runs on a wall clock the test sets by hand. The layer is reached through a static
// pointer of the scene, so a test enters a city before touching it.
class HomeMapTest : public HomeSceneTest {
  protected:
    HomeMapLayer* layer() const { return HomeScene::_pHomeMapLayer; }
    // The building brought to the middle of the screen, and its centre there.
    engine::Vec2 screen(Building* b) const {
        // Although const, this scrolls the map. The returned point is good until the map moves
        // again.
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        FDScrollView* view = layer()->getScrollView();
        view->setContentOffset(engine::Vec2(visible.width / 2, visible.height / 2) - centre(b));
        return centre(b) + view->getContentOffset();
    }
    // A point of open ground on the screen, away from every building.
    engine::Vec2 ground() const { return engine::Vec2(5, 5); }
};

TEST_F(HomeMapTest, NinePointMoveIsATapAndOpensTheBuilding) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    const engine::Vec2 p = screen(building(30));
    driver->press(p);
    // Nine points on both axes, about 12.7 along the diagonal, still count as a finger that
    // wobbled and not as a drag.
    driver->move(p + engine::Vec2(9, 9));
    driver->release(p + engine::Vec2(9, 9));
    driver->step();
    EXPECT_EQ(curDialog(), kHomeBuildingInfoDialog);
    EXPECT_FALSE(layer()->isMapMoved());
}

TEST_F(HomeMapTest, DragFromABuildingScrollsTheMapAndOpensNothing) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    const engine::Vec2 before = layer()->getScrollView()->getContentOffset();
    const engine::Vec2 p = screen(building(30));
    driver->drag(p, p + engine::Vec2(80, 0));
    driver->step();
    EXPECT_NE(layer()->getScrollView()->getContentOffset().x, before.x);
    EXPECT_EQ(curDialog(), "");
    // The press had noted the building under the finger. The drag has to drop it, or the release
    // could still open its dialog.
    EXPECT_EQ(BuildingsManager::getInstance()->getTouchBeganBuilding(), nullptr);
    EXPECT_FALSE(layer()->isMapMoved()) << "the mark is cleared for the next tap";
}

TEST_F(HomeMapTest, ModalDialogAndSecondFingerKeepTheMapOut) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    const engine::Vec2 p = screen(building(30));
    home->showDialog(kActivityDialog);
    driver->step();
    // The tap lands where the building is, under the dialog. If it went through, the building's
    // dialog would be the current one.
    driver->tap(p);
    EXPECT_EQ(curDialog(), kActivityDialog);
    home->hideDialogWithNoDelay();
    driver->step();
    driver->press(p, 0);
    // The first finger rests on a building and never moves, which alone would be a tap. The second
    // finger makes it a gesture, so lifting both opens nothing.
    driver->press(p + engine::Vec2(200, 0), 1);
    EXPECT_EQ(layer()->getScrollView()->getTrackedTouchCount(), 2u);
    driver->release(1);
    driver->release(0);
    driver->step();
    EXPECT_EQ(curDialog(), "");
}

TEST_F(HomeMapTest, BuildingBeingPlacedKeepsItsPlaceAtTouchEnd) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    Building* b = building(30);
    BuildingsManager::getInstance()->setCurBuilding(b);
    b->setBuildingStatus(eBuildingStatus_create, false);
    const engine::Vec2 position = b->getPosition();
    // A tap on open ground is where a selected building might be let go or moved. One still being
    // created has to stay selected and in place.
    driver->tap(ground());
    driver->step();
    EXPECT_EQ(BuildingsManager::getInstance()->getCurBuilding(), b) << "the machine was not told";
    EXPECT_EQ(b->getPosition(), position);
}

TEST_F(HomeMapTest, ScriptedMoveStepsThreePointsAndClampsAtTheEdge) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)});
    FDScrollView* view = layer()->getScrollView();
    view->setContentOffset(engine::Vec2(-100, -100));
    layer()->MoveTo(-107, -100);
    int frames = 0;
    // From -100 to -107 at three points a frame the offset goes -103, -106, -107, the last step
    // cut short: three frames. The limit of ten keeps a scroll that never ends from hanging the
    // test.
    while (layer()->isMoving() && frames < 10) {
        driver->step();
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(static_cast<int>(view->getContentOffset().x), -107);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Both targets are out of range. On x the map stops where its right edge meets the screen's: a
    // 960 wide screen over a 2400 wide map gives -1440. On y, 50 is brought back to 0.
    layer()->MoveTo(-100000, 50);
    for (int i = 0; i < 2000 && layer()->isMoving(); ++i) driver->step();
    EXPECT_FALSE(layer()->isMoving());
    EXPECT_EQ(static_cast<int>(view->getContentOffset().x),
              static_cast<int>(visible.width - view->getContentSize().width));
    EXPECT_EQ(static_cast<int>(view->getContentOffset().y), 0);
}

TEST_F(HomeMapTest, ZoomPausesTouchesForEighteenFrames) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)});
    // The frame count expected below rests on this conversion, so a change of frame rate fails
    // here first.
    ASSERT_EQ(gTimeToFrames(0.3), 18);
    layer()->scrollViewDidZoom(layer()->getScrollView());
    EXPECT_FALSE(layer()->isTouchEnabled());
    int frames = 0;
    while (layer()->isZoomPaused() && frames < 40) {
        driver->step();
        ++frames;
    }
    EXPECT_EQ(frames, 19);  // 18 counted, the pause ends on the next
    EXPECT_TRUE(layer()->isTouchEnabled());
}

TEST_F(HomeMapTest, ShakeNeedsAChangeAboveTheThresholdAndMoreThanASecond) {
    connect();
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(20, eBuildingGold, 1, eBuildingStatus_output)});
    Building* mine = building(20);
    ASSERT_TRUE(waitFor(1501, 1));
    server->clearRecords();
    engine::WallClock::setFixedMs(1000000);
    auto collects = [&] { return received(CMD_COLLECT_RESOURCE).size(); };
    // The figures beside the samples are the squared change from the sample before: 1.2 squared is
    // 1.44, 1.3 squared is 1.69. The limit lies between them.
    layer()->didAccelerate({5, 5, 5, 0});              // the first sample only sets the reference
    layer()->didAccelerate({5, 5, 5 + 1.2, 0});        // 1.44: not a shake
    layer()->didAccelerate({5, 5, 5 + 1.2 + 1.3, 0});  // 1.69
    ASSERT_TRUE(server->waitReceived(CMD_COLLECT_RESOURCE, 1));
    // Put back to output so that the next shake finds something to collect.
    mine->setBuildingStatus(eBuildingStatus_output, false);
    // Time is compared in whole seconds: 1000 to 1001.5 counts as one, which is not more than one.
    // The next advance reaches 1002.5, which counts as two.
    engine::WallClock::advanceMs(1500);  // one whole second later: too soon
    layer()->didAccelerate({5, 5, 5, 0});
    engine::WallClock::advanceMs(1000);
    // The sample that came too soon still became the reference. Against its 5 the change is 2,
    // squared 4, a shake. Against the older 7.5 it would be 0.25 and nothing would be collected.
    layer()->didAccelerate({5, 5, 7, 0});
    ASSERT_TRUE(server->waitReceived(CMD_COLLECT_RESOURCE, 2));
    EXPECT_EQ(collects(), 2u);
}

}  // namespace
}  // namespace homescene
