/*
 * Collects the texts, icons and animations of each soldier type into a list in file order. The
 * per-level columns become lists in which level 1 is entry 0, and atLevel is the way to read them
 * with a 1-based level. Lookup is by type alone, as one row covers all its levels.
 */
#include "Tables/TableSoldiersInstitute.h"

#include "Tables/TableField.h"

using namespace TableField;

const std::string& SoldiersInstituteInfo::atLevel(const std::vector<std::string>& list, int level) {
    return textAtLevel(list, level);
}

TableSoldiersInstitute::~TableSoldiersInstitute() {
    Clear();
}

void TableSoldiersInstitute::Clear() {
    rows_.clear();
}

bool TableSoldiersInstitute::AddRow(const Json::Value& row) {
    auto info = std::make_unique<SoldiersInstituteInfo>();
    info->type = readInt(row, "Type");
    info->name = readInt(row, "Name");
    info->des = readInt(row, "Des");
    // The same bounds, 1 to kLevelCount, are used for all four lists, so one level number fits
    // each of them.
    info->picHeadIconNames =
        readNumberedTexts(row, "PicHeadIconNameLv", 1, SoldiersInstituteInfo::kLevelCount);
    info->picHeadIconNameNotOpen = readText(row, "PicHeadIconNameNotOpen");
    info->maxPicHeadIconNames =
        readNumberedTexts(row, "MaxPicHeadIconNameLv", 1, SoldiersInstituteInfo::kLevelCount);
    info->fullHeadIconNames =
        readNumberedTexts(row, "FullHeadIconNameLv", 1, SoldiersInstituteInfo::kLevelCount);
    info->aniResNames = readNumberedTexts(row, "AniResNameLv", 1, SoldiersInstituteInfo::kLevelCount);
    info->soundEffectName = readText(row, "SoundEffectName");
    rows_.add(std::move(info));
    return true;
}

// A repeated type does not replace the earlier row; the search stops at the first.
SoldiersInstituteInfo* TableSoldiersInstitute::TryGetTableItemByID(int soldierType) const {
    return rows_.findFirst([&](const SoldiersInstituteInfo& r) { return r.type == soldierType; });
}
