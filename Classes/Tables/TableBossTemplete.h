#pragma once
// Look of the world-boss templates ("Boss.json"), keyed by "Type"; the first row of a type wins.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct BossTempleteInfo {
    int type = 0;
    std::string aniResName;  // skeletal animation
    std::string bodyIcon;    // full picture
    std::string halfIcon;    // half-length picture
};

class TableBossTemplete : public TableBase, public Singleton<TableBossTemplete> {
  public:
    TableBossTemplete() = default;
    ~TableBossTemplete() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "Boss.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // The row of the template type, or null.
    BossTempleteInfo* TryGetTableItemByID(int type) const { return rows_.find(type); }
    const KeyedRows<int, BossTempleteInfo>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, BossTempleteInfo> rows_;
};
