#pragma once
// A unit's state machine reduced to the states the battle rules look at (alive, dead, ...): each
// state is a named placeholder that does nothing, for units whose behaviour states are not
// plugged in yet under the same ids (heroes and soldiers have theirs).

#include <initializer_list>
#include <string>

#include "Logic/Base/StateMachine.h"

class BattleUnitMachine : public StateMachine {
  public:
    BattleUnitMachine(engine::Node* owner, const std::string& name, std::initializer_list<StateID> ids,
                      StateID initial);
};
