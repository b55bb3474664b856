/*
 * Builds a slider from a background, a progress bar and a thumb. A change to the value or to
 * either bound brings the value back into range and ends in layout, which turns it into a
 * fraction, crops the bar to that share and puts the thumb at the bar's end.
 */
#include "engine/Slider.h"

#include <algorithm>

#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {
// A loaded sprite frame wins over an image file of the same name.
Sprite* spriteOf(const std::string& name) {
    if (SpriteFrameCache::getInstance()->hasFrame(name)) return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}
}  // namespace

Slider::Slider() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Slider* Slider::create(Sprite* background, Sprite* progress, Sprite* thumb) {
    // Also catches a sprite that failed to load in the overload taking names.
    if (!background || !progress || !thumb) return nullptr;
    auto* s = makeAutoreleased<Slider>();
    s->background_.reset(background);
    s->progress_.reset(progress);
    s->thumb_.reset(thumb);
    // Taken before the first layout, which overwrites the texture rect with the cropped one.
    s->progressFull_ = progress->getTextureRect().size;
    s->setContentSize(background->getContentSize());
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Anchored at its left edge so the bar grows to the right.
    progress->setAnchorPoint(Vec2(0.0f, 0.5f));
    thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->addChild(background, 0);
    s->addChild(progress, 1);
    s->addChild(thumb, 2);
    s->layout();
    return s;
}

Slider* Slider::create(const std::string& background, const std::string& progress, const std::string& thumb) {
    return create(spriteOf(background), spriteOf(progress), spriteOf(thumb));
}

void Slider::setMinimumValue(float v) {
    min_ = v;
    // The newer bound wins: a minimum of 5 against a maximum of 3 moves the maximum to 5.
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

void Slider::setValue(float v) {
    value_ = v >= min_ ? std::min(v, max_) : min_;  // NaN reads as the minimum
    layout();
}

float Slider::getFraction() const {
    // Equal bounds give 0 instead of dividing by zero.
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::layout() {
    if (!background_) return;
    const Size s = getContentSize();
    background_->setPosition(Vec2(s.width / 2, s.height / 2));
    const float f = getFraction();
    Rect r = progress_->getTextureRect();
    progress_->setTextureRect(Rect(r.origin, Size(progressFull_.width * f, progressFull_.height)));
    // The full bar is centered: with a slider 200 wide, a bar of 180 and a fraction of 0.5, the
    // bar starts at 10 and the thumb sits at 100.
    progress_->setPosition(Vec2((s.width - progressFull_.width) / 2, s.height / 2));
    thumb_->setPosition(Vec2((s.width - progressFull_.width) / 2 + progressFull_.width * f, s.height / 2));
}

}  // namespace engine
