#include "Views/Supports/Sprite9.h"

#include "Utils/LogHelper.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

Sprite9* Sprite9::createWithSprite9FrameName(const char* frame, const Rect& capInsets) {
    SpriteFrame* f = frame ? SpriteFrameCache::getInstance()->spriteFrameByName(frame) : nullptr;
    if (!f) {
        gLogAlwaysf("FAILED @ [Sprite9] --- sprite frame {} is missing!", frame ? frame : "(null)");
        return nullptr;
    }
    auto* s = new Sprite9();
    if (!s->initWithSpriteFrame(f, capInsets)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

void Sprite9::onEnter() {
    Scale9Sprite::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void Sprite9::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Scale9Sprite::onExit();
}

bool Sprite9::contains(const Vec2& world) const {
    const Vec2 p = convertToNodeSpace(world);
    const Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

bool Sprite9::touchBegan(Touch* touch) {
    if (!contains(touch->getLocation())) return false;
    RefPtr<Sprite9> keep(this);
    touchEvent(this, eWidgetTouchBegan);
    pushEvent(this);
    return true;
}

void Sprite9::touchMoved(Touch*) {
    touchEvent(this, eWidgetTouchMoved);
    moveEvent(this);
}

void Sprite9::touchEnded(Touch* touch) {
    RefPtr<Sprite9> keep(this);
    if (contains(touch->getLocation())) {
        touchEvent(this, eWidgetTouchEnded);
        releaseEvent(this);
    }
}

void Sprite9::touchCancelled(Touch*) {
    touchEvent(this, eWidgetTouchCancelled);
    cancelEvent(this);
}
