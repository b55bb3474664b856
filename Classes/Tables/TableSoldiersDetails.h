/*
 * Binds the shared soldier table to its file and passes 0 to the base, where TableYSoldiersDetails
 * passes 1.
 */
#pragma once
// The player's soldiers: "soldier_iphone.json".

#include "Tables/SoldiersDetailsTable.h"
#include "Utils/Singleton.h"

class TableSoldiersDetails : public SoldiersDetailsTable, public Singleton<TableSoldiersDetails> {
  public:
    TableSoldiersDetails() : SoldiersDetailsTable(0) {}
    const char* GetJasonFileName() const override { return "soldier_iphone.json"; }
};
