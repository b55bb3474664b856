#pragma once
// One channel's message list of the chat panel: a table view over ChatManager's list, newest at
// the top. The public list is also the one consumer of the pushed chat: it moves one message a
// frame from the connection into ChatManager.

#include "Views/Supports/Layer.h"
#include "engine/TableView.h"

class HomeTableView : public Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
  public:
    enum Kind { kPublic = 0, kCorps = 1 };
    static constexpr int kIconTag = 123;
    static constexpr int kNameTag = 11;
    static constexpr int kContentTag = 456;
    static constexpr float kCellWidth = 623;
    static constexpr float kCellHeight = 70;

    static HomeTableView* createwithLayout(const engine::Size& size, int kind);
    using Layer::init;
    virtual bool init(const engine::Size& size, int kind);

    int getKind() const { return kind; }
    engine::TableView* getTableView() const { return table; }

    engine::Size cellSizeForTable(engine::TableView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* view, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* view) override;

    void scrollViewDidScroll(engine::ScrollView* view) override {}
    void scrollViewDidZoom(engine::ScrollView* view) override {}

    void update(float dt) override;
    void onEnter() override;

    HomeTableView() = default;

  private:
    void drainOnePush();

    int kind = kPublic;
    engine::TableView* table = nullptr;
};
