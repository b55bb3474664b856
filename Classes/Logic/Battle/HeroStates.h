#pragma once
// What a battle hero does each frame: idle (decides), move (walks, and attacks as soon as its
// target is in reach), attack (general attack or a derived skill), skill (the special), dead and
// cheer. The attacks themselves are skill objects started by the animations' "effect" event.

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/BattleTypes.h"

class Hero;

class HeroStateMachine : public StateMachine {
  public:
    HeroStateMachine(engine::Node* owner, StateID initial);

    // The state's step, the attack timer, the losers' idle at a result, the buff ticks.
    void update(float dt) override;
    // Counts up while the timer is not above the hero's attack interval.
    void procAttackInterval(float dt);

    float getAttackInterval() const { return attackTimer_; }
    void setAttackInterval(float seconds) { attackTimer_ = seconds; }
    int getCurAttackManifestationType() const { return attackKind_; }
    void setCurAttackManifestationType(int kind) { attackKind_ = kind; }

    // The HUD's skill button: the special skill starts now, whatever the hero was doing.
    void startSpecialSkill();

    Hero* hero() const;

  private:
    float attackTimer_ = 0;
    int attackKind_ = eSkillManiNone;
};
