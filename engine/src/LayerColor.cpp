/*
 * Provides a layer with a colour and a size, filling the window unless a size is given. The colour
 * is split on the way in: its rgb part goes to setColor and its alpha to setOpacity.
 */
#include "engine/LayerColor.h"

#include "engine/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    // Fully transparent black until a colour is set.
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = makeAutoreleased<LayerColor>();
    l->initWithColor(color);
    return l;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = makeAutoreleased<LayerColor>();
    l->initWithColor(color, width, height);
    return l;
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Must come before setContentSize, because Layer::init sets the window size and would
    // overwrite the one given.
    Layer::init();
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float w) {
    setContentSize(Size(w, getContentSize().height));
}
void LayerColor::changeHeight(float h) {
    setContentSize(Size(getContentSize().width, h));
}
void LayerColor::changeWidthAndHeight(float w, float h) {
    setContentSize(Size(w, h));
}

}  // namespace engine
