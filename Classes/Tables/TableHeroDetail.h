/*
 * Ties the hero table inherited from HeroDetailTable to its own JSON file and a single shared
 * instance.
 */
#pragma once
// The player's heroes: "HeroDetailInfo.json".

#include "Tables/HeroDetailTable.h"
#include "Utils/Singleton.h"

class TableHeroDetail : public HeroDetailTable, public Singleton<TableHeroDetail> {
  public:
    TableHeroDetail() : HeroDetailTable(0) {}
    const char* GetJasonFileName() const override { return "HeroDetailInfo.json"; }
};
