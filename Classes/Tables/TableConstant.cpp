/*
 * Keeps integer constants in an ordered map by id and offers three lookups that differ in how they
 * report a missing id.
 */
#include "Tables/TableConstant.h"

#include "Tables/TableField.h"

TableConstant::~TableConstant() {
    Clear();
}

void TableConstant::Clear() {
    rows_.clear();
}

bool TableConstant::AddRow(const Json::Value& row) {
    auto info = std::make_unique<sConstantInfo>();
    info->id = TableField::readInt(row, "ID");
    info->value = TableField::readInt(row, "Numerical");
    // std::move is only a cast, so the id is still readable for the index. Assigning over an
    // existing id deletes the old row and invalidates pointers to it.
    rows_[info->id] = std::move(info);
    return true;
}

int TableConstant::getNumById(int id) const {
    auto it = rows_.find(id);
    return it == rows_.end() ? 0 : it->second->value;
}

bool TableConstant::TryGetConstVariableByID(int id, float& out) const {
    auto it = rows_.find(id);
    if (it == rows_.end()) return false;
    out = static_cast<float>(it->second->value);
    return true;
}

bool TableConstant::TryGetTableItemByID(int id, sConstantInfo** out) const {
    auto it = rows_.find(id);
    if (it == rows_.end()) return false;
    // A null `out` turns the call into a plain existence test.
    if (out) *out = it->second.get();
    return true;
}
