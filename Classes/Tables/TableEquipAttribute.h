#pragma once
// Names and icons of the equipment ("EquipAttribute.json"), listed, key "ID".

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct EquipAttribute {
    int id = 0;
    int name = 0;  // text id ("NAME")
    std::string icon;
};

class TableEquipAttribute : public TableBase, public Singleton<TableEquipAttribute> {
  public:
    TableEquipAttribute() = default;
    ~TableEquipAttribute() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "EquipAttribute.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that "ID", or null.
    EquipAttribute* getTableItem(int id) const;
    const ListedRows<EquipAttribute>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<EquipAttribute> rows_;
};
