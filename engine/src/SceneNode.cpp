/*
 * Creates a scene root the size of the window, with a centred anchor that is ignored when the node
 * is positioned.
 */
#include "engine/SceneNode.h"

#include "engine/Director.h"

namespace engine {

SceneNode::SceneNode() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

SceneNode* SceneNode::create() {
    auto* s = new SceneNode();
    s->init();
    s->autorelease();
    return s;
}

bool SceneNode::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
