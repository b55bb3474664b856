#pragma once
// Named buff effects that skills and bosses apply ("BuffDetail.json"), keyed by the text "type";
// the first row of a key wins.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct BuffStateDetail {
    std::string type;
    int typeId = -1;  // BuffState kind
    // A passive skill's buff triggers at or below this share of maximum hit points, used when
    // passSkillBuffValue is 0; otherwise at or below that many hit points.
    float passSkillBuffPercent = 0;
    int passSkillBuffValue = 0;
    float probability = 0;
    int time = -1;  // -1: no expiry
    float percent = 0;
    int value = 0;
    int distance = 0;

    void setByJsonData(const Json::Value& row);
    // Copies every field of `other`; a null `other` puts the record back into its empty state.
    void setByData(const BuffStateDetail* other);
};

class TableBuffStateDetail : public TableBase, public Singleton<TableBuffStateDetail> {
  public:
    TableBuffStateDetail() = default;
    ~TableBuffStateDetail() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "BuffDetail.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // The row whose "type" equals `type`, or null.
    BuffStateDetail* getDetailByString(const std::string& type) const;
    const KeyedRows<std::string, BuffStateDetail>::Map& getRows() const { return rows_.all(); }

  private:
    KeyedRows<std::string, BuffStateDetail> rows_;
};
