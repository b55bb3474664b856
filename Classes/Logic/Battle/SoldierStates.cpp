/*
 * Drives a soldier through move, idle, attack, dead and cheer. Move and idle search for a target,
 * face it and enter attack once it is in range; attack uses the general skill from its animation
 * and returns to idle, which waits out the reload before it attacks again or walks on. The machine
 * owns the reload timer, the soldier holds the target, and the states reach both through the
 * machine. After asking for a state change, an update does nothing more in that frame.
 */
#include "Logic/Battle/SoldierStates.h"

#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/Soldier.h"
#include "Logic/Battle/UnitStates.h"

namespace {

class SoldierState : public State {
  public:
    SoldierState(StateID stateId, const char* stateName) {
        id = stateId;
        name = stateName;
    }

  protected:
    SoldierStateMachine* soldierMachine() const { return static_cast<SoldierStateMachine*>(machine); }
    Soldier* soldier() const { return soldierMachine()->soldier(); }
    void go(StateID next) { machine->setCurStateById(next, false); }

    bool endedByLifeOrResult() {
        return UnitStates::dieCheerOrHold(soldier(), machine, eStateSoldierDead, eStateSoldierCheer);
    }

    // The timer starts at 0, so a new soldier has to reload before its first attack: with a
    // maximum of 1.5 this holds until 1.5 seconds are counted.
    bool reloading() const {
        return soldierMachine()->getAttackInterval() < soldier()->getAttackIntervalMax();
    }
    bool attackBusy() const {
        const SkillObj* gen = soldier()->getGenSkill();
        return gen && !gen->isIdle();
    }
    // A soldier whose attack serves its own side (a healer) waits for someone to serve; one
    // without any general attack never attacks and never waits.
    bool waitsForTarget() const {
        const SkillObj* gen = soldier()->getGenSkill();
        // Target type 2 gives false even without a target, so such a soldier walks on; the -1 of a
        // skill without a detail row does wait.
        return gen && gen->getTargetType() != 2 && !soldier()->getTarget();
    }
    void searchNearest() {
        BattleEngine::getInstance()->findNearestFavouriteThenAnyTarget(soldier(), eSkillManiGeneral);
    }
    void face() {
        Soldier* s = soldier();
        BattleEngine* engine = BattleEngine::getInstance();
        if (UnitStates::hasBuff(s, eBuffCantTurn)) {
            engine->refreshTargetWithCantChangeDirection(s);
        } else {
            engine->refreshDirectionAccordingToTarget(s);
        }
    }
    bool tryAttack() {
        if (!BattleEngine::getInstance()->isTargetInGenSkillWarningRange(soldier())) return false;
        go(eStateSoldierAttack);
        return true;
    }
};

class SoldierMoveState : public SoldierState {
  public:
    SoldierMoveState() : SoldierState(eStateSoldierMove, "SoldierMoveState") {}
    void onEnter() override {
        State::onEnter();
        soldier()->showAni("Run");
    }
    void update(float dt) override {
        Soldier* s = soldier();
        if (endedByLifeOrResult()) return;
        // Tested before stun and reload, so a chaotic soldier keeps walking even when stunned, and
        // neither searches nor attacks from here.
        if (UnitStates::hasBuff(s, eBuffChaos)) {
            s->procChaosBuffState(dt);
            UnitStates::walkStep(s, false);
            return;
        }
        // A stunned soldier stops and one that cannot move stands, reloading or not.
        if (UnitStates::hasBuff(s, eBuffStun)) {
            s->setTarget(nullptr);
            go(eStateSoldierIdle);
            return;
        }
        if (reloading()) {
            if (!UnitStates::hasBuff(s, eBuffCantTurn)) UnitStates::walkStep(s, false);
            return;
        }
        if (attackBusy()) return;
        // Only outside a boss battle does a soldier with nobody to serve go idle here; after
        // Search it goes on to the facing and the range check, and the last two choices skip the
        // search.
        switch (UnitStates::chooseBossTarget(s)) {
            case UnitStates::BossChoice::NotBossBattle:
                searchNearest();
                if (waitsForTarget()) {
                    go(eStateSoldierIdle);
                    return;
                }
                break;
            case UnitStates::BossChoice::Search:
                searchNearest();
                break;
            case UnitStates::BossChoice::Boss:
            case UnitStates::BossChoice::Nothing:
                break;
        }
        face();
        if (tryAttack()) return;
        if (!UnitStates::hasBuff(s, eBuffCantTurn)) UnitStates::walkStep(s, false);
    }
};

class SoldierIdleState : public SoldierState {
  public:
    SoldierIdleState() : SoldierState(eStateSoldierIdle, "SoldierIdleState") {}
    void onEnter() override {
        State::onEnter();
        soldier()->showAni("Idle");
    }
    void update(float) override {
        Soldier* s = soldier();
        // The reload is waited out before stun is looked at, so a stunned soldier in this state
        // keeps its target until the reload ends.
        if (endedByLifeOrResult() || attackBusy() || reloading()) return;
        if (UnitStates::hasBuff(s, eBuffStun)) {
            s->setTarget(nullptr);
            return;
        }
        searchNearest();
        if (waitsForTarget()) return;
        face();
        if (tryAttack()) return;
        if (UnitStates::hasBuff(s, eBuffCantTurn)) {
            s->setTarget(nullptr);
        } else {
            go(eStateSoldierMove);
        }
    }
};

class SoldierAttackState : public SoldierState {
  public:
    SoldierAttackState() : SoldierState(eStateSoldierAttack, "SoldierAttackState") {}
    void onEnter() override {
        State::onEnter();
        // The first callback uses the skill and restarts the reload, the second ends the state. As
        // the timer also runs during the attack, a maximum of 1.5 with 0.4 seconds of animation
        // left after the use leaves about 1.1 seconds of idle.
        UnitStates::playAndListen(
            soldier(), "Attack",
            [this] {
                BSkillsManager::getInstance()->usingSkill(soldier()->getGenSkill());
                soldierMachine()->setAttackInterval(0);
            },
            [this] { go(eStateSoldierIdle); });
    }
    void onExit() override {
        // Both callbacks hold this state; the second one firing after a change to dead would send
        // the soldier back to idle.
        UnitStates::stopListening(soldier());
        State::onExit();
    }
    void update(float) override {
        UnitStates::dieOrCheer(soldier(), machine, eStateSoldierDead, eStateSoldierCheer);
    }
};

class SoldierDeadState : public SoldierState {
  public:
    SoldierDeadState() : SoldierState(eStateSoldierDead, "SoldierDeadState") {}
    void onEnter() override {
        State::onEnter();
        Soldier* s = soldier();
        // The searches pass over the dead: a remembered search must not trust what it saw of it.
        s->touchUnitIndex();
        UnitStates::enterDeath(s, [s] { s->playDeadEffect(); });
    }
    void onExit() override {
        soldier()->touchUnitIndex();
        State::onExit();
    }
};

class SoldierCheerState : public SoldierState {
  public:
    SoldierCheerState() : SoldierState(eStateSoldierCheer, "SoldierCheerState") {}
    void onEnter() override {
        State::onEnter();
        soldier()->showAni("Cheer");
    }
};

}  // namespace

SoldierStateMachine::SoldierStateMachine(engine::Node* obj, StateID initial) {
    name = "SoldierStateMachine";
    owner = obj;
    for (State* s :
         {static_cast<State*>(new SoldierAttackState()), static_cast<State*>(new SoldierCheerState()),
          static_cast<State*>(new SoldierDeadState()), static_cast<State*>(new SoldierMoveState()),
          static_cast<State*>(new SoldierIdleState())})
        addState(s->getId(), s);
    // Comes last, because the initial state must already be in the machine and finds its soldier
    // through owner.
    setCurStateById(initial, false);
}

// Counting stops once the timer has passed the maximum, so a long wait stores no extra attack
// time.
void SoldierStateMachine::procAttackInterval(float dt) {
    if (attackTimer_ <= soldier()->getAttackIntervalMax()) attackTimer_ += dt;
}

void SoldierStateMachine::update(float dt) {
    StateMachine::update(dt);
    procAttackInterval(dt);
    // Runs after the state's own step, so the result and the buffs act on whatever state that step
    // has chosen.
    UnitStates::forceLosersIdle(soldier(), this, eStateSoldierDead, eStateSoldierIdle);
    UnitStates::buffTick(soldier(), this, eStateSoldierMove);
}
