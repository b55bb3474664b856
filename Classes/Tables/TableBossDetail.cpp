/*
 * Fills one record per boss from a JSON row, spreading the numbered skill keys over parallel
 * arrays, and finds a boss by scanning the list for its id. The current hit points are not read
 * here and keep their default of 0.
 */
#include "Tables/TableBossDetail.h"

#include <fmt/format.h>

#include "Tables/TableField.h"

using namespace TableField;

void BBossInfo::clean() {
    *this = BBossInfo();
}

TableBossDetail::~TableBossDetail() {
    Clear();
}

void TableBossDetail::Clear() {
    rows_.clear();
}

bool TableBossDetail::AddRow(const Json::Value& row) {
    auto b = std::make_unique<BBossInfo>();
    b->clean();
    // From here a missing key overwrites the -1 default with 0, since the readers return 0 for it.
    b->id = readInt64(row, "id");
    b->map = readInt(row, "map");
    b->type = readInt(row, "type");
    b->site = readInt(row, "site");
    b->hp = readInt(row, "hp");
    b->defend = readInt(row, "defend");
    for (int i = 0; i < BBossInfo::kSkillCount; ++i) {
        // Keys count from 1 and arrays from 0: i = 0 reads "att1" into att[0], i = 2 reads "att3"
        // into att[2].
        const int n = i + 1;
        b->att[i] = readInt(row, fmt::format("att{}", n).c_str());
        b->distance[i] = readInt(row, fmt::format("distance{}", n).c_str());
        b->time[i] = readFloat(row, fmt::format("time{}", n).c_str());
        b->buff[i] = readText(row, fmt::format("buff{}", n).c_str());
        b->cd[i] = readFloat(row, fmt::format("cd{}", n).c_str());
        b->damageType[i] = readInt(row, fmt::format("damage_type{}", n).c_str());
        b->powerRate[i] = readRate(row, fmt::format("PowerRate{}", n).c_str());
    }
    b->magicResist = readInt(row, "magic_resist");
    b->armorPenetration = readInt(row, "armor_penetration");
    b->magicPenetration = readInt(row, "magic_penetration");
    b->criticalChance3 = readRate(row, "critical_chance3");
    rows_.add(std::move(b));
    return true;
}

BBossInfo* TableBossDetail::getBossDetailById(long long id) const {
    return rows_.findFirst([&](const BBossInfo& b) { return b.id == id; });
}
