/*
 * Takes a skill through one cast: the chant places it at the master's front, the process phase
 * flies a bullet or picks the place of impact, the release deals the damage, and the end state
 * clears up and returns to idle. Chant stores the master's position and facing on the machine, and
 * the later phases aim by these. Pre, bullet and bomb effects are each optional, and a phase
 * without one moves on at once. A phase entered without a master passes on towards the end. Id and
 * level must be known before the effects, detail and sounds are loaded, since all are looked up by
 * them.
 */
#include "Logic/Battle/Skill.h"

#include <cmath>

#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleObj.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Tables/TableSkillAttribute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Actions.h"
#include "engine/SimpleAudio.h"

namespace {

void playSound(const std::string& file) {
    // A skill without a sound has an empty name here, which simply stays silent. The false means
    // the sound is played once, not looped.
    if (!file.empty()) engine::SimpleAudio::getInstance()->playEffect(file, false);
}

// The middle of a unit's body in its layer's coordinates.
engine::Vec2 bodyMiddle(const BattleObj* unit) {
    // Only the height comes from the body box, while x is the unit's own: a box starting at y 100
    // with height 80 gives 140.
    const engine::Rect r = unit->getBodyRectInLibByBoneName("boneBody");
    return engine::Vec2(unit->getPositionX(), r.origin.y + 0.5f * r.size.height);
}

// Facing 1 looks towards larger x and -1 towards smaller. With the master at 100 and the target at
// 160, 1 gives true and -1 false. Equal x counts as faced both ways, and a facing of 0 is never
// true.
bool facesTarget(int facing, const BattleObj* master, const BattleObj* target) {
    const float mx = master->getPositionInMap().x, tx = target->getPositionInMap().x;
    return (facing == 1 && mx <= tx) || (facing == -1 && mx >= tx);
}

bool boxesTouch(const BattleObj* a, const BattleObj* b) {
    return a->getAniBoundingBoxInMap().intersectsRect(b->getAniBoundingBoxInMap());
}

class SkillStateBase : public State {
  protected:
    SkillStateMachine* m() const { return static_cast<SkillStateMachine*>(getMachine()); }
    Skill* skill() const { return m()->skill(); }
    BattleObj* master() const { return skill()->getMaster(); }
    void go(StateID id) const { getMachine()->setCurStateById(id, false); }
};

class SkillIdleState : public SkillStateBase {
  public:
    // Also runs while the skill is being built, before initAnimationData has made the effects, so
    // each one may be null.
    void onEnter() override {
        for (engine::Armature* a :
             {skill()->getSkillPreEffect(), skill()->getSkillBulletEffect(), skill()->getSkillBombEffect()})
            if (a) a->setVisible(false);
    }
};

class SkillChantState : public SkillStateBase {
  public:
    void onEnter() override {
        Skill* s = skill();
        BattleObj* master = this->master();
        if (!master) {
            go(eStateSkillProcess);
            return;
        }
        // The skill starts at the front edge of the attack box, halfway up: for a box from x 200
        // with width 60 that is 200 when facing -1 and 260 when facing 1.
        const engine::Rect r = master->getAttackRectInLib();
        const int facing = master->getDirection();
        if (facing == -1) {
            s->setPosition(r.origin.x, r.origin.y + 0.5f * r.size.height);
        } else if (facing == 1) {
            s->setPosition(r.origin.x + r.size.width, r.origin.y + 0.5f * r.size.height);
        } else {
            s->setPosition(0, 0);
        }
        // Kept for the whole cast, so range, flight time and direction stay those of its start
        // even if the master moves or turns meanwhile.
        m()->castPos = master->getPositionInMap();
        m()->castFacing = facing;
        SkillStateMachine* machine = m();
        // The pre effect decides how long the chant lasts: an armature until its movement
        // completes, a particle system until update finds it inactive, and without either the
        // process phase follows at once.
        if (engine::Armature* pre = s->getSkillPreEffect()) {
            pre->setVisible(true);
            s->setAniMovementEventCallFunc(
                pre, [machine](engine::Armature* a, engine::MovementEventType type, const std::string&) {
                    if (type != engine::MovementEventType::COMPLETE) return;
                    a->setVisible(false);
                    machine->setCurStateById(eStateSkillProcess, false);
                });
            s->showAni("Default", pre);
        } else if (engine::ParticleSystem* p = s->getParticleSystemInstanceByName(1)) {
            p->resetSystem();
        } else {
            go(eStateSkillProcess);
        }
        // The master gives itself up: it vanishes as the cast starts.
        if (s->needKillSelf() && s->getMaster() && s->getMaster()->getAni())
            s->getMaster()->getAni()->setVisible(false);
    }
    void update(float) override {
        engine::ParticleSystem* p = skill()->getParticleSystemInstanceByName(1);
        if (!master() || (p && !p->isActive())) go(eStateSkillProcess);
    }
    void onExit() override {
        // Dropping the callback keeps a pre effect that was cut short from pushing the machine
        // into the process phase later.
        if (engine::Armature* pre = skill()->getSkillPreEffect()) {
            pre->setVisible(false);
            skill()->setAniMovementEventCallFunc(pre, nullptr);
        }
    }
};

class SkillProcessState : public SkillStateBase {
  public:
    void onEnter() override {
        Skill* s = skill();
        BattleObj* master = this->master();
        if (!master) {
            go(eStateSkillRelease);
            return;
        }
        playSound(s->getSkillBulletSound());
        // Only a bullet takes time. A physics skill without one strikes next to the master, and
        // the remaining skills have their impact placed directly.
        if (engine::Armature* b = s->getSkillBulletEffect()) {
            b->setVisible(true);
            s->showAni("Default", b);
            aimedBullet();
        } else if (engine::ParticleSystem* p = s->getParticleSystemInstanceByName(2)) {
            // A duration of -1 keeps the particles coming for as long as the flight takes; onExit
            // stops them.
            p->setDuration(-1);
            p->resetSystem();
            aimedBullet();
        } else if (s->isPhysicsSkill()) {
            closeStrike();
        } else {
            placedImpact();
        }
    }

    void update(float) override {
        Skill* s = skill();
        BattleObj* master = this->master();
        if (!master) {
            go(eStateSkillRelease);
            return;
        }
        // Without a bullet there is no flight to watch, and the impact was settled on entry.
        if (!s->getSkillBulletEffect() && !s->getParticleSystemInstanceByName(2)) return;
        // No tagged action means that the bullet has arrived or that none was launched, as when
        // aimedBullet found no target. The rotation is reset because the same node carries the
        // bomb effect and the next cast.
        if (!s->getActionByTag(Skill::kBulletActionTag)) {
            s->setRotation(0);
            go(eStateSkillRelease);
            return;
        }
        BattleObj* target = master->getTarget();
        if (!target) return;
        const float sx = s->getPositionInMap().x, tx = target->getPositionInMap().x;
        const int facing = m()->castFacing;
        // The flight goes to a fixed point, so a target that walks towards the bullet can be
        // passed. Facing 1 with the bullet at 420 and the target now at 400, the skill is released
        // here instead of flying on.
        if ((facing == 1 && sx > tx) || (facing == -1 && sx < tx)) {
            s->setRotation(0);
            go(eStateSkillRelease);
        }
    }

    void onExit() override {
        if (engine::Armature* b = skill()->getSkillBulletEffect()) b->setVisible(false);
        if (engine::ParticleSystem* p = skill()->getParticleSystemInstanceByName(2)) p->stopSystem();
    }

  private:
    void aimedBullet() {
        Skill* s = skill();
        BattleObj* master = this->master();
        BattleObj* target = master->getTarget();
        if (!target) return;  // released where the chant put it, on the next update
        const int facing = m()->castFacing;
        // Touching boxes leave no room for a flight. A target in front is hit at once in the
        // middle of its body; one behind gets no bullet, and the next update releases the skill
        // where the chant put it.
        if (boxesTouch(master, target)) {
            if (facesTarget(facing, master, target)) {
                s->setPosition(bodyMiddle(target));
                go(eStateSkillRelease);
            }
            return;
        }
        const engine::Rect mb = master->getAniBoundingBoxInMap();
        const engine::Rect tb = target->getAniBoundingBoxInMap();
        const engine::Vec2 mp = master->getPositionInMap(), tp = target->getPositionInMap();
        // Moves the aim's starting point from the master's middle to its front: with a box 80 wide
        // that is +40, or -40 when facing -1.
        const float half = 0.5f * mb.size.width * (facing == -1 ? -1.0f : 1.0f);
        const float a =
            gAngleAnalyse(mp.x + half, mp.y + 0.5f * mb.size.height, tp.x, tp.y + 0.5f * tb.size.height);
        if (facing == 1) s->setRotation(a);
        // Facing left needs half a turn more, so an angle of 30 is applied as 210.
        if (facing == -1) s->setRotation(a + 180);
        // Uses only the horizontal distance from the cast position, so a difference in height
        // doesn't lengthen the flight.
        const float t = Skill::bulletFlightSeconds(std::fabs(tp.x - m()->castPos.x), s->getBulletMoveSpeed());
        // Taken in layer coordinates, not map ones, since the action sets the node's own position.
        // The goal is half the target's height up and is not updated if the target moves.
        const engine::Vec2 dest(target->getPositionX(), target->getPositionY() + 0.5f * tb.size.height);
        engine::Action* move = engine::MoveTo::create(t, dest);
        // The tag is how update finds out whether the bullet is still flying.
        move->setTag(Skill::kBulletActionTag);
        s->runAction(move);
    }

    // Settles in one step whether the blow lands. The answer goes into closeHit, which the release
    // reads; if it stays false, the skill ends without damage. The release follows in every case.
    void closeStrike() {
        BattleObj* master = this->master();
        BattleObj* target = master->getTarget();
        if (!target) {
            go(eStateSkillRelease);
            return;
        }
        if (boxesTouch(master, target) && facesTarget(m()->castFacing, master, target)) {
            m()->closeHit = true;
            skill()->setPosition(bodyMiddle(target));
        } else if (target->checkCollisionOnBodyXInLib(master->getAttackRectInLib())) {
            // The boxes don't meet in front, but the attack box reaches the body along x, which is
            // enough for a hit. The skill stays at the place the chant gave it.
            m()->closeHit = true;
        }
        go(eStateSkillRelease);
    }

    void placedImpact() {
        Skill* s = skill();
        BattleObj* master = this->master();
        BattleObj* target = master->getTarget();
        const int facing = m()->castFacing;
        if (facing != 1 && facing != -1) return;
        const float w = static_cast<float>(s->getSkillWarningRange());
        const float o = m()->castPos.x;
        // The stretch in front of the cast position that the skill can reach. From 300 with range
        // 200 it is 300 to 500 facing 1, ending at 500, and 100 to 300 facing -1, ending at 100.
        const float lo = facing == 1 ? o : o - w, hi = facing == 1 ? o + w : o;
        const float end = facing == 1 ? o + w : o - w;
        if (!target) {
            s->setPositionX(end);
        } else {
            const float tx = target->getPositionInMap().x;
            const int pos = s->getBombEffectPosType();
            if (tx >= lo && tx <= hi) {
                // For a building only x is taken over and the height stays as the chant set it,
                // whatever the position type says.
                if (target->getBattleObjType() == eBattleObjBuilding) {
                    s->setPositionX(tx);
                } else if (pos == 0) {
                    s->setPosition(bodyMiddle(target));
                } else if (pos == 1) {
                    s->setPosition(target->getPosition());
                } else if (pos == 2) {
                    s->setPosition(bodyMiddle(master));
                } else if (pos == 3) {
                    s->setPosition(master->getPosition());
                }
            } else if (pos == 2) {
                // Out of reach, the types tied to the master still hold, while those tied to the
                // target fall back to the far end of the range.
                s->setPosition(bodyMiddle(master));
            } else if (pos == 3) {
                s->setPosition(master->getPosition());
            } else {
                s->setPositionX(end);
            }
        }
        go(eStateSkillRelease);
    }
};

class SkillEndState : public SkillStateBase {
  public:
    // Only passed through: it clears the stored cast and goes on to idle within its own entry. The
    // target is dropped so that the master has to search again before its next attack.
    void onEnter() override {
        if (BattleObj* master = this->master()) master->setTarget(nullptr);
        m()->castPos = engine::Vec2(0, 0);
        m()->castFacing = 0;
        go(eStateSkillIdle);
    }
};

// The life is taken only now, though the master vanished at the chant, because the damage still
// needs a master to be worked out.
void killMaster(SkillObj* s) {
    if (s->needKillSelf() && s->getMaster()) s->getMaster()->setBloodValue(0);
}

// Only a hero's special shakes the screen; other kinds of attack and other units' skills don't.
void shakeForSpecial(SkillObj* s) {
    BattleObj* master = s->getMaster();
    if (!master || s->getSkillManiType() != eSkillManiSpecial) return;
    const int type = master->getBattleObjType();
    if (type == eBattleObjHeroLand || type == eBattleObjHeroSky)
        BattleEngine::getInstance()->shakeScreen(1, 5);
}

}  // namespace

// ---- release

void SkillReleaseState::affectRangeTargets(SkillObj* skill) {
    if (skill->getMaster()) {
        std::vector<BattleObj*> reached;
        // The targets are collected before one is damaged, so the list doesn't depend on what the
        // damage does to them.
        BattleEngine::getInstance()->findTargetsForSkillsExplode(skill, reached);
        BattleEngine::getInstance()->damageTargetsOfSkill(skill, reached);
    }
    // Cleared even without a master, so that the next close strike has to earn its own hit. The
    // cast is checked because a SkillObj may run on another type of machine.
    if (auto* m = dynamic_cast<SkillStateMachine*>(skill->getStateMachine())) m->closeHit = false;
}

// The hit takes one of three forms: a bomb armature, whose movement times the damage; a particle
// system, with damage at once; or no effect at all. Callbacks close the first, while the other two
// finish within this call.
void SkillReleaseState::onEnter() {
    auto* machine = static_cast<SkillStateMachine*>(getMachine());
    Skill* s = machine->skill();
    BattleObj* master = s->getMaster();
    if (!master) {
        machine->setCurStateById(eStateSkillEnd, false);
        return;
    }
    const bool physics = s->isPhysicsSkill();
    if (engine::Armature* bomb = s->getSkillBombEffect()) {
        playSound(s->getSkillExplodeSound());
        shakeForSpecial(s);
        // A close strike that missed shows no bomb and hurts nobody. The target is dropped and the
        // cast ends.
        if (physics && !machine->closeHit) {
            master->setTarget(nullptr);
            machine->setCurStateById(eStateSkillEnd, false);
            return;
        }
        bomb->setVisible(true);
        // Damage falls on the movement's effect event, so it matches what is seen, and each such
        // event deals it again. The master is asked for anew both times because it may be gone by
        // then, or after the damage.
        s->setAniMovementFramEventCallFunc(bomb, [s](engine::Bone*, const std::string& event, int, int) {
            if (event != "effect" || !s->getMaster()) return;
            affectRangeTargets(s);
            if (s->getMaster()) s->getMaster()->setTarget(nullptr);
        });
        s->setAniMovementEventCallFunc(
            bomb, [s, machine](engine::Armature* a, engine::MovementEventType type, const std::string&) {
                if (type != engine::MovementEventType::COMPLETE) return;
                a->setVisible(false);
                if (BattleObj* owner = s->getMaster()) {
                    // The skill goes back to its master, ready for the next chant, before a
                    // self-sacrificing master loses its life.
                    s->setPosition(owner->getPosition());
                    killMaster(s);
                    owner->setTarget(nullptr);
                }
                machine->setCurStateById(eStateSkillEnd, false);
            });
        s->showAni("Default", bomb);
        return;
    }
    if (engine::ParticleSystem* p = s->getParticleSystemInstanceByName(3)) {
        playSound(s->getSkillExplodeSound());
        shakeForSpecial(s);
        p->resetSystem();
        // The particles set no moment for the hit, so damage comes at once and the cast ends
        // without waiting for them to fade.
        if (!physics || machine->closeHit) affectRangeTargets(s);
        master->setTarget(nullptr);
        machine->setCurStateById(eStateSkillEnd, false);
        killMaster(s);
        return;
    }
    shakeForSpecial(s);
    if (physics) {
        // The sound belongs to a blow that lands, so a miss is silent here.
        if (machine->closeHit) {
            playSound(s->getSkillExplodeSound());
            affectRangeTargets(s);
        }
    } else {
        affectRangeTargets(s);
    }
    master->setTarget(nullptr);
    machine->setCurStateById(eStateSkillEnd, false);
    // Without a hit effect nothing else would end a master that gave itself up, and its side
    // could never be all dead.
    killMaster(s);
}

void SkillReleaseState::update(float) {
    auto* machine = static_cast<SkillStateMachine*>(getMachine());
    if (!machine->skill()->getMaster()) machine->setCurStateById(eStateSkillEnd, false);
}

void SkillReleaseState::onExit() {
    auto* machine = static_cast<SkillStateMachine*>(getMachine());
    Skill* s = machine->skill();
    // Both callbacks hold the skill, so they are removed together; a bomb cut short then can't
    // deal damage or end a later cast.
    if (engine::Armature* bomb = s->getSkillBombEffect()) {
        bomb->setVisible(false);
        s->setAniMovementEventCallFunc(bomb, nullptr);
        s->setAniMovementFramEventCallFunc(bomb, nullptr);
    }
}

// ---- machine

SkillStateMachine::SkillStateMachine(engine::Node* obj, StateID initial) {
    name = "SkillStateMachine";
    kind = 6;
    owner = obj;
    // These states have no constructors that set an id or name, so each row carries both and the
    // loop below hands them over before adding the state.
    struct Entry {
        StateID id;
        State* state;
        const char* name;
    } entries[] = {{eStateSkillIdle, new SkillIdleState(), "SkillIdleState"},
                   {eStateSkillChant, new SkillChantState(), "SkillChatState"},
                   {eStateSkillProcess, new SkillProcessState(), "SkillProcessState"},
                   {eStateSkillRelease, new SkillReleaseState(), "SkillReleaseState"},
                   {eStateSkillEnd, new SkillEndState(), "SkillEndState"}};
    for (const Entry& e : entries) {
        e.state->setId(e.id);
        e.state->setName(e.name);
        e.state->setMachine(this);
        addState(e.id, e.state);
    }
    // Comes last because entering a state uses its machine and, through the owner, the skill.
    setCurStateById(initial, false);
}

// Goes straight to idle from any phase and ignores its argument. The end state is skipped, so the
// master keeps its target.
void SkillStateMachine::refreshStatesToDefault(int) {
    setCurStateById(eStateSkillIdle, false);
}

// ---- skill

Skill* Skill::create() {
    // Returns null if init fails. Otherwise the skill is autoreleased, so the caller has to add it
    // to a parent or retain it to keep it.
    auto* skill = new Skill();
    if (!skill->init()) {
        delete skill;
        return nullptr;
    }
    skill->autorelease();
    return skill;
}

bool Skill::init() {
    if (!SkillObj::init("")) return false;
    stateMachine = new SkillStateMachine(this, eStateSkillIdle);
    return true;
}

float Skill::bulletFlightSeconds(float distance, int bulletSpeed) {
    // A speed of 0 would divide by zero: such a bullet lands at once.
    if (bulletSpeed <= 0) return 0;
    // The speed counts distance per sixtieth of a second: 600 at speed 5 takes 120 of them, which
    // is 2 seconds.
    return static_cast<float>(static_cast<double>(distance) / bulletSpeed / 60.0);
}

void Skill::initAnimationData() {
    const SkillAttribute* row = TableSkillAttribute::getInstance()->getTableItem(skillId_, skillLev_);
    // Without a row the skill can still be cast: with no effects to wait for, its phases follow
    // each other directly.
    if (!row) {
        gLogAlwaysf("FAILED @ [Skill] --- skill {} level {} has no look row; it has no effects", skillId_,
                    skillLev_);
        return;
    }
    skillName_ = LanguageManager::getInstance()->getStrByID(row->name);
    iconName_ = row->icon;
    // One row per phase, in the order pre, bullet, bomb, so later effects are drawn above earlier
    // ones. The last field tells the loop which member receives the armature; the names refer to
    // the table row and are not copied.
    struct Effect {
        int type;
        const std::string& name;
        int z;
        engine::Armature** armature;
    } effects[] = {{row->preEffectType, row->preEffect, 1000, &preEffect_},
                   {row->bulletEffectType, row->bulletEffect, 2000, &bulletEffect_},
                   {row->bombEffectType, row->bombEffect, 3000, &bombEffect_}};
    for (int i = 0; i < 3; ++i) {
        const Effect& e = effects[i];
        // A slot passed over here or failing to load below stays without an effect, and its phase
        // then takes the path for having none.
        if (!isEffectBuilt(e.type, e.name)) continue;
        if (e.type == 0) {
            ResHelper::getInstance()->loadAniResByName(e.name);
            engine::Armature* a = engine::Armature::create(e.name);
            if (!a) continue;
            addChild(a, e.z);
            // Hidden until its phase shows it.
            a->setVisible(false);
            *e.armature = a;
        } else {
            engine::ParticleSystem* p = engine::ParticleSystem::create(e.name);
            if (!p) continue;
            // The batch draws with a single texture, so it is made from the particle system's own,
            // with room for 500 particles.
            engine::ParticleBatchNode* batch =
                engine::ParticleBatchNode::createWithTexture(p->getTexture(), 500);
            batch->addChild(p);
            p->setPosition(0, 0);
            batch->setPosition(0, 0);
            // A new system would start emitting at once; it is held until its phase calls
            // resetSystem.
            p->stopSystem();
            addChild(batch, e.z);
            particles_[i] = p;
            batches_[i] = batch;
        }
    }
    // Read by placedImpact as the types 0 to 3 of where the bomb appears.
    bombPos_ = row->bombEffectPos;
    physics_ = row->isPhysicsSkill;
    killSelf_ = row->killSelf;
}

void Skill::initAttackData() {
    // Needs id and level to be set. When nothing is found the failure is logged and detail_ is
    // null.
    detail_ = SkillsManager::getInstance()->getSkillDetail(skillId_, skillLev_);
    if (!detail_)
        gLogAlwaysf("FAILED @ [Skill] --- skill {} level {} has no detail row", skillId_, skillLev_);
}

void Skill::setSkillBulletSound() {
    const SkillAttribute* row = TableSkillAttribute::getInstance()->getTableItem(skillId_, skillLev_);
    // Without a row the name is emptied, so a sound from an earlier level can't remain. Loading it
    // now avoids a delay when the first bullet is fired.
    bulletSound_ = row ? row->bulletSound : std::string();
    if (!bulletSound_.empty()) engine::SimpleAudio::getInstance()->preloadEffect(bulletSound_);
}

void Skill::setSkillExplodeSound() {
    const SkillAttribute* row = TableSkillAttribute::getInstance()->getTableItem(skillId_, skillLev_);
    // Same lookup as for the bullet, but for the sound the release plays on impact.
    explodeSound_ = row ? row->explodeSound : std::string();
    if (!explodeSound_.empty()) engine::SimpleAudio::getInstance()->preloadEffect(explodeSound_);
}

void Skill::update(float dt) {
    // Without a master the base step and the cool-down both stand still.
    if (!master_) return;
    SkillObj::update(dt);
    updateSkillCD(dt);
}

void Skill::onEnter() {
    SkillObj::onEnter();
    // A skill that has just entered the battle has to wait out its cool-down before its first use.
    startSkillCD();
}

void Skill::onExit() {
    SkillObj::onExit();
}
