/*
 * A menu item that takes one click per press and then ignores further ones for a while. selected()
 * arms it, activate() uses up that press and sets the lock, and a delayed action calls
 * enableButton() to release it. Without a pressed image the button shows the press by scaling. Its
 * text is one child label, made by the first setText() and reused afterwards.
 */
#include "Views/Supports/Button.h"

#include "Views/Supports/Note.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// Tags keep the press animation and the re-click guard apart: a new press restarts the scale
// without cancelling a guard still waiting to clear.
constexpr int kPressScaleTag = 0x7b01;

// A null name gives a null sprite, leaving that state without an image; selected() and
// unselected() test for this to choose the scale animation.
Node* spriteOf(const char* frame) {
    if (!frame) return nullptr;
    return Sprite::createWithSpriteFrameName(frame);
}
}  // namespace

Button* Button::createButtonWithFrameName(const char* normal, const char* pressed, const char* disabled,
                                          Ref* target, SEL_MenuHandler selector, const Vec2& position,
                                          int tag) {
    auto* b = new Button();
    b->initWithNormalSprite(spriteOf(normal), spriteOf(pressed), spriteOf(disabled), target, selector);
    b->setPosition(position);
    b->setTag(tag);
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The caller gets no reference of its own and must retain the button or add it to a parent.
    b->autorelease();
    return b;
}

void Button::setSpriteWithFrameName(const char* normal, const char* pressed, const char* disabled) {
    Node* n = spriteOf(normal);
    setNormalImage(n);
    setSelectedImage(spriteOf(pressed));
    setDisabledImage(spriteOf(disabled));
    if (n) setContentSize(n->getContentSize());
}

void Button::setText(const char* text, int fontSize, const Color3B& colour, ButtonTextAlign align) {
    const Size W = getContentSize();
    if (!label) {
        label = LabelTTF::create("", kDefaultFontName, static_cast<float>(fontSize), Size(0, 0),
                                 TextHAlignment::CENTER, TextVAlignment::CENTER);
        label->setPosition(Vec2(W.width / 2, W.height / 2));
        addChild(label, 1);
    }
    // The inverse scale cancels the button's own, so a button at 0.5 gets a label at 2.0; zero is
    // skipped because it cannot be divided by.
    if (getScaleX() != 1.0f && getScaleX() != 0.0f) label->setScaleX(1.0f / getScaleX());
    if (getScaleY() != 1.0f && getScaleY() != 0.0f) label->setScaleY(1.0f / getScaleY());
    label->setString(text ? text : "");
    label->setFontSize(static_cast<float>(fontSize));
    label->setColor(colour);

    // Measured only after the text and font size are set, since the corner alignments depend on
    // it: a 30x20 label in a 100x40 button sits at (85, 30) for right top.
    const Size w = label->getContentSize();
    Vec2 p;
    switch (align) {
        case eButtonTextCenter:
            p = Vec2(W.width / 2, W.height / 2);
            break;
        case eButtonTextLeftTop:
            p = Vec2(w.width / 2, W.height - w.height / 2);
            break;
        case eButtonTextLeftBottom:
            p = Vec2(w.width / 2, w.height / 2);
            break;
        case eButtonTextRightTop:
            p = Vec2(W.width - w.width / 2, W.height - w.height / 2);
            break;
        case eButtonTextRightBottom:
            p = Vec2(W.width - w.width / 2, w.height / 2);
            break;
        default:
            p = Vec2(0, 0);
            break;
    }
    label->setPosition(p);
}

void Button::setTextColor(const Color3B& colour) {
    if (label) label->setColor(colour);
}

// Ends the click lock only; whether the item is enabled is a separate state that activate() also
// checks.
void Button::enableButton(Node*) {
    clickLocked = false;
}

void Button::stopPressScale() {
    while (getActionByTag(kPressScaleTag)) stopActionByTag(kPressScaleTag);
}

void Button::selected() {
    MenuItemSprite::selected();
    if (!getSelectedImage()) {
        stopPressScale();
        Action* a = runAction(EaseInOut::create(ScaleTo::create(0.05f, 0.9f), 1.0f));
        a->setTag(kPressScaleTag);
    }
    pressed = true;
}

// The pressed flag stays set here, so an activate() that follows the release still passes its
// guard.
void Button::unselected() {
    MenuItemSprite::unselected();
    if (!getSelectedImage()) {
        stopPressScale();
        Action* a = runAction(EaseInOut::create(ScaleTo::create(0.05f, 1.0f), 1.0f));
        a->setTag(kPressScaleTag);
    }
}

void Button::activate() {
    if (!pressed || clickLocked || !isEnabled()) return;
    pressed = false;
    // The handler may drop the last other reference to this button, and members are still used
    // after it returns.
    RefPtr<Button> keep(this);
    // Locked before the call so that a handler re-entering activate cannot click twice.
    clickLocked = true;
    MenuItemSprite::activate();
    // Queued after the handler returns, so the lock covers the handler's run plus delayTime.
    runAction(Sequence::create(DelayTime::create(delayTime),
                               CallFuncN::create(this, callfuncN_fn(&Button::enableButton))));
    SimpleAudio::getInstance()->playEffect(sound, false);
}
