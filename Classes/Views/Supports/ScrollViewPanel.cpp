/*
 * Makes the node that holds a list's rows, at the origin or with the engine's defaults, and
 * ignores a null row when adding.
 */
#include "Views/Supports/ScrollViewPanel.h"

#include "Views/Supports/ScrollViewItem.h"

using namespace engine;

ScrollViewPanel* ScrollViewPanel::createScrollViewPanel() {
    auto* p = makeAutoreleased<ScrollViewPanel>();
    p->setAnchorPoint(Vec2(0, 0));
    p->setPosition(Vec2(0, 0));
    return p;
}

ScrollViewPanel* ScrollViewPanel::create() {
    return makeAutoreleased<ScrollViewPanel>();
}

void ScrollViewPanel::addItem(ScrollViewItem* item) {
    if (item) addChild(item);
}
