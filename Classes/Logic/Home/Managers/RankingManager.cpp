/*
 * Turns the ranking reply into the rows the ranking screen draws, including copies of the first
 * row that serve as section headers. Lookups by rank and the largest rank are then read from that
 * same list.
 */
#include "Logic/Home/Managers/RankingManager.h"

#include <algorithm>
#include <climits>

#include "Utils/JsonAccess.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("RankingManager", [] { Singleton<RankingManager>::release(); });
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("RankingManager", [] { Singleton<RankingManager>::release(); });

namespace {

// Limits a 64-bit value to the int range, so an oversized honor or ranking stays at the limit
// instead of wrapping.
int saturated(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

void RankingManager::setByJsonDataInRankDetailList(const Json::Value& reply) {
    using namespace JsonAccess;
    rows.clear();
    for (const Json::Value& p : getArray(reply, "players")) {
        RankDetail row;
        row.pid = getInt64(p, "pid");
        row.name = getString(p, "name");
        row.partyName = getString(p, "partyName");
        row.partyIcon = getInt(p, "partyIcon");
        row.honor = saturated(getInt64(p, "honor"));
        row.pvpCount = getInt(p, "pvpCount");
        row.winRate = getFloat(p, "winRate");
        row.ranking = saturated(getInt64(p, "ranking"));
        row.rankingChange = getInt(p, "rankingChange");
        rows.push_back(std::move(row));
    }
    // Each test sees the list after the previous insertion.
    if (rows.size() >= 11) rows.insert(rows.begin() + 10, rows.front());
    // The sizes include headers already inserted, so the headers land before the reply's 11th,
    // 51st and 101st rows. A reply of 51 rows has grown to 52 here and gets its second header; one
    // of 50 has grown to 51 and does not.
    if (rows.size() >= 52) rows.insert(rows.begin() + 51, rows.front());
    if (rows.size() >= 103) rows.insert(rows.begin() + 102, rows.front());
}

RankDetail RankingManager::getmRankDetailLists(long long n) const {
    if (rows.empty()) return RankDetail();
    for (const RankDetail& row : rows)
        if (static_cast<long long>(row.ranking) - 1 == n) return row;
    return rows.front();
}

int RankingManager::getmRankingLevelEND() const {
    if (rows.empty()) return 0;
    // Starts from a real row rather than 0, so a list of negative rankings gives its true largest.
    int largest = rows.front().ranking;
    for (const RankDetail& row : rows) largest = std::max(largest, row.ranking);
    return largest;
}
