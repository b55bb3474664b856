/*
 * Converts JSON records into buff look rows keyed by kind, and hands out pointers to them that
 * stay owned by the table.
 */
#include "Tables/TableBuffState.h"

#include "Tables/TableField.h"

using namespace TableField;

TableBuffState::~TableBuffState() {
    Clear();
}

void TableBuffState::Clear() {
    rows_.clear();
}

bool TableBuffState::AddRow(const Json::Value& row) {
    auto b = std::make_unique<BuffStateInfo>();
    b->buffTypeId = readInt(row, "BuffTypeId");
    b->buffName = readText(row, "BuffName");
    b->aniResource = readText(row, "AniResource");
    b->buffEffectPos = readInt(row, "BuffEffectPos");
    b->buffDesc = readText(row, "BuffDesc");
    // A row without "BuffTypeId" gets key 0, so of several such rows only the first is kept.
    int key = b->buffTypeId;
    rows_.addFirstWins(key, std::move(b));
    return true;
}

bool TableBuffState::TryGetTableItemByID(int buffTypeId, BuffStateInfo** out) const {
    return rows_.tryGet(buffTypeId, out);
}
