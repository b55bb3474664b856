#pragma once
// A unit's state machine reduced to the states the battle rules look at (alive, dead, ...): each
// state is a named placeholder that does nothing, so the rules can be run and tested before the
// units' behaviour states are plugged in under the same ids.

#include <initializer_list>
#include <string>

#include "Logic/Base/StateMachine.h"

class BattleUnitMachine : public StateMachine {
  public:
    BattleUnitMachine(engine::Node* owner, const std::string& name, std::initializer_list<StateID> ids,
                      StateID initial);
};
