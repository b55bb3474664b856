#pragma once
// What the hero and soldier state machines share: the walking step between the camps (with the
// stop before the standing enemy wall), the frame's buff ticks, the losers' return to idle at a
// result, the world-boss target choice and the special skill's darkening layer.

#include <functional>
#include <string>

#include "Logic/Base/StateID.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleObj.h"
#include "Logic/Battle/BattleTypes.h"

namespace engine {
class Node;
}
struct BuffStateDetail;

namespace UnitStates {

// A bleed or regeneration tick: the value alone, nothing when both value and percent are set,
// else that share of the maximum HP.
int buffTickAmount(const BuffStateDetail* detail, float maxHp);
// Bleeding and regeneration act every frame (the boss's bleeding too).
void hitPointTick(BattleObj* unit);
// The hit point tick; chaos puts the unit in its move state.
void buffTick(BattleObj* unit, StateMachine* machine, StateID moveState);
// Every unit asks these every frame, so they are inline.

// At a result the losing side's living units stand idle.
inline void forceLosersIdle(BattleObj* unit, StateMachine* machine, StateID deadState, StateID idleState) {
    const int result = BattleEngine::getInstance()->getBattleResult();
    if (result == eBattleResultNone) return;
    const int side = unit->getBattleGroupType();
    const bool loser = (result == eBattleResultWin && side == eBattleGroupEnemy) ||
                       (result == eBattleResultLose && side == eBattleGroupOur);
    if (loser && unit->getCurStateId() != deadState) machine->setCurStateById(idleState, false);
}

// Dead -> the dead state, its side won -> the cheer state; true when either switched.
inline bool dieOrCheer(BattleObj* unit, StateMachine* machine, StateID deadState, StateID cheerState) {
    if (unit->isDead()) {
        machine->setCurStateById(deadState, false);
        return true;
    }
    if (BattleEngine::getInstance()->isGroupTypeWin(unit->getBattleGroupType())) {
        machine->setCurStateById(cheerState, false);
        return true;
    }
    return false;
}
// The same, and true also while the battle has any result (nothing more to decide).
inline bool dieCheerOrHold(BattleObj* unit, StateMachine* machine, StateID deadState, StateID cheerState) {
    return dieOrCheer(unit, machine, deadState, cheerState) ||
           BattleEngine::getInstance()->getBattleResult() != eBattleResultNone;
}

inline bool hasBuff(const BattleObj* unit, int kind) {
    return unit->getCurBuffState() == kind;
}
// The buffs that stop a skill (everything but the general attack): chaos, silence, stun.
inline bool isSkillBlocked(const BattleObj* unit) {
    const int kind = unit->getCurBuffState();
    return kind == eBuffSilence || kind == eBuffStun || kind == eBuffChaos;
}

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
