/*
 * Registers states under ids, forwards the frame update to the current one and runs exit before
 * enter on a switch. The map and the lookup array hold the same pointers and must change together;
 * only the map is used for deleting, so each state is freed once.
 */
#include "Logic/Base/StateMachine.h"

#include "Utils/LogHelper.h"

StateMachine::~StateMachine() {
    current = nullptr;
    for (auto& [id, state] : states) delete state;
    states.clear();
    lookup_.clear();
}

void StateMachine::update(float dt) {
    if (current) current->update(dt);
}

void StateMachine::addState(StateID id, State* state) {
    if (!state) return;
    if (states.count(id)) {
        gLogf(eLogState, "FAILED @ [State] --- {} has already exist!", state->getName());
        return;
    }
    states[id] = state;
    lookup_.emplace_back(id, state);
    state->setMachine(this);
    gLogf(eLogState, "OK @ [State] --- add {} success!", state->getName());
}

State* StateMachine::getStateById(StateID id) const {
    for (const auto& [key, state] : lookup_)
        if (key == id) return state;
    return nullptr;
}

void StateMachine::setCurStateById(StateID id, bool force) {
    State* next = getStateById(id);
    if (!next) {
        // The object stands still, and the old state gets no exit.
        gLogf(eLogState,
              "FAILED @ [State] --- Didn't find the state which you want to set as current state!");
        current = nullptr;
        return;
    }
    if (current) {
        // Without force, re-entering the same id does nothing; with force, the state gets onExit
        // and then onEnter again.
        if (!force && current->getId() == id) return;
        current->onExit();
    }
    current = next;
    current->setId(id);
    current->onEnter();
}
