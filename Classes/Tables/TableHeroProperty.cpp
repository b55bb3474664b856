#include "Tables/TableHeroProperty.h"

#include <fmt/format.h>

#include "Tables/TableField.h"

using namespace TableField;

const std::string& HeroProperty::getAniResName(int level) const {
    static const std::string empty;
    if (level < 1 || level > static_cast<int>(aniResNames.size())) return empty;
    return aniResNames[static_cast<std::size_t>(level - 1)];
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
    info->aniResNames.reserve(HeroProperty::kAniCount);
    for (int i = 1; i <= HeroProperty::kAniCount; ++i)
        info->aniResNames.push_back(readOptionalText(row, fmt::format("AniResName{}", i).c_str()));
    info->description = readInt(row, "Description");
    info->attackType = readInt(row, "AttackType");
    info->heroKind = readInt(row, "HeroKind");
    info->herosoul = readText(row, "Herosoul");
    info->heroSkillSoundEffect = readText(row, "HeroSkillSoundEffect");
    info->heroSkillPersonSound = readText(row, "HeroSkillPersonSound");
    int key = info->type;
    rows_.addFirstWins(key, std::move(info));
    return true;
}

bool TableHeroProperty::TryGetTableItemByID(int heroType, HeroProperty** out) const {
    return rows_.tryGet(heroType, out);
}
