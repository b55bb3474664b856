/*
 * Supplies empty frame and touch hooks for subclasses to override, along with the name, id and
 * machine a state carries. StateMachine::addState fills in the machine pointer, while the id is
 * written by setCurStateById just before onEnter, so adding a state does not by itself set its id.
 */
#pragma once
// One behaviour of a game object; owned by its StateMachine, which makes it current.

#include <string>

#include "Logic/Base/StateID.h"
#include "engine/Geometry.h"

class StateMachine;

class State {
  public:
    State() = default;
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void onEnter();
    virtual void onExit();
    virtual void update(float dt) {}
    virtual void touchesBegan(const engine::Vec2& point) {}
    virtual void touchesMoved(const engine::Vec2& point) {}
    virtual void touchesEnded(const engine::Vec2& point) {}

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    StateID getId() const { return id; }
    void setId(StateID value) { id = value; }
    StateMachine* getMachine() const { return machine; }
    void setMachine(StateMachine* value) { machine = value; }

  protected:
    std::string name = "NoneState";
    StateID id = eStateNone;
    StateMachine* machine = nullptr;
};
