/*
 * Provides easing curves as free functions, and action classes that apply a curve to another
 * interval action. A wrapper is itself an interval action, so it can be run on a node, placed in a
 * sequence or wrapped again. Time is kept by the inherited step(), which hands progress to
 * update(); the wrapper passes it on to the inner action after ease() has bent it. The concrete
 * classes differ only in their curve and, for some, one parameter, so two macros declare them.
 */
#pragma once
// Easing wrappers: each runs an inner interval action with its progress reshaped.

#include "engine/Actions.h"

namespace engine {

// The easing curves as plain functions of t in [0, 1], usable on their own.
namespace ease {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// The elastic and rate curves take their parameter on each call; the matching classes store it in
// a member and default to a period of 0.3 or a rate of 2.
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
}  // namespace ease

// A subclass must supply clone() and ease(), both pure here. Unless it also overrides reverse(),
// it inherits the one that returns null.
class ActionEase : public ActionInterval {
  public:
    // Start and stop are overridden along with update because the inner action is driven through
    // its wrapper. step() is left alone, so elapsed time is counted in the wrapper.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    ActionEase* clone() const override = 0;

  protected:
    // Protected because actions are reference counted: outside code releases them and cannot
    // delete them or put them on the stack.
    ~ActionEase() override;
    void initWithAction(ActionInterval* action);
    // Const and given only t, so a curve depends on the progress and fixed parameters, not on
    // earlier frames.
    virtual float ease(float t) const = 0;
    // A raw pointer, so assigning it changes no reference count by itself.
    ActionInterval* inner_ = nullptr;
};

// Declares one class without a parameter; create, clone, reverse and ease still need definitions
// elsewhere for each name. reverse() returns the base type, which leaves it free to hand back a
// wrapper of a different curve.
#define ENGINE_DECLARE_EASE(Name)                    \
    class Name : public ActionEase {                 \
      public:                                        \
        static Name* create(ActionInterval* action); \
        Name* clone() const override;                \
        ActionEase* reverse() const override;        \
                                                     \
      protected:                                     \
        float ease(float t) const override;          \
    };

ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseExponentialIn)
ENGINE_DECLARE_EASE(EaseExponentialOut)
ENGINE_DECLARE_EASE(EaseExponentialInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)
#undef ENGINE_DECLARE_EASE

// Eases with a parameter: the rate (power) or the elastic period.
#define ENGINE_DECLARE_EASE_PARAM(Name, Param, Default)                     \
    class Name : public ActionEase {                                        \
      public:                                                               \
        static Name* create(ActionInterval* action, float Param = Default); \
        Name* clone() const override;                                       \
        ActionEase* reverse() const override;                               \
                                                                            \
      protected:                                                            \
        float ease(float t) const override;                                 \
        float Param##_ = Default;                                           \
    };

ENGINE_DECLARE_EASE_PARAM(EaseIn, rate, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseOut, rate, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseInOut, rate, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticIn, period, 0.3f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticOut, period, 0.3f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticInOut, period, 0.3f)
#undef ENGINE_DECLARE_EASE_PARAM

}  // namespace engine
