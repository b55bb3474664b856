/*
 * Builds boss look rows from JSON and files them by template type for the lookup in the header.
 */
#include "Tables/TableBossTemplete.h"

#include "Tables/TableField.h"

using namespace TableField;

TableBossTemplete::~TableBossTemplete() {
    Clear();
}

void TableBossTemplete::Clear() {
    rows_.clear();
}

bool TableBossTemplete::AddRow(const Json::Value& row) {
    auto b = std::make_unique<BossTempleteInfo>();
    b->type = readInt(row, "Type");
    b->aniResName = readText(row, "AniResName");
    b->bodyIcon = readText(row, "BodyIcon");
    b->halfIcon = readText(row, "HalfIcon");
    // Read out first, because the next call takes the row over.
    int key = b->type;
    rows_.addFirstWins(key, std::move(b));
    return true;
}
