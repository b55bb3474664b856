#pragma once
// Geometry of the part of the design area that the screen shows.

#include "engine/Geometry.h"

class VisibleRect {
  public:
    static engine::Rect getVisibleRect();
    static float x();
    static float y();
    static float width();
    static float height();

    static engine::Vec2 center();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 leftTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightTop();
    static engine::Vec2 rightBottom();

    // Reads the GL view's visible origin and size.
    static void lazyInit();

  private:
    static engine::Vec2 visibleOrigin;
    static engine::Size visibleSize;
};
