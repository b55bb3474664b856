/*
 * Builds soldier records from JSON rows and finds them by type and level. AddRow() is called by
 * the loader in TableBase; it reads the row's own numbers and takes the text ids from
 * TableSoldiersInstitute. The enemy flag set at construction decides which optional keys are read,
 * so one class serves both kinds of table.
 */
#include "Tables/SoldiersDetailsTable.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "Tables/TableField.h"
#include "Tables/TableSoldiersInstitute.h"

using namespace TableField;

namespace {

// Multiplies in 64 bits and then clamps, because the product may not fit an int. 90 gives 90000,
// while 2147484 would give 2147484000 and is cut to INT_MAX, 2147483647.
int secondsToMs(int seconds) {
    long long ms = static_cast<long long>(seconds) * 1000;
    return static_cast<int>(std::clamp<long long>(ms, INT_MIN, INT_MAX));
}

}  // namespace

SoldiersDetailsTable::~SoldiersDetailsTable() {
    Clear();
}

void SoldiersDetailsTable::Clear() {
    rows_.clear();
}

bool SoldiersDetailsTable::AddRow(const Json::Value& row) {
    auto d = std::make_unique<SoldiersDetailsInfo>();
    readPair(row, "id", d->type, d->level);
    // Read only for enemy tables, so a player row keeps -1 and its lack of "ModeID" is not counted
    // as a missing key. "fighting" is treated the opposite way further down.
    if (isEnemy_) d->modeId = readInt(row, "ModeID");
    d->isEnemy = isEnemy_;
    // Needs d->type, so the id must have been read before this point.
    if (const SoldiersInstituteInfo* look =
            TableSoldiersInstitute::getInstance()->TryGetTableItemByID(d->type)) {
        d->name = look->name;
        d->des = look->des;
    } else {
        // The row is still added, with name and des left at 0. addRows() later logs the message
        // together with the number of rows it applies to.
        noteUnresolved(fmt::format("soldier type {} has no SoldiersInstitute row", d->type));
    }
    d->taken = readInt(row, "taken");
    d->goldMake = readInt(row, "goldMake");
    d->crystalMake = readInt(row, "crystalMake");
    d->magicCrystalMake = readInt(row, "magicCrystalMake");
    d->runeMake = readInt(row, "runeMake");
    d->speedUpRuneMake = readInt(row, "speedUpRuneMake");
    // Converted to float before multiplying, so a large number of seconds cannot overflow an int:
    // 90 becomes 90000.0. timeResearch stays an int and goes through secondsToMs() instead.
    d->timeMake = static_cast<float>(readInt(row, "timeMake")) * 1000.0f;
    d->hp = static_cast<float>(readInt(row, "hp"));
    d->site = readInt(row, "site");
    d->targetSite = readInt(row, "targetSite");
    d->attackInterval = readFloat(row, "attackInterval");
    d->speed = readFloat(row, "speed");
    d->viewRange = readInt(row, "viewRange");
    d->timeResearch = secondsToMs(readInt(row, "timeResearch"));
    d->goldResearch = readInt(row, "goldResearch");
    d->crystalResearch = readInt(row, "crystalResearch");
    d->magicCrystalResearch = readInt(row, "magicCrystalResearch");
    d->runeResearch = readInt(row, "runeResearch");
    d->speedUpRuneResearch = readInt(row, "speedUpRuneResearch");
    d->hobbyType = readInt(row, "hobbyType");
    readPair(row, "skillId", d->skillId, d->skillLevel);
    d->skillModeId = readInt(row, "skillModeId");
    d->attackMode = readInt(row, "attackMode");
    d->landAttack = static_cast<float>(readInt(row, "landAttack"));
    d->defend = static_cast<float>(readInt(row, "defend"));
    d->skyAttack = static_cast<float>(readInt(row, "skyAttack"));
    d->heroHurt = static_cast<float>(readInt(row, "heroHurt"));
    d->buildHurt = static_cast<float>(readInt(row, "buildHurt"));
    d->hobbyTypeObjID = readInt(row, "hobbyTypeObjID");
    d->addPercent = readRate(row, "addPercent");
    d->cd = readFloat(row, "cd");
    d->distanceWall = readInt(row, "distanceWall");
    d->donation = readInt(row, "donation");
    d->magicResist = readInt(row, "magic_resist");
    d->attack = readInt(row, "Attack");
    readAttackMultipliers(row, d->attackLand, d->attackSky, d->attackHero, d->attackBuild);
    if (!isEnemy_) d->fighting = readInt(row, "fighting");
    rows_.add(std::move(d));
    return true;
}

// Callers must handle null for a type and level that were not loaded. If two rows share both
// numbers, the earlier one is returned.
SoldiersDetailsInfo* SoldiersDetailsTable::TryGetTableItemByID(int type, int level) const {
    return rows_.findFirst([&](const SoldiersDetailsInfo& d) { return d.type == type && d.level == level; });
}
