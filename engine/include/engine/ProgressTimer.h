#pragma once
// Progress timer over a sprite: a bar that grows from its midpoint along the change rate, or a
// radial sweep. getVisibleRect() gives the part of the sprite a bar shows.

#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

enum class ProgressTimerType { RADIAL = 0, BAR = 1 };

class ProgressTimer : public Node {
  public:
    // Null when the sprite is null.
    static ProgressTimer* create(Sprite* sprite);

    void setType(ProgressTimerType type) { type_ = type; }
    ProgressTimerType getType() const { return type_; }
    // Clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& p);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r) { barChangeRate_ = r; }
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    // The shown part of the sprite in node space (bar type); the whole box for radial timers at 100.
    Rect getVisibleRect() const;
    // The swept angle in degrees, clockwise from 12 o'clock (radial type).
    float getSweepAngle() const { return 360.0f * percentage_ / 100.0f; }

    ProgressTimer();

  private:
    RefPtr<Sprite> sprite_;
    ProgressTimerType type_ = ProgressTimerType::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

// Moves a progress timer's percentage from its current value (or `from`) to `to` over the duration.
class ProgressTo : public ActionInterval {
  public:
    static ProgressTo* create(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float to_ = 0;
    float from_ = 0;
};

class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float t) override;

  private:
    float from_ = 0;
    float to_ = 0;
};

}  // namespace engine
