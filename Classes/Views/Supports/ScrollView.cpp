/*
 * Builds an autoreleased list view around the caller's container, or hands back null when the
 * engine's initialiser refuses.
 */
#include "Views/Supports/ScrollView.h"

using namespace engine;

::ScrollView* ::ScrollView::createScrollView(const Size& viewSize, const Size& contentSize,
                                             ScrollViewDirection direction, ScrollViewDelegate* delegate,
                                             Node* container) {
    auto* view = new ::ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->setContentSize(contentSize);
    view->setDirection(direction);
    view->setDelegate(delegate);
    // Comes after setDelegate, so the delegate hears of this first offset.
    view->setContentOffset(Vec2(0, 0), false);
    return view;
}
