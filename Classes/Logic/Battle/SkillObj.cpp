/*
 * Gives a skill its map position, its cool-down and control of its three armature effects. The
 * cool-down is one cycle: startSkillCD opens it, countSkillCD adds frame time until the master's
 * attribute is reached, and the over flag then stays set until the next start. The effect calls
 * skip null effects, so a skill with none of them can still be turned, paused and resumed.
 */
#include "Logic/Battle/SkillObj.h"

#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleObj.h"
#include "engine/Ref.h"

SkillObj* SkillObj::create() {
    auto* skill = new SkillObj();
    if (!skill->init("")) {
        delete skill;
        return nullptr;
    }
    skill->autorelease();
    return skill;
}

bool SkillObj::init(std::string aniName) {
    if (!GameObj::init(aniName)) return false;
    baseScale_ = 1.0f;
    return true;
}

engine::Vec2 SkillObj::getPositionInMap() const {
    engine::Node* battle = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    return engine::Vec2(getPositionX(), getPositionY() + (battle ? battle->getPositionY() : 0.0f));
}

// Read afresh on every count, so a change of the master's attribute takes effect in the middle of
// a running cool-down. Without a master, or for another kind of skill, the 0 lets the next count
// finish the cool-down.
float SkillObj::getSkillCDTime() const {
    if (!master_) return 0;
    switch (maniType_) {
        case eSkillManiSpecial:
            return master_->getAttri(eAttriSpeSkillCD);
        case eSkillManiDerived1:
            return master_->getAttri(eAttriDerSkill1CD);
        case eSkillManiDerived2:
            return master_->getAttri(eAttriDerSkill2CD);
        default:
            return 0;
    }
}

void SkillObj::startSkillCD() {
    cdOver_ = false;
    cdElapsed_ = 0;
}

void SkillObj::countSkillCD(float dt) {
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone || cdOver_) return;
    cdElapsed_ += dt;
    const float cd = getSkillCDTime();
    if (cdElapsed_ >= cd) {
        // Holds the elapsed time at the full value: with a cool-down of 5, 4.9 elapsed and a frame
        // of 0.2, the sum 5.1 is stored as 5.
        cdElapsed_ = cd;
        cdOver_ = true;
    }
}

void SkillObj::changDirection(SkillDirection dir) {
    if (dir != eSkillDirectionLeft && dir != eSkillDirectionRight) return;
    // Starts from baseScale_ and not from the current scale, so a second turn to the left stays
    // mirrored instead of flipping back.
    const float sx = dir == eSkillDirectionLeft ? -baseScale_ : baseScale_;
    for (engine::Armature* effect : {preEffect_, bulletEffect_, bombEffect_})
        if (effect) effect->setScaleX(sx);
}

engine::ParticleSystem* SkillObj::getParticleSystemInstanceByName(int which) const {
    return which >= 1 && which <= 3 ? particles_[which - 1] : nullptr;
}

engine::ParticleBatchNode* SkillObj::getParticleBatchNodeInstanceByName(int which) const {
    return which >= 1 && which <= 3 ? batches_[which - 1] : nullptr;
}

void SkillObj::showAni(std::string name, engine::Armature* armature) {
    if (!armature || armature->getAnimation()->getCurrentMovementID() == name) return;
    armature->getAnimation()->play(name, -1, -1, -1, 10000);
}

void SkillObj::setAniMovementEventCallFunc(
    engine::Armature* armature,
    std::function<void(engine::Armature*, engine::MovementEventType, const std::string&)> fn) {
    if (armature) armature->getAnimation()->setMovementEventCallback(std::move(fn));
}

void SkillObj::setAniMovementFramEventCallFunc(
    engine::Armature* armature, std::function<void(engine::Bone*, const std::string&, int, int)> fn) {
    if (armature) armature->getAnimation()->setFrameEventCallback(std::move(fn));
}

void SkillObj::pause() {
    for (engine::Armature* effect : {preEffect_, bulletEffect_, bombEffect_})
        if (effect) {
            effect->pauseSchedulerAndActions();
            effect->getAnimation()->pause();
        }
}

void SkillObj::resume() {
    for (engine::Armature* effect : {preEffect_, bulletEffect_, bombEffect_})
        if (effect) {
            effect->resumeSchedulerAndActions();
            effect->getAnimation()->resume();
        }
}
