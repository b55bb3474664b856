/*
 * Joins a stretchable engine image with targeted touches and the widget's phase callbacks;
 * entering and leaving the stage switches the touches on and off, so overrides must still call the
 * base versions.
 */
#pragma once
// Nine-slice image that can be touched.

#include "Views/Supports/Widget.h"
#include "engine/Scale9Sprite.h"
#include "engine/Touch.h"

class Sprite9 : public engine::Scale9Sprite, public engine::TouchDelegate, public Widget {
  public:
    // Null when the frame is unknown.
    static Sprite9* createWithSprite9FrameName(const char* frame, const engine::Rect& capInsets);

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    void touchCancelled(engine::Touch* touch) override;

    Sprite9() = default;
};
