/*
 * Runs a clipped, scrolling list of rows and checks which touches become a tap, a scroll or
 * nothing. The fixture fills a panel with four rows, wraps it in a ScrollView and adds that to a
 * layer in the scene. All rows report to one shared ItemListener, so the tests read its totals
 * rather than asking a row. Creating the view already sends a cancel to the rows, which is why
 * tests that compare exact phases clear the record first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Views/Supports/Layer.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "WidgetsFixture.h"

using namespace widgets_test;

namespace {

class ItemListener : public engine::Node {
  public:
    static ItemListener* create() { return engine::makeAutoreleased<ItemListener>(); }
    void onTouch(engine::Ref*, widgetTouchType t) { phases.push_back(t); }
    void onRelease(engine::Ref*) { ++releases; }
    // Counts one kind of phase, so that a test can ignore the cancels left by the set-up.
    int count(widgetTouchType t) const {
        int n = 0;
        for (int p : phases) n += p == t;
        return n;
    }
    std::vector<int> phases;
    int releases = 0;
};

class ListLayer : public Layer {
  public:
    static ListLayer* create() {
        auto* l = engine::makeAutoreleased<ListLayer>();
        l->init("ListLayer");
        return l;
    }
};

// A 300 x 200 viewport at (100, 100) over a 400-point column of 280 x 60 rows at local y 0, 70,
// 170 and 250: rows 0 and 1 are wholly visible, row 2 (170 to 230) straddles the top edge and
// row 3 is out of sight.
class ScrollListTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        layer = ListLayer::create();
        scene->addLayer(layer, 0);
        listener = ItemListener::create();
        scene->addChild(listener);
        panel = ScrollViewPanel::createScrollViewPanel();
        // The rows go into the panel before the view exists; the cancel each of them gets when the
        // view is created depends on that order.
        for (float y : {0.0f, 70.0f, 170.0f, 250.0f}) addRow(engine::Vec2(10, y));
        view = ScrollView::createScrollView(engine::Size(300, 200), engine::Size(300, 400),
                                            engine::ScrollViewDirection::VERTICAL, layer, panel);
        view->setPosition(engine::Vec2(100, 100));
        layer->addChild(view);
        driver.step();
    }

    // Takes the row's lower left corner in panel coordinates. The pointer kept in rows is for
    // access by index, while the panel is the row's parent.
    ScrollViewItem* addRow(const engine::Vec2& corner) {
        ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName("test/item.png", corner);
        item->addTouchEventListener(listener, &ItemListener::onTouch);
        item->addReleaseEvent(listener, &ItemListener::onRelease);
        panel->addItem(item);
        rows.push_back(item);
        return item;
    }

    // World point inside row 0 or 1 (with the list at its start offset).
    engine::Vec2 rowPoint(int i) const { return engine::Vec2(250, 100 + 70.0f * i + 30); }

    ListLayer* layer = nullptr;
    ItemListener* listener = nullptr;
    ScrollViewPanel* panel = nullptr;
    ScrollView* view = nullptr;
    std::vector<ScrollViewItem*> rows;
};

TEST_F(ScrollListTest, CreatingTheViewCancelsEveryRowOnce) {
    EXPECT_EQ(listener->count(eWidgetTouchCancelled), static_cast<int>(rows.size()));
    EXPECT_EQ(rows[0]->getParent(), panel);
    EXPECT_EQ(panel->getParent(), view);
    // The item was given its corner (10, 0) but reports its centre: 10 + 280 / 2 = 150 and 60 / 2
    // = 30.
    EXPECT_EQ(rows[0]->getPosition(), engine::Vec2(150, 30));
}

TEST_F(ScrollListTest, TapSelectsTheRow) {
    listener->phases.clear();
    driver.press(rowPoint(1));
    driver.advance(0.1);
    // A held row shrinks to 0.95 and must be back at 1 after the release.
    EXPECT_NEAR(rows[1]->getScale(), 0.95f, 1e-4);
    driver.release(rowPoint(1));
    driver.advance(0.1);
    EXPECT_EQ(listener->releases, 1);
    EXPECT_EQ(listener->phases, (std::vector<int>{eWidgetTouchBegan, eWidgetTouchEnded}));
    EXPECT_FLOAT_EQ(rows[1]->getScale(), 1.0f);
}

TEST_F(ScrollListTest, DragAndReleaseOnTheRowIsNoTap) {
    const engine::Vec2 from = rowPoint(1);
    // The list follows the finger, so the finger can still be over the same row when it lifts. The
    // movement alone has to rule out the tap.
    const engine::Vec2 to = from - engine::Vec2(0, 30);
    driver.drag(from, to, 5);
    EXPECT_EQ(listener->releases, 0);
    EXPECT_LT(view->getContentOffset().y, 0);
    EXPECT_EQ(listener->count(eWidgetTouchEnded), 0);
}

TEST_F(ScrollListTest, RowsOutsideTheViewportOrDisabledReportNothing) {
    listener->phases.clear();
    // The part of the straddling row above the viewport's top edge (world y 300).
    driver.tap(engine::Vec2(250, 320));
    // A row wholly out of sight.
    driver.tap(engine::Vec2(250, 380));
    // A disabled row must not even shrink when pressed, hence the scale check while the finger is
    // still down.
    rows[0]->setEnabled(false);
    driver.press(rowPoint(0));
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(rows[0]->getScale(), 1.0f);
    driver.release(rowPoint(0));
    EXPECT_TRUE(listener->phases.empty());
    EXPECT_EQ(listener->releases, 0);
    // The visible part of the straddling row still takes a tap.
    driver.tap(engine::Vec2(250, 285));
    EXPECT_EQ(listener->releases, 1);
}

TEST_F(ScrollListTest, HiddenListTakesNoTap) {
    view->setVisible(false);
    driver.tap(rowPoint(1));
    // Now the view itself is visible but its layer is not, so rows must take hidden ancestors into
    // account too.
    layer->setVisible(false);
    view->setVisible(true);
    driver.tap(rowPoint(1));
    EXPECT_EQ(listener->releases, 0);
}

TEST_F(ScrollListTest, SwallowingRowHidesTheTouchFromTheList) {
    // The row gets a touch registration of its own at priority -500 and takes the touch before the
    // list does. The same drag does scroll the list in DragAndReleaseOnTheRowIsNoTap.
    rows[1]->addTouchDelegate(-500);
    driver.drag(rowPoint(1), rowPoint(1) - engine::Vec2(0, 30), 5);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
}

}  // namespace
