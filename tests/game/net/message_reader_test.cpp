// The receive thread's one-pass reader against the full JSON reader: inside its form it builds
// exactly the same value (types included); outside it declines and the full reader decides.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <random>
#include <string>

#include "Net/MessageReader.h"
#include "Net/ZQSocket.h"

namespace {

bool fullRead(const std::string& text, Json::Value* out) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), out, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

// Equal as values and in every value's type (1 and 1u compare equal but are not the same).
void expectSame(const Json::Value& a, const Json::Value& b, const std::string& where) {
    ASSERT_EQ(a.type(), b.type()) << where;
    ASSERT_TRUE(a == b) << where;
    if (a.isObject())
        for (const std::string& name : a.getMemberNames()) expectSame(a[name], b[name], where + "." + name);
    if (a.isArray())
        for (Json::ArrayIndex i = 0; i < a.size(); ++i)
            expectSame(a[i], b[i], where + "[" + std::to_string(i) + "]");
}

}  // namespace

TEST(MessageReader, BuildsWhatTheFullReaderBuilds) {
    const char* texts[] = {
        R"({"cmd":1057,"result":0,"list":[{"uid":1000000000000,"name":"p1","text":"hi"}]})",
        " \t\r\n{ \"a\" : [ 1 , -2 , 0 , -0 , true , false , null , \"\" , { } , [ ] ] } \n",
        R"({"n":999999999999999999,"m":-999999999999999999,"z":007})",
        R"({"esc":"q\" s\/ b\\ \b\f\n\r\t end","raw":"中文 )"
        "\x01"
        R"("})",
        R"({"dup":1,"x":2,"dup":{"inner":[3]}})",
        R"([[[[[[[["deep"]]]]]]]])",
        R"("just a string")",
        "42",
        "null",
        R"({"":"empty key","k":"tab	inside"})",
    };
    for (const char* t : texts) {
        const std::string text(t);
        Json::Value fast, full;
        ASSERT_TRUE(MessageReader::readCommon(text.data(), text.size(), &fast)) << text;
        ASSERT_TRUE(fullRead(text, &full)) << text;
        expectSame(fast, full, text);
    }
}

// Outside the form the reader declines, and the message still reads as the full reader has it
// (a half-read or broken text files as null).
TEST(MessageReader, DeclinesEverythingElseAndTheFullReaderDecides) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string tooDeep = std::string(1200, '[') + std::string(1200, ']');
    const std::string texts[] = {
        R"({"f":1.5})",
        R"({"e":1e3})",
        R"({"big":1234567890123456789})",
        R"({"u":18446744073709551615})",
        R"({"s":"\u4e2d"})",
        R"({"bad":"\q"})",
        "{\"a\":1} // note",
        R"({"a":1,})",
        R"([1,])",
        R"({"a":1}xyz)",
        "\xEF\xBB\xBF{\"a\":1}",
        "",
        "   ",
        R"({"a":tru})",
        R"({"a":-})",
        R"({'a':1})",
        R"({"a":1)",
        R"({"a" 1})",
        R"({a:1})",
        R"({"a":+1})",
        deep,
        tooDeep,
    };
    for (const std::string& text : texts) {
        Json::Value fast;
        EXPECT_FALSE(MessageReader::readCommon(text.data(), text.size(), &fast)) << text.substr(0, 40);
        Json::Value full;
        if (!fullRead(text, &full)) full = Json::Value();
        expectSame(ZQSocket::parseMessage(text.data(), text.size()), full, text.substr(0, 40));
    }
}

// Mutated messages: whenever the one-pass reader accepts a text, the full reader accepts it too
// and builds the same value.
TEST(MessageReader, AcceptsOnlyWhatTheFullReaderReadsTheSame) {
    const std::string seed =
        R"({"cmd":2009,"result":0,"a":[1,-22,{"b":"c\"d","e":[true,false,null]}],"s":"x\\y","n":123456789012})";
    const std::string alphabet = "{}[]\",:\\-0123456789.eEtrufalsn \t\nabc/";
    std::mt19937 rng(7);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < edits && !text.empty(); ++k) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
            }
        }
        Json::Value fast;
        if (!MessageReader::readCommon(text.data(), text.size(), &fast)) continue;
        ++accepted;
        Json::Value full;
        ASSERT_TRUE(fullRead(text, &full)) << text;
        expectSame(fast, full, text);
    }
    EXPECT_GT(accepted, 100);  // the mutations must reach the accepting paths too
}

// Member names are kept for the life of the process: a value outlives the text it was read
// from and copies of it, and long names are copied as usual.
TEST(MessageReader, NamesOutliveTheirText) {
    const std::string longName(200, 'k');
    Json::Value kept;
    {
        std::string text = R"({"short":1,")" + longName + R"(":2,"nested":{"short":3}})";
        ASSERT_TRUE(MessageReader::readCommon(text.data(), text.size(), &kept));
        text.assign(text.size(), '#');
    }
    Json::Value copy = kept;
    kept = Json::Value();
    EXPECT_EQ(copy["short"].asInt(), 1);
    EXPECT_EQ(copy[longName].asInt(), 2);
    EXPECT_EQ(copy["nested"]["short"].asInt(), 3);
    EXPECT_EQ(copy.getMemberNames().size(), 3u);
}
