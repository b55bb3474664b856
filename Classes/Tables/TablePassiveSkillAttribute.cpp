/*
 * Builds one record per JSON row and keeps them in file order, without checking for duplicates. A
 * lookup needs both skill id and level.
 */
#include "Tables/TablePassiveSkillAttribute.h"

#include "Tables/TableField.h"

using namespace TableField;

TablePassiveSkillAttribute::~TablePassiveSkillAttribute() {
    Clear();
}

void TablePassiveSkillAttribute::Clear() {
    rows_.clear();
}

bool TablePassiveSkillAttribute::AddRow(const Json::Value& row) {
    auto a = std::make_unique<PassiveSkillAttribute>();
    readPair(row, "ID", a->id, a->level);
    a->name = readInt(row, "Name");
    a->icon = readText(row, "Icon");
    a->desc = readInt(row, "Desc");
    rows_.add(std::move(a));
    return true;
}

// Scans from the front, so a later row repeating an id and level is stored but not returned.
PassiveSkillAttribute* TablePassiveSkillAttribute::getTableItem(int id, int level) const {
    return rows_.findFirst([&](const PassiveSkillAttribute& a) { return a.id == id && a.level == level; });
}
