#pragma once
// Campaign progress: per level its stars, reward and whether it is open; per chapter its state and
// reward chest; the rewards and stamina cost of the level last looked at.

#include <json/value.h>

#include <map>
#include <vector>

#include "Utils/Singleton.h"
#include "Views/Dialogs/ResourceDetails.h"

enum PVERewardType { ePVERewardSkillPoint = 0, ePVERewardExp = 1, ePVERewardSoul = 2 };

// The soul reward's value (a hero type) when the level gives no soul stone.
inline constexpr int kNoSoulReward = -1;

struct sPVEInfo {
    int star = 0;  // 0-3
    int gold = 0;
    int crystal = 0;
    int open = 0;  // non-zero: open
};

struct sPVEChaptersInfo {
    int status = 0;                         // 0 not earned, 1 claimable, 2 claimed
    std::vector<ResourceDetails*> rewards;  // owned by the manager
};

class PVEManager : public Singleton<PVEManager> {
  public:
    PVEManager() = default;
    ~PVEManager();
    PVEManager(const PVEManager&) = delete;
    PVEManager& operator=(const PVEManager&) = delete;

    // The level list reply: levels from "fbs", chapters from "chapters".
    void setPVELevelList(const Json::Value& reply);
    // The level information reply: its rewards and its stamina cost.
    void setPVERewardInfo(const Json::Value& reply);

    void setPVE_costPower(int cost) { costPower = cost; }
    int getPVE_costPower() const { return costPower; }
    // 0 when the kind was not in the last reply; the soul reward reads kNoSoulReward then, before
    // any reply, and when the reply names no soul.
    int getRewardNumByType(PVERewardType type) const;

    // Level i is position i of the list; a position outside it reads closed, 0 stars, 0 reward.
    bool getIsOpenByID(int i) const;
    int getStartNumByID(int i) const;
    int getGoldNumByID(int i) const;
    int getCrystalNumByID(int i) const;

    const std::vector<sPVEInfo>& getLevelList() const { return levels; }
    std::vector<sPVEChaptersInfo>& getChapterList() { return chapters; }

  private:
    const sPVEInfo* level(int i) const;

    std::vector<sPVEInfo> levels;
    std::vector<sPVEChaptersInfo> chapters;
    std::map<PVERewardType, int> rewardInfo;  // ints: a float would round large counts
    int costPower = 0;
};
