#pragma once
// Look of passive skills per level ("PassiveSkills.json"), listed.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct PassiveSkillAttribute {
    int id = 0;
    int level = 0;
    int name = 0;  // text id
    std::string icon;
    int desc = 0;  // text id
};

class TablePassiveSkillAttribute : public TableBase, public Singleton<TablePassiveSkillAttribute> {
  public:
    TablePassiveSkillAttribute() = default;
    ~TablePassiveSkillAttribute() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "PassiveSkills.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that skill id and level, or null.
    PassiveSkillAttribute* getTableItem(int id, int level) const;
    const ListedRows<PassiveSkillAttribute>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<PassiveSkillAttribute> rows_;
};
