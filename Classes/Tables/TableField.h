#pragma once
// How table rows turn JSON values into fields, on top of JsonAccess. Nothing here throws: a
// missing key or a value of the wrong type reads as 0, 0.0, "" or false. While a table loads,
// misses are counted per key so that the loader can log one summary line instead of one per row.

#include <json/value.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TableField {

// The member `key` of `row`, or a null value when `row` is not an object or lacks the key.
const Json::Value& member(const Json::Value& row, const char* key);

// Integer conversion: a real is truncated; a value outside the range reads as 0 (and is counted).
int readInt(const Json::Value& row, const char* key);
long long readInt64(const Json::Value& row, const char* key);
// Real conversion of any number; a value outside the float range reads as 0 (and is counted).
float readFloat(const Json::Value& row, const char* key);
// An integer stored in units of 1/10000, kept as a real (2500 gives 0.25).
float readRate(const Json::Value& row, const char* key);
std::string readText(const Json::Value& row, const char* key);
// Text that may legitimately be absent (numbered per-level names): no miss is counted.
std::string readOptionalText(const Json::Value& row, const char* key);
bool readBool(const Json::Value& row, const char* key);
// The texts of the numbered keys prefix + first ... prefix + (first + count - 1), in order; a
// missing key gives "" and counts no miss, so the list always has `count` entries.
std::vector<std::string> readNumberedTexts(const Json::Value& row, const char* prefix, int first, int count);
// Entry `level` of a per-level list whose entry 0 is level 1; "" outside the list.
const std::string& textAtLevel(const std::vector<std::string>& list, int level);

// Composite ids "tag_a_b" / "tag_a_b_c": the tag is skipped, each missing or non-numeric number
// gives 0. `count` is 2 or 3; `out` receives that many numbers.
void splitComposite(std::string_view text, int* out, int count);
void readComposite(const Json::Value& row, const char* key, int* out, int count);
// The per-10000 damage multipliers of a unit row ("Attack_land", "Attack_sky", "Attack_hero",
// "Attack_build"): against ground soldiers, flying soldiers, heroes and buildings.
void readAttackMultipliers(const Json::Value& row, float& land, float& sky, float& hero, float& build);
// A composite id of two numbers, the usual (id or type, level) pair.
void readPair(const Json::Value& row, const char* key, int& first, int& second);

// Counting of missing keys and wrong types during one table load.
struct Misses {
    std::map<std::string, int> missing;
    std::map<std::string, int> wrongType;
    std::map<std::string, int> outOfRange;
    std::map<std::string, int> unresolved;  // references to rows of another table that is missing
};
void beginMissCount();
Misses endMissCount();
void noteMissing(const char* key);
void noteWrongType(const char* key);
void noteOutOfRange(const char* key);
void noteUnresolved(const std::string& what);

}  // namespace TableField
