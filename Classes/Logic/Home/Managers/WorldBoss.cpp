/*
 * Fills one boss and its ranking rows from server replies and owns the heap objects behind them.
 * The list setters free the old entries before storing new ones, so a pointer taken from an award
 * or rank list does not survive the next reply of that kind. Deleting a WorldBoss deletes its rank
 * rows, and each row deletes its own rewards.
 */
#include "Logic/Home/Managers/WorldBoss.h"

#include "Utils/JsonAccess.h"

namespace {

void clearAwards(std::vector<AwardInfo*>& awards) {
    for (AwardInfo* award : awards) delete award;
    awards.clear();
}

// Empties the target first, so a reply with no rows leaves an empty list rather than the old one.
void readAwards(const Json::Value& list, bool withCount, std::vector<AwardInfo*>& out) {
    clearAwards(out);
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        auto* award = new AwardInfo;
        award->type = JsonAccess::getInt(row, "type");
        award->typeId = JsonAccess::getInt(row, "typeId");
        // Without withCount the field keeps its default of 0, as in the plain award list.
        if (withCount) award->count = JsonAccess::getInt(row, "count");
        out.push_back(award);
    }
}

}  // namespace

BossRankInfo::~BossRankInfo() {
    clearAwards(rewards);
}

void BossRankInfo::setDataByJson(const Json::Value& row) {
    pid = JsonAccess::getInt64(row, "pid");
    nickyName = JsonAccess::getString(row, "nickyName");
    index = JsonAccess::getInt(row, "index");
    hurt = JsonAccess::getInt(row, "hurt");
    side = JsonAccess::getInt(row, "side");
    readAwards(JsonAccess::getArray(row, "rewards"), true, rewards);
}

WorldBoss::~WorldBoss() {
    clearAwards(awards);
    clearAwards(extraAwards);
    for (BossRankInfo* row : rankList) delete row;
}

void WorldBoss::setAwardListByJsonData(const Json::Value& reply) {
    readAwards(JsonAccess::getArray(reply, "rewards"), false, awards);
}

void WorldBoss::setExtraAwardListByJsonData(const Json::Value& reply) {
    readAwards(JsonAccess::getArray(reply, "rewards"), true, extraAwards);
}

void WorldBoss::setRankListByJsonData(const Json::Value& reply) {
    for (BossRankInfo* row : rankList) delete row;
    rankList.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "ranking");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        auto* row = new BossRankInfo;
        row->setDataByJson(JsonAccess::element(list, i));
        rankList.push_back(row);
    }
}

// cd arrives as a whole number and is kept as a double because WorldBossManager::update takes
// fractions of a second off it.
void WorldBoss::setTrendInfoByJson(const Json::Value& reply) {
    hp = JsonAccess::getInt64(reply, "hp");
    hp_max = JsonAccess::getInt64(reply, "hp_max");
    cd = static_cast<double>(JsonAccess::getInt64(reply, "cd"));
}
