#pragma once
// The skill object the battle creates: its effects built from the look row, its detail row, and
// its own state machine playing one use at a time (cast, bullet, hit and damage, rest).

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/SkillObj.h"

class Skill : public SkillObj {
  public:
    // Action tag of the bullet's flight.
    static constexpr int kBulletActionTag = 9009;

    static Skill* create();
    using SkillObj::init;
    bool init() override;

    // Effects, name and icon from the look row of (id, level); without a row the skill has no
    // effects (logged) and stays usable as a skill that reaches nobody.
    void initAnimationData();
    // The detail row of (id, level) through the player's skills.
    void initAttackData();
    void setSkillBulletSound();
    void setSkillExplodeSound();

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // The flight time of a bullet over that horizontal distance; 0 for a speed of 0 or below.
    static float bulletFlightSeconds(float distance, int bulletSpeed);
};

class SkillStateMachine : public StateMachine {
  public:
    SkillStateMachine(engine::Node* owner, StateID initial);
    void refreshStatesToDefault(int side);
    Skill* skill() const { return static_cast<Skill*>(owner); }

    bool closeHit = false;
    engine::Vec2 castPos;
    int castFacing = 0;
};

class SkillReleaseState : public State {
  public:
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // The damage pass over the units the skill's explosion reaches.
    static void affectRangeTargets(SkillObj* skill);
};
