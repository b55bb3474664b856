/*
 * Gives an image touch callbacks and a tooltip that is up while the image is held. The factories
 * return null for a null name or a failed load. While on stage the sprite is registered with the
 * touch dispatcher; a touch inside it shows the stored note, and release or cancel hides it.
 */
#include "Views/Supports/Sprite.h"

#include "engine/Director.h"

using namespace engine;

namespace {
// Deletes the sprite when initialise returns false; otherwise the autorelease pool holds it, so
// the caller must retain it or add it to a parent.
template <class F>
::Sprite* makeSprite(F initialise) {
    auto* s = new ::Sprite();
    if (!initialise(s)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}
}  // namespace

::Sprite* ::Sprite::createSpriteWithFile(const char* file) {
    if (!file) return nullptr;
    return makeSprite([&](::Sprite* s) { return s->initWithFile(file); });
}

::Sprite* ::Sprite::createSpriteWithFrameName(const char* frame) {
    if (!frame) return nullptr;
    return makeSprite([&](::Sprite* s) { return s->initWithSpriteFrameName(frame); });
}

::Sprite* ::Sprite::create() {
    return makeSprite([](::Sprite* s) { return s->engine::Sprite::init(); });
}

void ::Sprite::setNoteInfo(Note* note, const std::string& text, const Size& size, NoteLocation location,
                           const Color3B& colour) {
    noteInfo.set(note, text, size, location, colour);
}

void ::Sprite::showNoteInfo(Note* note, const std::string& text, const Size& size, NoteLocation location,
                            const Color3B& colour) {
    setNoteInfo(note, text, size, location, colour);
    noteInfo.show(this);
}

void ::Sprite::onEnter() {
    engine::Sprite::onEnter();
    // Swallowing: a touch this sprite accepts does not reach the targets behind it.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void ::Sprite::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    engine::Sprite::onExit();
}

bool ::Sprite::touchBegan(Touch* touch) {
    if (!widgetContains(this, touch->getLocation())) return false;
    // Keeps the sprite alive in case the callback removes it from its parent.
    RefPtr<::Sprite> keep(this);
    noteInfo.show(this);
    firePhase(this, eWidgetTouchBegan);
    return true;
}

void ::Sprite::touchMoved(Touch*) {
    firePhase(this, eWidgetTouchMoved);
}

void ::Sprite::touchEnded(Touch* touch) {
    RefPtr<::Sprite> keep(this);
    noteInfo.hide();
    // A finger lifted outside still hides the note but fires no ended phase.
    if (widgetContains(this, touch->getLocation())) firePhase(this, eWidgetTouchEnded);
}

void ::Sprite::touchCancelled(Touch*) {
    RefPtr<::Sprite> keep(this);
    noteInfo.hide();
    firePhase(this, eWidgetTouchCancelled);
}
