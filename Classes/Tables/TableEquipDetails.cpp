/*
 * Builds the per-level equipment numbers and joins in name and icon from TableEquipAttribute. The
 * join happens once, while a row is added, so that table must be filled beforehand and later
 * changes to it do not reach rows already built here.
 */
#include "Tables/TableEquipDetails.h"

#include <fmt/format.h>

#include "Tables/TableEquipAttribute.h"
#include "Tables/TableField.h"

using namespace TableField;

TableEquipDetails::~TableEquipDetails() {
    Clear();
}

void TableEquipDetails::Clear() {
    rows_.clear();
}

bool TableEquipDetails::AddRow(const Json::Value& row) {
    auto e = std::make_unique<EquipDetailsInfo>();
    // One composite text carries both key parts: "equip_12_3" gives id 12 and level 3.
    readPair(row, "id", e->id, e->level);
    if (const EquipAttribute* look = TableEquipAttribute::getInstance()->getTableItem(e->id)) {
        e->name = look->name;
        e->icon = look->icon;
    } else {
        // The row is still added, with name 0 and an empty icon; only the miss is counted.
        noteUnresolved(fmt::format("equipment {} has no EquipAttribute row", e->id));
    }
    e->type = readInt(row, "type");
    e->hp = readInt(row, "hp");
    e->def = readInt(row, "def");
    e->atk = readInt(row, "atk");
    e->priceType = readInt(row, "priceType");
    e->price = readInt(row, "price");
    e->updatePriceType = readInt(row, "updatePriceType");
    e->updatePrice = readInt(row, "updatePrice");
    e->magicResist = readInt(row, "magic_resist");
    e->abilityPower = readInt(row, "ability_power");
    // Rates are stored per 10000, so 1500 becomes 0.15, while the neighbouring plain numbers are
    // taken unscaled.
    e->criticalChance = readRate(row, "critical_chance");
    e->lifeSteal = readRate(row, "life_steal");
    e->spellVamp = readRate(row, "spell_vamp");
    e->armorPenetration = readInt(row, "armor_penetration");
    e->magicPenetration = readInt(row, "magic_penetration");
    e->attackSpeed = readRate(row, "attack_speed");
    e->percentDamage = readRate(row, "percent_damage");
    e->cdReduction = readRate(row, "CD_reduction");
    e->fighting = readInt(row, "fighting");
    e->maxLevel = readInt(row, "maxLevel");
    rows_.add(std::move(e));
    return true;
}

EquipDetailsInfo* TableEquipDetails::TryGetTableItemByID(int id, int level) const {
    // Both parts must match, since one id has a row for each of its levels.
    return rows_.findFirst([&](const EquipDetailsInfo& e) { return e.id == id && e.level == level; });
}
