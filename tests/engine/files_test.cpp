/*
 * Works on real files below the driver's writable path to check name lookup, reading and the
 * stored settings. The fixture points the shared file object at a resource root inside that path,
 * and a helper writes the files a test needs. Lookup goes through the search paths in order and
 * remembers hits, so several tests change the paths or the disk between two lookups of the same
 * name. The settings tests drop the shared store and fetch it again, which forces a fresh read
 * from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/testing/Driver.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::UserDefault;
using engine::testing::Driver;

void writeFile(const std::string& path, const std::string& text) {
    // An output stream does not create missing folders, so they are made first; folders that
    // already exist are no error.
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // test reads them. Binary mode writes them unchanged.
    std::ofstream(path, std::ios::binary) << text;
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Ends with a slash, because the tests build paths by appending to it.
        root = driver.writablePath() + "res/";
        files = FileUtils::getInstance();
        files->setResourceRoot(root);
    }
    Driver driver;
    std::string root;
    FileUtils* files = nullptr;
};

// Relative search paths are taken from the resource root, absolute ones as they are. Hero.json is
// not directly in the first folder, so the second path answers with the packaged copy before the
// downloaded one is reached. New.json falls through to the last path.
TEST_F(FilesTest, FirstSearchPathHoldingTheFileWins) {
    const std::string downloads = driver.writablePath() + "downloads/";
    writeFile(root + "1024_768/tables/Hero.json", "packaged");
    writeFile(downloads + "tables/Hero.json", "downloaded");
    writeFile(downloads + "tables/New.json", "only downloaded");
    files->setSearchPaths({"1024_768/", "1024_768/tables/", downloads, downloads + "tables"});

    EXPECT_EQ(files->getStringFromFile("Hero.json"), "packaged");
    EXPECT_EQ(files->fullPathForFilename("Hero.json"), root + "1024_768/tables/Hero.json");
    EXPECT_EQ(files->getStringFromFile("New.json"), "only downloaded");
    // The path was given without its final slash and is stored with one, so a name can be appended
    // directly.
    EXPECT_EQ(files->getSearchPaths()[3], downloads + "tables/");

    // Prepending changes the answer: the cache must not keep the old one.
    files->addSearchPath(downloads + "tables/", true);
    EXPECT_EQ(files->getStringFromFile("Hero.json"), "downloaded");
    files->setSearchPaths({"1024_768/tables/"});
    EXPECT_EQ(files->getStringFromFile("Hero.json"), "packaged");

    // A name that carries its own folder is found at the root after every search path.
    writeFile(root + "1024_768/ani/Hero/Hero.ExportJson", "{}");
    files->setSearchPaths({"1024_768/", "1024_768/ani/"});
    EXPECT_EQ(files->fullPathForFilename("1024_768/ani/Hero/Hero.ExportJson"),
              root + "1024_768/ani/Hero/Hero.ExportJson");
}

TEST_F(FilesTest, MissingFilesAndAbsolutePaths) {
    files->setSearchPaths({"1024_768/"});
    engine::LogCapture capture;
    // Starts as true so that a false result shows the call really wrote to it.
    bool ok = true;
    // An empty string alone could also be an empty file, so the flag is what tells a failure
    // apart.
    EXPECT_EQ(files->getFileData("nope.json", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(capture.contains("nope.json"));
    EXPECT_FALSE(files->isFileExist("nope.json"));

    // A file that appears later is found: misses are not cached.
    writeFile(root + "1024_768/nope.json", "{}");
    EXPECT_TRUE(files->isFileExist("nope.json"));

    const std::string abs = driver.writablePath() + "abs.bin";
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The read must return all three bytes too.
    writeFile(abs, std::string("a\0b", 3));
    EXPECT_EQ(files->fullPathForFilename(abs), abs);
    EXPECT_EQ(files->getFileData(abs, &ok), std::string("a\0b", 3));
    EXPECT_TRUE(ok);
    // A folder is not a file, whatever reading it yields.
    EXPECT_EQ(files->getFileData(driver.writablePath(), &ok), "");
    EXPECT_FALSE(ok);
}

TEST_F(FilesTest, WritablePathAndDirectories) {
    std::string w = files->getWritablePath();
    EXPECT_EQ(w.back(), '/');
    EXPECT_TRUE(files->createDirectory(w + "downloads/pic/pvr_android"));
    // The folder in between was created along with the deepest one.
    EXPECT_TRUE(files->isDirectoryExist(w + "downloads/pic"));
    writeFile(w + "downloads/x.txt", "x");
    EXPECT_TRUE(files->removeFile(w + "downloads/x.txt"));
    EXPECT_FALSE(files->isFileExist(w + "downloads/x.txt"));
}

// What has been flushed is read back from disk by a new instance. The key set after the flush
// exists in memory alone and is dropped with the old instance, so destroying the store does not
// save it.
TEST_F(FilesTest, KeyValueStoreSurvivesAReopen) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("updateUrl", "http://127.0.0.1:8080/");
    store->setIntegerForKey("current-version-code", 12);
    store->setBoolForKey("flag", true);
    store->setFloatForKey("volume", 0.5f);
    ASSERT_TRUE(store->flush());
    store->setStringForKey("unflushed", "lost");
    UserDefault::destroyInstance();

    store = UserDefault::getInstance();
    EXPECT_EQ(store->getStringForKey("updateUrl"), "http://127.0.0.1:8080/");
    EXPECT_EQ(store->getIntegerForKey("current-version-code"), 12);
    EXPECT_TRUE(store->getBoolForKey("flag"));
    EXPECT_FLOAT_EQ(store->getFloatForKey("volume"), 0.5f);
    EXPECT_EQ(store->getStringForKey("unflushed", "default"), "default");
    // A key of another type reads as the default.
    EXPECT_EQ(store->getIntegerForKey("updateUrl", -1), -1);
    EXPECT_EQ(store->getStringForKey("current-version-code", "d"), "d");
}

// Joins the file fixture with a string parameter that holds the broken file's content.
class BrokenStoreFile : public FilesTest, public ::testing::WithParamInterface<std::string> {};

// Cut text, and nesting deep enough that the JSON reader gives up by throwing.
INSTANTIATE_TEST_SUITE_P(Files, BrokenStoreFile,
                         ::testing::Values(std::string("{ not json"), std::string(5000, '[')));

// A store that cannot be read must not stop the program or be lost: its file is kept under an
// added ".bad", a message is logged and the values fall back to their defaults.
TEST_P(BrokenStoreFile, IsKeptAsideAndStoreStartsEmpty) {
    const std::string path = files->getWritablePath() + "UserDefault.json";
    writeFile(path, GetParam());
    // Drops any loaded instance, so that the next access has to read the broken file.
    UserDefault::destroyInstance();
    engine::LogCapture capture;
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("current-version-code", 3), 3);
    EXPECT_TRUE(fs::exists(path + ".bad"));
    EXPECT_TRUE(capture.contains("UserDefault"));
    store->setIntegerForKey("current-version-code", 4);
    EXPECT_TRUE(store->flush());
    UserDefault::destroyInstance();
    // Reopened once more to show that the new file can be read after the broken one was set aside.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("current-version-code"), 4);
}

}  // namespace
