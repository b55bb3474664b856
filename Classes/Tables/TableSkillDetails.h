#pragma once
// Numbers of active skills per level ("ActiveSkillDetail.json"), listed. Name and icon come from
// the SkillAttribute row of the same id and level, which must be loaded first.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct SkillDetailsInfo {
    int id = 0;
    int level = 0;
    int name = 0;      // text id, copied
    std::string icon;  // copied
    int targetGroupType = 0;
    int targetMaxNum = 0;
    int warningRange = 0;
    int length = 0;
    int powerValue = 0;
    float powerRate = 0;  // rate
    std::string buff;     // BuffStateDetail key, "" for none
    int cdTime = 0;
    std::string preEffectAni;
    std::string bulletEffectAni;   // only with a casting animation
    std::string explodeEffectAni;  // only with a casting animation
    std::string skillDesc;
    int random = 0;
    int bulletSpeed = 0;
    int skillpoint = 0;
    int restype = 0;
    int resource = 0;
    int damageType = 0;
    float ratioAttack = 0;  // rate
    float ratioMagic = 0;   // rate
    int fighting = 0;
};

class TableSkillDetails : public TableBase, public Singleton<TableSkillDetails> {
  public:
    TableSkillDetails() = default;
    ~TableSkillDetails() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "ActiveSkillDetail.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that skill id and level, or null.
    SkillDetailsInfo* TryGetTableItemByID(int id, int level) const;
    const ListedRows<SkillDetailsInfo>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<SkillDetailsInfo> rows_;
};
