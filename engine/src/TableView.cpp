/*
 * Shows a long list in a scroll view while keeping cell nodes only for the indices in view. The
 * data source supplies the count and sizes, which become a table of running positions; the content
 * size, the index lookups and the layout all read that table, so it must be rebuilt first. Each
 * scroll runs the layout, which moves cells that left the window from used_ to freed_ and asks the
 * data source for those that came in. The data source can take cells back out of freed_ instead of
 * creating new ones. Touches go through the base class first and are then turned into highlight
 * and tap calls on the delegate.
 */
#include "engine/TableView.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace engine {

namespace {
// 2^20, or 1,048,576 cells; the test in updateCellPositions still accepts exactly this many.
constexpr unsigned kMaxCells = 1u << 20;
}  // namespace

TableViewCell* TableViewCell::create() {
    return makeAutoreleased<TableViewCell>();
}

TableView::~TableView() = default;

// The positions must be computed before the content size, which is read from their last entry. A
// null data source is accepted and gives an empty table.
TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* t = makeAutoreleased<TableView>();
    if (!t->initWithViewSize(dataSource, size, container)) return nullptr;
    t->updateCellPositions();
    t->updateContentSize();
    return t;
}

bool TableView::initWithViewSize(TableViewDataSource* dataSource, const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) return false;
    dataSource_ = dataSource;
    direction_ = ScrollViewDirection::VERTICAL;
    fillOrder_ = TableViewVerticalFillOrder::BOTTOM_UP;
    return true;
}

// Kept twice: here for the cell callbacks and in the base class for its own.
void TableView::setDelegate(TableViewDelegate* d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(d);
}

// Cells in use sit where the old order put them, so a change has to place them anew.
void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (fillOrder_ == order) return;
    fillOrder_ = order;
    if (!used_.empty()) reloadData();
}

void TableView::updateCellPositions() {
    cellCount_ = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    // A count of -1 arrives here as about four billion; no list is that long, and laying it out
    // would exhaust the memory.
    if (cellCount_ > kMaxCells) {
        log("TableView: data source reports " + std::to_string(cellCount_) + " cells; shown as none");
        cellCount_ = 0;
    }
    // One entry more than there are cells: entry i is where cell i starts and the last is the
    // total length. Sizes 40, 60 and 50 give 0, 40, 100, 150, so the extent of any cell is the
    // difference of two neighbours.
    positions_.assign(cellCount_ + 1, 0.0f);
    float at = 0;
    for (unsigned i = 0; i < cellCount_; ++i) {
        positions_[i] = at;
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        at += vertical() ? s.height : s.width;
    }
    positions_[cellCount_] = at;
}

// Also moves the view back to the start of the list. In TOP_DOWN order index 0 lies at the high-y
// end of the content, so the start is the minimum offset; otherwise it lies at the origin.
void TableView::updateContentSize() {
    const float total = positions_.empty() ? 0 : positions_.back();
    Size size = vertical() ? Size(viewSize_.width, total) : Size(total, viewSize_.height);
    ScrollView::setContentSize(size);
    if (vertical() && fillOrder_ == TableViewVerticalFillOrder::TOP_DOWN) {
        setContentOffset(minContainerOffset(), false);
    } else {
        setContentOffset(Vec2(0, 0), false);
    }
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx >= positions_.size()) return Vec2(0, 0);
    if (!vertical()) return Vec2(positions_[idx], 0);
    float y = positions_[idx];
    if (fillOrder_ == TableViewVerticalFillOrder::TOP_DOWN) {
        // TOP_DOWN mirrors the position, and the cell's own height comes off too because the
        // result is its lower edge. With sizes 40, 60 and 50, cell 0 lands at 150 - 0 - 40 = 110
        // and cell 2 at 150 - 100 - 50 = 0. The index one past the last cell has no height.
        float h = idx + 1 < positions_.size() ? positions_[idx + 1] - positions_[idx] : 0;
        y = getContentSize().height - y - h;
    }
    return Vec2(0, y);
}

// The reverse of offsetFromIndex for a point in container space; -1 means that it lies before or
// beyond the cells.
int TableView::rawIndexFromOffset(Vec2 offset) const {
    float along = vertical() ? offset.y : offset.x;
    if (vertical() && fillOrder_ == TableViewVerticalFillOrder::TOP_DOWN)
        along = getContentSize().height - along;
    if (cellCount_ == 0 || along < 0 || along > positions_.back()) return -1;
    // Finds the first start beyond the point and steps back one. With starts 0, 40, 100 and end
    // 150, 40 belongs to cell 1, as a shared edge goes to the later cell. At exactly 150 the step
    // back gives 3, which the clamp turns into cell 2.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), along);
    int idx = static_cast<int>(it - positions_.begin()) - 1;
    return std::clamp(idx, 0, static_cast<int>(cellCount_) - 1);
}

int TableView::indexFromOffset(Vec2 offset) const {
    return rawIndexFromOffset(offset);
}

// Hands out the cell that has waited longest, or null when none is free, in which case the data
// source has to create one.
TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freed_.front();
    freed_.erase(freed_.begin());
    // The caller owns it now as if created: hand it to the pool like create() would.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

// Null for any index without a live cell, which is the normal state of those out of view.
TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    auto it = used_.find(idx);
    return it == used_.end() ? nullptr : it->second.get();
}

// Takes a cell out of use and offers it for reuse. The local reference keeps it alive once used_
// lets go, and the delegate is told while the cell is still registered. The erase needs the cell's
// index, so it has to come before reset. Since used_ shrinks here, callers loop over a copy of it.
void TableView::recycle(TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    used_.erase(static_cast<unsigned>(cell->getIdx()));
    freed_.push_back(keep);
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

// With the anchor at (0, 0) the position is the cell's lower left corner, which is what
// offsetFromIndex returns. The index stored here is the one recycle later uses to find the entry
// in used_.
void TableView::place(TableViewCell* cell, unsigned idx) {
    cell->setAnchorPoint(Vec2(0, 0));
    cell->ignoreAnchorPointForPosition(false);
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(static_cast<int>(idx));
}

void TableView::updateCellAtIndex(unsigned idx) {
    if (!dataSource_ || idx >= cellCount_) return;
    // Recycled before the data source is asked, so that the source can get this same cell back
    // from dequeueCell.
    if (TableViewCell* old = cellAtIndex(idx)) recycle(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // The data source may decline; the index then stays empty and is asked for again at the next
    // layout that has it in view.
    if (!cell) return;
    RefPtr<TableViewCell> keep(cell);
    // A cell handed back from the free list must not stay there.
    freed_.erase(
        std::remove_if(freed_.begin(), freed_.end(), [cell](const auto& c) { return c.get() == cell; }),
        freed_.end());
    place(cell, idx);
    used_[idx] = keep;
    if (cell->getParent() != container_) {
        // Detached without cleanup because the cell is only changing parents.
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
}

// A new cell shifts all those after it, so the whole table is laid out again. The data source must
// already report the new count, since reloadData asks for it.
void TableView::insertCellAtIndex(unsigned idx) {
    reloadData();
    (void)idx;
}
void TableView::removeCellAtIndex(unsigned idx) {
    reloadData();
    (void)idx;
}

// The order matters: recycling first fills the free list that the final layout draws on, and the
// layout needs fresh positions and the reset scroll offset.
void TableView::reloadData() {
    for (auto& [idx, cell] : std::map<unsigned, RefPtr<TableViewCell>>(used_)) recycle(cell.get());
    used_.clear();
    updateCellPositions();
    updateContentSize();
    layoutCells();
}

void TableView::layoutCells() {
    // Data source and delegate callbacks made during a layout can scroll the table and so lead
    // back here through didScroll; the flag stops that nested run from changing used_ in the
    // middle of this one.
    if (!dataSource_ || !container_ || layingOut_) return;
    layingOut_ = true;
    if (cellCount_ == 0) {
        for (auto& [idx, cell] : std::map<unsigned, RefPtr<TableViewCell>>(used_)) recycle(cell.get());
        layingOut_ = false;
        return;
    }
    // A zoom of 0 would make the divisions below meaningless, so it counts as 1.
    const float scale = getZoomScale() == 0 ? 1.0f : getZoomScale();
    // The view's window in container space; a cell is in view when some of it lies inside.
    Vec2 lo = (Vec2(0, 0) - getContentOffset()) / scale;
    // At offset -100 with a 200-high view, the window is 100 to 300 at scale 1 and 50 to 150 at
    // scale 2.
    Vec2 hi = lo + Vec2(viewSize_.width, viewSize_.height) / scale;
    const float wLo = vertical() ? lo.y : lo.x;
    const float wHi = vertical() ? hi.y : hi.x;
    // An empty range to start with: if no cell is in view, every index is greater than b and gets
    // recycled, and the filling loop does not run.
    int a = -1, b = -2;
    for (unsigned i = 0; i < cellCount_; ++i) {
        float from = vertical() ? offsetFromIndex(i).y : offsetFromIndex(i).x;
        float to = from + (positions_[i + 1] - positions_[i]);
        // Strict on both sides, so a cell that only touches the window's edge is not in view.
        if (to > wLo && from < wHi) {
            if (a < 0) a = static_cast<int>(i);
            a = std::min(a, static_cast<int>(i));
            b = std::max(b, static_cast<int>(i));
        }
    }
    // Runs before the filling loop so that cells which just left the window can serve the ones
    // coming in.
    for (auto& [idx, cell] : std::map<unsigned, RefPtr<TableViewCell>>(used_)) {
        if (static_cast<int>(idx) < a || static_cast<int>(idx) > b) recycle(cell.get());
    }
    for (int i = a; i <= b; ++i) {
        // Cells already in place are left alone, so a small scroll costs the data source few or no
        // calls.
        if (!cellAtIndex(static_cast<unsigned>(i))) updateCellAtIndex(static_cast<unsigned>(i));
    }
    layingOut_ = false;
}

void TableView::didScroll() {
    layoutCells();
    ScrollView::didScroll();
}

std::vector<int> TableView::getIndicesInUse() const {
    std::vector<int> out;
    for (const auto& [idx, cell] : used_) out.push_back(static_cast<int>(idx));
    return out;
}

bool TableView::touchBegan(Touch* touch) {
    bool claimed = ScrollView::touchBegan(touch);
    if (!claimed) return false;
    touchedCell_ = nullptr;
    if (touches_.size() == 1) {
        // Cell positions are in container space, so the touch is converted to it before the
        // lookup.
        int idx = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        if (idx >= 0) {
            if (TableViewCell* cell = cellAtIndex(static_cast<unsigned>(idx))) {
                touchedCell_ = cell;
                if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell);
            }
        }
    }
    return true;
}

void TableView::touchMoved(Touch* touch) {
    ScrollView::touchMoved(touch);
    // Once the touch has become a drag it can no longer be a tap: the highlight is taken back, and
    // with touchedCell_ cleared touchEnded reports nothing.
    if (touchMoved_) {
        if (TableViewCell* cell = touchedCell_.get(); cell && tableDelegate_)
            tableDelegate_->tableCellUnhighlight(this, cell);
        touchedCell_ = nullptr;
    }
}

void TableView::touchEnded(Touch* touch) {
    if (TableViewCell* cell = touchedCell_.get()) {
        // The tap handler may reload the table or drop it altogether; these two references keep
        // cell and table alive until this method is done.
        RefPtr<TableViewCell> keep(cell);
        RefPtr<TableView> self(this);
        // A tap counts only when the finger lifts inside the view.
        if (getViewRect().containsPoint(touch->getLocation()) && tableDelegate_) {
            tableDelegate_->tableCellUnhighlight(this, cell);
            tableDelegate_->tableCellTouched(this, cell);
        }
        touchedCell_ = nullptr;
    }
    ScrollView::touchEnded(touch);
}

// Takes back the highlight without reporting a tap.
void TableView::touchCancelled(Touch* touch) {
    if (TableViewCell* cell = touchedCell_.get(); cell && tableDelegate_)
        tableDelegate_->tableCellUnhighlight(this, cell);
    touchedCell_ = nullptr;
    ScrollView::touchCancelled(touch);
}

}  // namespace engine
