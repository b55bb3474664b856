/*
 * Copies each row's background layers, their heights and the lane heights into a record stored
 * under its id. When an id occurs twice, AddRow still returns true but the later record is
 * dropped, so pointers already handed out for that id stay valid until the table is cleared.
 */
#include "Tables/TableSceneBattleMaps.h"

#include "Tables/TableField.h"

using namespace TableField;

TableSceneBattleMaps::~TableSceneBattleMaps() {
    Clear();
}

void TableSceneBattleMaps::Clear() {
    rows_.clear();
}

bool TableSceneBattleMaps::AddRow(const Json::Value& row) {
    auto m = std::make_unique<SceneBattleMapsInfo>();
    m->id = readInt(row, "ID");
    m->visionLayer = readText(row, "VisionLayer");
    m->visionLayerPosY = readInt(row, "VisionLayerPosY");
    m->middleLayer = readText(row, "MiddleLayer");
    m->middleLayerPosY = readInt(row, "MiddleLayerPosY");
    m->shortLayer = readText(row, "ShortLayer");
    m->shortLayer2 = readText(row, "ShortLayer2");
    m->shortLayerPosY = readInt(row, "ShortLayerPosY");
    m->battleMap = readText(row, "BattleMap");
    m->battleMapPosY = readInt(row, "BattleMapPosY");
    // The digit in the column name is the array index, so LINE2 belongs in element 2.
    m->groundLineY[2] = readInt(row, "BATTLE_GROUND_LINE2_Y");
    m->groundLineY[1] = readInt(row, "BATTLE_GROUND_LINE1_Y");
    m->groundLineY[0] = readInt(row, "BATTLE_GROUND_LINE0_Y");
    m->airLineY[2] = readInt(row, "BATTLE_AIR_LINE2_Y");
    m->airLineY[1] = readInt(row, "BATTLE_AIR_LINE1_Y");
    m->airLineY[0] = readInt(row, "BATTLE_AIR_LINE0_Y");
    // Saved first, since m may already be empty when the key argument is evaluated.
    int key = m->id;
    rows_.addFirstWins(key, std::move(m));
    return true;
}

bool TableSceneBattleMaps::TryGetTableItemByID(int id, SceneBattleMapsInfo** out) const {
    return rows_.tryGet(id, out);
}
