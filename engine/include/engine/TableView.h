#pragma once
// Table view: a scroll view whose container holds only the cells that are in view. Cells come from
// the data source; cells scrolled out of view are kept for dequeueCell() instead of being freed.
// Vertical tables fill top down (index 0 at the top) or bottom up.

#include <map>
#include <vector>

#include "engine/ScrollView.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    // -1 while the cell is not in use.
    int getIdx() const { return idx_; }
    void setIdx(int idx) { idx_ = idx; }
    virtual void reset() { idx_ = -1; }
    TableViewCell() = default;

  private:
    int idx_ = -1;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual Size cellSizeForTable(TableView* table) { return Size(0, 0); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned idx) { return cellSizeForTable(table); }
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
  public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

enum class TableViewVerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP = 1 };

class TableView : public ScrollView {
  public:
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);
    using ScrollView::initWithViewSize;
    virtual bool initWithViewSize(TableViewDataSource* dataSource, const Size& size, Node* container);

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    // Also the scroll delegate.
    void setDelegate(TableViewDelegate* d);
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Recycles every cell, asks the count and sizes again, scrolls to the start and refills.
    void reloadData();
    // A free cell for reuse, or null when there is none.
    TableViewCell* dequeueCell();
    // The cell in use at idx, or null when it is not in view.
    TableViewCell* cellAtIndex(unsigned idx) const;
    void updateCellAtIndex(unsigned idx);
    void insertCellAtIndex(unsigned idx);
    void removeCellAtIndex(unsigned idx);

    // The cell's origin in container space.
    Vec2 offsetFromIndex(unsigned idx) const;
    // Index of the cell under a container-space point, or -1.
    int indexFromOffset(Vec2 offset) const;
    std::vector<int> getIndicesInUse() const;
    std::size_t getFreeCellCount() const { return freed_.size(); }
    unsigned getCellCount() const { return cellCount_; }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

    TableView() = default;
    ~TableView() override;

  protected:
    void didScroll() override;

  private:
    void updateCellPositions();
    void updateContentSize();
    void layoutCells();
    void recycle(TableViewCell* cell);
    void place(TableViewCell* cell, unsigned idx);
    int rawIndexFromOffset(Vec2 offset) const;
    bool vertical() const { return direction_ != ScrollViewDirection::HORIZONTAL; }

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewVerticalFillOrder fillOrder_ = TableViewVerticalFillOrder::BOTTOM_UP;
    std::vector<float> positions_;  // start of each cell along the scroll axis, plus the end
    std::map<unsigned, RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> freed_;
    unsigned cellCount_ = 0;
    WeakRef<TableViewCell> touchedCell_;
    bool layingOut_ = false;
};

}  // namespace engine
