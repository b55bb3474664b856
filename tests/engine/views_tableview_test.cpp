/*
 * Drives a scrolling table of numbered rows with simulated touches and checks which rows have
 * cells, where they sit and how many cells were made. Rows is both data source and delegate: the
 * table asks it for the count and the cells, and reports taps back into touched. The view is 120
 * points high, so three 40-point rows fill it. The tests then scroll, tap, or change the count and
 * call reloadData before looking again.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/TableView.h"
#include "views_support.h"

namespace {

using engine::TableView;
using engine::TableViewCell;
using views_test::ViewsTest;

// A list of numbered rows, 100 x 40 each, that counts how often it had to make a cell.
struct Rows : engine::TableViewDataSource, engine::TableViewDelegate {
    unsigned count = 20;
    int created = 0;
    std::vector<int> touched;
    engine::Size cellSizeForTable(TableView*) override { return engine::Size(100, 40); }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        // A null result means no used cell is waiting, and only then is one made. Its label gets
        // tag 1, by which later code finds it.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            cell->addChild(engine::LabelTTF::create("", "Arial", 20), 0, 1);
            ++created;
        }
        // Done for reused cells too, since they still carry the number of their former row.
        static_cast<engine::LabelTTF*>(cell->getChildByTag(1))->setString(std::to_string(idx));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
};

class TableViewTest : public ViewsTest {
  protected:
    // The table covers x 100 to 200 and y 100 to 220 of the scene; the touch points in the tests
    // depend on that.
    TableView* makeTable(engine::TableViewVerticalFillOrder order) {
        TableView* t = TableView::create(&rows, engine::Size(100, 120));
        t->setDelegate(&rows);
        t->setVerticalFillOrder(order);
        t->setPosition(100, 100);
        scene->addChild(t);
        t->reloadData();
        return t;
    }
    static std::set<int> inUse(TableView* t) {
        auto v = t->getIndicesInUse();
        return {v.begin(), v.end()};
    }
    static std::string text(TableView* t, unsigned idx) {
        TableViewCell* c = t->cellAtIndex(idx);
        return c ? static_cast<engine::LabelTTF*>(c->getChildByTag(1))->getString() : "<none>";
    }
    Rows rows;
};

TEST_F(TableViewTest, TopDownTableShowsIndexZeroAtTheTopAndReusesCellsWhenScrolled) {
    TableView* t = makeTable(engine::TableViewVerticalFillOrder::TOP_DOWN);
    EXPECT_EQ(inUse(t), (std::set<int>{0, 1, 2}));
    // Index 0 sits at the top of the 800-point container.
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), engine::Vec2(0, 760));
    // 20 rows of 40 make 800 points, so index 2 starts at 800 - 3 * 40 = 680.
    EXPECT_EQ(t->cellAtIndex(2)->getPosition(), engine::Vec2(0, 680));
    const int madeForFirstScreen = rows.created;
    EXPECT_EQ(madeForFirstScreen, 3);

    // Drag up by 200 points: rows 5 to 7 come into view using the cells that left.
    driver->drag(engine::Vec2(150, 110), engine::Vec2(150, 210), 5);
    // Stops the glide after the release, which would move the offset beyond the 100 points
    // dragged.
    t->unschedule(engine::schedule_fn(&engine::ScrollView::deaccelerateScrolling));
    driver->drag(engine::Vec2(150, 110), engine::Vec2(150, 210), 5);
    t->unschedule(engine::schedule_fn(&engine::ScrollView::deaccelerateScrolling));
    // The top is at 120 - 800 = -680. At -480 the view shows container heights 480 to 600, which
    // are rows 5 (at 560) to 7 (at 480).
    EXPECT_EQ(t->getContentOffset().y, -680 + 200);
    EXPECT_EQ(inUse(t), (std::set<int>{5, 6, 7}));
    EXPECT_EQ(rows.created, madeForFirstScreen + 1);  // one extra while a fourth row peeked in
    EXPECT_EQ(text(t, 6), "6");
    EXPECT_EQ(t->getContainer()->getChildrenCount(), 3u);
}

TEST_F(TableViewTest, BottomUpFillAndReloadAfterTheCountChanges) {
    TableView* t = makeTable(engine::TableViewVerticalFillOrder::BOTTOM_UP);
    EXPECT_EQ(t->cellAtIndex(0)->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(inUse(t), (std::set<int>{0, 1, 2}));
    rows.count = 2;
    t->reloadData();
    EXPECT_EQ(inUse(t), (std::set<int>{0, 1}));
    // Three cells were made for the first layout and two are in use, which leaves one.
    EXPECT_EQ(t->getFreeCellCount(), 1u);
    rows.count = 0;
    t->reloadData();
    EXPECT_TRUE(t->getIndicesInUse().empty());
    EXPECT_EQ(t->getContentSize().height, 0);

    // A count of -1 from the data source shows an empty list instead of laying out billions of rows.
    engine::LogCapture logs;
    rows.count = static_cast<unsigned>(-1);
    t->reloadData();
    EXPECT_TRUE(t->getIndicesInUse().empty());
    EXPECT_TRUE(logs.contains("TableView"));
}

TEST_F(TableViewTest, TapTouchesTheCellUnderTheFingerButADragDoesNot) {
    TableView* t = makeTable(engine::TableViewVerticalFillOrder::TOP_DOWN);
    driver->tap(engine::Vec2(150, 210));  // top row of the view: index 0
    driver->tap(engine::Vec2(150, 130));  // bottom row: index 2
    // Moves 40 points, one row, so the list scrolls and touched gains no third entry.
    driver->drag(engine::Vec2(150, 130), engine::Vec2(150, 170), 4);
    EXPECT_EQ(rows.touched, (std::vector<int>{0, 2}));
    EXPECT_NE(t->getContentOffset().y, -680);
}

}  // namespace
