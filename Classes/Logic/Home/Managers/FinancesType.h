#pragma once
// The resource kinds. The numbering is shared with reward records and with the cost-type fields
// of the tables.

enum FinancesType {
    eFinancesGold = 0,
    eFinancesCrystal = 1,
    eFinancesMagicCrystal = 2,
    eFinancesRune = 3,
    eFinancesHeroSoul = 4,
    eFinancesHeroExp = 5,
    eFinancesSkillPoint = 6,
    eFinancesPower = 7,
    eFinancesEquip = 8,
    eFinancesHero = 9,
    eFinancesPopulation = 10,
    eFinancesWorker = 11,
    eFinancesTypeTotalNum = 12,
};

inline bool isFinancesType(int type) {
    return type >= eFinancesGold && type < eFinancesTypeTotalNum;
}
