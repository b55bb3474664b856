/*
 * Exercises charset conversion, the XOR scrambling of data and the JSON file loader that builds on
 * it. The scrambling key comes from the current HostConfig, so tests that scramble make the
 * development configuration current first. The loader tests also need a Sandbox, which points the
 * search path at a temporary folder that they fill with scrambled or plain files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Utils/GlobalHelpers.h"
#include "UtilsTestSupport.h"
#include "engine/Log.h"

namespace {

const std::string kChinese = "中文测试";                            // UTF-8
// Two bytes for each of the four characters, so cutting the output at an odd size would split one.
const std::string kChineseGb = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";  // the same in GB2312

// Takes a copy because pXorCoding works in place, which leaves the caller's text for comparison.
// XOR undoes itself, so the same call both scrambles and restores.
std::string scrambled(std::string text) {
    pXorCoding(text);
    return text;
}

}  // namespace

TEST(Charsets, ChineseRoundTripsThroughGb2312) {
    EXPECT_EQ(gUtf8ToGb2312(kChinese), kChineseGb);
    EXPECT_EQ(gGb2312ToUtf8(kChineseGb), kChinese);
    EXPECT_EQ(gUtf8ToGb2312("abc 123"), "abc 123");
}

TEST(Charsets, ConversionStopsAtACharacterGb2312Lacks) {
    std::string text = "中文\xF0\x9F\x98\x80后面";  // an emoji between two words
    // The result holds the two characters before the emoji; the convertible words after it are
    // dropped too.
    EXPECT_EQ(gUtf8ToGb2312(text), "\xD6\xD0\xCE\xC4");

    char out[32];
    // Filled with a non-zero byte so that the zeros checked below can only come from the call.
    std::memset(out, 'x', sizeof out);
    int written = gCode_convert("utf-8", "gb2312", text.data(), text.size(), out, sizeof out);
    EXPECT_EQ(written, 4);
    EXPECT_EQ(std::string(out, 4), "\xD6\xD0\xCE\xC4");
    for (size_t i = 4; i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << "byte " << i << " is zero-filled";
}

TEST(Charsets, NeverWritesPastTheOutput) {
    std::string text = kChinese + kChinese + kChinese;
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    char* out = buffer + 4;  // 5 bytes of output with guards on both sides
    // Two characters take 4 of the 5 bytes. The fifth could hold just half of the next character,
    // so it stays zero.
    int written = gCode_convert("utf-8", "gb2312", text.data(), text.size(), out, 5);
    EXPECT_EQ(written, 4) << "only whole characters, and the last byte stays a terminator";
    EXPECT_EQ(std::string(out, 4), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(out[4], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buffer[i], '#');
    // The output covers indexes 4 to 8, so the rear guard starts at 9.
    for (size_t i = 9; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
}

TEST(Charsets, UnknownCharsetConvertsNothing) {
    char in[] = "abc";
    char out[8];
    std::memset(out, 'x', sizeof out);
    // A failed conversion returns -1, distinct from a count of 0 bytes, and still clears the
    // output buffer.
    EXPECT_EQ(gCode_convert("utf-8", "no-such-charset", in, 3, out, sizeof out), -1);
    for (char c : out) EXPECT_EQ(c, 0);
}

TEST(Scrambling, TwiceGivesTheInputBackAndAMissingKeyChangesNothing) {
    utilstest::useDevHostConfig();
    // Copied so that the key stays available for the checks whatever happens to the current
    // configuration.
    const std::string key = platform::HostConfig::current().scrambleKey;
    std::string data = "{\"ID\": 1, \"Value\": \"中文\"} and more than one key length of bytes";
    std::string once = scrambled(data);
    EXPECT_NE(once, data);
    EXPECT_EQ(static_cast<char>(once[0] ^ data[0]), key[0]);
    EXPECT_EQ(static_cast<char>(once[31] ^ data[31]), key[0]) << "the key repeats every 31 bytes";
    EXPECT_EQ(scrambled(once), data);

    // Without a current configuration there is no key, and the text must come back as it went in.
    // The second call checks that repeating this makes no difference.
    platform::HostConfig::clearCurrent();
    engine::LogCapture log;
    EXPECT_EQ(scrambled(data), data);
    EXPECT_EQ(scrambled(data), data);
    utilstest::useDevHostConfig();
}

// Every length around the key's period and the wide runs, under two keys: a new key is used at once.
TEST(Scrambling, EachByteTakesTheKeyByteOfItsPositionUnderAChangedKeyToo) {
    utilstest::useDevHostConfig();
    platform::HostConfig other = platform::HostConfig::current();
    other.scrambleKey = "42" + std::string(29, 'q');
    // One odd byte among the equal ones makes a key read from a wrong offset show up in the
    // result.
    other.scrambleKey[5] = 'z';
    const platform::HostConfig dev = platform::HostConfig::current();
    for (const platform::HostConfig& chosen : {dev, other}) {
        platform::HostConfig::setCurrent(chosen);
        const std::string& key = chosen.scrambleKey;
        // The key has 31 bytes, so 30 to 32 surround one period, 247 to 249 surround eight (248),
        // and 496 is sixteen.
        for (size_t length : {1u, 30u, 31u, 32u, 247u, 248u, 249u, 496u, 500u, 1000u}) {
            std::string data(length, '\0');
            // Varied bytes, wrapping past 255: index 0 holds 3, index 36 holds 255 and index 37
            // holds 6.
            for (size_t i = 0; i < length; ++i) data[i] = static_cast<char>(i * 7 + 3);
            std::string expected = data;
            for (size_t i = 0; i < length; ++i)
                expected[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
            EXPECT_EQ(scrambled(data), expected) << "key " << key << ", length " << length;
        }
    }
    utilstest::useDevHostConfig();
}

TEST(JsonFiles, ScrambledTablesAndThePlainBattleConfig) {
    utilstest::Sandbox sandbox;
    utilstest::useDevHostConfig();
    // The key must be current before this line, since scrambled() uses it while the file is being
    // written.
    sandbox.writeData("tables/constant.json", scrambled(R"([{"ID": 177, "Numerical": 5}])"));
    sandbox.writeData("script/battleConfig.json", R"({"heroes": [1, 2]})");
    sandbox.writeData("script/other.json", R"({"plain": true})");

    // With no folder argument the name is looked up under tables/, where the file was written
    // above.
    Json::Value table = gLoadJsonFile("constant.json");
    ASSERT_TRUE(table.isArray());
    EXPECT_EQ(table[0]["Numerical"].asInt(), 5);

    Json::Value battle = gLoadJsonFile("battleConfig.json", "script/");
    ASSERT_TRUE(battle.isObject());
    EXPECT_EQ(battle["heroes"].size(), 2u);

    // Valid plain JSON turns into noise when XORed with the key, so the parse fails and the result
    // is null.
    EXPECT_TRUE(gLoadJsonFile("other.json", "script/").isNull()) << "every other name is unscrambled first";
}

TEST(JsonFiles, ReadOnlyFilesLoad) {
    utilstest::Sandbox sandbox;
    utilstest::useDevHostConfig();
    std::string path = sandbox.writeData("tables/readonly.json", scrambled("[1, 2, 3]"));
    // Loading must not ask for write access, which mode 0444 denies to an ordinary user.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(gLoadJsonFile("readonly.json").size(), 3u);
}

TEST(JsonFiles, MissingEmptyAndBrokenFilesGiveNull) {
    utilstest::Sandbox sandbox;
    utilstest::useDevHostConfig();
    sandbox.writeData("tables/empty.json", "");
    sandbox.writeData("tables/broken.json", scrambled("[1, 2"));
    // Nesting past the parser's limit makes jsoncpp throw; a downloaded file must not end the game.
    sandbox.writeData("tables/deep.json", scrambled(std::string(5000, '[')));
    engine::LogCapture log;
    EXPECT_TRUE(gLoadJsonFile(nullptr).isNull());
    EXPECT_TRUE(gLoadJsonFile("absent.json").isNull());
    EXPECT_TRUE(gLoadJsonFile("empty.json").isNull());
    EXPECT_TRUE(gLoadJsonFile("broken.json").isNull());
    EXPECT_TRUE(gLoadJsonFile("deep.json").isNull());
    EXPECT_TRUE(log.contains("absent.json"));
    EXPECT_TRUE(log.contains("broken.json"));
    EXPECT_TRUE(log.contains("deep.json"));
}
