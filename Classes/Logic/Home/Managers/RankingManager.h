#pragma once
// The player ranking as the ranking screen draws it: the rows of the reply, with copies of the
// first row standing in as section headers at positions 10, 51 and 102.

#include <json/value.h>

#include <string>
#include <vector>

#include "Utils/Singleton.h"

struct RankDetail {
    long long pid = -1;  // player ids are 64-bit everywhere
    std::string name;
    std::string partyName;
    int partyIcon = -1;
    int honor = -1;
    int pvpCount = -1;
    float winRate = 0.0f;
    int ranking = -1;
    int rankingChange = -1;
};

class RankingManager : public Singleton<RankingManager> {
  public:
    // The ranking reply: one row per "players" element, then the section rows.
    void setByJsonDataInRankDetailList(const Json::Value& reply);

    std::size_t getRankListsSize() const { return rows.size(); }
    // The first row ranked n + 1; else the first row; a default row when the list is empty.
    RankDetail getmRankDetailLists(long long n) const;
    // The largest ranking in the list; 0 for an empty list.
    int getmRankingLevelEND() const;

  private:
    std::vector<RankDetail> rows;
};
