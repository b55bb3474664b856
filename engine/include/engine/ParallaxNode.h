#pragma once
// Parallax node: each child moves by its ratio of the node's own movement. A child's position is
// kept so that its place on screen is offset + ratio x (the node's position): child position =
// offset + (ratio - 1) x node position, refreshed whenever the node moves.

#include <vector>

#include "engine/Node.h"

namespace engine {

class ParallaxNode : public Node {
  public:
    static ParallaxNode* create();

    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    // Plain addChild is refused here: a parallax child needs a ratio.
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setPosition(const Vec2& p) override;
    using Node::setPosition;

    Vec2 getRatio(const Node* child) const;
    Vec2 getOffset(const Node* child) const;

    ParallaxNode();

  private:
    struct Entry {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };
    void place();
    std::vector<Entry> entries_;
};

}  // namespace engine
