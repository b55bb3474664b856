/*
 * Loads named buff effects and finds them by their text key. AddRow lets each record read itself
 * from JSON, then stores it unless its name is empty.
 */
#include "Tables/TableBuffStateDetail.h"

#include "Tables/TableField.h"

using namespace TableField;

void BuffStateDetail::setByJsonData(const Json::Value& row) {
    type = readText(row, "type");
    typeId = readInt(row, "typeId");
    passSkillBuffPercent = readFloat(row, "passSkillBuffPercent");
    passSkillBuffValue = readInt(row, "passSkillBuffValue");
    probability = readFloat(row, "probability");
    // A missing "time" reads as 0, not as the -1 default that stands for no expiry.
    time = readInt(row, "time");
    percent = readFloat(row, "percent");
    value = readInt(row, "value");
    distance = readInt(row, "distance");
}

void BuffStateDetail::setByData(const BuffStateDetail* other) {
    // Copying a record onto itself leaves it unchanged.
    if (other == this) return;
    *this = other ? *other : BuffStateDetail();
}

TableBuffStateDetail::~TableBuffStateDetail() {
    Clear();
}

void TableBuffStateDetail::Clear() {
    rows_.clear();
}

bool TableBuffStateDetail::AddRow(const Json::Value& row) {
    auto d = std::make_unique<BuffStateDetail>();
    d->setByJsonData(row);
    // "" is how skills and bosses say "no buff": a row without a key must not answer it.
    if (d->type.empty()) {
        noteUnresolved("row without a \"type\" skipped");
        // Reports success although nothing was stored, so the row count can be lower than the
        // length of the array.
        return true;
    }
    std::string key = d->type;
    rows_.addFirstWins(key, std::move(d));
    return true;
}

BuffStateDetail* TableBuffStateDetail::getDetailByString(const std::string& type) const {
    return rows_.find(type);
}
