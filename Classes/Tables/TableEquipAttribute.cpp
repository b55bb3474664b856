/*
 * Reads equipment names and icons into a list searched by id; TableEquipDetails copies from these
 * rows while it loads.
 */
#include "Tables/TableEquipAttribute.h"

#include "Tables/TableField.h"

using namespace TableField;

TableEquipAttribute::~TableEquipAttribute() {
    Clear();
}

void TableEquipAttribute::Clear() {
    rows_.clear();
}

bool TableEquipAttribute::AddRow(const Json::Value& row) {
    auto e = std::make_unique<EquipAttribute>();
    e->id = readInt(row, "ID");
    e->name = readInt(row, "NAME");
    e->icon = readText(row, "ICON");
    rows_.add(std::move(e));
    return true;
}

EquipAttribute* TableEquipAttribute::getTableItem(int id) const {
    // Scans in list order, so a repeated id answers with its earliest row.
    return rows_.findFirst([&](const EquipAttribute& e) { return e.id == id; });
}
