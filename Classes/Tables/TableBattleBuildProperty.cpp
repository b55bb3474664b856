/*
 * Turns each JSON record into an owned row and stores it under its building type, where
 * TryGetTableItemByID finds it. Pointers handed out earlier do not survive Clear.
 */
#include "Tables/TableBattleBuildProperty.h"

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
    // Numbering starts at 0 here, and absent keys still take a place as "", so an index always
    // equals its key number.
    b->resFalling = readNumberedTexts(row, "ResFalling", 0, sBattleBuildItemInfo::kFallingCount);
    b->resAniNames = readNumberedTexts(row, "ResAniName", 0, sBattleBuildItemInfo::kAniCount);
    // The key is copied before ownership of the row is given away.
    int key = b->battleBuildingType;
    rows_.addLastWins(key, std::move(b));
    return true;
}

bool TableBattleBuildProperty::TryGetTableItemByID(int battleBuildingType, sBattleBuildItemInfo** out) const {
    return rows_.tryGet(battleBuildingType, out);
}
