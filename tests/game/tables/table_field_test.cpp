// The rules by which rows read their fields: composite ids, conversions and misses.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <climits>
#include <map>
#include <ostream>
#include <string>

#include "Tables/TableField.h"

namespace {

// One text to split, with the results it must give. c counts only when count is 3; the two-number
// cases fill it with 0, and the test does not compare it.
struct CompositeCase {
    const char* text;
    // How many numbers to ask for. The test's buffer has three slots, so a case must stay at 3 or
    // below.
    int count;
    int a, b, c;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside CompositeCase.
// Failures then show the case as "t_12_3" x2 instead of raw bytes.
void PrintTo(const CompositeCase& k, std::ostream* os) {
    *os << '"' << k.text << "\" x" << k.count;
}

class CompositeIdTest : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeIdTest, SkipsTheTagAndReadsEachNumber) {
    const CompositeCase& k = GetParam();
    // No case expects -7, so a slot that the splitter leaves unwritten cannot pass for a result.
    // For "t_7" with count 2, slot 1 must be overwritten with 0, while slot 2 must still hold -7.
    int out[3] = {-7, -7, -7};
    TableField::splitComposite(k.text, out, k.count);
    EXPECT_EQ(out[0], k.a);
    EXPECT_EQ(out[1], k.b);
    if (k.count == 3) {
        EXPECT_EQ(out[2], k.c);
    } else {
        EXPECT_EQ(out[2], -7) << "wrote past the requested numbers";
    }
}

// A bad part costs only its own slot and the later parts keep their positions: "t_x_3" gives 0 and
// 3, and "t_99999999999_1" gives 0 and 1 because the first number exceeds an int. The first part
// is dropped whatever it holds, so "12_3" gives 3 and then 0 for the absent second number.
INSTANTIATE_TEST_SUITE_P(Texts, CompositeIdTest,
                         ::testing::Values(CompositeCase{"t_12_3", 2, 12, 3, 0},       //
                                           CompositeCase{"s_4_7", 2, 4, 7, 0},         //
                                           CompositeCase{"h_3_2_15", 3, 3, 2, 15},     //
                                           CompositeCase{"t_2_1_30", 3, 2, 1, 30},     //
                                           CompositeCase{"anything_5_6", 2, 5, 6, 0},  // tag content unused
                                           CompositeCase{"t_7_3xyz", 2, 7, 3, 0},  // digits up to a non-digit
                                           CompositeCase{"t_7", 2, 7, 0, 0},       // second number missing
                                           CompositeCase{"t_7_", 2, 7, 0, 0},      // empty second number
                                           CompositeCase{"t_1_2", 3, 1, 2, 0},     // third missing
                                           CompositeCase{"t_x_3", 2, 0, 3, 0},     // not a number
                                           CompositeCase{"t__3", 2, 0, 3, 0},      // empty first number
                                           CompositeCase{"12_3", 2, 3, 0, 0},  // the first part is the tag
                                           CompositeCase{"no separator", 2, 0, 0, 0},     //
                                           CompositeCase{"", 3, 0, 0, 0},                 //
                                           CompositeCase{"t_-4_5", 2, -4, 5, 0},          // sign kept
                                           CompositeCase{"t_99999999999_1", 2, 0, 1, 0},  // out of range
                                           CompositeCase{"t_1_2_3_4", 2, 1, 2, 0}));  // extra parts ignored

// The text of a composite id ends where the JSON string ends, also when it is not the end of the
// buffer: the view passed in is all that is read.
TEST(CompositeIdTest, ReadsOnlyTheGivenText) {
    // The array runs on with "45" after the part handed over, so a splitter that looked for the
    // terminator would return 345 instead of 3.
    const char text[] = "t_12_345";
    int out[2];
    TableField::splitComposite(std::string_view(text, 6), out, 2);  // "t_12_3"
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 3);
}

// Returns the parsed value itself, so each test owns its row. The reader's result is not checked
// here; a mistake in a literal shows up as failing expectations.
Json::Value parse(const char* text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

TEST(FieldRulesTest, ConversionsAndFallbacks) {
    Json::Value row =
        parse(R"({"i": 42, "r": 3.99, "neg": -3.99, "big": 1e12, "s": "text", "b": true, "n": null,
                              "rate": 2500, "rateReal": 2500.9, "arr": [1], "one": 1, "zero": 0,
                              "id64": 9000000000, "comp": "h_5_3_20", "compNum": 5})");
    EXPECT_EQ(TableField::readInt(row, "i"), 42);
    EXPECT_EQ(TableField::readInt(row, "r"), 3);     // truncated
    EXPECT_EQ(TableField::readInt(row, "neg"), -3);  // toward zero
    // 1e12 is far above INT_MAX (2147483647); the result is 0, not a clamped or wrapped value.
    EXPECT_EQ(TableField::readInt(row, "big"), 0);   // out of range
    EXPECT_EQ(TableField::readInt(row, "s"), 0);     // text is not a number
    EXPECT_EQ(TableField::readInt(row, "missing"), 0);
    EXPECT_EQ(TableField::readInt(row, "arr"), 0);
    // 9000000000 needs more than 32 bits, so this fails if the value passes through an int on the
    // way.
    EXPECT_EQ(TableField::readInt64(row, "id64"), 9000000000LL);
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "r"), 3.99f);
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "i"), 42.0f);
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "s"), 0.0f);
    EXPECT_FLOAT_EQ(TableField::readRate(row, "rate"), 0.25f);
    // 2500.9 becomes 2500 and then 0.25. Dividing first would give 0.25009, which is outside the
    // tolerance of EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(TableField::readRate(row, "rateReal"), 0.25f);  // integer first, then / 10000
    EXPECT_EQ(TableField::readText(row, "s"), "text");
    // A number is not turned into the text "42"; a field of another type reads as empty text.
    EXPECT_EQ(TableField::readText(row, "i"), "");
    EXPECT_EQ(TableField::readText(row, "n"), "");
    EXPECT_TRUE(TableField::readBool(row, "b"));
    EXPECT_TRUE(TableField::readBool(row, "one"));
    EXPECT_FALSE(TableField::readBool(row, "zero"));
    EXPECT_FALSE(TableField::readBool(row, "s"));
    EXPECT_FALSE(TableField::readBool(row, "missing"));
    int id[3];
    TableField::readComposite(row, "comp", id, 3);
    EXPECT_EQ(id[0], 5);
    EXPECT_EQ(id[2], 20);
    // The array still holds 5, 3 and 20 from the read above, so the zeros below prove that a
    // failed read writes all three slots.
    TableField::readComposite(row, "compNum", id, 3);  // not text: all 0
    EXPECT_EQ(id[0], 0);
    EXPECT_EQ(id[1], 0);
    EXPECT_EQ(id[2], 0);
}

TEST(FieldRulesTest, NumbersPastTheirRangeReadAsZeroAndAreCounted) {
    // The values sit around the limits: 1e39 and -1e300 fit a double but not a float, 3.0e38 still
    // fits a float, 2147483648 is INT_MAX + 1, -2147483648 is exactly INT_MIN, and
    // 18446744073709551615 is the unsigned 64-bit maximum.
    Json::Value row = parse(R"({"huge": 1e39, "tiny": -1e300, "max": 3.0e38, "int": 2147483648,
                              "intMin": -2147483648, "id64": 18446744073709551615})");
    TableField::beginMissCount();
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "huge"), 0.0f);
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "tiny"), 0.0f);
    EXPECT_FLOAT_EQ(TableField::readFloat(row, "max"), 3.0e38f);
    EXPECT_EQ(TableField::readInt(row, "int"), 0);
    EXPECT_EQ(TableField::readInt(row, "intMin"), INT_MIN);
    EXPECT_EQ(TableField::readInt64(row, "id64"), 0);
    TableField::Misses misses = TableField::endMissCount();
    // The whole map is compared, so "max" and "intMin", which are in range, must not appear in it.
    EXPECT_EQ(misses.outOfRange,
              (std::map<std::string, int>{{"huge", 1}, {"tiny", 1}, {"int", 1}, {"id64", 1}}));
    EXPECT_TRUE(misses.wrongType.empty());
}

// JsonCpp looks up members by name only in objects and null values, so the readers have to handle
// the array, number and string before any lookup.
TEST(FieldRulesTest, RowsThatAreNotObjectsReadAsEmpty) {
    for (const char* text : {"[1, 2]", "7", "\"s\"", "null"}) {
        Json::Value row = parse(text);
        EXPECT_EQ(TableField::readInt(row, "ID"), 0) << text;
        EXPECT_EQ(TableField::readText(row, "ID"), "") << text;
    }
}

TEST(FieldRulesTest, MissesAreCountedOnlyWhileCounting) {
    Json::Value row = parse(R"({"a": "x", "opt": 1})");
    TableField::readInt(row, "before");
    TableField::beginMissCount();
    TableField::readInt(row, "gone");
    // A second read of the same absent key, through another reader, adds to the same entry and
    // makes it 2.
    TableField::readText(row, "gone");
    TableField::readInt(row, "a");
    // The optional reader accepts an absent key, so "optional" must not show up among the misses.
    TableField::readOptionalText(row, "optional");
    TableField::Misses misses = TableField::endMissCount();
    // The size is checked before the lookups with [], because std::map's operator[] would insert
    // an absent key and change it.
    EXPECT_EQ(misses.missing.size(), 1u);
    EXPECT_EQ(misses.missing["gone"], 2);
    EXPECT_EQ(misses.wrongType["a"], 1);
    EXPECT_EQ(misses.missing.count("before"), 0u);
    EXPECT_EQ(misses.missing.count("optional"), 0u);
}

}  // namespace
