#pragma once
// Container of a list's items; the scroll view's container.

#include "engine/Node.h"

class ScrollViewItem;

class ScrollViewPanel : public engine::Node {
  public:
    // Anchor and position (0, 0).
    static ScrollViewPanel* createScrollViewPanel();
    static ScrollViewPanel* create();
    void addItem(ScrollViewItem* item);
    ScrollViewPanel() = default;
};
