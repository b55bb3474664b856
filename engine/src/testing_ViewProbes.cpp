/*
 * Lets a test read what the view shows and act on it. The readers find a node's concrete type by
 * dynamic_cast and return an empty string or -1 for other kinds. The rest search for labels and
 * type text through a Driver, read or clear the calls recorded by SimpleAudio, and send armature
 * events without waiting for an animation to reach them.
 */
#include "engine/testing/ViewProbes.h"

#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

namespace engine::testing {

// Null gives an empty string as well, since a dynamic_cast of null is null. An empty result can
// therefore also mean a label without text.
std::string labelText(const Node* node) {
    if (auto* l = dynamic_cast<const LabelTTF*>(node)) return l->getString();
    if (auto* b = dynamic_cast<const LabelBMFont*>(node)) return b->getString();
    if (auto* e = dynamic_cast<const EditBox*>(node)) return e->getText();
    return {};
}

std::string spriteFrameName(const Node* node) {
    if (auto* s = dynamic_cast<const Sprite*>(node)) return s->getDisplayFrameName();
    if (auto* n = dynamic_cast<const Scale9Sprite*>(node)) return n->getSpriteFrameName();
    // Menu items and progress timers show another node, so the question is passed on to that one;
    // if it is null, the recursion ends in an empty string.
    if (auto* m = dynamic_cast<const MenuItemSprite*>(node)) return spriteFrameName(m->getShownImage());
    if (auto* p = dynamic_cast<const ProgressTimer*>(node)) return spriteFrameName(p->getSprite());
    return {};
}

float progressPercentage(const Node* node) {
    if (auto* p = dynamic_cast<const ProgressTimer*>(node)) return p->getPercentage();
    // Sets a node that is no timer apart from a timer standing at 0.
    return -1;
}

std::vector<std::string> allLabelTexts(Driver& driver, Node* root) {
    std::vector<std::string> out;
    for (Node* n : driver.findAll(
             [](Node* n) { return dynamic_cast<LabelTTF*>(n) || dynamic_cast<LabelBMFont*>(n); }, root)) {
        out.push_back(labelText(n));
    }
    return out;
}

Node* findLabel(Driver& driver, const std::string& text, Node* root) {
    return driver.findIf(
        [&](Node* n) {
            // The type is tested first because labelText also answers for an EditBox, which must
            // not count as a label here.
            return (dynamic_cast<LabelTTF*>(n) || dynamic_cast<LabelBMFont*>(n)) && labelText(n) == text;
        },
        root);
}

// Gives focus through a real tap on the centre of the box, so it returns false when the tap does
// not start editing, for instance because another node took the touch.
bool typeInto(Driver& driver, EditBox* box, const std::string& text) {
    if (!box) return false;
    const Size& s = box->getContentSize();
    driver.tap(box->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    if (!box->isEditing()) return false;
    return driver.typeText(text);
}

const std::vector<AudioCall>& audioCalls() {
    return SimpleAudio::getInstance()->calls();
}
std::vector<AudioCall> audioCallsOf(const std::string& op) {
    return SimpleAudio::getInstance()->callsOf(op);
}
void clearAudioCalls() {
    SimpleAudio::getInstance()->clearCalls();
}

void fireFrameEvent(Armature* armature, const std::string& eventName, const std::string& boneName) {
    if (!armature) return;
    armature->getAnimation()->dispatchFrameEvent(eventName, armature->getBone(boneName));
}

void fireMovementEvent(Armature* armature, MovementEventType type) {
    if (!armature) return;
    armature->getAnimation()->dispatchMovementEvent(type);
}

bool stepUntilMovementComplete(Driver& driver, Armature* armature, int maxFrames) {
    if (!armature) return false;
    // The armature may be destroyed while frames run; the weak reference notices this, and a
    // vanished armature counts as complete.
    WeakRef<Armature> weak(armature);
    return driver.stepUntil([&] { return !weak || weak->getAnimation()->isComplete(); }, maxFrames);
}

}  // namespace engine::testing
