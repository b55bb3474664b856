/*
 * Runs the opening and closing of a dialog that its scene finds by name. Showing turns touches on
 * and pops the frame in; hiding turns them off and shrinks the frame, and the end of the shrink
 * has the scene remove the dialog. The close button goes to the scene instead of hiding the dialog
 * directly.
 */
#include "Views/Supports/UnModalDialog.h"

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/DialogBG.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/NotificationCenter.h"

using namespace engine;

UnModalDialog::UnModalDialog() {
    setName("NoneDialog");
}

UnModalDialog::~UnModalDialog() {
    delete stateMachine;
}

bool UnModalDialog::init(std::string dialogName) {
    if (!engine::Layer::init()) return false;
    setName(dialogName);
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {} is initializing! ", dialogName);
    setTouchPriority(kDialogTouchPriority);
    setSwallowsTouches(true);
    addChild(UnModalDialogBG::create());
    addNote(Note::createNote());
    return true;
}

void UnModalDialog::scrollViewDidScroll(engine::ScrollView* view) {
    cancelScrollViewItemTouches(view);
}

void UnModalDialog::show(const Vec2&) {
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {} show!", getName());
    setVisible(true);
    setTouchEnabled(true);
    if (!bg) return;
    if (getName() == kLoginAnnouncementDialogName) {
        // No pop, but a shrink still running from an earlier hide must not remove it.
        bg->stopAllActions();
        // The stopped shrink may have left the frame at part of its size, so the full scale is put
        // back.
        bg->setScale(1.0f);
        bg->setVisible(true);
        return;
    }
    popInDialogFrame(bg, CallFunc::create(this, callfunc_fn(&UnModalDialog::callBackShowOver)));
}

void UnModalDialog::hide() {
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {} hide!", getName());
    // Touches go off before the shrink starts, so the dialog takes none while it closes.
    setTouchEnabled(false);
    if (bg) shrinkDialogFrame(bg, CallFunc::create(this, callfunc_fn(&UnModalDialog::hideOver)));
}

void UnModalDialog::hideOver() {
    // Removal by the scene can drop the last reference; this one keeps the dialog alive until the
    // function returns.
    RefPtr<UnModalDialog> keep(this);
    setVisible(false);
    if (Scene* owner = getOwner()) owner->removeUnModalDialogByName(std::string(getName()));
}

void UnModalDialog::onCloseButton(Ref*) {
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {}'s CloseButton clicked! ", getName());
    RefPtr<UnModalDialog> keep(this);
    if (Scene* owner = getOwner()) owner->hideUnModalDialog(std::string(getName()));
}

void UnModalDialog::update(float dt) {
    if (stateMachine) stateMachine->update(dt);
}

void UnModalDialog::addNote(Note* n) {
    if (!n) return;
    note = n;
    addChild(n, kNoteZOrder);
}

Scene* UnModalDialog::getOwner() const {
    // Null when the dialog has no parent or hangs under something other than a Scene; callers then
    // skip their request.
    return dynamic_cast<Scene*>(getParent());
}

void UnModalDialog::onEnter() {
    engine::Layer::onEnter();
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {} is onEnter!", getName());
}

void UnModalDialog::onExit() {
    gLogf(eLogDialog, "OK @ [UnModalDialog] --- {} is onExit!", getName());
    leaveSceneWork(this, stateMachine);
    removeAllChildrenWithCleanup(true);
    // Both are plain pointers that keep nothing alive, so they are cleared once the children are
    // gone; a later show then stops before the animation.
    note = nullptr;
    bg = nullptr;
    engine::Layer::onExit();
}
