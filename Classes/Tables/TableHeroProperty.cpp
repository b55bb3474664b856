/*
 * Loads the look of each hero type, including a list of animation names per hero level, and finds
 * it by type. The level list is filled in AddRow and read back through getAniResName, and the two
 * must agree on numbering.
 */
#include "Tables/TableHeroProperty.h"

#include "Tables/TableField.h"

using namespace TableField;

const std::string& HeroProperty::getAniResName(int level) const {
    // Level 1 answers entry 0; levels outside the list give a shared empty string.
    return textAtLevel(aniResNames, level);
}

TableHeroProperty::~TableHeroProperty() {
    Clear();
}

void TableHeroProperty::Clear() {
    rows_.clear();
}

bool TableHeroProperty::AddRow(const Json::Value& row) {
    auto info = std::make_unique<HeroProperty>();
    info->type = readInt(row, "Type");
    info->heroName = readInt(row, "HeroName");
    info->picBodyIconNameMax = readText(row, "PicBodyIconNameMax");
    info->picHeadIconNameMin = readText(row, "PicHeadIconNameMin");
    info->picHeadIconNameMax = readText(row, "PicHeadIconNameMax");
    // Starts at 1, so "AniResName1" lands in entry 0. Missing names stay as "" and keep later
    // levels in their places.
    info->aniResNames = readNumberedTexts(row, "AniResName", 1, HeroProperty::kAniCount);
    info->description = readInt(row, "Description");
    info->attackType = readInt(row, "AttackType");
    info->heroKind = readInt(row, "HeroKind");
    info->herosoul = readText(row, "Herosoul");
    info->heroSkillSoundEffect = readText(row, "HeroSkillSoundEffect");
    info->heroSkillPersonSound = readText(row, "HeroSkillPersonSound");
    // Copied while `info` still owns the row.
    int key = info->type;
    rows_.addFirstWins(key, std::move(info));
    return true;
}

bool TableHeroProperty::TryGetTableItemByID(int heroType, HeroProperty** out) const {
    return rows_.tryGet(heroType, out);
}
