/*
 * Remembers a target and a member function for each kind of touch event and calls them when a
 * control reports a phase. A phase goes to the general listener and then to the slot picked by its
 * type. The hit test at the end uses no widget state.
 */
#include "Views/Supports/Widget.h"

#include "engine/Node.h"

void Widget::addTouchEventListener(engine::Ref* target, SEL_WidgetTouchEvent selector) {
    // A second call replaces the first listener.
    touchTarget = target;
    touchSelector = selector;
}

void Widget::addPushEvent(engine::Ref* target, SEL_WidgetEvent selector) {
    pushSlot = {target, selector};
}
void Widget::addMoveEvent(engine::Ref* target, SEL_WidgetEvent selector) {
    moveSlot = {target, selector};
}
void Widget::addReleaseEvent(engine::Ref* target, SEL_WidgetEvent selector) {
    releaseSlot = {target, selector};
}
void Widget::addCancelEvent(engine::Ref* target, SEL_WidgetEvent selector) {
    cancelSlot = {target, selector};
}

void Widget::fire(const Slot& slot, engine::Ref* sender) {
    engine::Ref* t = slot.target.get();
    if (!t || !slot.selector) return;
    // The callback may drop the last reference to its own target, so this one holds it until the
    // call returns.
    engine::RefPtr<engine::Ref> keep(t);
    (t->*slot.selector)(sender);
}

void Widget::touchEvent(engine::Ref* sender, widgetTouchType type) {
    engine::Ref* t = touchTarget.get();
    if (!t || !touchSelector) return;
    engine::RefPtr<engine::Ref> keep(t);
    (t->*touchSelector)(sender, type);
}

void Widget::pushEvent(engine::Ref* sender) {
    fire(pushSlot, sender);
}
void Widget::moveEvent(engine::Ref* sender) {
    fire(moveSlot, sender);
}
void Widget::releaseEvent(engine::Ref* sender) {
    fire(releaseSlot, sender);
}
void Widget::cancelEvent(engine::Ref* sender) {
    fire(cancelSlot, sender);
}

void Widget::firePhase(engine::Ref* sender, widgetTouchType type) {
    engine::RefPtr<engine::Ref> keep(sender);
    touchEvent(sender, type);
    // Slots are read after the listener has run, so one it has just replaced already counts for
    // this phase.
    switch (type) {
        case eWidgetTouchBegan:
            pushEvent(sender);
            break;
        case eWidgetTouchMoved:
            moveEvent(sender);
            break;
        case eWidgetTouchEnded:
            releaseEvent(sender);
            break;
        case eWidgetTouchCancelled:
            cancelEvent(sender);
            break;
    }
}

bool widgetContains(const engine::Node* node, const engine::Vec2& world) {
    if (!node) return false;
    const engine::Size s = node->getContentSize();
    // Node space undoes scaling: at scale 2, a point 150 world units from the left edge of a node
    // 100 wide becomes x 75, inside.
    return engine::Rect(0, 0, s.width, s.height).containsPoint(node->convertToNodeSpace(world));
}
