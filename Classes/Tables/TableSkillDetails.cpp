/*
 * Loads the numbers of active skills per level and completes each row with the name and icon from
 * TableSkillAttribute. The join happens once, inside AddRow, so later changes to the other table
 * do not reach rows already built. A failed join or a missing buff is noted, and the row is still
 * added.
 */
#include "Tables/TableSkillDetails.h"

#include <fmt/format.h>

#include "Tables/TableField.h"
#include "Tables/TableSkillAttribute.h"

using namespace TableField;

namespace {

// A number (0 is used for "no buff") means none; real or boolean values keep their text.
std::string readBuffKey(const Json::Value& row) {
    const Json::Value& v = member(row, "Buff");
    if (v.isString()) return v.asString();
    // Noted only; a null value then fails the tests below and ends as "".
    if (v.isNull()) noteMissing("Buff");
    if (v.isBool()) return v.asBool() ? "true" : "false";
    // JsonCpp's isDouble() also accepts integers, hence the second test: 2.5 gives "2.5", while 0
    // or 7 falls through to "".
    if (v.isDouble() && !v.isIntegral()) return fmt::format("{}", v.asDouble());
    return {};
}

}  // namespace

TableSkillDetails::~TableSkillDetails() {
    Clear();
}

void TableSkillDetails::Clear() {
    rows_.clear();
}

bool TableSkillDetails::AddRow(const Json::Value& row) {
    auto d = std::make_unique<SkillDetailsInfo>();
    readPair(row, "SkillId", d->id, d->level);
    // Finds nothing if TableSkillAttribute has not been loaded yet; name then stays 0 and icon "".
    if (const SkillAttribute* look = TableSkillAttribute::getInstance()->getTableItem(d->id, d->level)) {
        d->name = look->name;
        d->icon = look->icon;
    } else {
        noteUnresolved(fmt::format("skill {} level {} has no SkillAttribute row", d->id, d->level));
    }
    d->targetGroupType = readInt(row, "TargetGroupType");
    d->targetMaxNum = readInt(row, "TargetMaxNum");
    d->warningRange = readInt(row, "WarningRange");
    d->length = readInt(row, "Length");
    d->powerValue = readInt(row, "PowerValue");
    d->powerRate = readRate(row, "PowerRate");
    d->buff = readBuffKey(row);
    d->cdTime = readInt(row, "CDTime");
    d->preEffectAni = readText(row, "PreEffectAni");
    // Without a casting animation the other two columns are not even read, and their fields stay
    // "".
    if (!d->preEffectAni.empty()) {
        d->bulletEffectAni = readText(row, "BulletEffectAni");
        d->explodeEffectAni = readText(row, "ExplodeEffectAni");
    }
    d->skillDesc = readText(row, "SkillDesc");
    d->random = readInt(row, "random");
    d->bulletSpeed = readInt(row, "BulletSpeed");
    d->skillpoint = readInt(row, "skillpoint");
    d->restype = readInt(row, "restype");
    d->resource = readInt(row, "resource");
    d->damageType = readInt(row, "Damage_type");
    d->ratioAttack = readRate(row, "Ratio_attck");
    d->ratioMagic = readRate(row, "Ratio_magic");
    d->fighting = readInt(row, "fighting");
    rows_.add(std::move(d));
    return true;
}

// Linear search by both values; the first match in file order is returned.
SkillDetailsInfo* TableSkillDetails::TryGetTableItemByID(int id, int level) const {
    return rows_.findFirst([&](const SkillDetailsInfo& d) { return d.id == id && d.level == level; });
}
