#pragma once
// The world-boss list as last sent by the server, countdowns from the server's clock, the boss
// the player works on and a refresh flag for the boss list dialog. Main thread only.

#include <json/value.h>

#include <string>
#include <vector>

#include "Logic/Home/Managers/WorldBoss.h"
#include "Utils/Singleton.h"

struct BossTempleteInfo;

class WorldBossManager : public Singleton<WorldBossManager> {
  public:
    // A boss is shown on the HUD this long before it appears.
    static constexpr double kShowBeforeStartSeconds = 1800.0;

    WorldBossManager() = default;
    virtual ~WorldBossManager();
    WorldBossManager(const WorldBossManager&) = delete;
    WorldBossManager& operator=(const WorldBossManager&) = delete;

    // Replaces the list; the current boss is found again by id in the new list, or null.
    void setBossListByJson(const Json::Value& reply);
    std::vector<WorldBoss*> getBossList() const { return bosses; }
    WorldBoss* getWorldBossById(long long id) const;
    WorldBoss* getCurWorldBoss() const { return curBoss; }
    void setCurWorldBoss(WorldBoss* boss) { curBoss = boss; }
    long long getCurTime() const { return curTime; }

    BossTempleteInfo* getBossTempleteInfo(int type) const;
    // The first boss starting within 1800 s, or running.
    WorldBoss* getShowTimeBoss() const;
    // Whether the player's uid is among the first n rows of the current boss's ranking.
    bool selfIsInRankList(int n) const;
    void update(float dt);

    bool isRefresh() const { return refresh; }
    void setRefresh(bool flag) { refresh = flag; }

    static std::string getResIconByAward(const AwardInfo* award);

  private:
    void clearList();

    std::vector<WorldBoss*> bosses;
    long long curTime = 0;
    WorldBoss* curBoss = nullptr;
    bool refresh = true;
};
