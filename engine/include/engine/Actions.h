#pragma once
// The concrete actions. Every create() returns an autoreleased action; pass it to Node::runAction
// or into a composite, which retains it.

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Callbacks.h"
#include "engine/Geometry.h"

namespace engine {

// Actions with a duration; step() advances the elapsed time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
  public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

  protected:
    void initWithDuration(float d);
    double elapsed_ = 0;
};

// Actions that happen at once: done after their first step.
class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

  protected:
    bool done_ = false;
};

// --- geometry ---

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 delta_;
    Vec2 start_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

  private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval {
  public:
    // Turns the short way round to the given angle.
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float angle_ = 0, start_ = 0;
};

class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 start_, delta_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

  private:
    Vec2 end_;
};

// Points of a spline path, shared by the spline actions.
class PointArray : public Ref {
  public:
    static PointArray* create(std::vector<Vec2> points = {});
    void addControlPoint(const Vec2& p) { points_.push_back(p); }
    const std::vector<Vec2>& points() const { return points_; }
    std::size_t count() const { return points_.size(); }
    // Index clamped into range; empty arrays give (0, 0).
    Vec2 at(long index) const;

  private:
    PointArray() = default;
    std::vector<Vec2> points_;
};

// Moves through the points along a cardinal spline of the given tension (0: Catmull-Rom-like,
// 1: straight lines). Closed paths (first point repeated last) loop smoothly through the joint.
class CardinalSplineTo : public ActionInterval {
  public:
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    CardinalSplineTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ~CardinalSplineTo() override;
    virtual void placeAt(const Vec2& p);
    static Vec2 cardinalPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                              float t);
    PointArray* points_ = nullptr;
    float tension_ = 0;
    float deltaT_ = 0;
    bool closed_ = false;
};

// As CardinalSplineTo with the points taken relative to where the node starts.
class CardinalSplineBy : public CardinalSplineTo {
  public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);
    CardinalSplineBy* clone() const override;
    void startWithTarget(Node* target) override;

  protected:
    void placeAt(const Vec2& p) override;
    Vec2 start_;
};

// --- colour and visibility ---

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Toggles visibility `blinks` times over the duration, restoring the original visibility at the end.
class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, int blinks);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

  private:
    int blinks_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// --- composites ---

// Runs actions one after the other; instant actions fire on the frame their turn comes.
class Sequence : public ActionInterval {
  public:
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    // Sequence::create(a, b, c) — trailing nullptr arguments are ignored.
    template <class... A>
    static Sequence* create(A... actions) {
        return createWithVector(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    ~Sequence() override;

  private:
    // One array for the actions and their times: a step reads one block, not two.
    struct Step {
        FiniteTimeAction* action;  // retained
        double start;
        double end;
    };
    std::vector<Step> steps_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(A... actions) {
        return createWithVector(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  protected:
    ~Spawn() override;

  private:
    struct Part {
        FiniteTimeAction* action;  // retained
        bool finished;             // or not started: nothing to stop
    };
    std::vector<Part> parts_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

  protected:
    ~Repeat() override;

  private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned completed_ = 0;
};

// Runs an interval action again and again; the overshoot of one lap starts the next, so the
// beat does not drift.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    ~RepeatForever() override;

  private:
    ActionInterval* inner_ = nullptr;
};

// Scales the time of an action.
class Speed : public Action {
  public:
    static Speed* create(ActionInterval* action, float speed);
    Speed* clone() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }

  protected:
    ~Speed() override;

  private:
    ActionInterval* inner_ = nullptr;
    float speed_ = 1;
};

// --- instants ---

class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
  public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& p);
    Place* clone() const override;
    void update(float t) override;

  private:
    Vec2 pos_;
};

// Removes the target from its parent (with clean-up by default). The node itself stays valid until
// the frame ends.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

  private:
    bool cleanup_ = true;
};

// Calls a member of a weakly held target, or a function. A destroyed target is not called.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    void update(float t) override;

  protected:
    WeakRef<Ref> callTarget_;
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> fn_;
};

// As CallFunc, handing the node that runs the action.
class CallFuncN : public ActionInstant {
  public:
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    void update(float t) override;

  private:
    WeakRef<Ref> callTarget_;
    SEL_CallFuncN selector_ = nullptr;
    std::function<void(Node*)> fn_;
};

// As CallFunc, handing a retained object.
class CallFuncO : public ActionInstant {
  public:
    static CallFuncO* create(Ref* target, SEL_CallFuncO selector, Ref* object);
    CallFuncO* clone() const override;
    void update(float t) override;

  private:
    WeakRef<Ref> callTarget_;
    SEL_CallFuncO selector_ = nullptr;
    RefPtr<Ref> object_;
};

}  // namespace engine
