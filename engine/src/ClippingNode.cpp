/*
 * Decides whether a world point is shown by testing it against a stencil node held beside the
 * child list. Since the stencil is not a child, enter and exit are forwarded to it by hand, and
 * replacing it on a running node does the same hand-over.
 */
#include "engine/ClippingNode.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return makeAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = makeAutoreleased<ClippingNode>();
    c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    // The old stencil must exit before reset drops this node's reference to it, which may be the
    // last.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    stencil_.reset(stencil);
    if (stencil_ && isRunning()) stencil_->onEnter();
}

bool ClippingNode::showsPoint(const Vec2& world) const {
    if (!stencil_) return inverted_;
    // The stencil lives in this node's space, without being a child.
    Vec2 inThis = convertToNodeSpace(world);
    AffineTransform toStencil = stencil_->getNodeToParentTransform().inverted();
    Vec2 local = toStencil.apply(inThis);
    bool inside = false;
    const Size& s = stencil_->getContentSize();
    if (stencil_->isVisible()) {
        // A stencil without a size of its own still counts through its direct children; deeper
        // descendants are not tested.
        if (s.width > 0 && s.height > 0 && Rect(0, 0, s.width, s.height).containsPoint(local)) inside = true;
        for (Node* c : stencil_->getChildren()) {
            if (inside) break;
            Vec2 childLocal = c->getNodeToParentTransform().inverted().apply(local);
            const Size& cs = c->getContentSize();
            if (c->isVisible() && cs.width > 0 && cs.height > 0 &&
                Rect(0, 0, cs.width, cs.height).containsPoint(childLocal))
                inside = true;
        }
    }
    return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

}  // namespace engine
