/*
 * Shows a larger container node through a fixed view and lets touches drag, fling and pinch it.
 * Scrolling means moving the container: its position is the content offset, from zero down to view
 * size minus scaled content size. One finger drags through setContentOffset, and lifting it starts
 * a scheduled glide that ends by bringing the container back into range; two fingers zoom around
 * their midpoint. The delegate is told of each step through didScroll. The insets are cached, so
 * changes of size, scale or container made here refresh them with updateInset.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace engine {

namespace {
constexpr float kAnimatedScrollDuration = 0.15f;
constexpr float kDecelerateRate = 0.95f;
constexpr float kDecelerateStop = 0.8f;
// Marks the scroll action on the container so that a new animated scroll can stop the running one.
constexpr int kAnimatedScrollTag = 0x5c01;
}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = makeAutoreleased<ScrollView>();
    return v->initWithViewSize(viewSize, container) ? v : nullptr;
}

ScrollView* ScrollView::create() {
    auto* v = makeAutoreleased<ScrollView>();
    return v->init() ? v : nullptr;
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Layer::create();
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2(0, 0));
    }
    setContainer(container);
    setViewSize(viewSize);
    setTouchEnabled(true);
    setSwallowsTouches(false);
    touches_.clear();
    delegate_ = nullptr;
    bounceable_ = true;
    clippingToBounds_ = true;
    direction_ = ScrollViewDirection::BOTH;
    touchLength_ = 0;
    // Equal limits hold the zoom at 1 until the range is widened.
    minScale_ = maxScale_ = 1.0f;
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) Node::removeChild(container_, true);
    container_ = container;
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    // The call is qualified to attach the container to the scroll view itself.
    Node::addChild(container_, 0, container_->getTag());
    updateInset();
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // The base version sets the view's own size; this class's setContentSize resizes the container
    // instead.
    Node::setContentSize(size);
    updateInset();
}

void ScrollView::setContentSize(const Size& size) {
    if (!container_) return;
    container_->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Node::getContentSize();
}

void ScrollView::updateInset() {
    if (!container_) return;
    maxInset_ = maxContainerOffset();
    minInset_ = minContainerOffset();
}

Vec2 ScrollView::maxContainerOffset() const {
    return Vec2(0, 0);
}

// A view 200 wide over content 500 wide at scale 1 gives -300, the offset at which the content's
// right edge meets the view's. At scale 2 it is -800. Content smaller than the view gives a
// positive value.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2(0, 0);
    const Size& s = container_->getContentSize();
    return Vec2(viewSize_.width - s.width * container_->getScaleX(),
                viewSize_.height - s.height * container_->getScaleY());
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    const Vec2 mx = maxContainerOffset();
    const Vec2 mn = minContainerOffset();
    // std::max last: where the container is smaller than the view the minimum wins.
    return Vec2(std::max(std::min(offset.x, mx.x), mn.x), std::max(std::min(offset.y, mx.y), mn.y));
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2(0, 0);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollDuration);
        return;
    }
    // With bouncing on, the offset may leave the range; relocateContainer brings it back later.
    container_->setPosition(bounceable_ ? offset : clampOffset(offset));
    didScroll();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (!container_) return;
    // Two moves running at once would fight over the container's position.
    container_->stopActionByTag(kAnimatedScrollTag);
    Vec2 target = bounceable_ ? offset : clampOffset(offset);
    auto* move = MoveTo::create(seconds, target);
    auto* done = CallFuncN::create(this, callfuncN_fn(&ScrollView::stoppedAnimatedScroll));
    auto* seq = Sequence::create(move, done);
    seq->setTag(kAnimatedScrollTag);
    container_->runAction(seq);
    animating_ = true;
    // MoveTo changes the position without going through setContentOffset, so this per-frame
    // callback keeps the delegate informed while it runs.
    schedule(schedule_fn(&ScrollView::performedAnimatedScroll));
}

void ScrollView::performedAnimatedScroll(float) {
    // A drag reports its own steps through setContentOffset, so these reports end.
    if (dragging_) {
        unschedule(schedule_fn(&ScrollView::performedAnimatedScroll));
        return;
    }
    didScroll();
}

void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(schedule_fn(&ScrollView::performedAnimatedScroll));
    animating_ = false;
    // Reports the final position once the move has ended.
    didScroll();
}

void ScrollView::didScroll() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

float ScrollView::getZoomScale() const {
    return container_ ? container_->getScale() : 1.0f;
}

// Scales around a fixed point: the container point under the centre is noted, the scale changed,
// and the container shifted by however far that point moved on screen.
void ScrollView::setZoomScale(float scale) {
    if (!container_) return;
    // Sorting the limits keeps std::clamp valid even when the minimum is set above the maximum.
    scale = std::clamp(scale, std::min(minScale_, maxScale_), std::max(minScale_, maxScale_));
    if (container_->getScale() == scale) return;
    // A touchLength_ of 0 means no pinch has set a focus, so the middle of the view stays fixed.
    Vec2 center = touchLength_ == 0 ? convertToWorldSpace(Vec2(viewSize_.width / 2, viewSize_.height / 2))
                                    : convertToWorldSpace(touchPoint_);
    Vec2 old = container_->convertToNodeSpace(center);
    container_->setScale(scale);
    Vec2 now = container_->convertToWorldSpace(old);
    Vec2 shift = center - now;
    // The range depends on the scale, so it is refreshed before the offset is applied and possibly
    // clamped.
    updateInset();
    if (delegate_) delegate_->scrollViewDidZoom(this);
    setContentOffset(container_->getPosition() + shift, false);
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimatedScrollDuration);
    } else {
        setZoomScale(scale);
    }
}

void ScrollView::setZoomScaleInDuration(float scale, float seconds) {
    // Zooms are rare and short here; a timed zoom lands at once.
    (void)seconds;
    setZoomScale(scale);
}

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().apply(Rect(0, 0, viewSize_.width, viewSize_.height));
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    Rect view = getViewRect();
    // boundingBox is in the parent's space, so the parent's transform brings it to world space,
    // where the view rectangle already is.
    Rect box = node->getParent() ? node->getParent()->getNodeToWorldTransform().apply(node->boundingBox())
                                 : node->boundingBox();
    return view.intersectsRect(box);
}

void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 now = container_->getPosition();
    Vec2 to = clampOffset(now);
    // An axis the user cannot scroll keeps its position, even when that lies outside the range.
    if (direction_ == ScrollViewDirection::HORIZONTAL) to.y = now.y;
    if (direction_ == ScrollViewDirection::VERTICAL) to.x = now.x;
    if (to != now) setContentOffset(to, animated);
}

// Runs once per frame after a fling. Away from the limits each call keeps 95 percent of the step:
// a step of 10 falls below the stop value of 0.8 after 50 calls. Reaching a limit on either axis
// also ends the glide. A new drag cancels it at the next call.
void ScrollView::deaccelerateScrolling(float) {
    if (dragging_ || !container_) {
        unschedule(schedule_fn(&ScrollView::deaccelerateScrolling));
        return;
    }
    Vec2 pos = container_->getPosition() + scrollDistance_;
    Vec2 mx = bounceable_ ? maxInset_ : maxContainerOffset();
    Vec2 mn = bounceable_ ? minInset_ : minContainerOffset();
    float nx = std::max(std::min(pos.x, mx.x), mn.x);
    float ny = std::max(std::min(pos.y, mx.y), mn.y);
    scrollDistance_ = (scrollDistance_ - Vec2(nx - pos.x, ny - pos.y)) * kDecelerateRate;
    setContentOffset(Vec2(nx, ny), false);
    if ((std::fabs(scrollDistance_.x) <= kDecelerateStop &&
         std::fabs(scrollDistance_.y) <= kDecelerateStop) ||
        nx == mn.x || nx == mx.x || ny == mn.y || ny == mx.y) {
        unschedule(schedule_fn(&ScrollView::deaccelerateScrolling));
        // This settles the container if it still lies outside the range.
        relocateContainer(true);
    }
}

void ScrollView::pause(Ref*) {
    if (container_) container_->pauseSchedulerAndActions();
}

void ScrollView::resume(Ref*) {
    if (container_) container_->resumeSchedulerAndActions();
}

void ScrollView::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

bool ScrollView::isTracked(Touch* touch) const {
    return std::find(touches_.begin(), touches_.end(), touch) != touches_.end();
}

void ScrollView::forget(Touch* touch) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
}

bool ScrollView::touchBegan(Touch* touch) {
    if (!isVisibleInTree() || !container_) return false;
    const Rect frame = getViewRect();
    // Once a drag has moved, further touches are refused, so a pinch has to begin before the first
    // finger moves.
    if (touches_.size() > 2 || touchMoved_ || !frame.containsPoint(touch->getLocation())) return false;
    if (!isTracked(touch)) touches_.push_back(touch);
    if (touches_.size() == 1) {
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        // Drops the speed left from an earlier fling.
        scrollDistance_ = Vec2(0, 0);
        touchLength_ = 0;
    } else if (touches_.size() == 2) {
        Vec2 a = convertToNodeSpace(touches_[0]->getLocation());
        Vec2 b = convertToNodeSpace(touches_[1]->getLocation());
        touchPoint_ = (a + b) * 0.5f;
        // The distance is measured in the container's space, so it already includes the current
        // scale; touchMoved relies on this.
        touchLength_ = container_->convertToNodeSpace(touches_[0]->getLocation())
                           .distance(container_->convertToNodeSpace(touches_[1]->getLocation()));
        // With dragging_ off, the two fingers zoom and do not scroll.
        dragging_ = false;
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (!isVisibleInTree() || !isTracked(touch)) return;
    if (touches_.size() == 1 && dragging_) {
        touchMoved_ = true;
        const Rect frame = getViewRect();
        Vec2 now = convertTouchToNodeSpace(touch);
        Vec2 step = now - touchPoint_;
        touchPoint_ = now;
        // touchPoint_ is updated before this return, so a finger that leaves the view and comes
        // back does not make the content jump.
        if (!frame.containsPoint(convertToWorldSpace(now))) return;
        if (direction_ == ScrollViewDirection::HORIZONTAL) step.y = 0;
        if (direction_ == ScrollViewDirection::VERTICAL) step.x = 0;
        if (direction_ == ScrollViewDirection::NONE) step = Vec2(0, 0);
        // The last step is kept as the starting speed of the glide.
        scrollDistance_ = step;
        setContentOffset(container_->getPosition() + step, false);
    } else if (touches_.size() == 2 && !dragging_ && touchLength_ > 0) {
        float len = container_->convertToNodeSpace(touches_[0]->getLocation())
                        .distance(container_->convertToNodeSpace(touches_[1]->getLocation()));
        // touchLength_ can stay fixed during the pinch. At scale 2, fingers 100 apart measure 50;
        // spread to 150 they measure 75, giving 2 * 75 / 50 = 3. At the new scale they measure 50
        // again, so the next event leaves 3 unchanged.
        setZoomScale(getZoomScale() * len / touchLength_);
    }
}

void ScrollView::touchEnded(Touch* touch) {
    if (!isVisibleInTree() || !isTracked(touch)) {
        // The touch is dropped even when the view is hidden, or it would stay in the list and
        // block later gestures.
        forget(touch);
        return;
    }
    if (touches_.size() == 1 && touchMoved_) {
        // dragging_ must be off before the glide runs, since deaccelerateScrolling stops itself
        // during a drag.
        dragging_ = false;
        schedule(schedule_fn(&ScrollView::deaccelerateScrolling));
    }
    forget(touch);
    if (touches_.empty()) {
        // Flags reset only when the last finger lifts; after a pinch, the remaining finger does
        // not start a drag.
        dragging_ = false;
        touchMoved_ = false;
    }
}

// Touches in progress may never report their end once the view has left the scene. A leftover
// touchMoved_ would make touchBegan refuse new touches.
void ScrollView::onExit() {
    touches_.clear();
    dragging_ = false;
    touchMoved_ = false;
    touchLength_ = 0;
    Layer::onExit();
}

// Unlike touchEnded, a cancelled touch starts no glide.
void ScrollView::touchCancelled(Touch* touch) {
    forget(touch);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

}  // namespace engine
