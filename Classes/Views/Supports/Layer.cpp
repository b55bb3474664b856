/*
 * Gives a scene's layers their common life: init sets the touch behaviour and adds the tooltip
 * bubble, update drives the optional state machine, and onExit clears up. The two free functions
 * hold the parts that do not need a Layer object. A layer that has left the scene has lost its
 * children, so its content must be built again before it is of use after another entry.
 */
#include "Views/Supports/Layer.h"

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/NotificationCenter.h"

using namespace engine;

void cancelScrollViewItemTouches(engine::ScrollView* view) {
    if (!view || !view->getContainer()) return;
    // Counted copies of the children keep the loop valid should cancelTouch change the container.
    std::vector<RefPtr<Node>> children(view->getContainer()->getChildren().begin(),
                                       view->getContainer()->getChildren().end());
    for (const RefPtr<Node>& child : children) {
        if (auto* item = dynamic_cast<ScrollViewItem*>(child.get())) item->cancelTouch();
    }
}

void leaveSceneWork(engine::Ref* owner, StateMachine* machine) {
    if (machine && machine->getCurState()) machine->getCurState()->onExit();
    NotificationCenter::getInstance()->removeAllObservers(owner);
}

::Layer::Layer() {
    setName("NoneLayer");
}

::Layer::~Layer() {
    delete stateMachine;
}

bool ::Layer::init(std::string layerName) {
    if (!engine::Layer::init()) return false;
    setName(layerName);
    gLogf(eLogLayer, "OK @ [Layer] --- {} is initializing! ", layerName);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    addNote(Note::createNote());
    return true;
}

void ::Layer::scrollViewDidScroll(engine::ScrollView* view) {
    cancelScrollViewItemTouches(view);
}

void ::Layer::addNote(Note* n) {
    if (!n) return;
    note = n;
    addChild(n, kNoteZOrder);
}

Scene* ::Layer::getOwner() const {
    return dynamic_cast<Scene*>(getParent());
}

void ::Layer::update(float dt) {
    if (stateMachine) stateMachine->update(dt);
}

void ::Layer::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    gLogf(eLogLayer, "OK @ [Layer] --- {} is onEnter!", getName());
}

void ::Layer::onExit() {
    gLogf(eLogLayer, "OK @ [Layer] --- {} is onExit!", getName());
    // The state is left first, while the children it may use still exist. The note is one of those
    // children, so its pointer is cleared once they are removed.
    leaveSceneWork(this, stateMachine);
    removeAllChildrenWithCleanup(true);
    note = nullptr;
    engine::Layer::onExit();
}
