#pragma once
// Battle line-ups: the player's own (edited by the set-up screen, saved by it to the server), the
// raid target's, the soldier types that can join a line-up, the raid rival, the find-rival
// cool-down and the report id of a revenge raid. Released with the battle it was set up for.

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "Logic/Home/Managers/RivalDetail.h"
#include "Utils/Singleton.h"

struct sPrewarHeroInfo {
    long long id = 0;  // 0: empty slot
    int type = -1;     // HeroType
    int level = -1;
    int quality = -1;  // stars
};

struct sPrewarSoldiersInfo {
    int type = -1;  // SoldierType; negative: an empty entry
    int level = -1;
    int count = -1;
    std::string icon;  // frame name of the soldier look table
    int fighting = 0;  // of one soldier; only in the list of available soldiers
};

struct sBattleConfigurationInfo {
    int mainLevel = -1;
    int mainHP = -1, mainDF = -1;
    int wallHP = -1, wallDF = -1;
    int resHP = -1, resDF = -1;
    int icon = -1;                        // army icon of the base's owner; below 0 none
    std::vector<sPrewarHeroInfo> heroes;  // the own line-up always has 3 slots
    std::vector<sPrewarSoldiersInfo> soldiers;
};

class BattleConfigurationManager : public Singleton<BattleConfigurationManager> {
  public:
    static constexpr int kHeroSlots = 3;
    static constexpr std::size_t kMaxSoldierEntries = 6;

    virtual ~BattleConfigurationManager() = default;

    // The own line-up reply (asked with id 0).
    void setBattleConfigurationInfoToLib(const Json::Value& reply);
    // The rival's line-up reply: heroes with an id above 0 only.
    void setEnemyBattleConfigurationInfoToLib(const Json::Value& reply);

    // The own line-up with its soldier entries refreshed from the army; emptied types dropped.
    sBattleConfigurationInfo& getBattleConfigurationInfo();
    // The refreshed own line-up without empty soldier entries.
    void getBattleInfo(sBattleConfigurationInfo& out);
    sBattleConfigurationInfo& getEnemyBattleConfigurationInfo() { return enemy; }

    bool insertBattleHeroType(long long heroId);
    // slot 0-2, not a hero id.
    bool deleteBattleHeroType(long long slot);
    bool isHaveBattleConfiguration() const;
    // Adds entry n of the available-soldier list.
    bool insertBattleSoldiersType(int n);
    bool deleteBattleSoldiersType(int soldierType);
    // Rebuilt from the army on each call.
    std::vector<sPrewarSoldiersInfo>& getNewSoldiersMessage();

    RivalDetail& getRivalDetail() { return rival; }

    float startFindRivalCDRollBackTime();
    float getFindRivalCDRollBackTime() const { return findRivalCD; }
    void setFindRivalCDRollBackTime(float ms) { findRivalCD = ms; }
    // Per frame, dt in seconds.
    void update(float dt);

    long long getRevengeReportId() const { return revengeReportId; }
    void setRevengeReportId(long long id) { revengeReportId = id; }

    // The battle's army-soldier manager takes the own line-up's three "additions". Until it is
    // wired they are dropped with one log line.
    static void setArmyAddRatesHook(std::function<void(float, float, float)> hook);

  private:
    static void readLineup(const Json::Value& reply, sBattleConfigurationInfo& out, bool own);
    void refreshOwnSoldiers();

    sBattleConfigurationInfo own;
    sBattleConfigurationInfo enemy;
    std::vector<sPrewarSoldiersInfo> available;
    RivalDetail rival;
    float findRivalCD = -1.0f;
    long long revengeReportId = 0;
};
