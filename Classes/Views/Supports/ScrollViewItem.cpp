/*
 * Turns touches on a list row into began, moved, ended and cancelled callbacks, with a slight
 * shrink while the row is held. onEnter registers the row with the touch dispatcher and onExit
 * removes it. A touch must lie in both the row and the list's viewport, at the start and again on
 * release, when the list must also not have scrolled. The pressed flag links the two ends:
 * cancelTouch clears it, so a later release fires no tap.
 */
#include "Views/Supports/ScrollViewItem.h"

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

namespace {
template <class F>
ScrollViewItem* makeItem(F initialise) {
    auto* item = new ScrollViewItem();
    if (!initialise(item)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}
}  // namespace

ScrollViewItem* ScrollViewItem::createScrollViewItemWithFrameName(const char* frame, const Vec2& p) {
    if (!frame) return nullptr;
    ScrollViewItem* item = makeItem([&](ScrollViewItem* i) { return i->initWithSpriteFrameName(frame); });
    if (item) {
        const Size s = item->getContentSize();
        // The sprite is placed by its centre, so half the size is added: a 100 x 40 frame at (10,
        // 20) gets position (60, 40).
        item->setPosition(Vec2(p.x + s.width / 2, p.y + s.height / 2));
    }
    return item;
}

ScrollViewItem* ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(const char* frame,
                                                                                const Vec2& p) {
    if (!frame) return nullptr;
    ScrollViewItem* item = makeItem([&](ScrollViewItem* i) { return i->initWithSpriteFrameName(frame); });
    if (item) item->setPosition(p);
    return item;
}

ScrollViewItem* ScrollViewItem::create() {
    return makeItem([](ScrollViewItem* i) { return i->engine::Sprite::init(); });
}

void ScrollViewItem::addTouchDelegate(int priority) {
    touchPriority = priority;
    swallows = true;
    // Outside a running scene the stored values are enough, since onEnter registers with them. A
    // running row is removed first so that it is not registered twice.
    if (!isRunning()) return;
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    dispatcher->removeDelegate(this);
    dispatcher->addTargetedDelegate(this, touchPriority, swallows);
}

void ScrollViewItem::onEnter() {
    engine::Sprite::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority, swallows);
}

void ScrollViewItem::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    engine::Sprite::onExit();
}

engine::ScrollView* ScrollViewItem::scrollView() const {
    Node* panel = getParent();
    // Goes up two levels, row to panel to list; a row placed anywhere else gives null and so
    // accepts no touch.
    return panel ? dynamic_cast<engine::ScrollView*>(panel->getParent()) : nullptr;
}

bool ScrollViewItem::acceptsAt(const Vec2& world) const {
    engine::ScrollView* view = scrollView();
    Node* viewParent = view ? view->getParent() : nullptr;
    if (!viewParent) return false;
    if (!widgetContains(this, world)) return false;
    // The viewport is in the coordinates of the list's parent, hence the conversion of the world
    // point below.
    const Rect viewport(view->getPosition(), view->getViewSize());
    if (!viewport.containsPoint(viewParent->convertToNodeSpace(world))) return false;
    return view->isVisible() && viewParent->isVisible();
}

void ScrollViewItem::scaleTo(float s) {
    runAction(EaseInOut::create(ScaleTo::create(0.05f, s), 0.7f));
}

bool ScrollViewItem::touchBegan(Touch* touch) {
    if (!enabled) return false;
    if (!acceptsAt(touch->getLocation())) return false;
    // A callback may drop the last reference to the row; this one keeps it alive until the method
    // returns.
    RefPtr<ScrollViewItem> keep(this);
    stopAllActions();
    scaleTo(0.95f);
    firePhase(this, eWidgetTouchBegan);
    pressed = true;
    return true;
}

void ScrollViewItem::touchMoved(Touch*) {
    firePhase(this, eWidgetTouchMoved);
}

void ScrollViewItem::touchEnded(Touch* touch) {
    RefPtr<ScrollViewItem> keep(this);
    scaleTo(1.0f);
    engine::ScrollView* view = scrollView();
    if (view) {
        const Vec2 d = view->getScrollDistance();
        // The cast drops fractions: a drift of 0.9 still counts as a tap, 1.0 does not.
        if (static_cast<int>(d.x) != 0 || static_cast<int>(d.y) != 0) return;
    }
    if (!pressed) return;
    if (!acceptsAt(touch->getLocation())) return;
    firePhase(this, eWidgetTouchEnded);
    pressed = false;
}

void ScrollViewItem::touchCancelled(Touch*) {
    cancelTouch();
}

void ScrollViewItem::cancelTouch() {
    RefPtr<ScrollViewItem> keep(this);
    scaleTo(1.0f);
    firePhase(this, eWidgetTouchCancelled);
    pressed = false;
}
