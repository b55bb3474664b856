// Texts by id from the scrambled language files.

#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Log.h"

namespace {

// Counts lines, not occurrences: a line that holds the fragment twice still adds one. Tests
// compare the result with exactly 1, so a message logged twice fails as well as one not logged.
int countLines(const engine::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

// LanguageManager is reached through getInstance, so its language and texts would outlive a test.
// Resetting before and after each test lets it start with no language chosen and leaves nothing
// behind for other suites.
class LanguageManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        files.useSearchPaths({"packaged"});
        writeTexts("CN", "主营", "网络错误", "点这里");
        writeTexts("EN", "Main camp", "Network error", "Tap here");
    }
    void TearDown() override { ResetRegistry::resetAll(); }

    // Writes the three tables of one language. Each table gets ids the other two lack (0 and 7,
    // -7, 3), so a lookup in the wrong table shows up as an empty text. Id 7 stands twice in the
    // font table to pin which one wins. The arguments are pasted into the JSON unescaped, so a
    // quote or backslash in them would break the file.
    void writeTexts(const std::string& suffix, const std::string& font, const std::string& error,
                    const std::string& guide) {
        files.writeScrambled("packaged/tables/LanguagesFont_" + suffix + ".json",
                             R"([{"ID": 0, "Value": ")" + font + R"("}, {"ID": 7, "Value": "first"},)" +
                                 R"( {"ID": 7, "Value": "second"}])");
        files.writeScrambled("packaged/tables/ErrorCode_" + suffix + ".json",
                             R"([{"ID": -7, "Value": ")" + error + R"("}])");
        files.writeScrambled("packaged/tables/TeachGuideWord_" + suffix + ".json",
                             R"([{"ID": 3, "Value": ")" + guide + R"("}])");
    }

    // gtest builds a new fixture object for each test, so each test has its own files. They are
    // still there while TearDown runs, because members are destroyed after it.
    tabletest::TableFiles files;
};

TEST_F(LanguageManagerTest, LooksTextsUpByIdInTheChosenLanguage) {
    LanguageManager* texts = LanguageManager::getInstance();
    EXPECT_EQ(texts->getLanguageType(), -1);
    EXPECT_EQ(texts->getStrByID(0), "");  // nothing loaded yet

    // Type 1 selects the files ending in _CN and type 2 those ending in _EN; one call fills all
    // three tables.
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getLanguageType(), 1);
    EXPECT_EQ(texts->getStrByID(0), "主营");
    EXPECT_EQ(texts->getStrErrorByID(-7), "网络错误");
    EXPECT_EQ(texts->getStrGuideById(3), "点这里");
    EXPECT_EQ(texts->getStrByID(7), "first");  // the first text of a repeated id

    texts->setLanguageType(2);
    EXPECT_EQ(texts->getStrByID(0), "Main camp");
    EXPECT_EQ(texts->getStrErrorByID(-7), "Network error");
    EXPECT_EQ(texts->getStrGuideById(3), "Tap here");
}

TEST_F(LanguageManagerTest, MissingIdGivesEmptyText) {
    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(12345), "");
    EXPECT_EQ(texts->getStrErrorByID(-999), "");
    EXPECT_EQ(texts->getStrGuideById(-1), "");
    EXPECT_EQ(texts->getStrErrorByID(0), "");  // ids of one table are not looked up in another
}

TEST_F(LanguageManagerTest, SameLanguageTwiceReadsTheFilesOnce) {
    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(1);
    // The files change while Chinese is already loaded. Had the second call with type 1 read them
    // again, the lookups below would give "changed".
    writeTexts("CN", "changed", "changed", "changed");
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(0), "主营");
    EXPECT_EQ(texts->getStrErrorByID(-7), "网络错误");
    EXPECT_EQ(texts->getStrGuideById(3), "点这里");

    // A change of language reads again.
    texts->setLanguageType(2);
    // The detour through type 2 is needed: a call with the current type does nothing, so type 1
    // has to become a change again before its files are read.
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(0), "changed");
}

// Each broken file is said whatever the log switch lets through, as a broken table is.
TEST_F(LanguageManagerTest, MissingOrBrokenFileLeavesOnlyThatTableEmpty) {
    // Four different faults are set up: valid JSON that is no array, JSON cut short, an empty file
    // and a file that is gone. ErrorCode_CN.json stays whole, to show that its broken neighbour
    // does not stop it from loading.
    files.writeScrambled("packaged/tables/ErrorCode_EN.json", R"({"ID": -7, "Value": "not an array"})");
    files.writeScrambled("packaged/tables/TeachGuideWord_EN.json", "[{\"ID\": 3,");
    files.writeRaw("packaged/tables/LanguagesFont_CN.json", "");
    std::filesystem::remove(files.dir("packaged") + "tables/LanguagesFont_EN.json");
    // The file above was removed without going through FileUtils, so lookups it may have cached
    // are dropped before loading.
    engine::FileUtils::getInstance()->purgeCachedEntries();

    for (int level : {1, int(eLogScene), 0}) {
        SCOPED_TRACE(level);
        // Each round starts with a new manager, so texts loaded under the previous log level
        // cannot satisfy this round's checks.
        LanguageManager::release();
        LogHelper::getInstance()->setLevel(level);
        // Made inside the loop so that a round counts just its own lines; one capture for the
        // whole loop would see 2 of each in the second round.
        engine::LogCapture log;
        LanguageManager* texts = LanguageManager::getInstance();
        texts->setLanguageType(1);
        EXPECT_EQ(countLines(log, "FAILED @ [Json] --- tables/LanguagesFont_CN.json is empty!"), 1);
        EXPECT_EQ(texts->getStrErrorByID(-7), "网络错误");
        texts->setLanguageType(2);
        // The language switch has to clear as well as load: -7 still had its Chinese text a moment
        // ago, and a failed English file must not leave it standing.
        EXPECT_EQ(texts->getStrByID(0), "");
        EXPECT_EQ(texts->getStrErrorByID(-7), "");
        EXPECT_EQ(texts->getStrGuideById(3), "");
        EXPECT_EQ(countLines(log, "FAILED @ [Json] --- tables/LanguagesFont_EN.json is not exist!"), 1);
        EXPECT_EQ(countLines(log, "FAILED @ [Json] --- tables/TeachGuideWord_EN.json cannot be parsed"), 1);
        // This file parses, so it gets past the JSON errors and is refused later, when its root
        // turns out to be an object. Hence the different wording.
        EXPECT_EQ(countLines(log, "FAILED to load texts tables/ErrorCode_EN.json: not an array"), 1);
    }
    LogHelper::end();
}

TEST_F(LanguageManagerTest, NumberedFileNames) {
    files.writeScrambled("packaged/tables/LanguagesFont_CN2.json", R"([{"ID": 1, "Value": "two"}])");
    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(1);
    LanguageManager::TextTable table;
    // The number goes between the language suffix and the extension: "LanguagesFont", _CN and 2
    // give LanguagesFont_CN2.json. The language must be set first, as it supplies the suffix. The
    // texts go into the table passed in.
    texts->LoadFontResForJosn("LanguagesFont", table, 2);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[1], "two");
}

// An id that is no number, or none an int holds, would read as 0 and claim that id first.
TEST_F(LanguageManagerTest, ElementsWithoutAnIntIdAreSkipped) {
    // Nine elements, of which seven are skipped: the bare 7, the one without an id, the id given
    // as text, and four numbers outside the int range. 2147483648 is one past the largest int and
    // -2147483649 one below the smallest, while 2147483647 itself must be kept.
    files.writeScrambled(
        "packaged/tables/LanguagesFont_CN.json",
        R"([7, {"Value": "no id"}, {"ID": "0", "Value": "id as text"},)"
        R"( {"ID": 2147483648, "Value": "past int"}, {"ID": -2147483649, "Value": "below int"},)"
        R"( {"ID": 1e20, "Value": "far past"}, {"ID": 18446744073709551615, "Value": "max"},)"
        R"( {"ID": 0, "Value": "zero"}, {"ID": 2147483647, "Value": "int max"}])");
    LanguageManager* texts = LanguageManager::getInstance();
    engine::LogCapture log;
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(0), "zero");
    EXPECT_EQ(texts->getStrByID(2147483647), "int max");
    EXPECT_TRUE(log.contains("7 element(s) without a numeric \"ID\" in the int range skipped"));
}

// Data texts carry printf-style placeholders; they are filled by a checked formatter, so a
// text whose placeholders do not match the values given never reads past them.
TEST(FormatTextTest, FillsPlaceholdersInOrderAndNeverReadsPastTheValues) {
    struct Case {
        const char* pattern;
        // An initializer_list does not own its values. They live as long as the case here because
        // each Case is brace-initialised in place; copying a Case out of this function would leave
        // args dangling.
        std::initializer_list<TextArg> args;
        const char* expected;
    };
    // Placeholders take values from left to right and %% takes none, so "%d%%" with 50 gives
    // "50%". Values left over are ignored, as in the case without placeholders.
    const Case cases[] = {
        {"Opens at main camp level %d", {5}, "Opens at main camp level 5"},
        {"Version %d.%d.%d", {1, 2, 30}, "Version 1.2.30"},
        {"Cancelling returns only %d%% of the resources",
         {50},
         "Cancelling returns only 50% of the resources"},
        {"Reviving costs %s", {"30 runes"}, "Reviving costs 30 runes"},
        {"%02d:%02d", {7, 5}, "07:05"},
        {"%5d|%-5d|%+d", {42, 42, 42}, "   42|42   |+42"},
        {"[%4s|%-4s]", {"ab", "ab"}, "[  ab|ab  ]"},
        {"%.1f%%", {12.345}, "12.3%"},
        {"%lld gold", {12345678901LL}, "12345678901 gold"},
        {"%zu items", {std::size_t{3}}, "3 items"},
        {"%x", {255}, "ff"},
        {"%d and %d", {1}, "1 and %d"},  // no value left: kept as written
        {"%s", {}, "%s"},
        {"%d", {"text"}, "text"},  // another kind: written as its own value
        {"%s", {3}, "3"},
        {"%d", {2.9}, "2"},
        {"%d", {1e300}, "1e+300"},          // no whole number: written as the real
        {"%n %q 100%", {1}, "%n %q 100%"},  // not placeholders
        {"no placeholders", {1, 2}, "no placeholders"},
        {"%99999999999d", {1}, "%99999999999d"},  // absurd widths are capped, not allocated
        {"%", {1}, "%"},
    };
    using namespace std::string_literals;
    // Kept out of the list because its pattern is a const char*, which would end at the zero byte.
    // The s suffix keeps the full length, so the byte and the d after it are really tested.
    EXPECT_EQ(LanguageManager::formatText("a%\0d"s, {1}), "a%\0d"s);  // a zero byte is no conversion
    for (const Case& c : cases)
        EXPECT_EQ(LanguageManager::formatText(c.pattern, c.args), c.expected) << c.pattern;
}

TEST_F(LanguageManagerTest, FormattedTextById) {
    files.writeScrambled("packaged/tables/LanguagesFont_CN.json",
                         R"([{"ID": 62, "Value": "主营达到%d级后开放"}])");
    LanguageManager* texts = LanguageManager::getInstance();
    // Must come after the file is rewritten, since this call is what reads it.
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByIDFormatted(62, {4}), "主营达到4级后开放");
    // Id 63 is not in the file, so there is no placeholder to fill and the value 4 leaves no
    // trace.
    EXPECT_EQ(texts->getStrByIDFormatted(63, {4}), "");
}

}  // namespace
