/*
 * Moves children at their own fraction of the node's movement. Each child is added with a ratio
 * and an offset, kept in entries_, and place recomputes the children's positions whenever the node
 * moves or gains a child. The entries hold bare pointers, so they must go when their child goes.
 */
#include "engine/ParallaxNode.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

ParallaxNode::ParallaxNode() = default;

ParallaxNode* ParallaxNode::create() {
    return makeAutoreleased<ParallaxNode>();
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    // Calls the base version by name, because this class's own three-argument overload refuses
    // children.
    Node::addChild(child, z, child->getTag());
    // A refused child (one with another parent) must not be moved from here later.
    if (child->getParent() != this) return;
    entries_.push_back(Entry{child, ratio, offset});
    place();
}

void ParallaxNode::addChild(Node* child, int zOrder, int tag) {
    (void)child;
    (void)zOrder;
    (void)tag;
    log("ParallaxNode: addChild without a ratio is ignored; use addChild(child, z, ratio, offset)");
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [child](const Entry& e) { return e.child == child; }),
                   entries_.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    // The base version detaches children without calling removeChild, so the entries have to be
    // dropped here.
    entries_.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void ParallaxNode::setPosition(const Vec2& p) {
    Node::setPosition(p);
    place();
}

void ParallaxNode::place() {
    const Vec2 p = getPosition();
    for (const auto& e : entries_) {
        // Cancels part of the movement the child inherits. With ratio 0.5, offset 10 and the node
        // at 100, the child gets 10 - 50 = -40 and appears at 60, which is 10 + 0.5 * 100. Ratio 1
        // follows fully, 0 stays put.
        e.child->setPosition(Vec2(e.offset.x + (e.ratio.x - 1) * p.x, e.offset.y + (e.ratio.y - 1) * p.y));
    }
}

Vec2 ParallaxNode::getRatio(const Node* child) const {
    for (const auto& e : entries_)
        if (e.child == child) return e.ratio;
    return Vec2(0, 0);
}

Vec2 ParallaxNode::getOffset(const Node* child) const {
    for (const auto& e : entries_)
        if (e.child == child) return e.offset;
    return Vec2(0, 0);
}

}  // namespace engine
