#pragma once
// A small overlay a dialog puts over itself to force one tap on a rectangle: the screen is shaded
// except for a hole, a box frames the hole and a hand pulses over it. Touches outside the hole are
// swallowed at priority -9000, ahead of every other handler; a touch inside goes on to the dialog.
// Not tied to the tutorial step.

#include "engine/ClippingNode.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

inline constexpr int kGuidTouchPriority = -9000;

class GuidLayer : public engine::Layer {
  public:
    static GuidLayer* create(const engine::Rect& rect);
    bool init() override;

    void setTouchRect(const engine::Rect& rect);
    const engine::Rect& getTouchRect() const { return touchRect; }

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override {}

    engine::LayerColor* getShadeLayer() const { return shadeLayer; }
    engine::Scale9Sprite* getHoleStencil() const { return holeStencil; }
    engine::Scale9Sprite* getTeachBox() const { return teachBox; }
    engine::Sprite* getHand() const { return hand; }

    GuidLayer() = default;
    ~GuidLayer() override;

  private:
    engine::Rect touchRect;
    engine::LayerColor* shadeLayer = nullptr;
    engine::Scale9Sprite* holeStencil = nullptr;
    engine::Scale9Sprite* teachBox = nullptr;
    engine::Sprite* hand = nullptr;
};
