#pragma once
// Owns a game object's states and switches between them; the object's frame update drives the
// current state through update().

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Logic/Base/State.h"
#include "Logic/Base/StateID.h"

namespace engine {
class Node;
}

class StateMachine {
  public:
    StateMachine() = default;
    // Deletes every state it holds.
    virtual ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    virtual void update(float dt);
    // Takes ownership when the id is new; a duplicate id is refused and the caller keeps the state.
    virtual void addState(StateID id, State* state);
    virtual engine::Node* getOwner() { return owner; }

    // Leaves the current state and enters the one under id; the same id again is ignored unless
    // forced. An id never added leaves no current state (logged), without the
    // old state's exit.
    void setCurStateById(StateID id, bool force = false);

    State* getCurState() const { return current; }
    State* getStateById(StateID id) const;
    const std::string& getName() const { return name; }
    int getKind() const { return kind; }
    const std::map<StateID, State*>& getStates() const { return states; }

  protected:
    // Read on every frame's update: kept beside the object's vtable pointer, in its first cache line.
    State* current = nullptr;
    engine::Node* owner = nullptr;
    std::string name = "NoneStateMachine";
    int kind = 0;
    std::map<StateID, State*> states;

  private:
    // The same states in one short array: a state switch finds its state without walking the tree.
    std::vector<std::pair<StateID, State*>> lookup_;
};
