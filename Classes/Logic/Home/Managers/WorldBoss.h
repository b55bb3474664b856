#pragma once
// One scheduled world boss with its rewards, hit points and damage ranking.

#include <json/value.h>

#include <string>
#include <vector>

struct AwardInfo {
    int type = 0;    // FinancesType numbering
    int typeId = 0;  // hero type for kinds 4 and 9, equipment id for kind 8
    int count = 0;
};

class BossRankInfo {
  public:
    BossRankInfo() = default;
    virtual ~BossRankInfo();
    BossRankInfo(const BossRankInfo&) = delete;
    BossRankInfo& operator=(const BossRankInfo&) = delete;

    int index = 0;
    long long pid = 0;
    std::string nickyName;
    int hurt = 0;
    int side = 0;
    std::vector<AwardInfo*> rewards;

    void setDataByJson(const Json::Value& row);
};

class WorldBoss {
  public:
    WorldBoss() = default;
    virtual ~WorldBoss();
    WorldBoss(const WorldBoss&) = delete;
    WorldBoss& operator=(const WorldBoss&) = delete;

    long long id = 0;
    std::string name;
    int level = 0;
    long long start = 0;  // server ms
    long long end = 0;
    std::vector<AwardInfo*> awards;
    // Seconds. Doubles: an hour of 1/60 s steps must not drift on the HUD's timer.
    double timeToStart = 0;
    double timeLeft = 0;
    std::vector<BossRankInfo*> rankList;
    int templeteType = -1;
    float hurtRate = 0;
    int heartenCost = 0;
    float hurtAdd = 0;
    std::vector<AwardInfo*> extraAwards;
    long long hp = 0;
    long long hp_max = 0;
    double cd = 0;  // seconds

    // "rewards" {"type", "typeId"} of the award-list reply.
    void setAwardListByJsonData(const Json::Value& reply);
    // "rewards" {"type", "typeId", "count"} of a boss-list entry.
    void setExtraAwardListByJsonData(const Json::Value& reply);
    // "ranking" of the ranking reply.
    void setRankListByJsonData(const Json::Value& reply);
    // "hp", "hp_max" and "cd" of the trend reply.
    void setTrendInfoByJson(const Json::Value& reply);

    const std::vector<AwardInfo*>& getAwardList() const { return awards; }
    const std::vector<AwardInfo*>& getExtraAwardList() const { return extraAwards; }
    const std::vector<BossRankInfo*>& getRankList() const { return rankList; }
};
