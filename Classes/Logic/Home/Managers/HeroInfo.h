#pragma once
// One hero as the server describes it (also used for line-up and enemy heroes), with its skill
// slots and equipment slots.

#include <json/value.h>

#include <array>
#include <vector>

#include "Logic/Battle/BattleTypes.h"

struct HeroDetail;

enum HeroType {
    eHeroNone = -1,
    eHeroSworder1 = 0,
    eHeroManager = 1,
    eHeroWomanKiller = 2,
    eHeroWomanMage = 3,
    eHeroAxesHander = 4,
    eHeroFlyCutter = 5,
    eHeroSliceCutter = 6,
    eHeroNinja = 7,
    eHeroHandKnifer = 8,
    eHeroBigSworder = 9,
    eHeroCannoneer = 10,
    eHeroNinjaCutter = 11,
    eHeroLighter = 12,
    eHeroFooter = 13,
    eHeroLamper = 14,
    eHeroSworder2 = 15,
    eHeroSticker = 16,
    eHeroBlowArrower = 17,
    eHeroThrower = 18,
    eHeroFireBallHander = 19,
    eHeroTypeTotalNum = 20,
};

enum EquipType {
    eEquipWeapon = 0,
    eEquipArmour = 1,
    eEquipAdorn = 2,
    eEquipTypeTotalNum = 3,
};

// The unit attributes by index (shared with the battle): 0 hit points, 1 attack, 2 defence,
// 3 magic resistance, ..., 11 percent damage, 12-14 cool-down reductions.
inline constexpr int kHeroAttriCount = 15;

class SkillBaseInfo {
  public:
    virtual ~SkillBaseInfo() = default;

    int type = 0;  // skill id
    int level = 0;
    int lock = 0;
    int limit = 0;
    // The needs of the next level.
    int skillpoint = 0;
    int restype = 0;
    int resource = 0;

    // Copies the needs from the skill row of (type, level + 1); at the top level they stay.
    void setUpdateNeed();
};

struct EquipBaseInfo {
    int index = -1;  // equipment id; -1 for an empty slot
    int level = -1;
};

class HeroInfo {
  public:
    // Active skill slots come first, the passive one after them.
    static constexpr int kActiveSkillCount = 3;
    static constexpr int kPassiveSkillIndex = 3;

    HeroInfo() = default;
    virtual ~HeroInfo();
    HeroInfo(const HeroInfo&) = delete;
    HeroInfo& operator=(const HeroInfo&) = delete;

    long long id = 0;
    int soul = 0;
    int status = 0;  // 0 not owned, 1 owned
    int unlockType = 0;
    int unlockReq = 0;
    int ability = 0;  // fighting value
    int type = eHeroNone;
    int level = 0;
    int quality = 0;
    int exp = 0;
    long long cd = 0;  // ms
    long long totalCd = 0;
    int cdCost = 0;
    int upLevelExp = 0;
    int upStarSoul = 0;
    int upStarType = 0;
    int upStarCost = 0;
    std::vector<SkillBaseInfo*> skills;
    std::vector<EquipBaseInfo*> equips;  // one per EquipType once a detail reply was read
    std::array<float, kHeroAttriCount> attributes{};

    // The hero-detail reply. The boolean has no effect.
    void setHeroDetailByJson(const Json::Value& reply, bool unused = false);
    // An enemy hero of a campaign level: numbers from the row, skills from the level entry.
    void setHeroDetailByTableItem_PVE(const HeroDetail* row, const Json::Value& level);

    // Null for an index outside the list.
    SkillBaseInfo* getSkillBaseInfoByIndex(int i) const;
    // The passive skill (entry 3), or null when the list is shorter.
    SkillBaseInfo* getPassiveSkill() const { return getSkillBaseInfoByIndex(kPassiveSkillIndex); }
    // Null for a slot outside the list (a hero without its detail reply has none).
    EquipBaseInfo* getEquipBaseInfoByType(int equipType) const;

  private:
    void clearSkills();
    void clearEquips();
};
