/*
 * Builds the boss from its table row, runs its state machine and carries out its three skills.
 * Idle waits for a ready skill with someone in view, Attack plays the matching movement, and frame
 * events in that movement start the skill and restart its cooldown. Fire and wind then run on
 * their own: actions move them, Boss::update deals their damage at intervals, and they outlast the
 * attack that started them. Their particles hang on the battle layer and not on the boss, so the
 * boss has to remove them when it leaves.
 */
#include "Logic/Battle/Boss.h"

#include <algorithm>

#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/UnitStates.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"

namespace {

// Particle files, named without their ".plist" suffix.
constexpr const char* kFireSeaParticles = "bossFireSea";
constexpr const char* kWindParticles = "bossWind";
constexpr int kEffectZ = 10000;
constexpr int kEffectCapacity = 500;
constexpr int kFireStartWidth = -64;
// The spread lowers the particle speed by 50 a step down to the burn speed, so going from 1000 to
// 200 takes sixteen steps.
constexpr int kFireSpreadSpeed = 1000;
constexpr int kFireBurnSpeed = 200;
// The burn time is summed from frame steps; this keeps a 3 s burn at 60 frames from taking one
// frame (and one hit) more through rounding.
constexpr float kBurnTimeSlack = 1e-4f;

engine::SimpleAudio* audio() {
    return engine::SimpleAudio::getInstance();
}

// An id of 0 means nothing is playing. Clearing the id makes a second stop harmless and keeps it
// from hitting a later sound.
void stopSound(unsigned& id) {
    if (id) audio()->stopEffect(id);
    id = 0;
}

// The boss's buff looks, by the buff kind they show: the shield around the body while immune, the
// mark above the head while silenced, the aura at the feet while its damage is raised. The boss
// shows no other kind.
struct BuffLook {
    const char* armature;
    int kind;
};
constexpr BuffLook kBuffLooks[] = {
    {"Buff010", eBuffImmune},
    {"Buff006", eBuffSilence},
    {"Buff009", eBuffDamageUp},
};

// ---- states

class BossState : public State {
  public:
    BossState(Boss* boss, StateID stateId, const char* stateName) : boss_(boss) {
        id = stateId;
        name = stateName;
    }
    // The callbacks capture this state, so they must not survive it: a leftover Attack callback
    // would answer the end of the next state's movement. A state with its own onExit has to call
    // this one too.
    void onExit() override {
        clearCallbacks();
        State::onExit();
    }

  protected:
    // The cast holds because these states are created only by BossStateMachine, which sets itself
    // as their machine.
    BossStateMachine* bossMachine() const { return static_cast<BossStateMachine*>(machine); }
    BattleEngine* battle() const { return BattleEngine::getInstance(); }
    void go(StateID next) const { machine->setCurStateById(next); }
    // The checks every acting state makes first; true when it switched.
    bool leftForDeathOrCheer() const {
        // Death is tested before victory, so a boss that dies as its side wins falls instead of
        // cheering. Callers return at once on true, so no later test overrides the switch.
        if (boss_->isDead()) {
            go(eStateBossDead);
            return true;
        }
        if (battle()->isGroupTypeWin(eBattleGroupEnemy)) {
            go(eStateBossCheer);
            return true;
        }
        return false;
    }
    void play(const char* movement) const {
        if (engine::Armature* a = boss_->getAni()) a->getAnimation()->play(movement);
    }
    void clearCallbacks() const {
        if (engine::Armature* a = boss_->getAni()) {
            a->getAnimation()->setMovementEventCallback(nullptr);
            a->getAnimation()->setFrameEventCallback(nullptr);
        }
    }

    Boss* boss_;
};

class BossIdleState : public BossState {
  public:
    explicit BossIdleState(Boss* b) : BossState(b, eStateBossIdle, "BossIdleState") {}
    void onEnter() override {
        State::onEnter();
        boss_->showAni("Idle");
    }
    void update(float) override {
        if (leftForDeathOrCheer()) return;
        StateID next = eStateNone;
        // A ready skill with nobody in its view leaves the boss idle, and its cooldown stays full
        // for the next step.
        const int skill = bossMachine()->chooseSkill();
        if (skill >= 0 && battle()->isAnyOneInBossSkillView(skill)) next = eStateBossAttack;
        // Tested last so that a stun overrides an attack chosen just above.
        if (boss_->getCurBuffState() == eBuffStun) next = eStateBossDizzy;
        if (next != eStateNone) go(next);
    }
};

class BossAttackState : public BossState {
  public:
    explicit BossAttackState(Boss* b) : BossState(b, eStateBossAttack, "BossAttackState") {}
    void onEnter() override {
        State::onEnter();
        // Indexed by skill number, so the order has to match the skill constants, and a larger
        // kSkillCount needs another entry here.
        static constexpr const char* kMovements[] = {"Attack0", "Attack1", "Attack2"};
        // The choice is made afresh, since Idle passes nothing on; a silence or a cooldown change
        // in between can alter the answer or leave none.
        const int skill = bossMachine()->chooseSkill();
        engine::ArmatureAnimation* animation = boss_->getAni() ? boss_->getAni()->getAnimation() : nullptr;
        const engine::AnimationData* data = animation ? animation->getAnimationData() : nullptr;
        // False when no skill is ready, the armature has no animation data or the movement is
        // absent from it. No callback is set then, so update has to lead back to Idle.
        playing_ = skill >= 0 && data && data->movement(kMovements[skill]);
        if (!playing_) return;
        animation->setMovementEventCallback(
            [this](engine::Armature*, engine::MovementEventType type, const std::string&) {
                if (type == engine::MovementEventType::COMPLETE) go(eStateBossIdle);
            });
        // The cooldown restarts when the effect fires, not when the movement starts. A boss
        // stunned before its event therefore keeps the skill ready and can try again after the
        // stun.
        animation->setFrameEventCallback([this](engine::Bone*, const std::string& event, int, int) {
            if (event == "effect0") {
                boss_->useSkillFireSea0();
                bossMachine()->clearBossSkillIntervalByIndex(Boss::kSkillFireSea);
            } else if (event == "effect1") {
                boss_->useSkillWind1();
                bossMachine()->clearBossSkillIntervalByIndex(Boss::kSkillWind);
            } else if (event == "effect2") {
                boss_->useSkillForepast2();
                bossMachine()->clearBossSkillIntervalByIndex(Boss::kSkillForepast);
            }
        });
        animation->play(kMovements[skill]);
    }
    void update(float) override {
        if (leftForDeathOrCheer()) return;
        // Only a stun breaks off a running attack; a silence that lands now affects the next
        // choice of skill.
        if (boss_->getCurBuffState() == eBuffStun) {
            go(eStateBossDizzy);
            return;
        }
        // Entered with nothing to play (no skill ready or no animation): back to choosing.
        if (!playing_) go(eStateBossIdle);
    }

  private:
    bool playing_ = false;
};

class BossCheerState : public BossState {
  public:
    explicit BossCheerState(Boss* b) : BossState(b, eStateBossCheer, "BossCheerState") {}
    void onEnter() override {
        State::onEnter();
        play("Cheer");
        // The roar loops, so its id is kept for onExit to stop it.
        sound_ = audio()->playEffect("roarSound.mp3", true);
    }
    void onExit() override {
        stopSound(sound_);
        BossState::onExit();
    }

  private:
    unsigned sound_ = 0;
};

class BossDeadState : public BossState {
  public:
    explicit BossDeadState(Boss* b) : BossState(b, eStateBossDead, "BossDeadState") {}
    void onEnter() override {
        State::onEnter();
        // Buffs and bars are cleared before the fall plays, so no shield, mark or health bar stays
        // over the body. No movement callback is set, so the end of the movement leads to no other
        // state.
        boss_->disableBuffState();
        boss_->removeAllBuffStates();
        if (engine::Node* bar = boss_->getBloodBar()) bar->setVisible(false);
        if (engine::Node* cache = boss_->getBloodCacheBar()) cache->setVisible(false);
        play("Dead");
    }
};

class BossRoarState : public BossState {
  public:
    explicit BossRoarState(Boss* b) : BossState(b, eStateBossRoar, "BossRoarState") {}
    void onEnter() override {
        State::onEnter();
        play("Roar");
        battle()->shakeScreen(1, 30);
        audio()->playEffect("roarSound.mp3", false);
        if (engine::Armature* a = boss_->getAni())
            a->getAnimation()->setMovementEventCallback(
                [this](engine::Armature*, engine::MovementEventType type, const std::string& movement) {
                    // Loop and start events, and the end of any other movement, are ignored; only
                    // a finished roar leads on to Idle.
                    if (type != engine::MovementEventType::COMPLETE || movement != "Roar") return;
                    go(eStateBossIdle);
                    battle()->stopShakeScreen();
                });
    }
    void update(float) override {
        if (leftForDeathOrCheer()) return;
        if (boss_->getCurBuffState() == eBuffStun) go(eStateBossDizzy);
    }
};

class BossDizzyState : public BossState {
  public:
    explicit BossDizzyState(Boss* b) : BossState(b, eStateBossDizzy, "BossDizzyState") {}
    void onEnter() override {
        State::onEnter();
        play("Dizzy");
    }
    void update(float) override {
        if (leftForDeathOrCheer()) return;
        // Waits for no buff at all, not just for the stun to end, so another buff that takes its
        // place keeps the boss dizzy until it is gone too.
        if (boss_->getCurBuffState() == eBuffNone) go(eStateBossIdle);
    }
};

}  // namespace

// ---- machine

BossStateMachine::BossStateMachine(Boss* boss, StateID initial) : boss_(boss) {
    name = "BossStateMachine";
    owner = boss;
    const BBossInfo* row = boss->getInfo();
    // Without a row the cooldowns are 0, which counts as ready at once. With one, the intervals
    // start at 0, so a skill with a 5 second cooldown is first ready after 5 counted seconds.
    for (int i = 0; i < BBossInfo::kSkillCount; ++i) cds_.push_back(row ? row->cd[i] : 0.0f);
    intervals_.assign(cds_.size(), 0.0f);
    State* list[] = {new BossIdleState(boss), new BossAttackState(boss), new BossCheerState(boss),
                     new BossDeadState(boss), new BossRoarState(boss),   new BossDizzyState(boss)};
    // States are registered under their own ids, so the order of the list does not matter, but all
    // must be in before the initial one is selected.
    for (State* s : list) {
        s->setMachine(this);
        addState(s->getId(), s);
    }
    setCurStateById(initial, false);
}

void BossStateMachine::update(float dt) {
    // While battle time is not counting, states, cooldowns and bleeding all stand still together.
    if (!BattleEngine::getInstance()->isBattleTimeCounting()) return;
    StateMachine::update(dt);
    // Runs after the states, so a cooldown that fills in this step is seen by them in the next
    // one.
    procCurBossSkillsIntervals(dt);
    if (boss_->getCurBuffState() == eBuffBleed) UnitStates::hitPointTick(boss_);
}

void BossStateMachine::procCurBossSkillsIntervals(float dt) {
    // The cap makes a full interval exactly equal to its cooldown: 4.99 plus 0.016 against a
    // cooldown of 5 is stored as 5, not 5.006. isBossSkillCDOverByIndex relies on this.
    for (std::size_t i = 0; i < intervals_.size(); ++i) intervals_[i] = std::min(intervals_[i] + dt, cds_[i]);
}

bool BossStateMachine::isBossSkillCDOverByIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(intervals_.size())) {
        gLogf(eLogGameObj, "boss skill index out of size!");
        return false;
    }
    // Exact float comparison works only because the interval is capped to this same value;
    // dropping the cap would leave skills that pass it unready.
    return intervals_[i] == cds_[i];
}

void BossStateMachine::clearBossSkillIntervalByIndex(int i) {
    if (i < 0 || i >= static_cast<int>(intervals_.size())) {
        gLogf(eLogGameObj, "boss skill index out of size!");
        return;
    }
    intervals_[i] = 0;
}

// Unlike the two methods above, an index out of range gives 0 without a log line.
float BossStateMachine::getBossSkillInterval(int i) const {
    return i >= 0 && i < static_cast<int>(intervals_.size()) ? intervals_[i] : 0.0f;
}

int BossStateMachine::chooseSkill() const {
    // Silence leaves only the forepast skill. Otherwise the lowest-numbered ready skill wins, so
    // with 1 and 2 both ready the answer is 1. The result is -1 when nothing is ready.
    if (boss_->getCurBuffState() == eBuffSilence)
        return isBossSkillCDOverByIndex(Boss::kSkillForepast) ? Boss::kSkillForepast : -1;
    for (int i = 0; i < BBossInfo::kSkillCount; ++i)
        if (isBossSkillCDOverByIndex(i)) return i;
    return -1;
}

// ---- boss

Boss* Boss::create(BBossInfo* row, BossTempleteInfo* look) {
    if (!look) {
        gLogAlwaysf("FAILED @ [Boss] --- no look for the boss of type {}", row ? row->type : -1);
        return nullptr;
    }
    // A null row passes through here and is refused by init, which logs it.
    return create(row, look->aniResName);
}

Boss* Boss::create(BBossInfo* row, const std::string& armatureName) {
    auto* boss = new Boss();
    // A boss that fails to initialise is not in the autorelease pool yet, so it is deleted by
    // hand. A returned one is autoreleased, so the caller has to add it to a parent or retain it.
    if (!boss->init(row, armatureName)) {
        delete boss;
        return nullptr;
    }
    boss->autorelease();
    return boss;
}

bool Boss::init(BBossInfo* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Boss] --- no table row for the boss");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    // The base init can succeed without an armature, but the scaling and bone lookups below need
    // one, so that case is refused here.
    if (!getAni()) {
        gLogAlwaysf("FAILED @ [Boss] --- the boss animation {} does not load", armatureName);
        return false;
    }
    baseScale_ = 1.5f;
    getAni()->setScale(baseScale_);
    objType_ = eBattleObjBoss;
    targetSiteKind_ = eUnitSiteBoth;
    setBattleGroupType(eBattleGroupEnemy);
    // The row is kept as a pointer and read again by the skills, so it must outlive the boss.
    row_ = row;
    maxHp_ = static_cast<float>(row->hp);
    // The boss can enter already hurt: a row with hp 1000 and curHp 400 starts at 400 out of 1000.
    hp_ = startHp_ = static_cast<float>(row->curHp);
    siteKind_ = row->site;
    // Comes after the armature is in place, because the effect positions are measured from its
    // height and head bone.
    initBuffEffects();
    createEffects();
    return true;
}

void Boss::initBuffEffects() {
    const float height = static_cast<float>(getHeight());
    // Without a head bone the mark sits over the body's axis.
    const float headWidth = getBodyRectInLibByBoneName("boneHead").size.width;
    for (const BuffLook& look : kBuffLooks) {
        // The resource is loaded before the armature is created from it. A look that still cannot
        // be created is skipped and leaves no entry for its kind.
        ResHelper::getInstance()->loadAniResByName(look.armature);
        engine::Armature* effect = engine::Armature::create(look.armature);
        if (!effect) continue;
        // For a height of 200 the shield sits at 100 and the silence mark at 360, shifted left by
        // the width of the head.
        if (look.kind == eBuffImmune) effect->setPosition(0, height / 2);
        if (look.kind == eBuffSilence) effect->setPosition(-headWidth, 1.8f * height);
        if (look.kind == eBuffDamageUp) effect->setPosition(0, 0);
        effect->setVisible(false);
        addChild(effect, 2);
        buffEffects_[look.kind] = effect;
    }
}

void Boss::createEffects() {
    fireParticles_ = engine::ParticleSystem::create(std::string(kFireSeaParticles) + ".plist");
    windParticles_ = engine::ParticleSystem::create(std::string(kWindParticles) + ".plist");
    // A particle batch draws its children with one texture, so each batch takes the texture of the
    // system it will hold.
    fireBatch_ = engine::ParticleBatchNode::createWithTexture(
        fireParticles_ ? fireParticles_->getTexture() : nullptr, kEffectCapacity);
    windBatch_ = engine::ParticleBatchNode::createWithTexture(
        windParticles_ ? windParticles_->getTexture() : nullptr, kEffectCapacity);
    // Kept stopped so nothing is emitted until a skill calls resetSystem.
    for (engine::ParticleSystem* p : {fireParticles_.get(), windParticles_.get()})
        if (p) p->stopSystem();
    if (fireParticles_) fireBatch_->addChild(fireParticles_.get());
    if (windParticles_) windBatch_->addChild(windParticles_.get());
}

void Boss::onEnter() {
    BattleObj::onEnter();
    // An existing machine is kept if the boss enters again, and with it the state and cooldowns it
    // had reached.
    if (!stateMachine) stateMachine = new BossStateMachine(this, eStateBossIdle);
    if (!shadow_) {
        shadow_ = engine::Sprite::create("BattleCommons/shadow.png");
        if (shadow_) {
            shadow_->setScale(4.0f);
            shadow_->setPosition(0, shadow_->getContentSize().height / 5);
            addChild(shadow_, 0);
        }
    }
}

void Boss::onExit() {
    // Both sounds loop, so they would play on after the boss has left.
    stopSound(fire_.sound);
    stopSound(wind_.sound);
    for (engine::ParticleBatchNode* batch : {fireBatch_.get(), windBatch_.get()}) {
        if (!batch) continue;
        // The running actions end in calls to this boss, so they are stopped before the batches
        // leave the battle layer.
        batch->stopAllActions();
        batch->removeFromParent();
    }
    shadow_ = nullptr;
    BattleObj::onExit();
}

void Boss::update(float dt) {
    BattleObj::update(dt);
    fireStep(dt);
    // Takes no time step because the length of the gust is set by its move action, not counted
    // here.
    windStep();
}

void Boss::loseBloodValue(float amount) {
    // The base call comes first, so the percentage below uses the reduced hit points and any bar
    // it shows is hidden again. The boss's health goes to the HUD instead.
    BattleObj::loseBloodValue(amount);
    for (engine::Node* part :
         {static_cast<engine::Node*>(barFrame_), static_cast<engine::Node*>(ourBar_),
          static_cast<engine::Node*>(enemyBar_), static_cast<engine::Node*>(cacheBar_)}) {
        if (!part) continue;
        part->stopAllActions();
        part->setVisible(false);
    }
    // With 300 left of 1200 the HUD gets 25. A maximum of 0 gives 0 instead of a division by zero.
    if (BattleHudPort* hud = BattleHud::current())
        hud->setBossBloodPercent(maxHp_ > 0 ? hp_ / maxHp_ * 100.0f : 0.0f);
}

// ---- skills

namespace {
// The effects join the battle layer the first time they are used.
void putOnBattleLayer(engine::Node* batch) {
    // A batch that has a parent is already in place; after onExit it has none and joins again on
    // its next use.
    if (!batch || batch->getParent()) return;
    if (engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle))
        layer->addChild(batch, kEffectZ);
}
}  // namespace

void Boss::useSkillFireSea0() {
    audio()->playEffect("roarSound.mp3", false);
    if (!row_) return;
    putOnBattleLayer(fireBatch_.get());
    const engine::Rect head = getAniBoneRectInMapByBoneName("boneHead");
    // Must precede the reset below, which forgets the sound's id and would leave the old loop
    // playing.
    stopSound(fire_.sound);
    // Also ends an earlier fire that is still spreading or burning, so two never deal damage at
    // once.
    fire_ = FireSea{};
    if (fireParticles_) {
        fireParticles_->resetSystem();
        // Zero speed keeps the particles in a ball during the flight; fireArrived gives them speed
        // when it lands.
        fireParticles_->setSpeed(0);
        fireParticles_->setPosVar(
            engine::Vec2(static_cast<float>(kFireStartWidth), fireParticles_->getPosVar().y));
        fireParticles_->setPositionType(engine::PositionType::GROUPED);
    }
    // Cancels a flight still under way, whose end would otherwise call fireArrived a second time.
    fireBatch_->stopAllActions();
    fireBatch_->setPosition(head.origin.x + head.size.width / 3, head.origin.y + head.size.height * 0.5f);
    fireBatch_->setScale(0.1f);
    // Centres the fire so that its near edge lies a sixth of the body's width left of the boss's
    // x. At x 1000, width 300 and distance 600 the centre is 650 and the full fire covers 350 to
    // 950.
    const float x =
        getPositionX() - getAniWidth() / 6 - static_cast<float>(row_->distance[kSkillFireSea] / 2);
    const float y = BattleMapManager::getInstance()->getGroundYLinePosOnBattleLayer(0).y;
    // The ball moves and grows over the same 0.8 seconds, and only then does the sequence call
    // fireArrived.
    fireBatch_->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseIn::create(engine::MoveTo::create(0.8f, engine::Vec2(x, y)), 3.0f),
                              engine::ScaleTo::create(0.8f, 1.0f)),
        engine::CallFunc::create(this, engine::callfunc_fn(&Boss::fireArrived)), nullptr));
}

void Boss::fireArrived() {
    BattleEngine::getInstance()->shakeScreen(1, 5);
    audio()->playEffect("explodeSound.mp3", false);
    stopSound(fire_.sound);
    fire_.sound = audio()->playEffect("fireSeaSound.mp3", true);
    fire_.speed = kFireSpreadSpeed;
    if (fireParticles_) fireParticles_->setSpeed(static_cast<float>(fire_.speed));
    // From here fireStep takes over; until this is set it neither spreads nor burns the fire.
    fire_.spreading = true;
}

void Boss::fireStep(float dt) {
    if (!row_) return;
    if (fire_.spreading) {
        const int half = row_->distance[kSkillFireSea] / 2;
        fire_.speed = fire_.speed <= kFireBurnSpeed ? kFireBurnSpeed : fire_.speed - 50;
        // Grows by 20 a step and drops back to half once past it: with half 150, a width of 140
        // goes to 160 and then 150. It keeps swinging past and back while the speed is still
        // falling.
        fire_.width = half < fire_.width ? half : fire_.width + 20;
        if (fireParticles_) {
            fireParticles_->setSpeed(static_cast<float>(fire_.speed));
            fireParticles_->setPosVar(
                engine::Vec2(static_cast<float>(fire_.width), fireParticles_->getPosVar().y));
        }
        // Burning begins only on a step where both values match exactly, which the two clamps
        // above make sure of reaching.
        if (fire_.speed == kFireBurnSpeed && fire_.width == half) {
            fire_.spreading = false;
            fire_.burning = true;
        }
    }
    // Not an else branch: the step that finishes the spread goes on to burn, without waiting for
    // the next frame.
    if (!fire_.burning) return;
    // Hits are spaced by frames while the burn ends by time, so the number of hits depends on the
    // frame rate. A counter of 0 passes, giving a hit on the first burning step.
    if (fire_.frame % kDamageEveryFrames == 0)
        BattleEngine::getInstance()->bossFindAndDamageTargetsInAreaBySkillIndex(kSkillFireSea);
    ++fire_.frame;
    fire_.burnTime += dt;
    if (fire_.burnTime + kBurnTimeSlack >= row_->time[kSkillFireSea]) {
        fire_.burning = false;
        fire_.frame = 0;
        fire_.burnTime = 0;
        stopSound(fire_.sound);
        // Only emission stops; particles already in the air live out their time.
        if (fireParticles_) fireParticles_->stopSystem();
    }
}

void Boss::useSkillWind1() {
    if (!row_) return;
    putOnBattleLayer(windBatch_.get());
    // The old loop is stopped before its id is overwritten further down.
    stopSound(wind_.sound);
    wind_.blowing = true;
    wind_.frame = 0;
    // An earlier gust's move is cancelled, since its windArrived would end the new gust too soon.
    windBatch_->stopAllActions();
    windBatch_->setPosition(getPosition());
    if (windParticles_) {
        windParticles_->resetSystem();
        windParticles_->setPositionType(engine::PositionType::GROUPED);
    }
    wind_.sound = audio()->playEffect("windSound.mp3", true);
    // The gust travels left at constant speed, so a distance of 900 over 3 seconds is 300 a
    // second. windArrived then ends the damage, so the row's time sets its length.
    windBatch_->runAction(engine::Sequence::create(
        engine::MoveBy::create(row_->time[kSkillWind],
                               engine::Vec2(-static_cast<float>(row_->distance[kSkillWind]), 0)),
        engine::CallFunc::create(this, engine::callfunc_fn(&Boss::windArrived)), nullptr));
}

void Boss::windArrived() {
    wind_.blowing = false;
    stopSound(wind_.sound);
    if (windParticles_) windParticles_->stopSystem();
}

void Boss::windStep() {
    if (!wind_.blowing) return;
    // The counter is set to 0 when the gust starts, so the first hit comes on the first step after
    // that.
    if (wind_.frame % kDamageEveryFrames == 0)
        BattleEngine::getInstance()->bossFindAndDamageTargetsWithBulletBySkillIndex(kSkillWind);
    ++wind_.frame;
}

void Boss::useSkillForepast2() {
    BattleEngine::getInstance()->shakeScreen(0, 5);
    audio()->playEffect("explodeSound.mp3", false);
    // Strikes once, at the moment of the frame event, and leaves no effect behind for update to
    // step.
    BattleEngine::getInstance()->bossFindAndDamageTargetsWithPhysicsBySkillIndex(kSkillForepast);
}
