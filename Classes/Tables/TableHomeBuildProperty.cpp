/*
 * Turns each JSON row into one sHomeBuildItemInfo and stores it under the row's building type.
 * AddRow reads the plain columns directly, gathers the two position lists through readPoints and
 * the numbered per-level columns into lists, then hands ownership to rows_. Lookups return
 * pointers into that store, so they last only until the row is replaced or the table is cleared.
 */
#include "Tables/TableHomeBuildProperty.h"

#include "Tables/TableField.h"
#include "Utils/JsonAccess.h"

using namespace TableField;

namespace {

std::vector<engine::Vec2> readPoints(const Json::Value& row, const char* key) {
    std::vector<engine::Vec2> points;
    const Json::Value& list = JsonAccess::getArray(row, key);
    points.reserve(list.size());
    for (const Json::Value& p : list)
        points.emplace_back(static_cast<float>(JsonAccess::getInt(p, "x")),
                            static_cast<float>(JsonAccess::getInt(p, "y")));
    return points;
}

}  // namespace

const std::string& sHomeBuildItemInfo::atLevel(const std::vector<std::string>& list, int level) {
    return textAtLevel(list, level);
}

TableHomeBuildProperty::~TableHomeBuildProperty() {
    Clear();
}

void TableHomeBuildProperty::Clear() {
    rows_.clear();
}

bool TableHomeBuildProperty::AddRow(const Json::Value& row) {
    auto b = std::make_unique<sHomeBuildItemInfo>();
    b->type = readInt(row, "Type");
    b->buildName = readInt(row, "BuildName");
    b->pos0 = readPoints(row, "Pos0");
    b->pos1 = readPoints(row, "Pos1");
    b->picIconNames = readNumberedTexts(row, "PicIconName", 1, sHomeBuildItemInfo::kLevelCount);
    b->resAniNames = readNumberedTexts(row, "ResAniName", 1, sHomeBuildItemInfo::kLevelCount);
    b->soundEffectName = readText(row, "SoundEffectName");
    b->areaSize = readInt(row, "AreaSize");
    b->description = readInt(row, "Description");
    b->buildNotOpenIcon = readText(row, "BuildNotOpenIcon");
    // Copied out before the call: the key is passed by reference, and std::move(b) may empty b
    // before b->type would be read.
    int key = b->type;
    rows_.addLastWins(key, std::move(b));
    return true;
}

bool TableHomeBuildProperty::TryGetTableItemByID(int buildingType, sHomeBuildItemInfo** out) const {
    return rows_.tryGet(buildingType, out);
}
