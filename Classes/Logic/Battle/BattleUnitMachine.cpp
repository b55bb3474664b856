/*
 * Builds one plain State per listed id, named from the machine and the number (machine "Wall" and
 * id 2 give "WallState2"), and registers them all before selecting the initial one.
 */
#include "Logic/Battle/BattleUnitMachine.h"

#include <string>

BattleUnitMachine::BattleUnitMachine(engine::Node* obj, const std::string& machineName,
                                     std::initializer_list<StateID> ids, StateID initial) {
    name = machineName;
    owner = obj;
    for (StateID id : ids) {
        auto* state = new State();
        state->setId(id);
        state->setName(machineName + "State" + std::to_string(static_cast<int>(id)));
        state->setMachine(this);
        addState(id, state);
    }
    setCurStateById(initial, false);
}
