#pragma once
// Look of the battle buildings ("BattleBuildProperty.json"), keyed by "BattleBuildingType"; the
// last row of a type wins.

#include <string>
#include <vector>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct sBattleBuildItemInfo {
    static constexpr int kFallingCount = 3;
    static constexpr int kAniCount = 10;

    int battleBuildingType = 0;
    std::string name;
    std::vector<std::string> resFalling;   // "ResFalling0".."ResFalling2": extra animations, "" for none
    std::vector<std::string> resAniNames;  // "ResAniName0".."ResAniName9"; entry 0 is the building's own
};

class TableBattleBuildProperty : public TableBase, public Singleton<TableBattleBuildProperty> {
  public:
    TableBattleBuildProperty() = default;
    ~TableBattleBuildProperty() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "BattleBuildProperty.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    bool TryGetTableItemByID(int battleBuildingType, sBattleBuildItemInfo** out) const;
    const KeyedRows<int, sBattleBuildItemInfo>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, sBattleBuildItemInfo> rows_;
};
