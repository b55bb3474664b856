#pragma once
// What the hero and soldier state machines share: the walking step between the camps (with the
// stop before the standing enemy wall), the frame's buff ticks, the losers' return to idle at a
// result, the world-boss target choice and the special skill's darkening layer.

#include <functional>
#include <string>

#include "Logic/Base/StateID.h"
#include "Logic/Battle/BattleTypes.h"

namespace engine {
class Node;
}
class BattleObj;
struct BuffStateDetail;
class StateMachine;

namespace UnitStates {

// A bleed or regeneration tick: the value alone, nothing when both value and percent are set,
// else that share of the maximum HP.
int buffTickAmount(const BuffStateDetail* detail, float maxHp);
// Bleeding and regeneration act every frame; chaos puts the unit in its move state.
void buffTick(BattleObj* unit, StateMachine* machine, StateID moveState);
// At a result the losing side's living units stand idle.
void forceLosersIdle(BattleObj* unit, StateMachine* machine, StateID deadState, StateID idleState);

// Dead -> the dead state, its side won -> the cheer state; true when either switched.
bool dieOrCheer(BattleObj* unit, StateMachine* machine, StateID deadState, StateID cheerState);
// The same, and true also while the battle has any result (nothing more to decide).
bool dieCheerOrHold(BattleObj* unit, StateMachine* machine, StateID deadState, StateID cheerState);

// The buffs that stop a skill (everything but the general attack): chaos, silence, stun.
bool isSkillBlocked(const BattleObj* unit);
bool hasBuff(const BattleObj* unit, int kind);

enum class BossChoice {
    NotBossBattle,  // search as usual
    Boss,           // the boss became the target
    Search,         // world boss there, but this unit's attack serves its own side
    Nothing,        // no boss the unit can hit: nothing is searched
};
// The world-boss battle's target rule for a unit whose general skill aims at the other side.
BossChoice chooseBossTarget(BattleObj* unit);

// One walking step by the unit's move speed, facing its direction, bounded by the camps (and the
// boss in a world-boss battle). A ground unit of ours stops before the standing enemy wall at
// its distance before the wall: true then. With `listen`, a step of our hero ends with the
// tutorial's listen test.
bool walkStep(BattleObj* unit, bool listen);

// The attack and skill states listen on the unit's armature for the "effect" frame event and the
// end of the movement; without an armature or that movement both run at once, so the unit
// never hangs.
void playAndListen(BattleObj* unit, const std::string& movement, const std::function<void()>& onEffect,
                   const std::function<void()>& onComplete);
void stopListening(BattleObj* unit);
// The shared part of dying: buffs and their effects go, the armature and bars hide, and the
// unit's own death effect plays in between.
void enterDeath(BattleObj* unit, const std::function<void()>& playDeadEffect);

// The battle map layer's darkening layer that a special skill fades in (none: skipped).
void setDarkLayer(engine::Node* layer);
engine::Node* darkLayer();
void fadeDarkLayer(float seconds, int opacity);

}  // namespace UnitStates
