#pragma once
// Slider control: a background, a progress sprite cut to the value and a thumb at the value's
// place. The three sprites are children (z 0, 1, 2). The value is clamped to [min, max].

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class Slider : public Node {
  public:
    // Null when any of the three sprites is missing.
    static Slider* create(Sprite* background, Sprite* progress, Sprite* thumb);
    // Each name is tried as a sprite-frame name, then as a file.
    static Slider* create(const std::string& background, const std::string& progress,
                          const std::string& thumb);

    void setMinimumValue(float v);
    float getMinimumValue() const { return min_; }
    void setMaximumValue(float v);
    float getMaximumValue() const { return max_; }
    void setValue(float v);
    float getValue() const { return value_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    Sprite* getBackgroundSprite() const { return background_.get(); }
    Sprite* getProgressSprite() const { return progress_.get(); }
    Sprite* getThumbSprite() const { return thumb_.get(); }
    // Fraction of the range in [0, 1].
    float getFraction() const;

    Slider();

  private:
    void layout();
    // Held, not only parented: sprites taken off the slider by other code must not dangle here.
    RefPtr<Sprite> background_;
    RefPtr<Sprite> progress_;
    RefPtr<Sprite> thumb_;
    Size progressFull_;
    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
