#pragma once
// Nine-slice sprite: the corners keep their size, the edges stretch along one axis and the centre
// along both. The slices are kept as rectangles in node space, which is what tests read.

#include <array>
#include <string>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class Scale9Sprite : public Node {
  public:
    static Scale9Sprite* create();
    // From an image file; null when it does not exist. capInsets in the image's points; a zero
    // rectangle puts the centre slice at the middle third.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool init() override;

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setContentSize(const Size& size) override;
    void setCapInsets(const Rect& capInsets);
    // The cap insets in use (the default middle third when none were given).
    const Rect& getCapInsets() const { return capInsets_; }
    const Size& getOriginalSize() const { return originalSize_; }
    float getInsetLeft() const { return capInsets_.origin.x; }
    float getInsetTop() const { return originalSize_.height - capInsets_.getMaxY(); }
    float getInsetRight() const { return originalSize_.width - capInsets_.getMaxX(); }
    float getInsetBottom() const { return capInsets_.origin.y; }

    // Slices in node space, row by row from the top left: TL, T, TR, L, C, R, BL, B, BR.
    const std::array<Rect, 9>& getSliceRects() const { return slices_; }
    // Name of the frame the slices come from ("" for a file).
    const std::string& getSpriteFrameName() const { return frameName_; }
    const std::string& getFileName() const { return fileName_; }

    Scale9Sprite();

  private:
    void updateSlices();

    std::string frameName_;
    std::string fileName_;
    RefPtr<SpriteFrame> frame_;
    Size originalSize_;
    Rect capInsets_;
    bool insetsGiven_ = false;
    Size preferredSize_;
    std::array<Rect, 9> slices_{};
};

}  // namespace engine
