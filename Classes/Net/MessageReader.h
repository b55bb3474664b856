#pragma once
// The receive thread's reader for the form the game server writes: objects, arrays, strings with
// the short escapes, integers of up to 18 digits, true, false and null. It builds exactly the
// value the full JSON reader would, in one pass and without its token and string copies; any
// other text (comments, fractions and exponents, longer integers, \u escapes, trailing commas,
// deep nesting, anything after the value, malformed input) is left to the full reader.

#include <json/value.h>

#include <cstddef>

namespace MessageReader {

// True when the text lies within the form above; *out then holds the value. False leaves *out in
// an unspecified state for the caller to overwrite.
bool readCommon(const char* text, std::size_t length, Json::Value* out);

}  // namespace MessageReader
