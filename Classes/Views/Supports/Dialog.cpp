/*
 * Drives the life of a modal dialog: init creates the dim layer and the note, show pops the frame
 * in and raises the show event, and hide shrinks the frame and ends in hideOver. There the dialog
 * asks its scene to remove it by name and raises the close event. The frame, bg, stays null in
 * this base and is for a subclass to set; without it show and hide run no animation and their
 * closing callbacks do not follow.
 */
#include "Views/Supports/Dialog.h"

#include "Logic/Base/EventManager.h"
#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/DialogBG.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/NotificationCenter.h"

using namespace engine;

// Takes 0.4 seconds, 0.2 up to 1.1 and 0.2 back to 1.0, before `then` runs.
void popInDialogFrame(Node* frame, FiniteTimeAction* then) {
    frame->setScale(0.1f);
    frame->setVisible(true);
    // Cancels a shrink in progress along with its final callback, so a dialog shown again is not
    // removed by the earlier hide.
    frame->stopAllActions();
    frame->runAction(Sequence::create(EaseSineInOut::create(ScaleTo::create(0.2f, 1.1f)),
                                      EaseSineOut::create(ScaleTo::create(0.2f, 1.0f)), then));
}

// Takes 0.18 seconds in all. Stopping the earlier actions also drops the callback of an unfinished
// pop-in, so its show event is not raised.
void shrinkDialogFrame(Node* frame, FiniteTimeAction* then) {
    frame->setVisible(true);
    frame->stopAllActions();
    frame->setScale(1.0f);
    frame->runAction(Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.08f, 0.1f), then));
}

Dialog::Dialog() {
    setName("NoneDialog");
}

Dialog::~Dialog() {
    // The dialog owns its state machine; deleting null is harmless for dialogs that have none.
    delete stateMachine;
}

bool Dialog::init(std::string dialogName) {
    if (!engine::Layer::init()) return false;
    setName(dialogName);
    gLogf(eLogDialog, "OK @ [Dialog] --- {} is initializing! ", dialogName);
    setTouchPriority(kDialogTouchPriority);
    setSwallowsTouches(true);
    dialogBg = DialogBG::create();
    addChild(dialogBg, 0);
    addNote(Note::createNote());
    return true;
}

void Dialog::scrollViewDidScroll(engine::ScrollView* view) {
    cancelScrollViewItemTouches(view);
}

void Dialog::show(const Vec2&) {
    gLogf(eLogDialog, "OK @ [Dialog] --- {} show!", getName());
    setVisible(true);
    setTouchEnabled(true);
    // A dialog shown again while it shrinks away had its menus turned off for the hide.
    enableAllMenus(true);
    if (bg) popInDialogFrame(bg, CallFunc::create(this, callfunc_fn(&Dialog::callBackShowOver)));
}

// Skips the pop-in: the frame is at full size at once and the show event is raised before this
// returns.
void Dialog::showWithNoDelay(const Vec2&) {
    gLogf(eLogDialog, "OK @ [Dialog] --- {} show!", getName());
    setVisible(true);
    setTouchEnabled(true);
    enableAllMenus(true);
    if (!bg) return;
    bg->setScale(1.0f);
    bg->setVisible(true);
    bg->stopAllActions();
    callBackShowOver();
}

void Dialog::callBackShowOver() {
    EventManager::getInstance()->onEvent(EVENT_TYPE_DIALOG_SHOW);
}

void Dialog::hide() {
    gLogf(eLogDialog, "OK @ [Dialog] --- {} hide!", getName());
    setTouchEnabled(false);
    if (bg) shrinkDialogFrame(bg, CallFunc::create(this, callfunc_fn(&Dialog::hideOver)));
}

void Dialog::hideOver() {
    // Removal from the scene may release the last reference, and the dialog is still running its
    // own method.
    RefPtr<Dialog> keep(this);
    setVisible(false);
    if (Scene* owner = getOwner()) owner->removeDialogByName(getName());
    EventManager::getInstance()->onEvent(EVENT_TYPE_DIALOG_CLOSE);
}

void Dialog::onCloseButton(Ref*) {
    gLogf(eLogDialog, "OK @ [Dialog] --- {}'s CloseButton clicked! ", getName());
    // Handlers of the press event may remove this dialog; it has to live until the owner has been
    // asked.
    RefPtr<Dialog> keep(this);
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    if (Scene* owner = getOwner()) owner->hideDialog();
}

// Switches only the dim layer; menus that a subclass adds are not reached from here.
void Dialog::enableAllMenus(bool on) {
    if (dialogBg) dialogBg->setTouchEnabled(on);
}

void Dialog::update(float dt) {
    if (stateMachine) stateMachine->update(dt);
}

void Dialog::addNote(Note* n) {
    if (!n) return;
    note = n;
    addChild(n, kNoteZOrder);
}

// Null once the dialog has left its scene, so callers check it before use.
Scene* Dialog::getOwner() const {
    return dynamic_cast<Scene*>(getParent());
}

void Dialog::onEnter() {
    engine::Layer::onEnter();
    gLogf(eLogDialog, "OK @ [Dialog] --- {} is onEnter!", getName());
}

void Dialog::onExit() {
    gLogf(eLogDialog, "OK @ [Dialog] --- {} is onExit!", getName());
    // Done before the base class handles the exit.
    leaveSceneWork(this, stateMachine);
    engine::Layer::onExit();
}
