/*
 * Fills a hero either from a server reply or, for campaign enemies, from a table row and a level
 * entry. Both ways delete and rebuild the skill and equipment objects, which the hero owns, so
 * pointers from the getters do not survive the next fill. A reply leaves one equipment slot per
 * EquipType, a table fill none.
 */
#include "Logic/Home/Managers/HeroInfo.h"

#include "Logic/Home/Managers/Levels.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Tables/HeroDetailTable.h"
#include "Tables/TableSkillDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"

// Type and level must be set before the call, as they select the row.
void SkillBaseInfo::setUpdateNeed() {
    const SkillDetailsInfo* next = SkillsManager::getInstance()->getSkillDetail(type, nextLevel(level));
    if (!next) return;
    skillpoint = next->skillpoint;
    restype = next->restype;
    resource = next->resource;
}

HeroInfo::~HeroInfo() {
    clearSkills();
    clearEquips();
}

void HeroInfo::clearSkills() {
    for (SkillBaseInfo* skill : skills) delete skill;
    skills.clear();
}

void HeroInfo::clearEquips() {
    for (EquipBaseInfo* equip : equips) delete equip;
    equips.clear();
}

// id, soul, status and the unlock fields are not touched here.
void HeroInfo::setHeroDetailByJson(const Json::Value& reply, bool) {
    using JsonAccess::getInt;
    ability = getInt(reply, "ability");
    type = getInt(reply, "type");
    level = getInt(reply, "level");
    quality = getInt(reply, "quality");
    exp = getInt(reply, "exp");
    cd = JsonAccess::getInt64(reply, "cd");
    totalCd = JsonAccess::getInt64(reply, "totalCd");
    cdCost = getInt(reply, "cdCost");
    upLevelExp = getInt(reply, "upLevelExp");
    upStarSoul = getInt(reply, "upStarSoul");
    upStarType = getInt(reply, "upStarType");
    upStarCost = getInt(reply, "upStarCost");

    clearSkills();
    const Json::Value& skillList = JsonAccess::getArray(reply, "skills");
    for (unsigned i = 0; i < JsonAccess::size(skillList); ++i) {
        const Json::Value& row = JsonAccess::element(skillList, i);
        auto* skill = new SkillBaseInfo;
        skill->type = getInt(row, "type");
        skill->level = getInt(row, "level");
        skill->lock = getInt(row, "lock");
        skill->limit = getInt(row, "limit");
        skill->setUpdateNeed();
        skills.push_back(skill);
    }

    clearEquips();
    // All slots exist before the rows are read, so equips can be indexed by EquipType and a kind
    // the reply omits stays at index -1.
    for (int slot = 0; slot < eEquipTypeTotalNum; ++slot) equips.push_back(new EquipBaseInfo);
    const Json::Value& equipList = JsonAccess::getArray(reply, "equips");
    for (unsigned i = 0; i < JsonAccess::size(equipList); ++i) {
        const Json::Value& row = JsonAccess::element(equipList, i);
        // The fallback of -1 keeps an entry without a type out of the weapon slot.
        const int slot = getInt(row, "type", -1);
        if (slot < 0 || slot >= eEquipTypeTotalNum) {
            gLogf(eLogJson, "FAILED @ [Json] --- hero {} equipment of type {} has no slot", id, slot);
            continue;
        }
        equips[slot]->index = getInt(row, "index");
        equips[slot]->level = getInt(row, "level");
    }
}

// A null row keeps the type, quality and level already set; everything else is still cleared and
// the skills are still read.
void HeroInfo::setHeroDetailByTableItem_PVE(const HeroDetail* row, const Json::Value& levelEntry) {
    if (row) {
        type = row->type;
        quality = row->quality;
        level = row->level;
    }
    ability = 0;
    exp = 0;
    cd = 0;
    totalCd = 0;
    cdCost = 0;
    upLevelExp = 0;
    upStarSoul = 0;
    upStarType = 0;
    upStarCost = 0;
    clearSkills();
    clearEquips();
    const Json::Value& skillList = JsonAccess::getArray(levelEntry, "skills");
    for (unsigned i = 0; i < JsonAccess::size(skillList); ++i) {
        const Json::Value& entry = JsonAccess::element(skillList, i);
        auto* skill = new SkillBaseInfo;
        skill->type = JsonAccess::getInt(entry, "type");
        skill->level = JsonAccess::getInt(entry, "level");
        // setUpdateNeed is not called, so the next-level needs, lock and limit stay 0.
        skills.push_back(skill);
    }
}

// With three skills, index 3 gives null, which is how getPassiveSkill reports a hero without a
// passive skill.
SkillBaseInfo* HeroInfo::getSkillBaseInfoByIndex(int i) const {
    return i >= 0 && i < static_cast<int>(skills.size()) ? skills[i] : nullptr;
}

EquipBaseInfo* HeroInfo::getEquipBaseInfoByType(int equipType) const {
    return equipType >= 0 && equipType < static_cast<int>(equips.size()) ? equips[equipType] : nullptr;
}
