#include "Tables/TableSoldiersInstitute.h"

#include <fmt/format.h>

#include "Tables/TableField.h"

using namespace TableField;

namespace {

std::vector<std::string> readNumbered(const Json::Value& row, const char* prefix) {
    std::vector<std::string> list;
    list.reserve(SoldiersInstituteInfo::kLevelCount);
    for (int i = 1; i <= SoldiersInstituteInfo::kLevelCount; ++i)
        list.push_back(readOptionalText(row, fmt::format("{}{}", prefix, i).c_str()));
    return list;
}

}  // namespace

const std::string& SoldiersInstituteInfo::atLevel(const std::vector<std::string>& list, int level) {
    static const std::string empty;
    if (level < 1 || level > static_cast<int>(list.size())) return empty;
    return list[static_cast<std::size_t>(level - 1)];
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
    info->picHeadIconNames = readNumbered(row, "PicHeadIconNameLv");
    info->picHeadIconNameNotOpen = readText(row, "PicHeadIconNameNotOpen");
    info->maxPicHeadIconNames = readNumbered(row, "MaxPicHeadIconNameLv");
    info->fullHeadIconNames = readNumbered(row, "FullHeadIconNameLv");
    info->aniResNames = readNumbered(row, "AniResNameLv");
    info->soundEffectName = readText(row, "SoundEffectName");
    rows_.add(std::move(info));
    return true;
}

SoldiersInstituteInfo* TableSoldiersInstitute::TryGetTableItemByID(int soldierType) const {
    return rows_.findFirst([&](const SoldiersInstituteInfo& r) { return r.type == soldierType; });
}
