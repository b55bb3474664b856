/*
 * Cuts a resizable box into nine slices whose corners keep their size while the middle takes up
 * the rest. The factories load a texture or sprite frame and record its original size, then
 * setCapInsets picks the insets and updateSlices computes the rectangles. Each later change of
 * size or insets made here recomputes the slices, so they stay in step with the content size.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scale9Sprite* Scale9Sprite::create() {
    auto* s = makeAutoreleased<Scale9Sprite>();
    s->init();
    return s;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    auto* s = makeAutoreleased<Scale9Sprite>();
    // On failure the half-built object is simply left to the autorelease pool.
    return s->initWithFile(file, rect, capInsets) ? s : nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!f) {
        log("Scale9Sprite: sprite frame \"" + frameName + "\" not found");
        return nullptr;
    }
    return createWithSpriteFrame(f, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSpriteFrameName(frameName, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = makeAutoreleased<Scale9Sprite>();
    return s->initWithSpriteFrame(frame, capInsets) ? s : nullptr;
}

bool Scale9Sprite::init() {
    originalSize_ = Size(0, 0);
    setCapInsets(Rect::ZERO);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    frame_.reset(frame);
    frameName_ = frame->getName();
    originalSize_ = frame->getOriginalSize();
    preferredSize_ = originalSize_;
    // Only the base size is set here, because setCapInsets below cuts the slices once the insets
    // are known.
    Node::setContentSize(originalSize_);
    setCapInsets(capInsets);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        // With no texture of that name, the same string is tried as a sprite frame name before
        // giving up.
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(file))
            return initWithSpriteFrame(f, capInsets);
        log("Scale9Sprite: image \"" + file + "\" not found");
        return false;
    }
    fileName_ = file;
    // A rect without positive width, such as the Rect::ZERO of the shorter overloads, means the
    // size of the whole texture.
    originalSize_ = rect.size.width > 0 ? rect.size : t->getContentSize();
    preferredSize_ = originalSize_;
    Node::setContentSize(originalSize_);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // One positive component is enough to count as given insets; otherwise the original size is
    // split into thirds, so a 90 by 60 image gets a 30 by 20 centre. originalSize_ must therefore
    // be set before this call.
    insetsGiven_ = capInsets.size.width > 0 || capInsets.size.height > 0 || capInsets.origin.x > 0 ||
                   capInsets.origin.y > 0;
    if (insetsGiven_) {
        capInsets_ = capInsets;
    } else {
        capInsets_ = Rect(originalSize_.width / 3, originalSize_.height / 3, originalSize_.width / 3,
                          originalSize_.height / 3);
    }
    updateSlices();
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    preferredSize_ = size;
    Node::setContentSize(size);
    updateSlices();
}

void Scale9Sprite::setContentSize(const Size& size) {
    preferredSize_ = size;
    Node::setContentSize(size);
    updateSlices();
}

void Scale9Sprite::updateSlices() {
    const Size size = getContentSize();
    float left = std::max(0.0f, getInsetLeft()), right = std::max(0.0f, getInsetRight());
    float bottom = std::max(0.0f, getInsetBottom()), top = std::max(0.0f, getInsetTop());
    // When the box is smaller than both caps together, the caps shrink in proportion.
    if (left + right > size.width && left + right > 0) {
        // For width 30 with caps of 20 and 20, k is 0.75: both caps become 15 and the centre gets
        // no width. The sum is tested above zero to keep this division valid.
        float k = size.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > size.height && top + bottom > 0) {
        float k = size.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const float cw = std::max(0.0f, size.width - left - right);
    const float ch = std::max(0.0f, size.height - top - bottom);
    const float xs[3] = {0, left, left + cw};
    const float ws[3] = {left, cw, right};
    // Row 0 is the top one, since y grows upward; slice 0 is top left and slice 8 bottom right.
    const float ys[3] = {bottom + ch, bottom, 0};
    const float hs[3] = {top, ch, bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) slices_[row * 3 + col] = Rect(xs[col], ys[row], ws[col], hs[row]);
}

}  // namespace engine
