#pragma once
// Look and placement of the home buildings ("HomeBuildProperty.json"), keyed by "Type"; the last
// row of a type wins.

#include <string>
#include <vector>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"
#include "engine/Geometry.h"

struct sHomeBuildItemInfo {
    static constexpr int kLevelCount = 20;

    int type = 0;       // BuildingType
    int buildName = 0;  // text id
    // Map positions for camp 1 and camp 2: the n-th building of the type stands at the n-th point.
    std::vector<engine::Vec2> pos0;
    std::vector<engine::Vec2> pos1;
    // Per building level, entry 0 = level 1; always kLevelCount entries, missing ones "".
    std::vector<std::string> picIconNames;
    std::vector<std::string> resAniNames;
    std::string soundEffectName;
    int areaSize = 0;     // footprint side in tiles
    int description = 0;  // text id
    std::string buildNotOpenIcon;

    // Entry of a 1-based level in one of the per-level lists; "" outside the list.
    static const std::string& atLevel(const std::vector<std::string>& list, int level);
};

class TableHomeBuildProperty : public TableBase, public Singleton<TableHomeBuildProperty> {
  public:
    TableHomeBuildProperty() = default;
    ~TableHomeBuildProperty() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "HomeBuildProperty.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    bool TryGetTableItemByID(int buildingType, sHomeBuildItemInfo** out) const;
    const KeyedRows<int, sHomeBuildItemInfo>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, sHomeBuildItemInfo> rows_;
};
