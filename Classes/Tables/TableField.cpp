/*
 * Converts JSON members into typed fields for the tables' AddRow methods. The required-key readers
 * go through lookup, which counts absent keys, and then note wrong types or ranges before falling
 * back to a neutral value. Counts collect in one shared record that exists only between
 * beginMissCount and endMissCount; outside that span the note functions do nothing.
 */
#include "Tables/TableField.h"

#include <charconv>
#include <limits>
#include <optional>

#include "Utils/JsonAccess.h"

namespace TableField {
namespace {

// Engaged only while a count is running. It is one unlocked global, so loads that count must not
// overlap.
std::optional<Misses> gMisses;

// Looks a key up and counts a miss.
const Json::Value& lookup(const Json::Value& row, const char* key) {
    const Json::Value& v = member(row, key);
    // An explicit JSON null counts as missing too.
    if (v.isNull()) noteMissing(key);
    return v;
}

// Leading integer of `text`: optional sign, then digits up to the first non-digit.
int leadingInt(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // No digits and overflow both end here as 0, whereas "12ab" succeeds with 12.
    if (ec != std::errc()) return 0;
    return value;
}

// NaN fails both comparisons and so counts as out of range.
bool inRange(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}

template <class Int>
Int readInteger(const Json::Value& row, const char* key) {
    const Json::Value& v = lookup(row, key);
    if (v.isNull()) return 0;
    // Answered ahead of the numeric test, so true reads as 1 without being noted as a wrong type.
    if (v.isBool()) return v.asBool() ? 1 : 0;
    if (!v.isNumeric()) {
        noteWrongType(key);
    } else if (!inRange(v.asDouble(), static_cast<double>(std::numeric_limits<Int>::lowest()),
                        static_cast<double>(std::numeric_limits<Int>::max()))) {
        // This only counts the miss; the conversion below supplies the result, with 0 as its
        // fallback.
        noteOutOfRange(key);
    }
    return JsonAccess::toIntegral<Int>(v, 0);
}

}  // namespace

const Json::Value& member(const Json::Value& row, const char* key) {
    return JsonAccess::member(row, key);
}

int readInt(const Json::Value& row, const char* key) {
    return readInteger<int>(row, key);
}

long long readInt64(const Json::Value& row, const char* key) {
    return readInteger<long long>(row, key);
}

float readFloat(const Json::Value& row, const char* key) {
    const Json::Value& v = lookup(row, key);
    if (v.isBool()) return v.asBool() ? 1.0f : 0.0f;
    if (!v.isNull() && !v.isNumeric()) noteWrongType(key);
    const double d = JsonAccess::toDouble(v, 0.0);
    // Past the float range the value would read as infinite and carry on into positions and hit
    // points; it reads as 0 like an integer out of its range.
    const double limit = static_cast<double>(std::numeric_limits<float>::max());
    // Tested on the double, before narrowing: 1e39 fits a double but not a float, so it is noted
    // and gives 0.
    if (!inRange(d, -limit, limit)) {
        noteOutOfRange(key);
        return 0.0f;
    }
    return static_cast<float>(d);
}

float readRate(const Json::Value& row, const char* key) {
    // Goes through readInt, so a fraction is dropped before scaling: 2500.9 becomes 2500, then
    // 0.25. The float divisor keeps the division from truncating.
    return static_cast<float>(readInt(row, key)) / 10000.0f;
}

std::string readText(const Json::Value& row, const char* key) {
    const Json::Value& v = lookup(row, key);
    // A number or other non-text value is noted but still handed to the conversion.
    if (!v.isNull() && !v.isString()) noteWrongType(key);
    return JsonAccess::toString(v);
}

std::string readOptionalText(const Json::Value& row, const char* key) {
    return JsonAccess::toString(member(row, key));
}

bool readBool(const Json::Value& row, const char* key) {
    const Json::Value& v = lookup(row, key);
    // Any nonzero number is true, 0.5 included, and is not noted as a wrong type.
    if (v.isNumeric()) return JsonAccess::toDouble(v) != 0.0;
    if (!v.isNull() && !v.isBool()) noteWrongType(key);
    return JsonAccess::toBool(v);
}

std::vector<std::string> readNumberedTexts(const Json::Value& row, const char* prefix, int first, int count) {
    std::vector<std::string> list;
    if (count <= 0) return list;
    list.reserve(static_cast<std::size_t>(count));
    std::string key = prefix ? prefix : "";
    const std::size_t stem = key.size();
    for (int i = first; i < first + count; ++i) {
        // Cuts the previous number off, so one buffer serves every key and "ResAniName9" can
        // follow "ResAniName8".
        key.resize(stem);
        key += std::to_string(i);
        list.push_back(readOptionalText(row, key.c_str()));
    }
    return list;
}

const std::string& textAtLevel(const std::vector<std::string>& list, int level) {
    // Static, so that the returned reference stays valid after the call. A reference to a list
    // entry lasts only as long as the list is unchanged.
    static const std::string empty;
    if (level < 1 || level > static_cast<int>(list.size())) return empty;
    return list[static_cast<std::size_t>(level - 1)];
}

// Finds up to `count` separators, then reads a number after each. "hero_12_3" with count 2 has
// separators at 4 and 7 and gives 12 and 3; "hero_12" has one and gives 12 and 0. A count above 3
// would overrun the position array.
void splitComposite(std::string_view text, int* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    // Separator positions: p[0] ends the tag, p[1] ends the first number, p[2] the second.
    std::size_t p[3];
    std::size_t from = 0;
    int found = 0;
    for (; found < count; ++found) {
        std::size_t at = text.find('_', from);
        if (at == std::string_view::npos) break;
        p[found] = at;
        from = at + 1;
    }
    // The piece runs to the end of the text, "12_3" for the first number, and leadingInt stops at
    // the underscore. A trailing separator leaves an empty piece, which gives 0.
    for (int i = 0; i < found; ++i) out[i] = leadingInt(text.substr(p[i] + 1));
}

void readComposite(const Json::Value& row, const char* key, int* out, int count) {
    const Json::Value& v = lookup(row, key);
    if (!v.isString()) {
        if (!v.isNull()) noteWrongType(key);
        // Empty text has no separators, so this just zeroes the outputs.
        splitComposite({}, out, count);
        return;
    }
    const char* begin = nullptr;
    const char* end = nullptr;
    // Borrows the characters without copying; the view is used only while `row` still holds them.
    v.getString(&begin, &end);
    splitComposite(std::string_view(begin, static_cast<std::size_t>(end - begin)), out, count);
}

void readPair(const Json::Value& row, const char* key, int& first, int& second) {
    int pair[2];
    readComposite(row, key, pair, 2);
    first = pair[0];
    second = pair[1];
}

void readAttackMultipliers(const Json::Value& row, float& land, float& sky, float& hero, float& build) {
    land = readRate(row, "Attack_land");
    sky = readRate(row, "Attack_sky");
    hero = readRate(row, "Attack_hero");
    build = readRate(row, "Attack_build");
}

void beginMissCount() {
    // Starts from empty maps, discarding any count still open.
    gMisses.emplace();
}

Misses endMissCount() {
    Misses result = gMisses ? std::move(*gMisses) : Misses{};
    // Moving the maps out leaves the optional engaged, so it must be reset to stop the counting.
    // Without a matching begin the result is empty.
    gMisses.reset();
    return result;
}

void noteMissing(const char* key) {
    if (gMisses) ++gMisses->missing[key];
}

void noteWrongType(const char* key) {
    if (gMisses) ++gMisses->wrongType[key];
}

void noteOutOfRange(const char* key) {
    if (gMisses) ++gMisses->outOfRange[key];
}

void noteUnresolved(const std::string& what) {
    if (gMisses) ++gMisses->unresolved[what];
}

}  // namespace TableField
