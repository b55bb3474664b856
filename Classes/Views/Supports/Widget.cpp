#include "Views/Supports/Widget.h"

void Widget::addTouchEventListener(engine::Ref* target, SEL_WidgetTouchEvent selector) {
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
