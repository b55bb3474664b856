/*
 * Builds the two-state machine of the home map layer; in the scroll state, entering switches the
 * map view's touch on and a finished touch clears the current building.
 */
#include "Logic/Home/Buildings/HomeMapStateMachine.h"

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingStateMachine.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "engine/ScrollView.h"

HomeMapStateMachine::HomeMapStateMachine(engine::Node* layer, StateID initial) {
    name = "HomeMapStateMachine";
    owner = layer;
    addState(eStateHomeMapScroll, new HomeMapScrollState());
    addState(eStateHomeMapZoom, new HomeMapZoomState());
    setCurStateById(initial, false);
}

void HomeMapScrollState::onEnter() {
    State::onEnter();
    if (engine::ScrollView* view = BuildingsManager::getInstance()->getMapView()) view->setTouchEnabled(true);
}

void HomeMapScrollState::touchesEnded(const engine::Vec2&) {
    BuildingsManager* manager = BuildingsManager::getInstance();
    Building* selected = manager->getCurBuilding();
    if (!selected) return;
    // The cast skips a building whose machine is absent or of another kind; the manager's
    // selection is still cleared below.
    if (auto* machine = dynamic_cast<BuildingStateMachine*>(selected->getStateMachine()))
        machine->cleanSelectedState();
    manager->cleanCurBuilding();
}
