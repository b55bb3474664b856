#pragma once
// Never-throwing reads of the engine's JSON data files. jsoncpp throws when a key is read from a
// value that is not an object, or an integer from a number out of range; data files are outside
// input, so every read goes through these: a missing key or a wrong type reads as the fallback.

#include <json/value.h>

#include <string>

namespace engine::jsonfields {

// v[key] when v is an object holding key, else a null value.
const Json::Value& field(const Json::Value& v, const char* key);
// Numbers are clamped to the float range.
float number(const Json::Value& v, const char* key, float fallback = 0);
// Numbers are cut towards zero and clamped to the int range.
int integer(const Json::Value& v, const char* key, int fallback = 0);
std::string text(const Json::Value& v, const char* key);
// true/false, or a number other than 0.
bool flag(const Json::Value& v, const char* key, bool fallback = false);
// Parses a whole JSON document; false with the parser's message on broken input.
bool parse(const std::string& json, Json::Value& out, std::string* error);

}  // namespace engine::jsonfields
