/*
 * Reuses the loading code of the soldier base class with another file, passing 1 where
 * TableSoldiersDetails passes 0.
 */
#pragma once
// Enemy soldiers of campaign levels: "Ysoldier_iphone.json".

#include "Tables/SoldiersDetailsTable.h"
#include "Utils/Singleton.h"

class TableYSoldiersDetails : public SoldiersDetailsTable, public Singleton<TableYSoldiersDetails> {
  public:
    TableYSoldiersDetails() : SoldiersDetailsTable(1) {}
    const char* GetJasonFileName() const override { return "Ysoldier_iphone.json"; }
};
