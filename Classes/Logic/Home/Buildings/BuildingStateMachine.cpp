/*
 * Drives the look and the tap reaction of a home building from its stored status. The machine
 * registers its five states on construction and starts in the one it is given. Idle polls the
 * status each frame and moves on to Update or Output, and both of those go back by setting the
 * status to normal with a machine switch. The states reach the building through the machine's
 * owner and ask BuildingsManager for the selection and the requests.
 */
#include "Logic/Home/Buildings/BuildingStateMachine.h"

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

void showDialogOnRunningScene(const char* name) {
    auto* scene = dynamic_cast<Scene*>(engine::Director::getInstance()->getRunningScene());
    if (!scene) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- no scene to show {} on", name);
        return;
    }
    scene->showDialog(name);
}

BuildingStateMachine::BuildingStateMachine(Building* building, StateID initial) {
    name = "BuildingStateMachine";
    owner = building;
    addState(eStateBuildingIdle, new BuildingIdleState());
    addState(eStateBuildingSelected, new BuildingSelectedState());
    addState(eStateBuildingRelease, new BuildingReleaseState());
    addState(eStateBuildingOutput, new BuildingOutputState());
    addState(eStateBuildingUpdate, new BuildingUpdateState());
    setCurStateById(initial, false);
}

Building* BuildingStateMachine::getBuilding() const {
    return static_cast<Building*>(owner);
}

// Restores the look only; the machine itself stays in Selected until something switches it.
void BuildingStateMachine::cleanSelectedState() {
    if (!current || current->getId() != eStateBuildingSelected) return;
    Building* b = getBuilding();
    if (engine::Sprite* rect = b->getBaseRectSprite()) rect->setVisible(true);
    b->showAni("Restore");
}

Building* BuildingState::building() const {
    // Null until the state belongs to a machine. The handlers below use the result directly, so a
    // state has to be added to a machine before it runs.
    return machine ? static_cast<Building*>(machine->getOwner()) : nullptr;
}

void BuildingIdleState::onEnter() {
    State::onEnter();
    Building* b = building();
    b->showAni("Default");
    if (engine::Sprite* rect = b->getBaseRectSprite()) {
        rect->setVisible(true);
        // The draw order follows the map index, so a building with a larger y covers one with a
        // smaller y: an index of 12 gives z 22.
        if (b->getParent()) b->getParent()->reorderChild(b, static_cast<int>(b->getPositionIndex().y + 10));
    }
}

void BuildingIdleState::update(float) {
    Building* b = building();
    // Picks up statuses that were stored without switching the machine.
    if (b->getBuildingStatus() == eBuildingStatus_update) {
        machine->setCurStateById(eStateBuildingUpdate);
    } else if (b->getBuildingStatus() == eBuildingStatus_output) {
        machine->setCurStateById(eStateBuildingOutput);
    }
}

void BuildingIdleState::touchesEnded(const engine::Vec2&) {
    Building* selected = BuildingsManager::getInstance()->getCurBuilding();
    if (selected && selected->getBuildingType() == eBuildingLegionCamp) {
        // The request chain opens the dialog itself once the army data is in, so nothing is opened
        // here.
        BuildingsManager::getInstance()->requests()->cmdCheckHaveArmy();
        return;
    }
    showDialogOnRunningScene(kHomeBuildingInfoDialog);
}

void BuildingSelectedState::onEnter() {
    State::onEnter();
    building()->showAni("Select");
}

void BuildingReleaseState::onEnter() {
    State::onEnter();
    building()->showAni("Release");
}

void BuildingOutputState::onEnter() {
    State::onEnter();
    building()->setCollectVisible(true);
}

void BuildingOutputState::update(float) {
    if (building()->getBuildingStatus() == eBuildingStatus_output) building()->setCollectVisible(true);
}

void BuildingOutputState::onExit() {
    building()->setCollectVisible(false);
    State::onExit();
}

void BuildingOutputState::touchesEnded(const engine::Vec2&) {
    Building* b = building();
    if (BuildingsManager::isProducerStoreFull(b)) {
        showDialogOnRunningScene(kHomeBuildingInfoDialog);
        return;
    }
    BuildingsManager* manager = BuildingsManager::getInstance();
    // The building goes idle before the server answers: the switch to normal runs onExit, which
    // hides the collect overlay, and HomeCityRequests::onCollect books the amount when the reply
    // comes.
    manager->cleanCurBuilding();
    manager->requests()->cmdCollectResource(b->getId());
    b->setBuildingStatus(eBuildingStatus_normal, true);
}

void BuildingUpdateState::onEnter() {
    State::onEnter();
    building()->setProccessBarVisible(true);
}

void BuildingUpdateState::update(float) {
    Building* b = building();
    // Only the look ends here; raising the level and freeing the worker belong to
    // Building::finishLevelStep.
    if (b->getRemainTime() <= 0) {
        b->setRemainTime(0);
        b->setBuildingStatus(eBuildingStatus_normal, true);
        // A timer that never ran leaves no bar behind.
        b->setProccessBarVisible(false);
    }
}

void BuildingUpdateState::touchesEnded(const engine::Vec2&) {
    showDialogOnRunningScene(kHomeBuildingInfoDialog);
}
