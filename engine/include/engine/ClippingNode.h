#pragma once
// Clipping node: its children are drawn only where the stencil is (or, inverted, everywhere but
// there). The stencil is a node positioned in the clipping node's space; only its shape matters.

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    // Pixels of the stencil with alpha above the threshold count; 1 means the whole stencil box.
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // Whether children would show at this world point: inside the stencil (its bounding box and its
    // children's), or outside it when inverted.
    bool showsPoint(const Vec2& world) const;

    void onEnter() override;
    void onExit() override;

    ClippingNode() = default;
    ~ClippingNode() override;

  private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

}  // namespace engine
