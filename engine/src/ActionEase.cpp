/*
 * Bends the progress of an interval action: the curve functions take t from 0 to 1 and return the
 * progress to show, and ActionEase passes that on to its inner action. The inner action starts and
 * stops with the ease, but its update is called directly, so its own elapsed time stands still.
 * initWithAction has to run first, since start, update and stop use inner_ without a check. The
 * macros write out the concrete classes.
 */
#include "engine/ActionEase.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace ease {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
}  // namespace

float sineIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float sineOut(float t) {
    return std::sin(t * kPi / 2);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1);
}

namespace {
// Eased actions of one duration stepped at one frame rate ask for the same powers frame after
// frame: the last results are remembered by the exact bits of the exponent, so they stay the very
// values pow gives.
float pow2(float x) {
    struct Slot {
        uint32_t bits = 0;  // 2 to the +0 is exactly 1
        float value = 1;
    };
    thread_local Slot slots[256];
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // The top 8 bits of the product give an index from 0 to 255, so the shift and the table size
    // must change together. Exponents that share a slot overwrite each other, which only costs
    // another pow.
    Slot& slot = slots[(bits * 2654435761u) >> 24];
    if (slot.bits != bits) {
        slot.bits = bits;
        slot.value = std::pow(2.0f, x);
    }
    return slot.value;
}
}  // namespace

float expoIn(float t) {
    // At t = 0 the formula would give 2 to the -10, about 0.001, so the start is returned as a
    // plain 0.
    return t <= 0 ? 0 : pow2(10 * (t - 1));
}
float expoOut(float t) {
    return t >= 1 ? 1 : 1 - pow2(-10 * t);
}
float expoInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float backIn(float t) {
    return t * t * ((kBack + 1) * t - kBack);
}
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
    // The larger factor makes up for the halving below: each half swings about 0.2 out of range,
    // which leaves an overshoot near 0.1, as in backIn.
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

// Four pieces of one parabola, shifted so that neighbours meet at 1: at t = 2 / 2.75 the second
// piece gives 0.25 + 0.75. The low points between bounces rise from 0.75 to 0.9375 and then
// 0.984375.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}
float bounceInOut(float t) {
    return t < 0.5f ? 0.5f * bounceIn(t * 2) : 0.5f * bounceOut(t * 2 - 1) + 0.5f;
}

float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f;
    // A quarter period of shift puts the sine at -1 when t reaches 1, and the minus sign below
    // turns that into the end value 1.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f * 1.5f;
    float s = period / 4;
    // Now t runs from -1 to 1; both branches come to 0.5 at t = 0, so the halves join without a
    // jump.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

float rateIn(float t, float rate) {
    return std::pow(t, rate);
}
float rateOut(float t, float rate) {
    // A rate of 0 has no reciprocal, so the curve then sits at its end value. With rate 2, t =
    // 0.25 gives 0.5.
    return rate != 0 ? std::pow(t, 1 / rate) : 1;
}
float rateInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}

}  // namespace ease

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// A null action is replaced by a zero-length delay so that inner_ can be used unchecked
// afterwards. The retain here is paired with the release in the destructor.
void ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log(LogLevel::Error, "ease: null inner action");
        action = DelayTime::create(0);
    }
    action->retain();
    inner_ = action;
    initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // From t = 1 on the curve is bypassed, so the inner action gets an exact 1 whatever the
    // curve's rounding. Before that, back and elastic curves may pass values below 0 or above 1,
    // which makes a move overshoot.
    inner_->update(t >= 1 ? 1 : ease(t));
}

// The result is autoreleased, so a caller that keeps it must retain it. reverse joins the reversed
// inner action to the partner curve, and is null when the inner action has no reverse.
#define ENGINE_DEFINE_EASE(Name, Reverse, Fn)                              \
    Name* Name::create(ActionInterval* action) {                           \
        Name* e = new Name();                                              \
        e->autorelease();                                                  \
        e->initWithAction(action);                                         \
        return e;                                                          \
    }                                                                      \
    Name* Name::clone() const {                                            \
        return create(inner_->clone());                                    \
    }                                                                      \
    ActionEase* Name::reverse() const {                                    \
        ActionInterval* r = inner_->reverse();                             \
        return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr; \
    }                                                                      \
    float Name::ease(float t) const {                                      \
        return Fn(t);                                                      \
    }

// An In curve names its Out partner and the other way round; an InOut curve is its own partner
// because it is symmetric about t = 0.5.
ENGINE_DEFINE_EASE(EaseSineIn, EaseSineOut, ease::sineIn)
ENGINE_DEFINE_EASE(EaseSineOut, EaseSineIn, ease::sineOut)
ENGINE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, ease::sineInOut)
ENGINE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, ease::expoIn)
ENGINE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, ease::expoOut)
ENGINE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, ease::expoInOut)
ENGINE_DEFINE_EASE(EaseBackIn, EaseBackOut, ease::backIn)
ENGINE_DEFINE_EASE(EaseBackOut, EaseBackIn, ease::backOut)
ENGINE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, ease::backInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, EaseBounceOut, ease::bounceIn)
ENGINE_DEFINE_EASE(EaseBounceOut, EaseBounceIn, ease::bounceOut)
ENGINE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, ease::bounceInOut)
#undef ENGINE_DEFINE_EASE

#define ENGINE_DEFINE_EASE_PARAM(Name, Reverse, Param, Fn)                           \
    Name* Name::create(ActionInterval* action, float Param) {                        \
        Name* e = new Name();                                                        \
        e->autorelease();                                                            \
        e->initWithAction(action);                                                   \
        e->Param##_ = Param;                                                         \
        return e;                                                                    \
    }                                                                                \
    Name* Name::clone() const {                                                      \
        return create(inner_->clone(), Param##_);                                    \
    }                                                                                \
    ActionEase* Name::reverse() const {                                              \
        ActionInterval* r = inner_->reverse();                                       \
        return r ? static_cast<ActionEase*>(Reverse::create(r, Param##_)) : nullptr; \
    }                                                                                \
    float Name::ease(float t) const {                                                \
        return Fn(t, Param##_);                                                      \
    }

ENGINE_DEFINE_EASE_PARAM(EaseIn, EaseOut, rate, ease::rateIn)
ENGINE_DEFINE_EASE_PARAM(EaseOut, EaseIn, rate, ease::rateOut)
ENGINE_DEFINE_EASE_PARAM(EaseInOut, EaseInOut, rate, ease::rateInOut)
ENGINE_DEFINE_EASE_PARAM(EaseElasticIn, EaseElasticOut, period, ease::elasticIn)
ENGINE_DEFINE_EASE_PARAM(EaseElasticOut, EaseElasticIn, period, ease::elasticOut)
ENGINE_DEFINE_EASE_PARAM(EaseElasticInOut, EaseElasticInOut, period, ease::elasticInOut)
#undef ENGINE_DEFINE_EASE_PARAM

}  // namespace engine
