#include "Logic/Home/Managers/WorldBoss.h"

BossRankInfo::~BossRankInfo() {
    for (AwardInfo* a : rewards) delete a;
}
void BossRankInfo::setDataByJson(const Json::Value&) {}
WorldBoss::~WorldBoss() {
    for (AwardInfo* a : awards) delete a;
    for (AwardInfo* a : extraAwards) delete a;
    for (BossRankInfo* r : rankList) delete r;
}
void WorldBoss::setAwardListByJsonData(const Json::Value&) {}
void WorldBoss::setExtraAwardListByJsonData(const Json::Value&) {}
void WorldBoss::setRankListByJsonData(const Json::Value&) {}
void WorldBoss::setTrendInfoByJson(const Json::Value&) {}
