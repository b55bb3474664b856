/*
 * Asks the owning scene to hide a dialog when a tap is released outside the dialog's frame. Each
 * catcher must be a direct child of its dialog, because the parent is looked up afresh on every
 * touch instead of being stored. touchBegan decides whether the touch is claimed; touchEnded then
 * tests only the release point.
 */
#include "Views/Supports/DialogBG.h"

#include "Utils/LogHelper.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/UnModalDialog.h"

using namespace engine;

namespace {
// Outside the frame, measured where its bounding box lives: its parent's space (the dialog's own
// unless the frame hangs deeper), so a dialog placed off the origin still measures right.
bool outsideFrame(Node* dialog, Node* frame, const Vec2& world) {
    const Node* space = frame->getParent() ? frame->getParent() : dialog;
    return !frame->boundingBox().containsPoint(space->convertToNodeSpace(world));
}

template <class Catcher>
Catcher* makeCatcher() {
    auto* c = new Catcher();
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    // The caller does not own the result: add it to a parent or retain it before the autorelease
    // pool drains.
    c->autorelease();
    return c;
}

// Both catchers take touches at 0, swallowing, from entry to exit.
bool startCatching(engine::Layer* catcher) {
    catcher->setTouchPriority(0);
    catcher->setSwallowsTouches(true);
    catcher->setTouchEnabled(true);
    return true;
}
}  // namespace

DialogBG* DialogBG::create() {
    return makeCatcher<DialogBG>();
}

bool DialogBG::init() {
    return engine::Layer::init() && startCatching(this);
}

Dialog* DialogBG::dialog() const {
    return dynamic_cast<Dialog*>(getParent());
}

bool DialogBG::touchBegan(Touch*) {
    Dialog* d = dialog();
    // A touch refused here is not swallowed, so with enabled cleared it goes on to the handlers
    // below.
    return d && d->isVisible() && enabled;
}

void DialogBG::touchEnded(Touch* touch) {
    Dialog* d = dialog();
    if (!d || !d->getBg()) return;
    if (!outsideFrame(d, d->getBg(), touch->getLocation())) return;
    // Hiding may destroy the dialog together with its children, this catcher included; the
    // reference keeps it alive until the handler returns.
    RefPtr<DialogBG> keep(this);
    if (Scene* scene = d->getOwner()) scene->hideDialog();
}

UnModalDialogBG* UnModalDialogBG::create() {
    return makeCatcher<UnModalDialogBG>();
}

bool UnModalDialogBG::init() {
    return engine::Layer::init() && startCatching(this);
}

UnModalDialog* UnModalDialogBG::dialog() const {
    return dynamic_cast<UnModalDialog*>(getParent());
}

bool UnModalDialogBG::touchBegan(Touch*) {
    UnModalDialog* d = dialog();
    return d && d->isVisible();
}

void UnModalDialogBG::touchEnded(Touch* touch) {
    const Vec2 p = touch->getLocation();
    gLogAlwaysf("x = {:f}, y = {:f}", p.x, p.y);
    UnModalDialog* d = dialog();
    if (!d || !d->getBg()) return;
    if (!outsideFrame(d, d->getBg(), p)) return;
    RefPtr<UnModalDialogBG> keep(this);
    // The name is copied because the dialog holding it may be gone before the call has finished.
    if (Scene* scene = d->getOwner()) scene->hideUnModalDialog(std::string(d->getName()));
}
