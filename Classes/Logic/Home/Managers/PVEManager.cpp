/*
 * Stores campaign progress from two server replies and answers questions about it by list
 * position. setPVELevelList fills the levels and chapters, while setPVERewardInfo replaces the
 * rewards and power cost of one level. The per-level getters all go through level(), which checks
 * the position, so they fall back to closed or 0 instead of reading outside the list.
 */
#include "Logic/Home/Managers/PVEManager.h"

#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("PVEManager", [] { Singleton<PVEManager>::release(); });
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("PVEManager", [] { Singleton<PVEManager>::release(); });

// Chapters hold raw pointers, which their vectors would not free, so the rewards are deleted here.
PVEManager::~PVEManager() {
    for (sPVEChaptersInfo& chapter : chapters)
        for (ResourceDetails* r : chapter.rewards) delete r;
}

void PVEManager::setPVELevelList(const Json::Value& reply) {
    using namespace JsonAccess;
    for (const Json::Value& v : getArray(reply, "fbs")) {
        sPVEInfo info;
        info.star = getInt(v, "star");
        info.gold = getInt(v, "gold");
        info.crystal = getInt(v, "crystal");
        info.open = getInt(v, "open");
        levels.push_back(info);
    }
    for (const Json::Value& v : getArray(reply, "chapters")) {
        sPVEChaptersInfo chapter;
        chapter.status = getInt(v, "status");
        for (const Json::Value& r : getArray(v, "reward")) {
            auto* reward = new ResourceDetails();
            reward->type = getInt(r, "type");
            reward->typeId = getInt(r, "typeId");
            reward->count = getInt(r, "count");
            chapter.rewards.push_back(reward);
        }
        // Moving hands the reward pointers over to the stored chapter, so each has one holder for
        // the destructor to delete.
        chapters.push_back(std::move(chapter));
    }
}

void PVEManager::setPVERewardInfo(const Json::Value& reply) {
    using namespace JsonAccess;
    // Cleared first, so nothing of the level looked at before remains.
    rewardInfo.clear();
    rewardInfo[ePVERewardSkillPoint] = getInt(reply, "skillPoint");
    rewardInfo[ePVERewardExp] = getInt(reply, "exp");
    // A level without a soul reward has no "soul" key; 0 would name hero type 0.
    rewardInfo[ePVERewardSoul] = getInt(reply, "soul", kNoSoulReward);
    setPVE_costPower(getInt(reply, "costPower"));
}

int PVEManager::getRewardNumByType(PVERewardType type) const {
    auto it = rewardInfo.find(type);
    // A missing soul must not read as 0, since that is a hero type; the other kinds are amounts,
    // where 0 means none.
    if (it == rewardInfo.end()) return type == ePVERewardSoul ? kNoSoulReward : 0;
    return it->second;
}

const sPVEInfo* PVEManager::level(int i) const {
    // The bounds test comes before the cast to size_t, which would turn a negative position into a
    // huge one. With 10 levels, positions 0 to 9 are valid.
    if (i < 0 || i >= static_cast<int>(levels.size())) {
        gLogf(eLogJson, "FAILED @ [PVE] level {} outside the {} levels", i, levels.size());
        return nullptr;
    }
    return &levels[static_cast<std::size_t>(i)];
}

bool PVEManager::getIsOpenByID(int i) const {
    const sPVEInfo* l = level(i);
    return l && l->open != 0;
}

int PVEManager::getStartNumByID(int i) const {
    const sPVEInfo* l = level(i);
    return l ? l->star : 0;
}

int PVEManager::getGoldNumByID(int i) const {
    const sPVEInfo* l = level(i);
    return l ? l->gold : 0;
}

int PVEManager::getCrystalNumByID(int i) const {
    const sPVEInfo* l = level(i);
    return l ? l->crystal : 0;
}
