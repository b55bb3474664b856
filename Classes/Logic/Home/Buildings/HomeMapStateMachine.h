#pragma once
// Receives every touch on the home map that no building took. Its scroll state keeps the map's
// scroller touchable and turns a tap on empty ground into a deselection.

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"

namespace engine {
class Node;
class ScrollView;
}  // namespace engine

class HomeMapStateMachine : public StateMachine {
  public:
    // owner: the home map layer. The scroller it re-enables is the one BuildingsManager observes.
    HomeMapStateMachine(engine::Node* owner, StateID initial);
};

class HomeMapScrollState : public State {
  public:
    HomeMapScrollState() { name = "HomeMapScrollState"; }
    void onEnter() override;
    void touchesEnded(const engine::Vec2& point) override;
};

class HomeMapZoomState : public State {
  public:
    HomeMapZoomState() { name = "HomeMapZoomState"; }
};
