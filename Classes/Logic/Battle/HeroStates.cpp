/*
 * Runs a battle hero as one machine with six states, of which idle and move make the decisions.
 * They look for a target, turn to it, store the chosen attack kind on the machine and switch to
 * the attack or skill state, which reads that kind on entry to pick its movement. The movement's
 * effect callback starts the skill object and sets the attack timer back to 0; its completion
 * clears the kind and returns to idle. The kind must therefore be stored before the switch. Death
 * and victory are checked ahead of other decisions, through helpers shared with other units.
 */
#include "Logic/Battle/HeroStates.h"

#include <string>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/UnitStates.h"
#include "Utils/LogHelper.h"

namespace {

// Added to our hero's map order while the special plays: a hero at 300 goes to 20300, and
// restoreLook puts it back to 300.
constexpr int kSkillZLift = 20000;
constexpr int kSpecialSkillZShown = 22000;
constexpr int kSpecialSkillZ = 2000;

using UnitStates::isSkillBlocked;

class HeroState : public State {
  public:
    HeroState(StateID stateId, const char* stateName) {
        id = stateId;
        name = stateName;
    }

  protected:
    HeroStateMachine* heroMachine() const { return static_cast<HeroStateMachine*>(machine); }
    Hero* hero() const { return heroMachine()->hero(); }
    void go(StateID next) { machine->setCurStateById(next, false); }
    bool ours() const { return hero()->getBattleGroupType() == eBattleGroupOur; }
    int side() const { return hero()->getBattleGroupType(); }
    int index() const { return hero()->getIndexOfButtons(); }

    // True means the helper has already dealt with this step, so callers return at once and leave
    // the state alone.
    bool endedByLifeOrResult() {
        return UnitStates::dieCheerOrHold(hero(), machine, eStateHeroDead, eStateHeroCheer);
    }

    // Counts through the kinds by number, so the special and derived constants must stay
    // consecutive, with the general one below them. A kind the hero has no skill for counts as
    // idle. With false the general attack is left out.
    bool anySkillBusy(bool withGeneral) const {
        Hero* h = hero();
        for (int m = withGeneral ? eSkillManiGeneral : eSkillManiSpecial; m <= eSkillManiDerived2; ++m) {
            const SkillObj* s = h->getSkillByManifestation(m);
            if (s && !s->isIdle()) return true;
        }
        return false;
    }

    // Derived skills while their cool-down is over, then the general attack; our heroes look
    // ahead only (and take the world boss directly), the enemy's look all around.
    void searchTargets() {
        Hero* h = hero();
        BattleEngine* engine = BattleEngine::getInstance();
        BSkillsManager* skills = BSkillsManager::getInstance();
        const bool our = ours();
        if (our) {
            // Boss and Nothing both end the search here; with another answer the hero goes on to
            // look for ordinary targets.
            const UnitStates::BossChoice c = UnitStates::chooseBossTarget(h);
            if (c == UnitStates::BossChoice::Boss || c == UnitStates::BossChoice::Nothing) return;
        }
        // One kind's search asks for favourite targets before the others, so the preferred sort
        // gets the first chance.
        auto pair = [&](int m) {
            if (our) {
                engine->ourHeroFindFrontNearestFavouriteTarget(h, m);
                engine->ourHeroFindFrontNearestUnFavouriteTarget(h, m);
            } else {
                engine->findNearestFavouriteTarget(h, m);
                engine->findNearestUnFavouriteTarget(h, m);
            }
        };
        // Each step runs only while there is no target, so one the hero already has is kept, and a
        // target found for derived skill 1 spares the later searches. A derived skill still
        // cooling down is passed over, since a target picked for it could not be attacked with it
        // yet.
        if (!h->getTarget() && skills->isDerSkill1CDOver(side(), index())) pair(eSkillManiDerived1);
        if (!h->getTarget() && skills->isDerSkill2CDOver(side(), index())) pair(eSkillManiDerived2);
        if (!h->getTarget()) pair(eSkillManiGeneral);
    }

    // With the can't-turn buff the direction is fixed and the target has to suit it; otherwise the
    // direction follows the target. Callers run this after searchTargets, so that it works on the
    // target just found.
    void face() {
        Hero* h = hero();
        BattleEngine* engine = BattleEngine::getInstance();
        if (UnitStates::hasBuff(h, eBuffCantTurn)) {
            engine->refreshTargetWithCantChangeDirection(h);
        } else {
            engine->refreshDirectionAccordingToTarget(h);
        }
    }

    // The special skill by itself: always with auto battle on and no banner playing, except
    // that the enemy's moving heroes need neither.
    bool trySpecial(bool fromMove) {
        Hero* h = hero();
        BSkillsManager* skills = BSkillsManager::getInstance();
        // Being in cool-down or blocked stops the special for both sides, before the HUD or auto
        // battle is looked at.
        if (!skills->isSpeSkillCDOver(side(), index()) || isSkillBlocked(h)) return false;
        BattleHudPort* hud = BattleHud::current();
        // Idle passes false, so both sides are held to these two conditions; move passes true,
        // which leaves them to our heroes. Without a HUD the banner test is skipped, but auto
        // battle still counts.
        if (!fromMove || ours()) {
            if (hud && hud->isSkillBarShowing()) return false;
            if (!BattleEngine::getInstance()->getAutoBattle()) return false;
        }
        Skill* special = skills->getSpeSkillByIndex(side(), index());
        // The cool-down starts with the decision, not with the effect frame, so a cast that is cut
        // short has still used it up.
        special->startSkillCD();
        if (ours() && hud) hud->runHeroSkillCoolDown(index(), special->getSkillCDTime());
        heroMachine()->setCurAttackManifestationType(eSkillManiSpecial);
        go(eStateHeroSkill);
        return true;
    }

    // Derived skill 1, derived skill 2, then the general attack, each when its target is in reach.
    bool tryAttack() {
        // The order is the priority. A hero with both derived skills ready and a target within
        // reach of both uses derived skill 1; if its skills are blocked, the same hero can only
        // make the general attack. False tells the caller that nothing was in reach and the state
        // is unchanged.
        Hero* h = hero();
        BattleEngine* engine = BattleEngine::getInstance();
        BSkillsManager* skills = BSkillsManager::getInstance();
        const bool blocked = isSkillBlocked(h);
        if (!blocked && engine->isTargetInHeroDerSkill1WarningRange(h) &&
            skills->isDerSkill1CDOver(side(), index())) {
            // Started before the switch, so the next decision can't choose this skill again until
            // its time is over.
            skills->getDerSkill1ByIndex(side(), index())->startSkillCD();
            return attackWith(eSkillManiDerived1);
        }
        if (!blocked && engine->isTargetInHeroDerSkill2WarningRange(h) &&
            skills->isDerSkill2CDOver(side(), index())) {
            skills->getDerSkill2ByIndex(side(), index())->startSkillCD();
            return attackWith(eSkillManiDerived2);
        }
        if (engine->isTargetInGenSkillWarningRange(h)) return attackWith(eSkillManiGeneral);
        return false;
    }

    // Stores the kind first because HeroAttackState picks its movement from it on entry. The
    // result is true so that tryAttack can return it directly.
    bool attackWith(int kind) {
        heroMachine()->setCurAttackManifestationType(kind);
        go(eStateHeroAttack);
        return true;
    }
};

class HeroIdleState : public HeroState {
  public:
    HeroIdleState() : HeroState(eStateHeroIdle, "HeroIdleState") {}
    void onEnter() override {
        State::onEnter();
        hero()->showAni("Idle");
    }
    void update(float) override {
        Hero* h = hero();
        if (endedByLifeOrResult()) return;
        // While one of its skills is still at work the hero waits and drops its target, so the
        // next decision starts with a new search.
        if (anySkillBusy(true)) {
            h->setTarget(nullptr);
            return;
        }
        // The timer went back to 0 on the last effect frame, not at the end of the movement, so
        // the rest of the movement counts towards the wait. With a maximum of 2 seconds and 0.5
        // seconds of movement left after the effect, about 1.5 seconds are spent here.
        if (heroMachine()->getAttackInterval() < h->getAttackIntervalMax()) return;
        if (UnitStates::hasBuff(h, eBuffStun)) {
            h->setTarget(nullptr);
            return;
        }
        searchTargets();
        face();
        if (trySpecial(false) || tryAttack()) return;
        // Nothing was in reach, so the hero walks on. One that can't turn stays in idle and
        // searches again on the next step.
        if (!UnitStates::hasBuff(h, eBuffCantTurn)) go(eStateHeroMove);
    }
};

class HeroMoveState : public HeroState {
  public:
    HeroMoveState() : HeroState(eStateHeroMove, "HeroMoveState") {}
    void onEnter() override {
        State::onEnter();
        Hero* h = hero();
        h->showAni("Run");
        if (ours() && index() == 0) gLogf(eLogState, "OK @ [HeroMoveState] --- {} sets off", h->getName());
    }
    void update(float dt) override {
        Hero* h = hero();
        if (endedByLifeOrResult()) return;
        // Chaos takes the whole step: the hero walks, but neither searches nor attacks until the
        // buff is gone.
        if (UnitStates::hasBuff(h, eBuffChaos)) {
            h->procChaosBuffState(dt);
            UnitStates::walkStep(h, ours());
            return;
        }
        const SkillObj* gen = h->getGenSkill();
        // The general attack is tested here and the other skills by anySkillBusy(false), which
        // together cover the same kinds as idle's test. Going back to idle leaves the waiting to
        // that state.
        if (UnitStates::hasBuff(h, eBuffStun) || (gen && !gen->isIdle()) || anySkillBusy(false)) {
            h->setTarget(nullptr);
            go(eStateHeroIdle);
            return;
        }
        searchTargets();
        face();
        // Idle's wait for the attack interval is not repeated here, so a walking hero strikes on
        // the first step that finds its target in reach.
        if (trySpecial(true) || tryAttack()) return;
        if (!UnitStates::hasBuff(h, eBuffCantTurn)) UnitStates::walkStep(h, ours());
    }
};

// Plays an attack or skill movement and acts on its "effect" frame and its end.
class HeroAnimatedState : public HeroState {
  public:
    using HeroState::HeroState;
    // Entered without anything to play: back to deciding at the next step.
    void update(float) override {
        if (stray_) {
            go(eStateHeroIdle);
            return;
        }
        UnitStates::dieOrCheer(hero(), machine, eStateHeroDead, eStateHeroCheer);
    }

  protected:
    // The callbacks hold this state's pointer, so each derived state calls stopListening in
    // onExit; otherwise a movement still playing could report to a state the hero has left.
    void playOrFinish(const std::string& movement) {
        UnitStates::playAndListen(
            hero(), movement, [this] { onEffect(); }, [this] { onComplete(); });
    }
    void stopListening() { UnitStates::stopListening(hero()); }
    virtual void onEffect() = 0;
    virtual void onComplete() = 0;

    // Set by onEnter when there is nothing to play, acted on by the next update and cleared in
    // onExit, so that it can't carry over into a later entry.
    bool stray_ = false;
};

class HeroAttackState : public HeroAnimatedState {
  public:
    HeroAttackState() : HeroAnimatedState(eStateHeroAttack, "HeroAttackState") {}
    void onEnter() override {
        State::onEnter();
        switch (heroMachine()->getCurAttackManifestationType()) {
            case eSkillManiGeneral:
                // A draw of 0 becomes 1 and plays Attack1; another result plays Attack2.
                playOrFinish(BattleRandom::draw(2) + 1 == 1 ? "Attack1" : "Attack2");
                break;
            case eSkillManiDerived1:
                playOrFinish("Skill2");
                break;
            case eSkillManiDerived2:
                playOrFinish("Skill3");
                break;
            default:
                // Nothing to play: the next step goes back to deciding.
                gLogf(eLogState, "FAILED @ [HeroAttackState] --- attack kind {} plays nothing",
                      heroMachine()->getCurAttackManifestationType());
                stray_ = true;
                break;
        }
    }
    void onExit() override {
        stopListening();
        stray_ = false;
        State::onExit();
    }

  private:
    // The hit belongs to the movement's effect frame: if the hero leaves the state before it, no
    // skill is started and the attack timer is not reset.
    void onEffect() override {
        Hero* h = hero();
        BSkillsManager* skills = BSkillsManager::getInstance();
        const int kind = heroMachine()->getCurAttackManifestationType();
        if (kind == eSkillManiGeneral) skills->usingSkill(h->getGenSkill());
        if (kind == eSkillManiDerived1) skills->usingSkill(h->getDerSkill1());
        if (kind == eSkillManiDerived2) skills->usingSkill(h->getDerSkill2());
        heroMachine()->setAttackInterval(0);
    }
    void onComplete() override {
        heroMachine()->setCurAttackManifestationType(eSkillManiNone);
        go(eStateHeroIdle);
    }
};

class HeroSkillState : public HeroAnimatedState {
  public:
    HeroSkillState() : HeroAnimatedState(eStateHeroSkill, "HeroSkillState") {}
    void onEnter() override {
        State::onEnter();
        if (heroMachine()->getCurAttackManifestationType() != eSkillManiSpecial) {
            gLogf(eLogState, "FAILED @ [HeroSkillState] --- entered without the special skill");
            stray_ = true;
            return;
        }
        Hero* h = hero();
        BattleEngine* engine = BattleEngine::getInstance();
        // The banner, dark layer, raised order and slower movement are for our side only, and
        // onExit undoes the look under the same condition.
        if (ours()) {
            engine->showSkillBar(h->getSpeSkill());
            UnitStates::fadeDarkLayer(0.3f, 180);
            setZ(h, h->getMapZOrder() + kSkillZLift);
            setZ(h->getSpeSkill(), kSpecialSkillZShown);
            // At 0.8 speed a movement of 2 seconds lasts 2.5. The armature is shared with the
            // other states, so onExit has to set 1.0 again.
            if (engine::Armature* a = h->getAni()) a->getAnimation()->setSpeedScale(0.8f);
        }
        // The old target was chosen for another attack, so it is dropped before the search for the
        // special's own.
        h->setTarget(nullptr);
        engine->ourHeroFindFrontNearestFavouriteTarget(h, eSkillManiSpecial);
        engine->ourHeroFindFrontNearestUnFavouriteTarget(h, eSkillManiSpecial);
        playOrFinish("Skill1");
    }
    void onExit() override {
        stopListening();
        // Covers a cast ended early, for instance by death, as well as a complete one, where
        // onComplete has already restored the look and the same values are set again. A stray
        // entry changed nothing, so it has nothing to undo and sends no event.
        if (!stray_ && ours()) {
            Hero* h = hero();
            restoreLook(h);
            if (engine::Armature* a = h->getAni()) a->getAnimation()->setSpeedScale(1.0f);
            EventManager::getInstance()->onEvent(EVENT_TYPE_HERO_SKILL_END);
        }
        stray_ = false;
        State::onExit();
    }

  private:
    static void setZ(engine::Node* node, int z) {
        if (!node) return;
        // The parent keeps its children in drawing order, so the change goes through it; a node
        // without a parent just stores the value.
        if (engine::Node* parent = node->getParent()) {
            parent->reorderChild(node, z);
        } else {
            node->setZOrder(z);
        }
    }
    void restoreLook(Hero* h) {
        UnitStates::fadeDarkLayer(0.2f, 0);
        setZ(h, h->getMapZOrder());
        setZ(h->getSpeSkill(), kSpecialSkillZ);
    }
    void onEffect() override {
        BSkillsManager::getInstance()->usingSkill(hero()->getSpeSkill());
        heroMachine()->setAttackInterval(0);
    }
    void onComplete() override {
        const bool our = ours();
        if (our) restoreLook(hero());
        heroMachine()->setCurAttackManifestationType(eSkillManiNone);
        go(eStateHeroIdle);
        // The rest belongs to our side's cast: the menus come back, the banner flag that holds up
        // trySpecial is cleared, and the managers' units move again.
        if (!our) return;
        if (BattleHudPort* hud = BattleHud::current()) {
            hud->enableAllMenus(true);
            hud->setSkillBarShowing(false);
        }
        BArmySoldiersManager::getInstance()->resumeAll();
        BBossManager::getInstance()->resumeAll();
        BBuildingsManager::getInstance()->resumeAll();
        BDropsManager::getInstance()->resumeAll();
        BHerosManager::getInstance()->resumeAll();
        BSkillsManager::getInstance()->resumeAll();
        BSoldiersManager::getInstance()->resumeAll();
    }
};

class HeroDeadState : public HeroState {
  public:
    HeroDeadState() : HeroState(eStateHeroDead, "HeroDeadState") {}
    void onEnter() override {
        State::onEnter();
        Hero* h = hero();
        // The callback keeps its own copy of the hero pointer, since it may run after onEnter has
        // returned.
        UnitStates::enterDeath(h, [h] { h->playDeadEffect(); });
        if (ours())
            if (BattleHudPort* hud = BattleHud::current()) hud->showHeroButtonDead(index());
    }
};

class HeroCheerState : public HeroState {
  public:
    HeroCheerState() : HeroState(eStateHeroCheer, "HeroCheerState") {}
    void onEnter() override {
        State::onEnter();
        hero()->showAni("Cheer");
    }
};

}  // namespace

HeroStateMachine::HeroStateMachine(engine::Node* obj, StateID initial) {
    name = "HeroStateMachine";
    // Must be set before the initial state is entered, because the states' onEnter reaches the
    // hero through it. For the same reason the states are added before the switch at the end.
    owner = obj;
    for (State* s : {static_cast<State*>(new HeroIdleState()), static_cast<State*>(new HeroMoveState()),
                     static_cast<State*>(new HeroAttackState()), static_cast<State*>(new HeroSkillState()),
                     static_cast<State*>(new HeroDeadState()), static_cast<State*>(new HeroCheerState())})
        addState(s->getId(), s);
    setCurStateById(initial, false);
}

Hero* HeroStateMachine::hero() const {
    return static_cast<Hero*>(owner);
}

void HeroStateMachine::startSpecialSkill() {
    // Replaces the kind of an attack that was under way, since HeroSkillState turns down an entry
    // with another kind. Cool-down and HUD are not touched here, unlike in trySpecial.
    attackKind_ = eSkillManiSpecial;
    setCurStateById(eStateHeroSkill, true);
}

void HeroStateMachine::procAttackInterval(float dt) {
    // Stops one step past the maximum: with 2 and steps of 0.5 it ends at 2.5, which is enough for
    // idle's comparison and keeps the value from growing.
    if (attackTimer_ <= hero()->getAttackIntervalMax()) attackTimer_ += dt;
}

void HeroStateMachine::update(float dt) {
    // The state acts before the timer advances, so an interval completed in this step is seen by
    // idle in the next. The losers' check comes after the state's own step and can overrule what
    // that step chose.
    StateMachine::update(dt);
    procAttackInterval(dt);
    UnitStates::forceLosersIdle(hero(), this, eStateHeroDead, eStateHeroIdle);
    UnitStates::buffTick(hero(), this, eStateHeroMove);
}
