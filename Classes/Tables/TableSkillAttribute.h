/*
 * Declares the record for a skill's appearance at one level and the singleton table that owns such
 * records. Rows arrive through AddRow and are read back singly by id and level or as the whole
 * list.
 */
#pragma once
// Look of active skills per level ("SkillAttribute.json"), listed.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct SkillAttribute {
    // Identifies a row only together with level; the same id can occur once per level.
    int id = 0;
    int level = 0;
    int name = 0;  // text id
    std::string icon;
    int desc = 0;  // text id
    int preEffectType = 0;
    std::string preEffect;
    int bulletEffectType = 0;
    std::string bulletEffect;
    int bombEffectType = 0;
    std::string bombEffect;
    int bombEffectPos = 0;
    bool isPhysicsSkill = false;
    bool killSelf = false;
    int bulletFlyingPathType = 0;
    std::string bulletSound;
    std::string explodeSound;
};

class TableSkillAttribute : public TableBase, public Singleton<TableSkillAttribute> {
  public:
    TableSkillAttribute() = default;
    ~TableSkillAttribute() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "SkillAttribute.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that skill id and level, or null.
    SkillAttribute* getTableItem(int id, int level) const;
    const ListedRows<SkillAttribute>::List& getRows() const { return rows_.all(); }

  private:
    // Each row is a separate heap object, so pointers from getTableItem survive further AddRow
    // calls but not Clear.
    ListedRows<SkillAttribute> rows_;
};
