/*
 * Builds a text node that reports touch phases, shows a tooltip while it is pressed and rolls a
 * number towards a new value. Entering the scene registers it with the touch dispatcher and
 * leaving takes it out again. A claimed press goes through touchBegan, and touchEnded or
 * touchCancelled then hides the bubble. setStringWithNum sets up a roll, and the delayed numStep
 * calls carry it out through the shared from, to and step fields.
 */
#include "Views/Supports/Label.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

namespace {
// The number the text starts with, 0 when it starts with none; clamped instead of overflowing.
int leadingInt(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
}  // namespace

Label* Label::createLabel(const std::string& text, const Color3B& colour) {
    auto* l = new Label();
    if (!l->init(text, colour)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

Label* Label::create() {
    auto* l = new Label();
    l->initWithString("", kDefaultFontName, 20);
    l->autorelease();
    return l;
}

bool Label::init(const std::string& text, const Color3B& colour) {
    if (!initWithString(text, kDefaultFontName, 20)) return false;
    setColor(colour);
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void Label::showNoteInfo(Note* note, const std::string& text, const Size& size, NoteLocation location,
                         const Color3B& colour) {
    noteInfo.set(note, text, size, location, colour);
    noteInfo.show(this);
}

void Label::setStringWithNum(int value, const std::string& newPrefix) {
    if (value <= 10) {
        stopAllActions();
        setScale(1.0f);
        setString(newPrefix + std::to_string(value));
        return;
    }
    fromValue = leadingInt(getString());
    toValue = value;
    stepIndex = 1;
    prefix = newPrefix;
    // The gap is taken in 64 bits because the difference of two ints can overflow. A small gap
    // also limits the steps: 100 to 103 takes three steps of 1.
    const long long gap = std::llabs(static_cast<long long>(fromValue) - toValue);
    stepCount = static_cast<int>(gap < 10 ? gap : 10);
    for (int i = 0; i < stepCount; ++i) {
        runAction(Sequence::create(DelayTime::create(i * 0.07f),
                                   CallFunc::create(this, callfunc_fn(&Label::numStep))));
    }
}

void Label::numStep() {
    long long shown = toValue;
    // Steps before the last add a truncated share and the last shows the target itself, so no
    // rounding is left over: 100 to 137 gives 103, 106 and so on up to 127, then 137.
    if (stepIndex < stepCount) {
        const long long delta = (static_cast<long long>(toValue) - fromValue) / stepCount;
        shown = fromValue + stepIndex * delta;
    }
    setString(prefix + std::to_string(shown));
    runAction(Sequence::create(ScaleTo::create(0.02f, 1.2f), ScaleTo::create(0.05f, 1.0f)));
    ++stepIndex;
}

void Label::onEnter() {
    LabelTTF::onEnter();
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void Label::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    LabelTTF::onExit();
}

bool Label::touchBegan(Touch* touch) {
    if (!widgetContains(this, touch->getLocation())) return false;
    // A handler may drop the last other reference to the label, and its members are still read
    // afterwards.
    RefPtr<Label> keep(this);
    firePhase(this, eWidgetTouchBegan);
    if (!swallowTouch) return false;
    noteInfo.show(this);
    return true;
}

void Label::touchMoved(Touch*) {
    firePhase(this, eWidgetTouchMoved);
}

void Label::touchEnded(Touch* touch) {
    RefPtr<Label> keep(this);
    // The bubble goes even when the finger is lifted outside; the ended phase needs a release
    // inside.
    noteInfo.hide();
    if (widgetContains(this, touch->getLocation())) firePhase(this, eWidgetTouchEnded);
}

void Label::touchCancelled(Touch*) {
    RefPtr<Label> keep(this);
    noteInfo.hide();
    firePhase(this, eWidgetTouchCancelled);
}
