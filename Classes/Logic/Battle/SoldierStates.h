#pragma once
// What a soldier (also an army support soldier) does each frame: move (walks; a reloading soldier
// walks on without looking for targets), attack (its general attack), idle, dead and cheer.

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/Soldier.h"

class SoldierStateMachine : public StateMachine {
  public:
    SoldierStateMachine(engine::Node* owner, StateID initial);

    // The state's step, the attack timer, the losers' idle at a result, the buff ticks.
    void update(float dt) override;
    void procAttackInterval(float dt);

    float getAttackInterval() const { return attackTimer_; }
    void setAttackInterval(float seconds) { attackTimer_ = seconds; }

    Soldier* soldier() const { return static_cast<Soldier*>(owner); }

  private:
    float attackTimer_ = 0;
};
