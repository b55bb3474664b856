#pragma once
// Scroll view: a layer that shows a window (the view size) onto a container node and moves the
// container under the finger.
//
// Offsets: the content offset is the container's position. Its limits are max (0, 0) and, per axis,
// min = view size - container size x container scale; on an axis where the scaled container is
// smaller than the view the minimum wins. Without bounce every offset is clamped into the limits.
//
// Touches (targeted, not swallowing, the layer's priority): one finger drags, two fingers pinch
// the zoom. getScrollDistance() is the last drag step (zero after a touch that never moved), so a
// release can tell a tap from a drag by it. After a drag the view glides on, slowing by 0.95 a
// frame, and then relocates inside its limits.

#include <vector>

#include "engine/Layer.h"

namespace engine {

enum class ScrollViewDirection { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

class ScrollView;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
  public:
    // With no container a plain layer (anchor (0, 0)) is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create();
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    bool init() override;

    // Not animated: clamped (without bounce), the container placed, the delegate told at once.
    // Animated: the container moves there in 0.15 s and the delegate hears every step.
    virtual void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    // Keeps the view's centre (or the pinch point while pinching) in place.
    virtual void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale() const;
    void setZoomScaleInDuration(float scale, float seconds);
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }
    float getMinScale() const { return minScale_; }
    float getMaxScale() const { return maxScale_; }

    // The container's content size (the view's own size is the view size).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);

    void setDirection(ScrollViewDirection d) { direction_ = d; }
    ScrollViewDirection getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on) { clippingToBounds_ = on; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    const Vec2& getScrollDistance() const { return scrollDistance_; }
    // Whether any part of the node (a descendant of the container) lies inside the view.
    bool isNodeVisible(Node* node) const;
    // The view's rectangle in world space.
    Rect getViewRect() const;

    virtual void updateInset();
    // Moves the container back inside the limits.
    void relocateContainer(bool animated);
    virtual void deaccelerateScrolling(float dt);
    void pause(Ref* sender);
    void resume(Ref* sender);

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    // Off the scene the view hears no more of its touches; it forgets them and any glide.
    void onExit() override;

    ScrollView();
    ~ScrollView() override;

  protected:
    // Runs on every offset change; tells the delegate. Subclasses lay out first.
    virtual void didScroll();
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    Vec2 clampOffset(const Vec2& offset) const;
    bool isTracked(Touch* touch) const;
    void forget(Touch* touch);

    Node* container_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    ScrollViewDirection direction_ = ScrollViewDirection::BOTH;
    bool dragging_ = false;
    bool touchMoved_ = false;
    std::vector<Touch*> touches_;
    Vec2 touchPoint_;
    float touchLength_ = 0;
    Vec2 scrollDistance_;
    Vec2 maxInset_;
    Vec2 minInset_;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    Size viewSize_;
    float minScale_ = 1.0f;
    float maxScale_ = 1.0f;
    bool animating_ = false;
};

}  // namespace engine
