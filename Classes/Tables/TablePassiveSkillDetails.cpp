/*
 * Loads passive skill effects into a list in file order, converting the amounts of certain
 * attributes from ten-thousandths to fractions while reading. Lookups then scan for an id and
 * level and see the converted number.
 */
#include "Tables/TablePassiveSkillDetails.h"

#include "Tables/TableField.h"

using namespace TableField;

bool PassiveSkillDetailsInfo::isRateAttribute(int attribute) {
    switch (attribute) {
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
        case 12:
            return true;
        default:
            return false;
    }
}

TablePassiveSkillDetails::~TablePassiveSkillDetails() {
    Clear();
}

void TablePassiveSkillDetails::Clear() {
    rows_.clear();
}

bool TablePassiveSkillDetails::AddRow(const Json::Value& row) {
    auto d = std::make_unique<PassiveSkillDetailsInfo>();
    readPair(row, "SkillId", d->id, d->level);
    // Only a text names a buff; anything else means none.
    d->buff = readOptionalText(row, "Buff");
    d->object = readInt(row, "Object");
    d->attribute = readInt(row, "Attribute");
    d->number = static_cast<float>(readInt(row, "Number"));
    // Needs d->attribute, so that is read first. A Number of 500 becomes 0.05 for attribute 5 but
    // stays 500 for attribute 8.
    if (PassiveSkillDetailsInfo::isRateAttribute(d->attribute)) d->number /= 10000.0f;
    d->fighting = readInt(row, "_nfighting");
    rows_.add(std::move(d));
    return true;
}

PassiveSkillDetailsInfo* TablePassiveSkillDetails::TryGetTableItemByID(int id, int level) const {
    return rows_.findFirst([&](const PassiveSkillDetailsInfo& d) { return d.id == id && d.level == level; });
}
