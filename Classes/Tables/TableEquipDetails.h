#pragma once
// Numbers of the equipment per level ("equip.json"), listed. Name and icon come from the
// EquipAttribute row of the same id, which must be loaded first.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct EquipDetailsInfo {
    int id = 0;
    int level = 0;
    int name = 0;      // text id, copied
    int type = 0;      // 0 weapon, 1 armour, 2 adornment
    std::string icon;  // copied
    int hp = 0;
    int def = 0;
    int atk = 0;
    int priceType = 0;  // FinancesType numbering
    int price = 0;
    int updatePriceType = 0;
    int updatePrice = 0;
    int magicResist = 0;
    int abilityPower = 0;
    float criticalChance = 0;  // rates
    float lifeSteal = 0;
    float spellVamp = 0;
    int armorPenetration = 0;
    int magicPenetration = 0;
    float attackSpeed = 0;  // rates
    float percentDamage = 0;
    float cdReduction = 0;
    int fighting = 0;
    int maxLevel = 0;
};

class TableEquipDetails : public TableBase, public Singleton<TableEquipDetails> {
  public:
    TableEquipDetails() = default;
    ~TableEquipDetails() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "equip.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that equipment id and level, or null.
    EquipDetailsInfo* TryGetTableItemByID(int id, int level) const;
    const ListedRows<EquipDetailsInfo>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<EquipDetailsInfo> rows_;
};
