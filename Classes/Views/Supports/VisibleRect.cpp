#include "Views/Supports/VisibleRect.h"

#include "engine/Director.h"

engine::Vec2 VisibleRect::visibleOrigin;
engine::Size VisibleRect::visibleSize;

void VisibleRect::lazyInit() {
    // Read on every use rather than once: the view's numbers are already cached by the view, and a
    // new frame size (or a new director in a test) must never be served from an old reading.
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) return;
    visibleOrigin = director->getVisibleOrigin();
    visibleSize = director->getVisibleSize();
}

engine::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return engine::Rect(visibleOrigin.x, visibleOrigin.y, visibleSize.width, visibleSize.height);
}

float VisibleRect::x() {
    lazyInit();
    return visibleOrigin.x;
}

float VisibleRect::y() {
    lazyInit();
    return visibleOrigin.y;
}

float VisibleRect::width() {
    lazyInit();
    return visibleSize.width;
}

float VisibleRect::height() {
    lazyInit();
    return visibleSize.height;
}

namespace {
// Point at fractions (fx, fy) of the visible rectangle.
engine::Vec2 at(float fx, float fy) {
    engine::Rect r = VisibleRect::getVisibleRect();
    return engine::Vec2(r.origin.x + r.size.width * fx, r.origin.y + r.size.height * fy);
}
}  // namespace

engine::Vec2 VisibleRect::center() {
    return at(0.5f, 0.5f);
}
engine::Vec2 VisibleRect::top() {
    return at(0.5f, 1.0f);
}
engine::Vec2 VisibleRect::bottom() {
    return at(0.5f, 0.0f);
}
engine::Vec2 VisibleRect::left() {
    return at(0.0f, 0.5f);
}
engine::Vec2 VisibleRect::right() {
    return at(1.0f, 0.5f);
}
engine::Vec2 VisibleRect::leftTop() {
    return at(0.0f, 1.0f);
}
engine::Vec2 VisibleRect::leftBottom() {
    return at(0.0f, 0.0f);
}
engine::Vec2 VisibleRect::rightTop() {
    return at(1.0f, 1.0f);
}
engine::Vec2 VisibleRect::rightBottom() {
    return at(1.0f, 0.0f);
}
