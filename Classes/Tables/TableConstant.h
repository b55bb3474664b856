#pragma once
// Numbered tuning constants ("constant.json": rows {"ID", "Numerical"}); the later of two rows with
// one id wins.

#include <map>
#include <memory>

#include "Tables/TableBase.h"
#include "Utils/Singleton.h"

struct sConstantInfo {
    int id = 0;
    int value = 0;
};

class TableConstant : public TableBase, public Singleton<TableConstant> {
  public:
    TableConstant() = default;
    ~TableConstant() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "constant.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // The value of the id, 0 when the id is missing.
    int getNumById(int id) const;
    // Stores the value as a real and returns true when the id exists; otherwise leaves `out` as
    // it was and returns false.
    bool TryGetConstVariableByID(int id, float& out) const;
    bool TryGetTableItemByID(int id, sConstantInfo** out) const;

  private:
    std::map<int, std::unique_ptr<sConstantInfo>> rows_;
};
