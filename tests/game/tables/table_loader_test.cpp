// Loading one table file: search-path order, scrambling, broken files and reloads.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "TableTestSupport.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableRegistry.h"
#include "Utils/ResetRegistry.h"
#include "engine/Log.h"

namespace {

using tabletest::TableFiles;

// Gives each test its own table files and clears the shared state afterwards. The tables behind
// getInstance() outlive a test, so without the reset one test's rows could reach the next.
class TableLoaderTest : public ::testing::Test {
  protected:
    // Runs before the files member is destroyed, because GoogleTest calls TearDown ahead of the
    // fixture's destructor.
    void TearDown() override { ResetRegistry::resetAll(); }
    TableFiles files;
};

// Both folders hold ID 36 with different numbers, so the value read back tells which file was
// used: 10 from "packaged", 99 from "downloads".
TEST_F(TableLoaderTest, FirstSearchPathHoldingTheFileWins) {
    files.writeScrambled("packaged/tables/constant.json", R"([{"ID": 36, "Numerical": 10}])");
    files.writeScrambled("downloads/tables/constant.json", R"([{"ID": 36, "Numerical": 99}])");
    TableConstant* table = TableConstant::getInstance();

    files.useSearchPaths({"packaged", "downloads"});
    ASSERT_TRUE(table->LoadTableFromJsonFile());
    EXPECT_EQ(table->getNumById(36), 10);

    files.useSearchPaths({"downloads", "packaged"});
    ASSERT_TRUE(table->LoadTableFromJsonFile());
    EXPECT_EQ(table->getNumById(36), 99);
    // One row after two loads: the second load replaced the first, and the files of the two
    // folders are not merged.
    EXPECT_EQ(table->getRowCount(), 1u);
}

// Nothing is written to "packaged", so the search has to go on past the first folder instead of
// failing there.
TEST_F(TableLoaderTest, FileOnlyInALaterFolderIsFound) {
    files.writeScrambled("downloads/tables/constant.json", R"([{"ID": 5, "Numerical": 7}])");
    files.useSearchPaths({"packaged", "downloads"});
    ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
    EXPECT_EQ(TableConstant::getInstance()->getNumById(5), 7);
}

// The buffer is exactly the scrambled text, with no terminator; AddressSanitizer reports any read
// past its end.
TEST_F(TableLoaderTest, BufferWithoutTerminatorParsesWithinItsLength) {
    std::string text = R"([{"ID": 1, "Numerical": 2}, {"ID": 3, "Numerical": 45678}])";
    pXorCoding(text);
    // A heap block of exactly the text's size. Passing text.data() would hide an overrun, since a
    // std::string keeps a terminator after its characters.
    auto buffer = std::make_unique<char[]>(text.size());
    std::memcpy(buffer.get(), text.data(), text.size());

    TableConstant table;
    ASSERT_TRUE(table.loadFromScrambledBuffer(buffer.get(), text.size(), "constant.json"));
    EXPECT_EQ(table.getRowCount(), 2u);
    // 45678 is the last number in the text, so reading it whole shows that parsing did not stop
    // short of the length either.
    EXPECT_EQ(table.getNumById(3), 45678);
}

// One way to spoil the table file. With plain null no file is written and scramble has no effect.
struct BrokenCase {
    // Also used as the suffix of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* plain;  // nullptr: no file at all
    bool scramble;
};

// Prints the name alone; the plain text can be 5000 brackets long.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Nesting deeper than the JSON reader's limit makes it throw rather than report.
const std::string kDeeplyNested(5000, '[');

// TableLoaderTest is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BrokenTableFileTest : public TableLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

// Loads a good file, spoils it and loads again. Starting from one row is what gives the later
// count of 0 a meaning: the failed load must drop the old rows, not keep them.
TEST_P(BrokenTableFileTest, LeavesTheTableEmptyLogsFailedAndReportsFalse) {
    const BrokenCase& c = GetParam();
    files.writeScrambled("packaged/tables/HeroDetailInfo.json", R"([{"heroId": "h_1_1_1"}])");
    files.useSearchPaths({"packaged"});
    TableHeroDetail* table = TableHeroDetail::getInstance();
    ASSERT_TRUE(table->LoadTableFromJsonFile());
    ASSERT_EQ(table->getRowCount(), 1u);

    // The missing case points the search at a folder without files; the good file stays on disk
    // but is no longer reached.
    if (c.plain == nullptr)
        files.useSearchPaths({"elsewhere"});
    else if (c.scramble)
        files.writeScrambled("packaged/tables/HeroDetailInfo.json", c.plain);
    else
        files.writeRaw("packaged/tables/HeroDetailInfo.json", c.plain);
    engine::FileUtils::getInstance()->purgeCachedEntries();

    // The capture starts after the good load, so the FAILED line can only come from the second
    // one.
    engine::LogCapture log;
    EXPECT_FALSE(table->LoadTableFromJsonFile());
    EXPECT_EQ(table->getRowCount(), 0u);
    EXPECT_EQ(table->getTableItem(1, 1, 1), nullptr);
    bool named = false;
    // Both words must be in the same line. Two separate searches could be satisfied by two
    // unrelated messages.
    for (const std::string& line : log.lines())
        if (line.find("FAILED") != std::string::npos && line.find("HeroDetailInfo.json") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << "no FAILED line naming the file";
}

// "object" and "number" are valid JSON and fail because the top level is not an array.
// "not_scrambled" holds a valid array, but unscrambling plain text ruins it. The bracket string
// has static storage, so the pointer kept in its case stays valid.
INSTANTIATE_TEST_SUITE_P(Files, BrokenTableFileTest,
                         ::testing::Values(BrokenCase{"missing", nullptr, true},
                                           BrokenCase{"empty", "", true},
                                           BrokenCase{"truncated", R"([{"heroId": "h_1_1_1")", true},
                                           BrokenCase{"object", R"({"heroId": "h_1_1_1"})", true},
                                           BrokenCase{"number", "42", true},
                                           BrokenCase{"deeply_nested", kDeeplyNested.c_str(), true},
                                           BrokenCase{"not_scrambled", R"([{"heroId": "h_1_1_1"}])", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableLoaderTest, NullFileNameReportsFalse) {
    engine::LogCapture log;
    EXPECT_FALSE(TableConstant::getInstance()->LoadTableFromJsonFile(nullptr));
    EXPECT_TRUE(log.contains("FAILED"));
}

// Uses one table keyed by a plain ID and one keyed by a composite id, and reloads both with fewer
// rows, so a leftover row would be seen in either.
TEST_F(TableLoaderTest, ReloadReplacesEveryRow) {
    files.useSearchPaths({"packaged"});
    files.writeScrambled(
        "packaged/tables/constant.json",
        R"([{"ID": 1, "Numerical": 1}, {"ID": 2, "Numerical": 2}, {"ID": 3, "Numerical": 3}])");
    files.writeScrambled("packaged/tables/HeroDetailInfo.json",
                         R"([{"heroId": "h_1_1_1", "hp": 10}, {"heroId": "h_1_1_2", "hp": 20}])");
    ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
    ASSERT_TRUE(TableHeroDetail::getInstance()->LoadTableFromJsonFile());

    files.writeScrambled("packaged/tables/constant.json", R"([{"ID": 4, "Numerical": 40}])");
    files.writeScrambled("packaged/tables/HeroDetailInfo.json", R"([{"heroId": "h_1_1_1", "hp": 11}])");
    ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
    ASSERT_TRUE(TableHeroDetail::getInstance()->LoadTableFromJsonFile());

    TableConstant* constants = TableConstant::getInstance();
    EXPECT_EQ(constants->getRowCount(), 1u);
    // getNumById gives 0 for an unknown ID. ID 1 held 1 before, so 0 means that the row is gone.
    EXPECT_EQ(constants->getNumById(1), 0);
    EXPECT_EQ(constants->getNumById(4), 40);
    TableHeroDetail* heroes = TableHeroDetail::getInstance();
    ASSERT_EQ(heroes->getRowCount(), 1u);
    EXPECT_EQ(heroes->getTableItem(1, 1, 1)->hp, 11);
    EXPECT_EQ(heroes->getTableItem(1, 1, 2), nullptr);
}

// A stray number or string in the array is no row: it is skipped and counted, and never stands in
// for the row of key 0 that a last-wins table holds.
TEST_F(TableLoaderTest, ElementsThatAreNotObjectsAreSkippedAndCounted) {
    Json::Value rows;
    Json::Reader().parse(R"([7, "text", null, [1, 2], {"heroId": "h_2_3_4", "hp": "many"}])", rows);
    TableHeroDetail heroes;
    engine::LogCapture log;
    // The outer check turns an exception into a test failure; the inner one requires true, since
    // skipped elements do not make the load fail.
    EXPECT_NO_THROW(EXPECT_TRUE(heroes.loadFromJson(rows)));
    EXPECT_EQ(heroes.getRowCount(), 1u);
    ASSERT_NE(heroes.getTableItem(2, 3, 4), nullptr);
    EXPECT_EQ(heroes.getTableItem(2, 3, 4)->hp, 0);
    // Read as a row, a number or string would yield 0 for each part of the id and so appear under
    // (0, 0, 0).
    EXPECT_EQ(heroes.getTableItem(0, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("4 element(s) that are not objects skipped"));

    // Here 0 is a real key. Were 3 or "0" taken as a row, it would read as ID 0 with Numerical 0
    // and, coming later, replace the 5.
    Json::Reader().parse(R"([{"ID": 0, "Numerical": 5}, 3, "0", {"ID": 1, "Numerical": 6}])", rows);
    TableConstant constants;
    EXPECT_TRUE(constants.loadFromJson(rows));
    EXPECT_EQ(constants.getRowCount(), 2u);
    EXPECT_EQ(constants.getNumById(0), 5);
    EXPECT_EQ(constants.getNumById(1), 6);
    EXPECT_TRUE(log.contains("2 element(s) that are not objects skipped"));
}

TEST_F(TableLoaderTest, MissingKeysAreSummarisedOncePerKey) {
    files.useSearchPaths({"packaged"});
    // IDs 1 and 2 lack "Numerical", which makes one line with a count of 2; ID 3 has it as text
    // and is counted separately as a wrong type.
    files.writeScrambled("packaged/tables/constant.json",
                         R"([{"ID": 1}, {"ID": 2}, {"ID": 3, "Numerical": "x"}])");
    engine::LogCapture log;
    ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
    EXPECT_TRUE(log.contains("missing keys \"Numerical\" in 2 row(s)"));
    EXPECT_TRUE(log.contains("keys of a wrong type \"Numerical\" in 1 row(s)"));
}

}  // namespace
