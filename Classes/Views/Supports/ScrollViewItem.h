#pragma once
// A tappable row of a scroll list. A tap counts only inside the visible part of the list, only
// while the list and its parent are visible, and only when the list did not move: every scroll
// step cancels the press. Touch: priority -126, not swallowing, so the list still drags.

#include "Views/Supports/Widget.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

class ScrollViewItem : public engine::Sprite, public engine::TouchDelegate, public Widget {
  public:
    // Lower-left corner at p; null when the frame cannot be loaded.
    static ScrollViewItem* createScrollViewItemWithFrameName(const char* frame, const engine::Vec2& p);
    // Centre at p.
    static ScrollViewItem* createScrollViewItemWithFrameName_orginPosition(const char* frame,
                                                                           const engine::Vec2& p);
    static ScrollViewItem* create();

    virtual void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isPressed() const { return pressed; }
    // Takes touches at this priority, swallowing, from now on.
    void addTouchDelegate(int priority);
    // What a scroll step does to the item: the press is forgotten and reported cancelled.
    void cancelTouch();

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    ScrollViewItem() = default;

  private:
    engine::ScrollView* scrollView() const;
    // Inside the item and inside the visible viewport, with the list and its parent shown.
    bool acceptsAt(const engine::Vec2& world) const;
    void scaleTo(float s);

    bool enabled = true;
    bool pressed = false;
    int touchPriority = -126;
    bool swallows = false;
};
