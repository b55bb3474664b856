// Texts by id from the scrambled language files.

#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "Utils/LanguageManager.h"

namespace {

class LanguageManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LanguageManager::release();
        files.useSearchPaths({"packaged"});
        writeTexts("CN", "主营", "网络错误", "点这里");
        writeTexts("EN", "Main camp", "Network error", "Tap here");
    }
    void TearDown() override { LanguageManager::release(); }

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

    tabletest::TableFiles files;
};

TEST_F(LanguageManagerTest, LooksTextsUpByIdInTheChosenLanguage) {
    LanguageManager* texts = LanguageManager::getInstance();
    EXPECT_EQ(texts->getLanguageType(), -1);
    EXPECT_EQ(texts->getStrByID(0), "");  // nothing loaded yet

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
    writeTexts("CN", "changed", "changed", "changed");
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(0), "主营");
    EXPECT_EQ(texts->getStrErrorByID(-7), "网络错误");
    EXPECT_EQ(texts->getStrGuideById(3), "点这里");

    // A change of language reads again.
    texts->setLanguageType(2);
    texts->setLanguageType(1);
    EXPECT_EQ(texts->getStrByID(0), "changed");
}

TEST_F(LanguageManagerTest, MissingOrBrokenFileLeavesOnlyThatTableEmpty) {
    files.writeScrambled("packaged/tables/ErrorCode_EN.json", R"({"ID": -7, "Value": "not an array"})");
    files.writeScrambled("packaged/tables/TeachGuideWord_EN.json", "[{\"ID\": 3,");
    std::filesystem::remove(files.dir("packaged") + "tables/LanguagesFont_EN.json");
    engine::FileUtils::getInstance()->purgeCachedEntries();

    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(1);
    texts->setLanguageType(2);
    EXPECT_EQ(texts->getStrByID(0), "");
    EXPECT_EQ(texts->getStrErrorByID(-7), "");
    EXPECT_EQ(texts->getStrGuideById(3), "");
}

TEST_F(LanguageManagerTest, NumberedFileNames) {
    files.writeScrambled("packaged/tables/LanguagesFont_CN2.json", R"([{"ID": 1, "Value": "two"}])");
    LanguageManager* texts = LanguageManager::getInstance();
    texts->setLanguageType(1);
    LanguageManager::TextTable table;
    texts->LoadFontResForJosn("LanguagesFont", table, 2);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[1], "two");
}

}  // namespace
