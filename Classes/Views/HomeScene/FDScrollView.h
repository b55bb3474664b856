#pragma once
// The scroller that carries the home map: one finger pans, two fingers pinch-zoom and pan by
// their midpoint, and a released drag glides on and slows down. Placing the container, clamping
// offsets and telling the delegate stay the engine scroll view's.
//
// Gesture: 0 none yet, 1 one-finger pan, 2 pinch. A pinch owns the gesture until the view resets
// (the last finger lifted, a touch outside the view, a third finger): lifting one finger of a
// pinch leaves the map still until every finger is up.

#include "engine/ScrollView.h"

class FDScrollView : public engine::ScrollView {
  public:
    static constexpr float kDragStep = 20.0f;  // a step this long makes a drag that glides
    static constexpr float kGlideRate = 0.95f;
    static constexpr float kGlideStop = 0.8f;
    static constexpr float kMaxZoom = 1.5f;
    static constexpr float kMapWidthForMinZoom = 2048.0f;

    // Null when initialisation fails.
    static FDScrollView* create(const engine::Size& viewSize, engine::Node* container);
    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container = nullptr) override;

    void onEnter() override;
    void setContentSize(const engine::Size& size) override;
    void updateInset() override;
    void setZoomScale(float scale) override;
    using engine::ScrollView::setZoomScale;

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;
    void deaccelerateScrolling(float dt) override;

    int getGestureMode() const { return gestureMode; }
    float getMinZoomScale() const { return minZoomScale; }
    float getMaxZoomScale() const { return maxZoomScale; }
    float getTouchLength() const { return touchLength_; }
    std::size_t getTrackedTouchCount() const { return touches_.size(); }

    FDScrollView() = default;

  private:
    void moveRoutine();
    void moveOneFinger(engine::Touch* touch);
    void pinch();
    // Forgets the gesture and every tracked touch.
    void reset();
    engine::Vec2 filtered(engine::Vec2 step) const;
    bool inFrame(const engine::Vec2& world) const { return getViewRect().containsPoint(world); }

    int gestureMode = 0;
    float minZoomScale = 1.0f;
    float maxZoomScale = kMaxZoom;
};
