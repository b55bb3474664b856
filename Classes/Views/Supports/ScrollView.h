#pragma once
// The lists of the dialogs: scroll view -> panel (its container) -> items.

#include "engine/ScrollView.h"

class ScrollView : public engine::ScrollView {
  public:
    // Offset (0, 0) at the end, which already tells the delegate once.
    static ScrollView* createScrollView(const engine::Size& viewSize, const engine::Size& contentSize,
                                        engine::ScrollViewDirection direction,
                                        engine::ScrollViewDelegate* delegate, engine::Node* container);
    ScrollView() = default;
};
