#pragma once
// Look of the buff kinds ("BuffState.json"), keyed by "BuffTypeId"; the first row of a kind wins.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct BuffStateInfo {
    int buffTypeId = 0;
    std::string buffName;
    std::string aniResource;  // played on an affected unit
    int buffEffectPos = 0;
    std::string buffDesc;
};

class TableBuffState : public TableBase, public Singleton<TableBuffState> {
  public:
    TableBuffState() = default;
    ~TableBuffState() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "BuffState.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    bool TryGetTableItemByID(int buffTypeId, BuffStateInfo** out) const;
    const KeyedRows<int, BuffStateInfo>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<int, BuffStateInfo> rows_;
};
