#pragma once
// Compact JSON writer for the wire: one line ending in a line feed, object keys in the value's
// own (sorted) order, string bytes at or above 0x80 copied as they are. The library's fast
// writer turns such bytes into \u escapes, which breaks GB2312 text on its way to the server.

#include <json/value.h>

#include <string>

namespace JsonWriter {

// The whole value followed by "\n".
std::string writeLine(const Json::Value& value);
// Appends the value without the line feed.
void append(std::string& out, const Json::Value& value);

}  // namespace JsonWriter
