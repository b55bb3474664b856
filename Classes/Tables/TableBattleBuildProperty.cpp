#include "Tables/TableBattleBuildProperty.h"

#include <fmt/format.h>

#include "Tables/TableField.h"

using namespace TableField;

TableBattleBuildProperty::~TableBattleBuildProperty() {
    Clear();
}

void TableBattleBuildProperty::Clear() {
    rows_.clear();
}

bool TableBattleBuildProperty::AddRow(const Json::Value& row) {
    auto b = std::make_unique<sBattleBuildItemInfo>();
    b->battleBuildingType = readInt(row, "BattleBuildingType");
    b->name = readText(row, "Name");
    for (int i = 0; i < sBattleBuildItemInfo::kFallingCount; ++i)
        b->resFalling.push_back(readOptionalText(row, fmt::format("ResFalling{}", i).c_str()));
    for (int i = 0; i < sBattleBuildItemInfo::kAniCount; ++i)
        b->resAniNames.push_back(readOptionalText(row, fmt::format("ResAniName{}", i).c_str()));
    int key = b->battleBuildingType;
    rows_.addLastWins(key, std::move(b));
    return true;
}

bool TableBattleBuildProperty::TryGetTableItemByID(int battleBuildingType, sBattleBuildItemInfo** out) const {
    return rows_.tryGet(battleBuildingType, out);
}
