#include "Logic/Home/Managers/HeroInfo.h"

HeroInfo::~HeroInfo() {
    clearSkills();
    clearEquips();
}
void SkillBaseInfo::setUpdateNeed() {}
void HeroInfo::clearSkills() {
    for (SkillBaseInfo* s : skills) delete s;
    skills.clear();
}
void HeroInfo::clearEquips() {
    for (EquipBaseInfo* e : equips) delete e;
    equips.clear();
}
void HeroInfo::setHeroDetailByJson(const Json::Value&, bool) {}
void HeroInfo::setHeroDetailByTableItem_PVE(const HeroDetail*, const Json::Value&) {}
SkillBaseInfo* HeroInfo::getSkillBaseInfoByIndex(int i) const {
    return i >= 0 && i < static_cast<int>(skills.size()) ? skills[i] : nullptr;
}
EquipBaseInfo* HeroInfo::getEquipBaseInfoByType(int t) const {
    return t >= 0 && t < static_cast<int>(equips.size()) ? equips[t] : nullptr;
}
