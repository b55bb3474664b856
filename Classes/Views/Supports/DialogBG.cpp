#include "Views/Supports/DialogBG.h"

#include "Utils/LogHelper.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/UnModalDialog.h"

using namespace engine;

namespace {
// Outside the frame, measured in the dialog's own space.
bool outsideFrame(Node* dialog, Node* frame, const Vec2& world) {
    return !frame->boundingBox().containsPoint(dialog->convertToNodeSpace(world));
}
}  // namespace

DialogBG* DialogBG::create() {
    auto* d = new DialogBG();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool DialogBG::init() {
    if (!engine::Layer::init()) return false;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

Dialog* DialogBG::dialog() const {
    return dynamic_cast<Dialog*>(getParent());
}

bool DialogBG::touchBegan(Touch*) {
    Dialog* d = dialog();
    return d && d->isVisible() && enabled;
}

void DialogBG::touchEnded(Touch* touch) {
    Dialog* d = dialog();
    if (!d || !d->getBg()) return;
    if (!outsideFrame(d, d->getBg(), touch->getLocation())) return;
    RefPtr<DialogBG> keep(this);
    if (Scene* scene = d->getOwner()) scene->hideDialog();
}

UnModalDialogBG* UnModalDialogBG::create() {
    auto* d = new UnModalDialogBG();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool UnModalDialogBG::init() {
    if (!engine::Layer::init()) return false;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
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
    if (Scene* scene = d->getOwner()) scene->hideUnModalDialog(std::string(d->getName()));
}
