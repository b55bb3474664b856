/*
 * Turns tracked touches into panning, zooming and gliding of the container. touchBegan records the
 * starting point and finger distance, touchMoved picks one-finger panning or pinching by the
 * number of touches, and touchEnded may schedule the glide that deaccelerateScrolling runs tick by
 * tick. These steps share touchPoint_, touchLength_, scrollDistance_ and dragging_, so a change to
 * one affects the others. Points used for panning are in the view's space, while finger distances
 * are in the container's space, which scales with the zoom.
 */
#include "Views/HomeScene/FDScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Touch.h"

FDScrollView* FDScrollView::create(const engine::Size& viewSize, engine::Node* container) {
    auto* view = new FDScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    // Autorelease comes only after a successful init; until then the view is owned here and a
    // failure deletes it directly.
    view->autorelease();
    return view;
}

bool FDScrollView::initWithViewSize(const engine::Size& viewSize, engine::Node* container) {
    if (!engine::ScrollView::initWithViewSize(viewSize, container)) return false;
    bounceable_ = false;
    clippingToBounds_ = true;
    direction_ = engine::ScrollViewDirection::BOTH;
    container_->setPosition(engine::Vec2(0, 0));
    touchLength_ = 0;
    minScale_ = maxScale_ = 1.0f;
    gestureMode = 0;
    return true;
}

void FDScrollView::onEnter() {
    engine::ScrollView::onEnter();
    // At this scale a map 2048 wide just fills the screen: a visible width of 1024 gives 0.5.
    minZoomScale = engine::Director::getInstance()->getVisibleSize().width / kMapWidthForMinZoom;
    maxZoomScale = kMaxZoom;
}

void FDScrollView::setContentSize(const engine::Size& size) {
    if (!container_) return;
    container_->setContentSize(size);
    updateInset();
}

// The limits depend on the container's size and scale, so this must run after either changes. No
// margin for overscroll is added.
void FDScrollView::updateInset() {
    if (!container_) return;
    maxInset_ = maxContainerOffset();
    minInset_ = minContainerOffset();
}

// scrollDistance_ is left alone on purpose of the glide: touchEnded calls this after scheduling
// it, and the glide still needs the last step.
void FDScrollView::reset() {
    dragging_ = false;
    touchMoved_ = false;
    gestureMode = 0;
    touches_.clear();
}

engine::Vec2 FDScrollView::filtered(engine::Vec2 step) const {
    if (direction_ == engine::ScrollViewDirection::HORIZONTAL) step.y = 0;
    if (direction_ == engine::ScrollViewDirection::VERTICAL) step.x = 0;
    return step;
}

bool FDScrollView::touchBegan(engine::Touch* touch) {
    if (!isVisibleInTree() || !container_) return false;
    const engine::Vec2 world =
        container_->convertToWorldSpace(container_->convertToNodeSpace(touch->getLocation()));
    // A finger beyond the second resets the gesture rather than being tracked.
    if ((touches_.size() < 2 || isTracked(touch)) && inFrame(world)) {
        if (!isTracked(touch)) touches_.push_back(touch);
        if (touches_.size() == 1) {
            touchPoint_ = convertTouchToNodeSpace(touch);
            touchMoved_ = false;
            dragging_ = false;
            // Clearing the step also halts a glide in progress: its next tick finds no distance
            // left and unschedules itself.
            scrollDistance_ = engine::Vec2(0, 0);
            touchLength_ = 0;
        } else {
            const engine::Vec2 a = convertTouchToNodeSpace(touches_[0]);
            const engine::Vec2 b = convertTouchToNodeSpace(touches_[1]);
            touchPoint_ = (a + b) * 0.5f;
            touchLength_ = container_->convertTouchToNodeSpace(touches_[0])
                               .distance(container_->convertTouchToNodeSpace(touches_[1]));
            // moveRoutine pinches only while dragging_ is false, so a second finger landing in
            // mid-drag has to clear it.
            dragging_ = false;
        }
        return true;
    }
    reset();
    scrollDistance_ = engine::Vec2(0, 0);
    touchLength_ = 0;
    return false;
}

void FDScrollView::touchMoved(engine::Touch* touch) {
    if (!isVisibleInTree() || !isTracked(touch)) return;
    moveRoutine();
}

void FDScrollView::moveRoutine() {
    if (touches_.size() == 1) {
        moveOneFinger(touches_[0]);
    } else if (touches_.size() == 2 && !dragging_) {
        pinch();
    } else {
        reset();
    }
}

void FDScrollView::moveOneFinger(engine::Touch* touch) {
    // After a pinch loses one finger, the remaining one must not pan: touchPoint_ still holds the
    // midpoint, and the map would jump to the finger.
    if (gestureMode == 2) return;
    gestureMode = 1;
    touchMoved_ = true;
    const engine::Vec2 now = convertTouchToNodeSpace(touch);
    engine::Vec2 step = now - touchPoint_;
    // Updated before the frame check, so a finger that leaves the view and returns moves the map
    // by its latest step only, not by the whole way travelled outside.
    touchPoint_ = now;
    if (!inFrame(convertToWorldSpace(now))) return;
    step = filtered(step);
    const engine::Vec2 target = container_->getPosition() + step;
    // The length is that of a single move, not of the whole drag: (12, 16) measures 20 and counts.
    // Shorter moves still pan but clear the glide distance, so a drag that ends slowly stops where
    // it is.
    if (step.length() >= kDragStep) {
        dragging_ = true;
        scrollDistance_ = step;
    } else {
        scrollDistance_ = engine::Vec2(0, 0);
    }
    setContentOffset(target, false);
}

void FDScrollView::pinch() {
    gestureMode = 2;
    const float length = container_->convertTouchToNodeSpace(touches_[0])
                             .distance(container_->convertTouchToNodeSpace(touches_[1]));
    // Two fingers that came down on one point give no ratio to zoom by.
    if (touchLength_ > 0) {
        // touchLength_ stays as it was when the pinch began, because container distances shrink as
        // the scale grows. Fingers 200 apart at scale 0.5 give 400; spread to 300 they give 600,
        // so the zoom is 0.5 * 600 / 400 = 0.75. The next move at that spread measures 400 and
        // keeps 0.75.
        float zoom = getZoomScale() * (length / touchLength_);
        if (std::isfinite(zoom)) {
            zoom = std::min(zoom, maxZoomScale);
            if (zoom < minZoomScale) zoom = minZoomScale;
            setZoomScale(zoom);
        }
    }
    touchMoved_ = true;
    const engine::Vec2 a = convertTouchToNodeSpace(touches_[0]);
    const engine::Vec2 b = convertTouchToNodeSpace(touches_[1]);
    const engine::Vec2 mid(std::min(a.x, b.x) + std::fabs(a.x - b.x) / 2,
                           std::min(a.y, b.y) + std::fabs(a.y - b.y) / 2);
    engine::Vec2 step = mid - touchPoint_;
    touchPoint_ = mid;
    if (!inFrame(convertToWorldSpace(mid))) return;
    step = filtered(step);
    scrollDistance_ = step;
    setContentOffset(container_->getPosition() + step, false);
}

// Scales around a fixed point: touchPoint_ if a finger distance is set, otherwise the view's
// centre. The container point under it is noted, the scale applied, and the container shifted by
// however far that point moved. If it went from x 300 to 450, the shift is -150. The zoom limits
// are applied in pinch, not here.
void FDScrollView::setZoomScale(float scale) {
    if (!container_ || container_->getScale() == scale) return;
    const engine::Vec2 anchor =
        touchLength_ != 0 ? convertToWorldSpace(touchPoint_)
                          : convertToWorldSpace(engine::Vec2(viewSize_.width / 2, viewSize_.height / 2));
    const engine::Vec2 old = container_->convertToNodeSpace(anchor);
    container_->setScale(scale);
    const engine::Vec2 now = container_->convertToWorldSpace(old);
    const engine::Vec2 shift = anchor - now;
    // The offset limits change with the scale, so they are refreshed before the offset is set.
    updateInset();
    if (delegate_) delegate_->scrollViewDidZoom(this);
    setContentOffset(container_->getPosition() + shift, false);
    schedule(engine::schedule_fn(&engine::ScrollView::deaccelerateScrolling));
}

void FDScrollView::touchEnded(engine::Touch* touch) {
    if (!isVisibleInTree()) return;
    if (isTracked(touch)) {
        // The glide is scheduled while dragging_ is still true, but the reset below clears it
        // before the first tick, which would otherwise stop at once.
        if (touches_.size() == 1 && touchMoved_ && dragging_)
            schedule(engine::schedule_fn(&engine::ScrollView::deaccelerateScrolling));
        forget(touch);
    }
    if (touches_.empty() || touches_.size() > 2) reset();
}

void FDScrollView::touchCancelled(engine::Touch* touch) {
    if (!isVisibleInTree()) return;
    forget(touch);
    if (touches_.size() == 1 || touches_.size() == 2) return;
    reset();
}

// Each tick moves by scrollDistance_ and keeps 95% of it, whatever the time passed: 20, then 19,
// then 18.05. It ends when both axes are down to 0.8 or either axis sits on a limit.
void FDScrollView::deaccelerateScrolling(float) {
    const auto self = engine::schedule_fn(&engine::ScrollView::deaccelerateScrolling);
    if (dragging_ || !container_) {
        unschedule(self);
        return;
    }
    const engine::Vec2 pos = container_->getPosition() + scrollDistance_;
    container_->setPosition(pos);
    const engine::Vec2 mx = bounceable_ ? maxInset_ : maxContainerOffset();
    const engine::Vec2 mn = bounceable_ ? minInset_ : minContainerOffset();
    const float nx = std::max(std::min(pos.x, mx.x), mn.x);
    const float ny = std::max(std::min(pos.y, mx.y), mn.y);
    scrollDistance_ = (scrollDistance_ - engine::Vec2(nx - pos.x, ny - pos.y)) * kGlideRate;
    setContentOffset(engine::Vec2(nx, ny), false);
    if ((std::fabs(scrollDistance_.x) <= kGlideStop && std::fabs(scrollDistance_.y) <= kGlideStop) ||
        nx == mn.x || nx == mx.x || ny == mn.y || ny == mx.y) {
        unschedule(self);
        relocateContainer(true);
    }
}
