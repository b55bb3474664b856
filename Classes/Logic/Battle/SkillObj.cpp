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

void SkillObj::updateSkillCD(float dt) {
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone || cdOver_) return;
    cdElapsed_ += dt;
    const float cd = getSkillCDTime();
    if (cdElapsed_ >= cd) {
        cdElapsed_ = cd;
        cdOver_ = true;
    }
}

void SkillObj::changDirection(SkillDirection dir) {
    if (dir != eSkillDirectionLeft && dir != eSkillDirectionRight) return;
    const float sx = dir == eSkillDirectionLeft ? -baseScale_ : baseScale_;
    for (engine::Armature* effect : {preEffect_, bulletEffect_, bombEffect_})
        if (effect) effect->setScaleX(sx);
}

bool SkillObj::isIdle() const {
    if (!stateMachine || !stateMachine->getCurState()) return true;
    return stateMachine->getCurState()->getId() == eStateSkillIdle;
}
