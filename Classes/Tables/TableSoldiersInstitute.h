#pragma once
// Look and names of each soldier type ("SoldiersInstitute.json"), listed in file order.

#include <string>
#include <vector>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct SoldiersInstituteInfo {
    static constexpr int kLevelCount = 10;

    int type = 0;
    int name = 0;  // text id
    int des = 0;   // text id
    // Per soldier level, entry 0 = level 1; always kLevelCount entries, missing ones "".
    std::vector<std::string> picHeadIconNames;
    std::string picHeadIconNameNotOpen;
    std::vector<std::string> maxPicHeadIconNames;
    std::vector<std::string> fullHeadIconNames;
    // Characters 7 to 9 of an animation name number the sprite sheet to load.
    std::vector<std::string> aniResNames;
    std::string soundEffectName;

    // Entry of a 1-based level in one of the per-level lists; "" outside the list.
    static const std::string& atLevel(const std::vector<std::string>& list, int level);
};

class TableSoldiersInstitute : public TableBase, public Singleton<TableSoldiersInstitute> {
  public:
    TableSoldiersInstitute() = default;
    ~TableSoldiersInstitute() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "SoldiersInstitute.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row of the type, or null.
    SoldiersInstituteInfo* TryGetTableItemByID(int soldierType) const;
    const ListedRows<SoldiersInstituteInfo>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<SoldiersInstituteInfo> rows_;
};
