#pragma once
// Small helpers that screen tests share: frames registered without an atlas file, and the world
// point at the middle of a node (where a finger taps it).

#include <string>

#include "engine/Node.h"
#include "engine/SpriteFrameCache.h"

namespace test_support {

inline void addFrame(const std::string& name, float w, float h) {
    engine::SpriteFrame* f = engine::SpriteFrame::create("test_frames.png", engine::Rect(0, 0, w, h));
    f->setName(name);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(f, name);
}

inline engine::Vec2 centreOf(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

}  // namespace test_support
