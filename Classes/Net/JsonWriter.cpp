/*
 * Turns a Json::Value into compact text by walking it recursively: append() writes scalars
 * directly and calls itself for array elements and object members, with strings and reals going
 * through two helpers. Everything is added to the end of one caller-owned string, so nested values
 * need no joining afterwards.
 */
#include "Net/JsonWriter.h"

#include <fmt/format.h>

#include <cmath>

namespace JsonWriter {
namespace {

// Works byte by byte without decoding. Both bytes of a GB2312 character are 0xA1 or higher, so
// neither can be mistaken for a quote, a backslash or a control character.
void appendString(std::string& out, const char* begin, const char* end) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char* p = begin; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void appendReal(std::string& out, double d) {
    if (!std::isfinite(d)) {
        // JSON has no infinity or NaN; null is what readers accept.
        out += "null";
        return;
    }
    // Seventeen significant digits are enough for a double to read back as the same value; the
    // price is longer text, such as 0.10000000000000001 for 0.1.
    std::string s = fmt::format("{:.17g}", d);
    // A whole number prints without a point, so 3.0 would come out as 3 and be read back as an
    // integer; it becomes 3.0 here. 1e+20 already has its exponent and is left alone.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    out += s;
}

}  // namespace

void append(std::string& out, const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            out += "null";
            break;
        case Json::intValue:
            out += fmt::format("{}", value.asLargestInt());
            break;
        case Json::uintValue:
            out += fmt::format("{}", value.asLargestUInt());
            break;
        case Json::realValue:
            appendReal(out, value.asDouble());
            break;
        case Json::booleanValue:
            out += value.asBool() ? "true" : "false";
            break;
        case Json::stringValue: {
            const char* b = nullptr;
            const char* e = nullptr;
            // The length comes from the two pointers, so a zero byte inside the text does not cut
            // it short.
            if (value.getString(&b, &e))
                appendString(out, b, e);
            else
                out += "\"\"";
            break;
        }
        case Json::arrayValue: {
            out.push_back('[');
            const Json::ArrayIndex n = value.size();
            for (Json::ArrayIndex i = 0; i < n; ++i) {
                if (i) out.push_back(',');
                append(out, value[i]);
            }
            out.push_back(']');
            break;
        }
        case Json::objectValue: {
            out.push_back('{');
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out.push_back(',');
                first = false;
                const char* kb = nullptr;
                const char* ke = nullptr;
                // Asking for the end pointer keeps names with an inner zero byte whole, as with
                // string values above.
                kb = it.memberName(&ke);
                if (kb)
                    appendString(out, kb, ke);
                else
                    appendString(out, "", "");
                out.push_back(':');
                append(out, *it);
            }
            out.push_back('}');
            break;
        }
    }
}

std::string writeLine(const Json::Value& value) {
    std::string out;
    append(out, value);
    out.push_back('\n');
    return out;
}

}  // namespace JsonWriter
