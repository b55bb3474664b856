/*
 * Shades the screen around one rectangle and lets only touches inside it through. init builds the
 * nodes without a place, and setTouchRect then moves and sizes them, so it may run only after init
 * has succeeded. The rectangle is tested against world coordinates but placed in layer
 * coordinates, so the two agree only while the layer is neither shifted nor scaled.
 */
#include "Views/Supports/GuidLayer.h"

#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace {

engine::Scale9Sprite* nineSlice(const char* frame) {
    engine::Scale9Sprite* s = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    // A missing frame must not cost the forced tap: an empty box still cuts the hole.
    return s ? s : engine::Scale9Sprite::create();
}

}  // namespace

GuidLayer* GuidLayer::create(const engine::Rect& rect) {
    auto* layer = new GuidLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->setTouchRect(rect);
    layer->autorelease();
    return layer;
}

bool GuidLayer::init() {
    if (!engine::Layer::init()) return false;
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();

    shadeLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), w, h);
    shadeLayer->setPosition(engine::Vec2(0, 0));

    holeStencil = nineSlice("HomeNovice/clip.png");
    holeStencil->setContentSize(engine::Size(0, 0));
    holeStencil->setPosition(engine::Vec2(0, 0));

    engine::ClippingNode* clip = engine::ClippingNode::create(holeStencil);
    // Inverted, the clip draws the shade wherever the stencil is not, which leaves the hole clear.
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->setAnchorPoint(engine::Vec2(0, 0));
    clip->setPosition(engine::Vec2(0, 0));
    clip->addChild(shadeLayer, 9999);
    addChild(clip, 0);

    teachBox = nineSlice("HomeNovice/teachBox.png");
    teachBox->setContentSize(engine::Size(0, 0));
    teachBox->setPosition(engine::Vec2(0, 0));
    addChild(teachBox, 1);

    hand = engine::Sprite::createWithSpriteFrameName("HomeNovice/hand.png");
    if (hand == nullptr) hand = engine::Sprite::create();
    addChild(hand, 5);
    // ScaleBy halves the hand in 0.2 s, and ScaleTo brings it back to exactly 1.0 in another 0.2
    // s, so the size cannot drift over endless repeats.
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleBy::create(0.2f, 0.5f), engine::ScaleTo::create(0.2f, 1.0f))));

    setTouchPriority(kGuidTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void GuidLayer::setTouchRect(const engine::Rect& rect) {
    touchRect = rect;
    // The nodes are placed by their middle: a rect at (100, 200) sized 80 x 40 gives the centre
    // (140, 220).
    const engine::Vec2 centre(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
    holeStencil->setContentSize(rect.size);
    teachBox->setPreferredSize(rect.size);
    teachBox->setContentSize(rect.size);
    holeStencil->setPosition(centre);
    teachBox->setPosition(centre);
    hand->setPosition(centre);
}

bool GuidLayer::touchBegan(engine::Touch* touch) {
    // Claiming swallows: everything outside the hole is kept from the dialog below.
    return !touchRect.containsPoint(touch->getLocation());
}

GuidLayer::~GuidLayer() {
    // hand is still null when the base init failed, and at shutdown the director may be gone
    // before this layer.
    if (hand && engine::Director::peekInstance()) hand->stopAllActions();
}
