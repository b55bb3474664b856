/*
 * Draws the tooltip bubble and moves it in and out beside a control. A NoteInfo stores what one
 * control wants to say; on a press it fills the bubble through setContent and then calls showNote,
 * and on release it calls hideNote. The order matters, since showNote reads the size and location
 * that setContent has just stored. Hiding only fades the bubble, which stays in its parent for the
 * next control.
 */
#include "Views/Supports/Note.h"

#include "Utils/LogHelper.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
const Rect kNoteCapInsets(15, 15, 30, 30);
constexpr float kSlide = 80;
}  // namespace

Note* Note::createNote() {
    auto* n = new Note();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

void Note::initBubble() {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(kNoteFrameName);
    if (!frame || !initWithSpriteFrame(frame, kNoteCapInsets)) {
        gLogAlwaysf("FAILED @ [Note] --- sprite frame {} is missing!", kNoteFrameName);
        Scale9Sprite::init();
    }
}

bool Note::init() {
    initBubble();
    textLabel = LabelTTF::create("", kDefaultFontName, 18);
    textLabel->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    textLabel->setOpacity(0);
    addChild(textLabel);
    setOpacity(0);
    return true;
}

void Note::setContent(const std::string& text, const Size& size, NoteLocation where, const Color3B& colour) {
    if (textLabel) textLabel->removeFromParentAndCleanup(true);
    // The plate is set up anew before the size is applied, because initialising it from the frame
    // brings the frame's own size. The text box is then cut to leave a margin: a 200 by 100 bubble
    // gets 186 by 90 for its text.
    initBubble();
    setContentSize(size);
    textLabel = LabelTTF::create(text, kDefaultFontName, 18, Size(size.width - 14, size.height - 10),
                                 TextHAlignment::LEFT, TextVAlignment::TOP);
    textLabel->setColor(colour);
    textLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    textLabel->setPosition(Vec2(size.width / 2, size.height / 2));
    textLabel->setOpacity(0);
    addChild(textLabel);
    setOpacity(0);
    location = where;
}

void Note::showNote(Node* target) {
    if (!target) return;
    // The target's position is in its own parent's space, the bubble's in the note's parent's.
    Vec2 p = target->getPosition();
    if (Node* parent = target->getParent()) p = parent->convertToWorldSpace(p);
    if (Node* parent = getParent()) p = parent->convertToNodeSpace(p);
    const Size s = target->getContentSize();
    const Size b = getContentSize();

    // An earlier hideNote may still be running or have left the bubble enlarged, so both are
    // undone before it is placed.
    stopAllActions();
    setScale(1.0f);

    Vec2 start;
    Vec2 slide;
    bool slides = true;
    // The sums take p as the target's lower left corner and the bubble's position as its centre.
    // For a target at (100, 200) of 80 by 40 and a 200 by 100 bubble on top, the start is (105,
    // 380); the slide of -80 ends at y 300, which leaves 10 between the two. Without a location
    // the bubble fades in where it already is.
    switch (location) {
        case eNoteLocationTop:
            start = Vec2(p.x + s.width * 0.5f - 35, p.y + s.height + b.height * 0.5f + 10 + kSlide);
            slide = Vec2(0, -kSlide);
            break;
        case eNoteLocationBottom:
            start = Vec2(p.x + s.width * 0.5f, p.y - b.height * 0.5f - 10 - kSlide);
            slide = Vec2(0, kSlide);
            break;
        case eNoteLocationLeft:
            start = Vec2(p.x - b.width * 0.5f - 10 - kSlide, p.y + s.height * 0.5f);
            slide = Vec2(kSlide, 0);
            break;
        case eNoteLocationRight:
            start = Vec2(p.x + s.width + b.width * 0.5f + 10 + kSlide, p.y + s.height * 0.5f);
            slide = Vec2(-kSlide, 0);
            break;
        default:
            slides = false;
            break;
    }
    if (slides) {
        setPosition(start);
        runAction(Spawn::create(EaseSineOut::create(MoveBy::create(0.1f, slide)),
                                EaseSineOut::create(FadeIn::create(0.1f))));
    } else {
        runAction(EaseSineOut::create(FadeIn::create(0.1f)));
    }
    if (textLabel) {
        textLabel->stopAllActions();
        textLabel->setScale(1.0f);
        textLabel->runAction(EaseSineOut::create(FadeIn::create(0.1f)));
    }
}

void Note::hideNote() {
    stopAllActions();
    runAction(Spawn::create(EaseSineIn::create(ScaleTo::create(0.2f, 1.5f)),
                            EaseSineIn::create(FadeOut::create(0.2f))));
    // The text is faded by its own action, in step with the plate.
    if (textLabel) {
        textLabel->stopAllActions();
        textLabel->runAction(EaseSineIn::create(FadeOut::create(0.2f)));
    }
}

void NoteInfo::set(Note* n, const std::string& t, const Size& s, NoteLocation l, const Color3B& c) {
    note = n;
    text = t;
    size = s;
    location = l;
    colour = c;
}

void NoteInfo::show(Node* target) const {
    Note* n = note.get();
    if (!n) return;
    // Filled on every show, since other controls may have used the same bubble in the meantime.
    n->setContent(text, size, location, colour);
    n->showNote(target);
}

void NoteInfo::hide() const {
    if (Note* n = note.get()) n->hideNote();
}
