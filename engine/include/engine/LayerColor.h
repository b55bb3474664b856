#pragma once
// A layer filled with one colour; its opacity is the colour's alpha.

#include "engine/Layer.h"

namespace engine {

class LayerColor : public Layer {
  public:
    // Full window size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);
    Color4B getColor4B() const { return Color4B(getColor(), getOpacity()); }

    LayerColor() = default;
};

}  // namespace engine
