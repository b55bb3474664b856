#pragma once
// Battle backgrounds and lane heights ("SceneBattleMaps.json"), keyed by "ID"; the first row of an
// id wins.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct SceneBattleMapsInfo {
    int id = 0;
    std::string visionLayer;  // far background
    int visionLayerPosY = 0;
    std::string middleLayer;
    int middleLayerPosY = 0;
    std::string shortLayer;  // near layers
    std::string shortLayer2;
    int shortLayerPosY = 0;
    std::string battleMap;  // battle ground
    int battleMapPosY = 0;
    int groundLineY[3] = {0, 0, 0};  // y of ground lanes 0, 1, 2
    int airLineY[3] = {0, 0, 0};     // y of air lanes 0, 1, 2
};

class TableSceneBattleMaps : public TableBase, public Singleton<TableSceneBattleMaps> {
  public:
    TableSceneBattleMaps() = default;
    ~TableSceneBattleMaps() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "SceneBattleMaps.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    bool TryGetTableItemByID(int id, SceneBattleMapsInfo** out) const;
    int getSceneBattleMapsSize() const { return static_cast<int>(rows_.size()); }
    const KeyedRows<int, SceneBattleMapsInfo>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, SceneBattleMapsInfo> rows_;
};
