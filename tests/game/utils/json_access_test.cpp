// The typed accessor never throws and reads anything unexpected as the default; the wire
// writer keeps GB2312 bytes raw.

#include <gtest/gtest.h>
#include <json/value.h>

#include "Net/JsonWriter.h"
#include "Net/ZQSocket.h"
#include "Utils/JsonAccess.h"

namespace {

// Uses the socket's own parser, so the values have the shape that real messages would give. The
// length excludes the terminating zero.
Json::Value parse(const char* text) {
    return ZQSocket::parseMessage(text, std::char_traits<char>::length(text));
}

}  // namespace

TEST(JsonAccess, ReadsUnexpectedShapesAsDefaults) {
    struct Case {
        const char* text;
        int asInt;
        long long asInt64;
        double asDouble;
        const char* asString;
        bool asBool = false;
    };
    // Each reader accepts its own kind of value and does not convert between kinds: "12" is no
    // number and true is not 1. Numbers must also fit the target: 3000000000 is too big for int
    // but fits 64 bits, while 18446744073709551615 is readable just as a double. The cut-off last
    // text yields no usable value, not even the 5 already read.
    const Case cases[] = {
        {R"({"v": 12})", 12, 12, 12.0, ""},
        {R"({"v": -7.9})", -7, -7, -7.9, ""},
        {R"({"v": "12"})", 0, 0, 0.0, "12"},
        {R"({"v": 3000000000})", 0, 3000000000LL, 3e9, ""},
        {R"({"v": 18446744073709551615})", 0, 0, 18446744073709551615.0, ""},
        {R"({"v": 1e300})", 0, 0, 1e300, ""},
        {R"({"v": true})", 0, 0, 0.0, "", true},
        {R"({"v": null})", 0, 0, 0.0, ""},
        {R"({"v": [1]})", 0, 0, 0.0, ""},
        {R"([1, 2])", 0, 0, 0.0, ""},
        {R"("text")", 0, 0, 0.0, ""},
        {R"({"other": 1})", 0, 0, 0.0, ""},
        {"{\"v\": 5, ", 0, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        const Json::Value v = parse(c.text);
        EXPECT_EQ(JsonAccess::getInt(v, "v"), c.asInt) << c.text;
        EXPECT_EQ(JsonAccess::getInt64(v, "v"), c.asInt64) << c.text;
        EXPECT_DOUBLE_EQ(JsonAccess::getDouble(v, "v"), c.asDouble) << c.text;
        EXPECT_EQ(JsonAccess::getString(v, "v"), c.asString) << c.text;
        EXPECT_EQ(JsonAccess::getBool(v, "v"), c.asBool) << c.text;
        // One row holds an array under "v"; the others must give an empty array that can still be
        // asked for its size.
        EXPECT_EQ(JsonAccess::getArray(v, "v").size(), std::string(c.text) == R"({"v": [1]})" ? 1u : 0u)
            << c.text;
        EXPECT_TRUE(JsonAccess::getObject(v, "v").isObject()) << c.text;
        // Index 5 lies past the end even for [1, 2], and -1 is below the start. Values that are
        // not arrays must answer null as well.
        EXPECT_TRUE(JsonAccess::element(v, 5).isNull()) << c.text;
        EXPECT_TRUE(JsonAccess::element(v, -1).isNull()) << c.text;
    }
    EXPECT_EQ(JsonAccess::getInt(parse("{}"), "v", 9), 9);
}

// Reals are truncated into any integer type, up to the type's own limits.
TEST(JsonAccess, RealsConvertWithinTheTargetRange) {
    EXPECT_EQ(JsonAccess::toIntegral<unsigned>(Json::Value(5.5), 9u), 5u);
    EXPECT_EQ(JsonAccess::toIntegral<unsigned>(Json::Value(-0.5), 9u), 0u);
    // Truncation comes before the range check: -0.5 becomes 0 and fits, while -1.5 becomes -1,
    // which unsigned cannot hold, so the default 9 is returned.
    EXPECT_EQ(JsonAccess::toIntegral<unsigned>(Json::Value(-1.5), 9u), 9u);
    EXPECT_EQ(JsonAccess::toIntegral<unsigned>(Json::Value(4294967295.5), 9u), 4294967295u);
    EXPECT_EQ(JsonAccess::toIntegral<unsigned>(Json::Value(4294967296.5), 9u), 9u);
    EXPECT_EQ(JsonAccess::toInt(Json::Value(2147483647.5), 9), 2147483647);
    EXPECT_EQ(JsonAccess::toInt(Json::Value(-2147483648.5), 9), -2147483647 - 1);
    EXPECT_EQ(JsonAccess::toInt(Json::Value(2147483648.5), 9), 9);
    // The 64-bit maximum is about 9.22e18, so 9.3e18 falls back to the default.
    EXPECT_EQ(JsonAccess::toInt64(Json::Value(9.3e18), 9), 9);
}

TEST(JsonAccess, DeepNestingDoesNotThrow) {
    // jsoncpp throws once nesting passes its stack limit, and 100000 open brackets go far beyond
    // it.
    std::string deep(100000, '[');
    EXPECT_NO_THROW(ZQSocket::parseMessage(deep.data(), deep.size()));
}

TEST(JsonWriter, WritesOneCompactLineWithRawHighBytes) {
    Json::Value v(Json::objectValue);
    v["cmd"] = 3;
    v["name"] = "\xd6\xd0\xce\xc4";  // GB2312 bytes
    // The explicit length covers five bytes: a, 0x01, tab, quote and backslash. The last four must
    // be escaped in the output.
    v["ctl"] = std::string("a\x01\t\"\\", 5);
    v["list"].append(1.25);
    v["list"].append(Json::Value(Json::objectValue));
    v["big"] = Json::UInt64(18446744073709551615ULL);
    // jsoncpp keeps object members sorted by key, so "big" comes first although it was added last.
    // The line ends in one newline.
    EXPECT_EQ(JsonWriter::writeLine(v),
              "{\"big\":18446744073709551615,\"cmd\":3,\"ctl\":\"a\\u0001\\t\\\"\\\\\",\"list\":[1.25,{}],"
              "\"name\":\"\xd6\xd0\xce\xc4\"}\n");
}
