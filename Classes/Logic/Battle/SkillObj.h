#pragma once
// One active skill of one battle unit: its numbers (a skill detail row), its owner, side, facing
// and cool-down. The node's position is where the skill's effects play and where its explosion
// is measured from. The effects and the skill's own state machine build on this.

#include <functional>
#include <string>

#include "Logic/Base/GameObj.h"
#include "Logic/Battle/BattleTypes.h"
#include "Tables/TableSkillDetails.h"
#include "Utils/Singleton.h"
#include "engine/Armature.h"
#include "engine/ParticleSystem.h"

class BattleObj;
class BattleEngine;

class SkillObj : public GameObj {
  public:
    static SkillObj* create();

    using GameObj::init;
    bool init(std::string name) override;
    GameObjType getGameObjType() override { return eGameObjSkill; }
    virtual BattleObj* getMaster() const { return master_; }
    void setMaster(BattleObj* master) { master_ = master; }

    int getSkillID() const { return skillId_; }
    void setSkillID(int id) { skillId_ = id; }
    int getSkillLev() const { return skillLev_; }
    void setSkillLev(int level) { skillLev_ = level; }
    SkillDetailsInfo* getSkillDetail() const { return detail_; }
    void setSkillDetail(SkillDetailsInfo* detail) { detail_ = detail; }
    SkillManifestationType getSkillManiType() const { return maniType_; }
    void setSkillManiType(SkillManifestationType type) { maniType_ = type; }
    BattleGroupType getBattleGroupType() const { return side_; }
    void setBattleGroupType(BattleGroupType side) { side_ = side; }
    SkillDirection getSkillDir() const { return dir_; }
    void setSkillDir(SkillDirection dir) { dir_ = dir; }

    // Values of the detail row; a skill without a row reaches nobody and does nothing.
    int getTargetType() const { return detail_ ? detail_->targetGroupType : -1; }
    int getTargetMaxNum() const { return detail_ ? detail_->targetMaxNum : 0; }
    int getSkillWarningRange() const { return detail_ ? detail_->warningRange : 0; }
    int getSkillRangeLength() const { return detail_ ? detail_->length : 0; }
    float getFixedHurt() const { return detail_ ? static_cast<float>(detail_->powerValue) : 0.0f; }
    float getPercentHurt() const { return detail_ ? detail_->powerRate : 0.0f; }
    int getBulletMoveSpeed() const { return detail_ ? detail_->bulletSpeed : 0; }
    std::string getStringBufID() const { return detail_ ? detail_->buff : std::string(); }

    // (node x, node y + battle layer y).
    engine::Vec2 getPositionInMap() const;
    // The master's cool-down attribute for the special and derived skills, 0 otherwise.
    float getSkillCDTime() const;
    void startSkillCD();
    bool isSkillCDOver() const { return cdOver_; }
    // Counts the cool-down while the battle has no result. Asked of every skill every frame: one
    // whose cool-down is over returns at once (once the engine is there, as asking made it).
    void updateSkillCD(float dt) {
        if (cdOver_ && Singleton<BattleEngine>::exists()) return;
        countSkillCD(dt);
    }

    // Whether a look row's effect entry builds an effect: types 0 (animation) and 1 (particles)
    // build one from the name, and an empty name is no effect whatever its type, so a skill whose
    // bullet entry is 0 with "" has no bullet and lands where it is placed.
    static bool isEffectBuilt(int effectType, const std::string& effectName) {
        return (effectType == 0 || effectType == 1) && !effectName.empty();
    }

    // Cache hints for a loop over the skills a few ahead, in stages (see FetchAhead.h): the
    // skill's own fields, then its state machine, then the current state. They change nothing.
    void prefetchOwn() const {
        __builtin_prefetch(&master_);
        __builtin_prefetch(&stateMachine);
    }
    void prefetchLinked() const {
        if (stateMachine) __builtin_prefetch(stateMachine);
    }
    void prefetchDeep() const {
        if (stateMachine && stateMachine->getCurState()) __builtin_prefetch(stateMachine->getCurState());
    }

    // Mirrors the armature effects: -1 left, 1 right, anything else leaves them.
    void changDirection(SkillDirection dir);
    // True while no skill state runs a use of the skill.
    bool isIdle() const {
        const State* s = stateMachine ? stateMachine->getCurState() : nullptr;
        return !s || s->getId() == eStateSkillIdle;
    }

    // ---- look (filled by the concrete skill from its look row)
    const std::string& getSkillName() const { return skillName_; }
    void setSkillName(const std::string& n) { skillName_ = n; }
    const std::string& getSkillIconName() const { return iconName_; }
    void setSkillIconName(const std::string& n) { iconName_ = n; }
    const std::string& getSkillBulletSound() const { return bulletSound_; }
    const std::string& getSkillExplodeSound() const { return explodeSound_; }
    engine::Armature* getSkillPreEffect() const { return preEffect_; }
    engine::Armature* getSkillBulletEffect() const { return bulletEffect_; }
    engine::Armature* getSkillBombEffect() const { return bombEffect_; }
    // 1 pre, 2 bullet, 3 bomb; null for anything else.
    engine::ParticleSystem* getParticleSystemInstanceByName(int which) const;
    engine::ParticleBatchNode* getParticleBatchNodeInstanceByName(int which) const;
    int getBombEffectPosType() const { return bombPos_; }
    bool isPhysicsSkill() const { return physics_; }
    bool needKillSelf() const { return killSelf_; }

    // Plays the movement unless it is already the armature's current one.
    using GameObj::showAni;
    virtual void showAni(std::string name, engine::Armature* armature);
    void setAniMovementEventCallFunc(
        engine::Armature* armature,
        std::function<void(engine::Armature*, engine::MovementEventType, const std::string&)> fn);
    void setAniMovementFramEventCallFunc(engine::Armature* armature,
                                         std::function<void(engine::Bone*, const std::string&, int, int)> fn);
    void pause();
    void resume();

  protected:
    SkillObj() = default;

    float baseScale_ = 0;
    int skillId_ = -1;
    int skillLev_ = 0;
    engine::Armature* preEffect_ = nullptr;
    engine::Armature* bulletEffect_ = nullptr;
    engine::Armature* bombEffect_ = nullptr;
    SkillManifestationType maniType_ = eSkillManiNone;
    BattleGroupType side_ = eBattleGroupNone;
    BattleObj* master_ = nullptr;
    SkillDirection dir_ = eSkillDirectionNone;
    float cdElapsed_ = 0;
    bool cdOver_ = false;
    void countSkillCD(float dt);
    SkillDetailsInfo* detail_ = nullptr;
    std::string skillName_;
    std::string iconName_;
    std::string bulletSound_;
    std::string explodeSound_;
    engine::ParticleSystem* particles_[3] = {nullptr, nullptr, nullptr};
    engine::ParticleBatchNode* batches_[3] = {nullptr, nullptr, nullptr};
    int bombPos_ = -1;
    bool physics_ = false;
    bool killSelf_ = false;
};
