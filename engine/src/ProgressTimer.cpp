/*
 * Keeps a bar's percentage within 0 to 100, works out which part of its sprite shows, and animates
 * the value over time. setPercentage stores the value and getVisibleRect turns it into a rectangle
 * on request. The two interval actions interpolate between their ends and write through
 * setPercentage, so overshoot from them is clamped too; a target that is not a ProgressTimer is
 * left alone.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

namespace engine {

ProgressTimer::ProgressTimer() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* p = makeAutoreleased<ProgressTimer>();
    p->setSprite(sprite);
    return p;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_.reset(sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size(0, 0));
}

void ProgressTimer::setPercentage(float percentage) {
    // A share computed against a missing maximum (0 / 0) must not leave NaN in the bar.
    percentage_ = percentage >= 0.0f ? std::min(percentage, 100.0f) : 0.0f;
}

void ProgressTimer::setMidpoint(const Vec2& p) {
    midpoint_ = Vec2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
}

// With width 200, rate 1, midpoint 0.5 and 25 percent, the length is 50 and the start 0.5 * 150 =
// 75, so the bar grows from its centre.
Rect ProgressTimer::getVisibleRect() const {
    const Size s = getContentSize();
    // For a radial timer the rectangle only tells all from nothing; the angle is not expressed
    // here.
    if (type_ == ProgressTimerType::RADIAL)
        return percentage_ > 0 ? Rect(0, 0, s.width, s.height) : Rect::ZERO;
    const float a = percentage_ / 100.0f;
    // Per axis: a rate of 1 grows that axis with the percentage, 0 keeps it full.
    auto axis = [&](float full, float rate, float mid, float& from, float& len) {
        float fraction = 1.0f - rate + rate * a;
        len = full * fraction;
        // Mirroring the midpoint swaps the fixed edge: 0 pins the low edge, 1 the high one.
        if (reverse_) mid = 1.0f - mid;
        from = mid * (full - len);
    };
    float x, w, y, h;
    axis(s.width, std::clamp(barChangeRate_.x, 0.0f, 1.0f), midpoint_.x, x, w);
    axis(s.height, std::clamp(barChangeRate_.y, 0.0f, 1.0f), midpoint_.y, y, h);
    return Rect(x, y, w, h);
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = makeAutoreleased<ProgressTo>();
    a->initWithDuration(duration);
    a->to_ = percent;
    return a;
}

ProgressTo* ProgressTo::clone() const {
    return create(getDuration(), to_);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read when the action begins, not in create, so it continues from the bar's
    // current value.
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(getTarget())) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* a = makeAutoreleased<ProgressFromTo>();
    a->initWithDuration(duration);
    a->from_ = fromPercentage;
    a->to_ = toPercentage;
    return a;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(getDuration(), from_, to_);
}
ProgressFromTo* ProgressFromTo::reverse() const {
    return create(getDuration(), to_, from_);
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(getTarget())) p->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
