#pragma once
// The equipment the player owns, by equipment page (one per hero place of the line-up) and kind,
// with the worn item of each page and kind. Owns every item.

#include <json/value.h>

#include <array>
#include <functional>
#include <vector>

#include "Logic/Home/Managers/HeroInfo.h"  // EquipType
#include "Utils/Singleton.h"

struct EquipInfo {
    long long id = -1;  // 64-bit, as the server sends it
    int index = -1;     // equipment template
    int level = -1;
    EquipType type = eEquipWeapon;
    int hp = 0, def = 0, atk = 0;
    int nextHp = 0, nextDef = 0, nextAtk = 0;
    int priceType = 0, price = 0;
    int updatePriceType = 0, updatePrice = 0;
    int status = 0;      // 0 locked, 1 can be bought, 2 owned, 3 worn
    int unlockType = 0;  // 0: unlocked by the weapons factory level
    int unlockReq = 0;
    bool maxLevel = false;

    // Values and prices of (index, level) and the next level's values; without a next level the
    // item is at its maximum and the next values are 0.
    void setEquipDetail();
};

class EquipManager : public Singleton<EquipManager> {
  public:
    static constexpr int kPageCount = 3;
    static constexpr int kAttriCount = 15;

    EquipManager() = default;
    ~EquipManager();
    EquipManager(const EquipManager&) = delete;
    EquipManager& operator=(const EquipManager&) = delete;

    // One page's reply ("num" the page): the page is rebuilt from "weapon", "armour", "adorn".
    void createEquipList(const Json::Value& reply);

    // An empty list for a page or kind outside the range.
    std::vector<EquipInfo*>& getEquipListByPageAndType(int page, EquipType type);
    EquipInfo* getEquipedByPageAndType(int page, EquipType type) const;
    void setEquipedByPageAndType(int page, EquipType type, EquipInfo* equip);
    EquipInfo* getEquipInfoById(long long id) const;

    // Locked items opened by the weapons factory's level become buyable.
    void updateStatus();

    // The worn items' table values of a page in unit-attribute slots 0-12; 13 and 14 stay 0.
    void getEquipAttriValue(int page, float attributes[kAttriCount], int& fighting) const;

    // The weapons factory's level, or -1 when the player has none. Until the buildings are wired
    // updateStatus changes nothing and logs once.
    static void setWeaponsFactoryLevelSource(std::function<int()> source);

  private:
    struct Page {
        std::array<std::vector<EquipInfo*>, eEquipTypeTotalNum> lists;
        std::array<EquipInfo*, eEquipTypeTotalNum> worn{};
    };
    static bool inRange(int page, EquipType type);
    void freePage(Page& page);

    std::array<Page, kPageCount> pages;
    std::vector<EquipInfo*> outOfRange;
};
