#pragma once
// Effects of passive skills per level ("PassiveSkillDetail.json"), listed.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct PassiveSkillDetailsInfo {
    int id = 0;
    int level = 0;
    std::string buff;   // BuffStateDetail key, "" for none
    int object = 0;     // 0 the hero itself, 1 its own side, 2 the opposing side
    int attribute = 0;  // unit attribute index 0..14
    float number = 0;   // amount added; a rate for the attributes counted in 1/10000
    int fighting = 0;

    // Attributes whose amounts the file holds in 1/10000: critical chance, life steal, spell
    // vamp, attack speed, percent damage, first cool-down reduction.
    static bool isRateAttribute(int attribute);
};

class TablePassiveSkillDetails : public TableBase, public Singleton<TablePassiveSkillDetails> {
  public:
    TablePassiveSkillDetails() = default;
    ~TablePassiveSkillDetails() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "PassiveSkillDetail.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that skill id and level, or null.
    PassiveSkillDetailsInfo* TryGetTableItemByID(int id, int level) const;
    const ListedRows<PassiveSkillDetailsInfo>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<PassiveSkillDetailsInfo> rows_;
};
