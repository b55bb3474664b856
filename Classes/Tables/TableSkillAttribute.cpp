/*
 * Reads the names, effects and sounds of active skills into a list kept in file order.
 * TableSkillDetails looks up rows here by id and level while it loads, so this table has to be
 * filled before that one.
 */
#include "Tables/TableSkillAttribute.h"

#include "Tables/TableField.h"

using namespace TableField;

TableSkillAttribute::~TableSkillAttribute() {
    Clear();
}

void TableSkillAttribute::Clear() {
    rows_.clear();
}

bool TableSkillAttribute::AddRow(const Json::Value& row) {
    auto a = std::make_unique<SkillAttribute>();
    // One "ID" column supplies both halves of the lookup key.
    readPair(row, "ID", a->id, a->level);
    a->name = readInt(row, "Name");
    a->icon = readText(row, "Icon");
    a->desc = readInt(row, "Desc");
    a->preEffectType = readInt(row, "PreEffectType");
    a->preEffect = readText(row, "PreEffect");
    a->bulletEffectType = readInt(row, "BulletEffectType");
    a->bulletEffect = readText(row, "BulletEffect");
    a->bombEffectType = readInt(row, "BombEffectType");
    a->bombEffect = readText(row, "BombEffect");
    a->bombEffectPos = readInt(row, "BombEffectPos");
    a->isPhysicsSkill = readBool(row, "isPhysicsSkill");
    a->killSelf = readBool(row, "KillSelf");
    a->bulletFlyingPathType = readInt(row, "BulletFlyingPathType");
    // Both sounds come from the "_android" columns, whatever platform the code runs on.
    a->bulletSound = readText(row, "BulletSound_android");
    a->explodeSound = readText(row, "ExplodeSound_android");
    rows_.add(std::move(a));
    return true;
}

SkillAttribute* TableSkillAttribute::getTableItem(int id, int level) const {
    return rows_.findFirst([&](const SkillAttribute& a) { return a.id == id && a.level == level; });
}
