#pragma once
// Computer-controlled enemy heroes: "YHeroDetailInfo.json"; rows carry the enemy flag 1.

#include "Tables/HeroDetailTable.h"
#include "Utils/Singleton.h"

class TableYHeroDetail : public HeroDetailTable, public Singleton<TableYHeroDetail> {
  public:
    TableYHeroDetail() : HeroDetailTable(1) {}
    const char* GetJasonFileName() const override { return "YHeroDetailInfo.json"; }
};
