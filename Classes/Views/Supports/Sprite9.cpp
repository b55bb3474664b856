/*
 * Creates a stretchable image from a cached sprite frame and reports touches on it through the
 * widget's phase callbacks. The dispatcher knows the image from onEnter to onExit, and a touch
 * that begins inside it is claimed and swallowed.
 */
#include "Views/Supports/Sprite9.h"

#include "Utils/LogHelper.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

Sprite9* Sprite9::createWithSprite9FrameName(const char* frame, const Rect& capInsets) {
    // The lookup reads the frame cache alone, so the sheet with this frame must be loaded
    // beforehand.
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

bool Sprite9::touchBegan(Touch* touch) {
    if (!widgetContains(this, touch->getLocation())) return false;
    firePhase(this, eWidgetTouchBegan);
    return true;
}

void Sprite9::touchMoved(Touch*) {
    firePhase(this, eWidgetTouchMoved);
}

void Sprite9::touchEnded(Touch* touch) {
    // Lifting the finger outside the image reports neither an end nor a cancel.
    if (widgetContains(this, touch->getLocation())) firePhase(this, eWidgetTouchEnded);
}

void Sprite9::touchCancelled(Touch*) {
    firePhase(this, eWidgetTouchCancelled);
}
