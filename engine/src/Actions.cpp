/*
 * Changes a node over time through interval actions, instants and composites of them. step turns
 * elapsed time into a progress t and calls update, which works from values read in
 * startWithTarget, so the start must come first. Sequence, Spawn and Repeat start, update and stop
 * their children themselves, giving them a share of their own t, while RepeatForever and Speed
 * forward step. stop clears target_, and a child's callback may cause that in mid-update, so the
 * composites look at target_ again after a child has run. Composites retain their children; create
 * returns autoreleased objects.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {

// Slack in seconds for comparing times: summed frame times may fall a hair short of a duration,
// and without it an action could need one more frame to finish.
constexpr double kEps = 1e-5;

template <class T, class... Args>
T* make(Args&&... args) {
    T* t = new T();
    t->autorelease();
    return t;
}

// The clamp matters because an eased t can leave 0 to 1: from 200 to 255 at t = 1.1 the sum is
// 260.5, which does not fit a byte. The cast drops the fraction, so 0 to 255 at t = 0.5 gives 127.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = a + (static_cast<float>(b) - a) * t;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

// --- ActionInterval / ActionInstant ---

void ActionInterval::initWithDuration(float d) {
    // A negative duration counts as 0, and such an action reaches its end on its first step.
    duration_ = std::max(0.0f, d);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ + kEps >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1;
    // t stays at 1 for a zero duration, which avoids the division, and within kEps of the end, so
    // the last update lands on the end value. With duration 2 and 0.5 elapsed, t is 0.25. The
    // lower clamp covers a negative dt, such as Speed can pass on.
    if (duration_ > 0 && elapsed_ + kEps < duration_)
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// An instant ignores dt and is done after one step. Sequence, Spawn and Repeat call its update
// directly, so done_ does not change when it runs inside them.
void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

// --- MoveBy / MoveTo ---

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = make<MoveBy>();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return a;
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}
// update works from the position saved here instead of adding to the current one, so rounding does
// not build up over the frames. It also means that two moves running on one node overwrite each
// other rather than add up.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = make<MoveTo>();
    a->initWithDuration(duration);
    a->end_ = position;
    return a;
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance can only be worked out here, once the node's position is known: from x = 10 to
    // x = 30 it is 20, and MoveBy::update does the rest.
    delta_ = end_ - start_;
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float s) {
    return create(duration, s, s);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = make<ScaleTo>();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return a;
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float s) {
    return create(duration, s, s);
}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = make<ScaleBy>();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return a;
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, endX_, endY_);
}
ScaleBy* ScaleBy::reverse() const {
    // The reverse of a factor is its reciprocal, so 2 becomes 0.5. A factor of 0 has none, and 0
    // is used to avoid dividing by it.
    return create(duration_, endX_ != 0 ? 1 / endX_ : 0, endY_ != 0 ? 1 / endY_ : 0);
}
// Here endX_ and endY_ hold factors, not final scales, so the deltas ScaleTo has just computed are
// replaced: a start of 1.5 with factor 2 gives 3 - 1.5 = 1.5. ScaleTo::update then works
// unchanged.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = make<RotateTo>();
    a->initWithDuration(duration);
    a->dst_ = degrees;
    return a;
}
RotateTo* RotateTo::clone() const {
    return create(duration_, dst_);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    float dst = std::fmod(dst_, 360.0f);
    diff_ = dst - start_;
    // Turns the short way round: from 350 to 10 the difference is -340, which becomes +20. The
    // node then ends at 370, the same heading as 10, so code that reads the rotation must not
    // expect the value passed to create.
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = make<RotateBy>();
    a->initWithDuration(duration);
    a->angle_ = degrees;
    return a;
}
RotateBy* RotateBy::clone() const {
    return create(duration_, angle_);
}
RotateBy* RotateBy::reverse() const {
    return create(duration_, -angle_);
}
// Unlike RotateTo, the angle is not folded, so 720 degrees makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}

// --- JumpBy / JumpTo ---

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = make<JumpBy>();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return a;
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    return create(duration_, -delta_, height_, jumps_);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) is 0 at both ends and
    // 1 in the middle. With 2 jumps, t = 0.25 gives frac 0.5 and so the full height, on top of the
    // straight-line part of the move.
    float frac = std::fmod(t * jumps_, 1.0f);
    // Keeps the node on the ground at the end, also when an eased t runs past 1 and would begin
    // another hop.
    if (t >= 1) frac = 0;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = make<JumpTo>();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return a;
}
JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- splines ---

PointArray* PointArray::create(std::vector<Vec2> points) {
    auto* p = new PointArray();
    p->points_ = std::move(points);
    p->autorelease();
    return p;
}

// Indices outside the list give the nearest end point, which lets an open spline ask for
// neighbours before its first and after its last point. An empty list gives a default Vec2.
Vec2 PointArray::at(long index) const {
    if (points_.empty()) return {};
    index = std::clamp(index, 0L, static_cast<long>(points_.size()) - 1);
    return points_[static_cast<std::size_t>(index)];
}

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    auto* a = make<CardinalSplineTo>();
    a->initWithDuration(duration);
    // Null becomes an empty array, so points_ can be used unchecked; update then leaves the node
    // where it is.
    a->points_ = points ? points : PointArray::create();
    a->points_->retain();
    a->tension_ = tension;
    return a;
}
CardinalSplineTo::~CardinalSplineTo() {
    if (points_) points_->release();
}
// Copies the point list, so a later change to one action's points does not reach the other.
CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(duration_, PointArray::create(points_->points()), tension_);
}
void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::size_t n = points_->count();
    // The share of t that one segment takes: 5 points make 4 segments of 0.25 each. With fewer
    // than two points it is 1, which avoids dividing by zero.
    deltaT_ = n > 1 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    // A path whose ends coincide counts as a loop, and update then takes neighbours from across
    // the join so that the curve passes it smoothly.
    closed_ = n > 2 && points_->points().front().fuzzyEquals(points_->points().back(), 1e-4f);
}
// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the directions there. A tension of 1
// makes s zero, which removes their influence and leaves a straight line from p1 to p2.
Vec2 CardinalSplineTo::cardinalPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                                     float tension, float t) {
    float t2 = t * t, t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return p0 * b1 + p1 * b2 + p2 * b3 + p3 * b4;
}
void CardinalSplineTo::update(float t) {
    if (!target_ || points_->count() == 0) return;
    long n = static_cast<long>(points_->count());
    if (n == 1) {
        placeAt(points_->at(0));
        return;
    }
    long p;
    float lt;
    // At the end the division below would name a segment past the last one, so the last is taken
    // at its far end. Otherwise, with 5 points, t = 0.6 falls in segment 2 at lt = (0.6 - 0.5) /
    // 0.25 = 0.4.
    if (t >= 1) {
        p = n - 2;
        lt = 1;
    } else {
        p = static_cast<long>(t / deltaT_);
        lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
    }
    auto pick = [&](long i) {
        if (closed_) {
            long segments = n - 1;
            // The last point repeats the first, so indices wrap over n - 1 points: with n = 5,
            // index -1 becomes 3. The extra addition is needed because % keeps the sign of a
            // negative index.
            return points_->at(((i % segments) + segments) % segments);
        }
        return points_->at(i);
    };
    placeAt(cardinalPoint(pick(p - 1), pick(p), pick(p + 1), pick(p + 2), tension_, lt));
}
void CardinalSplineTo::placeAt(const Vec2& p) {
    target_->setPosition(p);
}

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    auto* a = make<CardinalSplineBy>();
    a->initWithDuration(duration);
    a->points_ = points ? points : PointArray::create();
    a->points_->retain();
    a->tension_ = tension;
    return a;
}
CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(duration_, PointArray::create(points_->points()), tension_);
}
void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = target->getPosition();
}
// The points are offsets from where the node stood at the start, not positions in its parent.
void CardinalSplineBy::placeAt(const Vec2& p) {
    target_->setPosition(start_ + p);
}

// --- colour and visibility ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = make<FadeTo>();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return a;
}
FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

// FadeIn and FadeOut run the whole range whatever the node's opacity was.
FadeIn* FadeIn::create(float duration) {
    auto* a = make<FadeIn>();
    a->initWithDuration(duration);
    a->to_ = 255;
    return a;
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = make<FadeOut>();
    a->initWithDuration(duration);
    a->to_ = 0;
    return a;
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = make<TintTo>();
    a->initWithDuration(duration);
    a->to_ = Color3B(r, g, b);
    return a;
}
TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = make<TintBy>();
    a->initWithDuration(duration);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return a;
}
TintBy* TintBy::clone() const {
    return create(duration_, dr_, dg_, db_);
}
// Negating an int16_t yields an int, hence the casts back.
TintBy* TintBy::reverse() const {
    return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                  static_cast<int16_t>(-db_));
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintBy::update(float t) {
    if (!target_) return;
    auto ch = [t](uint8_t from, int16_t d) {
        // The clamp stops a channel at its limit instead of letting it wrap: 250 raised by 20
        // shows 255. A reverse that starts from there goes to 235, not back to 250.
        return static_cast<uint8_t>(std::clamp(static_cast<float>(from) + d * t, 0.0f, 255.0f));
    };
    target_->setColor({ch(from_.r, dr_), ch(from_.g, dg_), ch(from_.b, db_)});
}

Blink* Blink::create(float duration, int blinks) {
    auto* a = make<Blink>();
    a->initWithDuration(duration);
    a->blinks_ = std::max(1, blinks);
    return a;
}
Blink* Blink::clone() const {
    return create(duration_, blinks_);
}
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
    // The final visibility is left to stop, which puts back the state saved at the start.
    if (!target_ || t >= 1) return;
    float slice = 1.0f / static_cast<float>(blinks_);
    float m = std::fmod(t, slice);
    // Each blink is hidden for its first half and shown for its second. With 2 blinks a slice is
    // 0.5, so the node is hidden up to t = 0.25 and shown from there to 0.5.
    target_->setVisible(m > slice / 2);
}
void Blink::stop() {
    // Must come before the base stop, which clears target_. It runs on early removal too, so an
    // interrupted blink does not leave the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) {
    auto* a = make<DelayTime>();
    a->initWithDuration(duration);
    return a;
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return create(duration_);
}

// --- Sequence ---

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = make<Sequence>();
    s->steps_.reserve(actions.size());
    double end = 0;
    // Lays the children end to end, skipping nulls: durations 1, 0 and 2 give the spans 0 to 1, 1
    // to 1 and 1 to 3. The sums are kept in double so that long sequences lose less to rounding.
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        const double start = end;
        end += a->getDuration();
        s->steps_.push_back({a, start, end});
    }
    s->initWithDuration(static_cast<float>(end));
    return s;
}
Sequence::~Sequence() {
    for (auto& st : steps_) st.action->release();
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& st : steps_) copies.push_back(st.action->clone());
    return createWithVector(copies);
}
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        FiniteTimeAction* r = it->action->reverse();
        // One child without a reverse makes the whole sequence irreversible. The copies made so
        // far are autoreleased and need no cleanup here.
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return createWithVector(rev);
}
// No child starts here; update starts each one when its turn comes. That way a MoveBy reads the
// position its predecessor left, not the one at the start of the sequence.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}
void Sequence::stop() {
    // A child that has not started, or has already been stopped by update, must not be stopped
    // again.
    if (current_ < steps_.size() && currentStarted_) steps_[current_].action->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}
void Sequence::update(float t) {
    Node* target = target_;
    if (!target) return;
    // At the end, infinity lies past every span, so rounding in the float duration cannot leave a
    // last child unfinished.
    const double now = t >= 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(t) * duration_;
    // One frame may finish several children. With spans 0 to 1, 1 to 1 and 1 to 3, a jump to 1.5
    // seconds completes the first two and gives the third (1.5 - 1) / 2 = 0.25.
    while (current_ < steps_.size()) {
        const Step& st = steps_[current_];
        FiniteTimeAction* a = st.action;
        const double start = st.start;
        const double end = st.end;
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        if (now + kEps >= end) {
            // Each child gets a final 1, even when a long frame skips over it whole. If this call
            // stops the sequence, Sequence::stop has already stopped the child, so the return
            // below avoids a second stop.
            a->update(1);
            if (!target_) return;  // the callback stopped this sequence
            a->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        const double d = end - start;
        a->update(static_cast<float>(std::clamp((now - start) / d, 0.0, 1.0)));
        return;
    }
}

// --- Spawn ---

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = make<Spawn>();
    s->parts_.reserve(actions.size());
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        // Parts begin as finished so that a stop before any start leaves them alone.
        s->parts_.push_back({a, true});
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return s;
}
Spawn::~Spawn() {
    for (auto& p : parts_) p.action->release();
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& p : parts_) copies.push_back(p.action->clone());
    return createWithVector(copies);
}
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto& p : parts_) {
        FiniteTimeAction* r = p.action->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return createWithVector(rev);
}
// All children start together, so each reads the node as it is now, unlike in a Sequence.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& p : parts_) p.finished = false;
    for (auto& p : parts_) p.action->startWithTarget(target);
}
void Spawn::stop() {
    for (auto& p : parts_)
        if (!p.finished) {
            p.finished = true;
            p.action->stop();
        }
    ActionInterval::stop();
}
void Spawn::update(float t) {
    if (!target_) return;
    // Each child is scaled by its own duration: in a spawn of 2 seconds at t = 0.2, a child of 0.5
    // seconds gets 0.4 / 0.5 = 0.8. Finished children are skipped from then on, even if an eased t
    // goes back.
    const double now = static_cast<double>(t) * duration_;
    for (auto& p : parts_) {
        if (p.finished) continue;
        FiniteTimeAction* a = p.action;
        const double d = a->getDuration();
        // Testing d <= 0 here also guards the division on the next line, so an instant gets its 1
        // on the first update.
        const bool last = t >= 1 || d <= 0 || now + kEps >= d;
        a->update(last ? 1.0f : static_cast<float>(now / d));
        if (!target_) return;
        if (last) {
            p.finished = true;
            a->stop();
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = make<Repeat>();
    if (!action) {
        log(LogLevel::Error, "Repeat::create: null action");
        action = DelayTime::create(0);
    }
    action->retain();
    r->inner_ = action;
    // Zero repeats count as one.
    r->times_ = std::max(1u, times);
    r->initWithDuration(action->getDuration() * static_cast<float>(r->times_));
    return r;
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}
void Repeat::stop() {
    // After the last lap update has already stopped the inner action, so it is stopped here only
    // while laps remain.
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}
void Repeat::update(float t) {
    Node* target = target_;
    if (!target) return;
    const double d = inner_->getDuration();
    unsigned due = times_;
    // due is the number of whole laps that should be over by now. With 3 laps of 2 seconds, t =
    // 0.75 means 4.5 seconds, so due is 2 and the third lap stands at 0.25. A zero-length action
    // runs all its laps in one update.
    if (t < 1 && d > 0) due = std::min(times_, static_cast<unsigned>((t * duration_ + kEps) / d));
    while (completed_ < due) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        // The restart makes the inner action read the node afresh, so a repeated MoveBy goes on
        // from where the last lap ended.
        if (completed_ < times_) inner_->startWithTarget(target);
    }
    if (completed_ < times_ && d > 0) {
        double local = (t * duration_ - completed_ * d) / d;
        inner_->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = make<RepeatForever>();
    if (!action) {
        log(LogLevel::Error, "RepeatForever::create: null action");
        action = DelayTime::create(1);
    }
    action->retain();
    r->inner_ = action;
    return r;
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    Node* target = target_;
    if (!target) return;
    inner_->step(dt);
    // A long frame may span several laps; a zero-length lap runs once per frame.
    for (int laps = 0; laps < 1000 && target_ && inner_->isDone(); ++laps) {
        // Time past the end of a lap is carried into the next, so the rhythm does not drift with
        // the frame rate. With a lap of 1 second and 2.5 elapsed, the first pass carries over 1.5,
        // the second 0.5, and the third lap is left running at 0.5.
        double over = std::max(0.0, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target);
        if (inner_->getDuration() <= 0) break;
        inner_->step(static_cast<float>(over));
        // With nothing left to carry the walk ends, even for a lap so short that it counts as done
        // as soon as it starts.
        if (over < kEps) break;
    }
}

// --- Speed ---

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* s = make<Speed>();
    if (!action) action = DelayTime::create(0);
    action->retain();
    s->inner_ = action;
    s->speed_ = speed;
    return s;
}
Speed::~Speed() {
    if (inner_) inner_->release();
}
Speed* Speed::clone() const {
    return create(inner_->clone(), speed_);
}
bool Speed::isDone() const {
    return inner_->isDone();
}
void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void Speed::step(float dt) {
    // Only the time step is scaled, so the inner action keeps its own clock and isDone asks it: at
    // speed 2 a dt of 0.1 moves it on by 0.2, and at speed 0 it stands still.
    inner_->step(dt * speed_);
}
void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// --- instants ---

Show* Show::create() {
    return make<Show>();
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    return make<Hide>();
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return make<ToggleVisibility>();
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& p) {
    auto* a = make<Place>();
    a->pos_ = p;
    return a;
}
Place* Place::clone() const {
    return create(pos_);
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = make<RemoveSelf>();
    a->cleanup_ = cleanup;
    return a;
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* a = make<CallFunc>();
    // The weak reference does not keep the target alive; once the target is gone, update does
    // nothing.
    a->callTarget_ = WeakRef<Ref>(target);
    a->selector_ = selector;
    return a;
}
CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = make<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}
// Copies the fields directly because either form, selector or function, may be the one in use.
CallFunc* CallFunc::clone() const {
    auto* a = make<CallFunc>();
    a->callTarget_ = callTarget_;
    a->selector_ = selector_;
    a->fn_ = fn_;
    return a;
}
void CallFunc::update(float) {
    if (fn_) {
        // A local copy stays valid if the call ends up destroying this action and fn_ with it.
        auto fn = fn_;
        fn();
    } else if (Ref* t = callTarget_.get(); t && selector_) {
        // Keeps the object alive until its method returns, even if that method drops the last
        // other reference to it.
        RefPtr<Ref> hold(t);
        (t->*selector_)();
    }
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* a = make<CallFuncN>();
    a->callTarget_ = WeakRef<Ref>(target);
    a->selector_ = selector;
    return a;
}
CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = make<CallFuncN>();
    a->fn_ = std::move(fn);
    return a;
}
CallFuncN* CallFuncN::clone() const {
    auto* a = make<CallFuncN>();
    a->callTarget_ = callTarget_;
    a->selector_ = selector_;
    a->fn_ = fn_;
    return a;
}
// Works as CallFunc does, but hands over the node the action runs on.
void CallFuncN::update(float) {
    Node* node = target_;
    if (fn_) {
        auto fn = fn_;
        fn(node);
    } else if (Ref* t = callTarget_.get(); t && selector_) {
        RefPtr<Ref> hold(t);
        (t->*selector_)(node);
    }
}

CallFuncO* CallFuncO::create(Ref* target, SEL_CallFuncO selector, Ref* object) {
    auto* a = make<CallFuncO>();
    a->callTarget_ = WeakRef<Ref>(target);
    a->selector_ = selector;
    a->object_.reset(object);
    return a;
}
// The copy passes the same object, not a clone of it. If the target is already gone, the copy has
// none either and does nothing.
CallFuncO* CallFuncO::clone() const {
    return create(callTarget_.get(), selector_, object_.get());
}
void CallFuncO::update(float) {
    if (Ref* t = callTarget_.get(); t && selector_) {
        RefPtr<Ref> hold(t);
        (t->*selector_)(object_.get());
    }
}

}  // namespace engine
