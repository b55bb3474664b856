// The resource update against the development update endpoint: packages fetched one version at
// a time, the counter and percent labels, the table reload, the notice, refused packages, the
// retry, and downloaded files found first, also after a restart.

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableRegistry.h"
#include "UpdateFixture.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Views/LoginScene/SplashScene.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "platform/HostConfig.h"

namespace update_test {
namespace {

// The packaged constant table with row 1 changed, scrambled as the client reads tables.
std::string downloadedConstantTable() {
    // Taken from the packaged table, so the rest of the rows stay valid and the value of row 1
    // tells which copy was loaded: 3600 for the packaged one, 4242 for the download.
    std::string text = readFile(std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/constant.json");
    const std::string row = R"({"ID": 1, "Numerical": 3600})";
    const size_t at = text.find(row);
    // If the row is ever written differently in the table, the text stays as it is and the checks
    // for 4242 fail.
    if (at != std::string::npos) text.replace(at, row.size(), R"({"ID": 1, "Numerical": 4242})");
    // Scrambling comes last, since the search above needs the plain text.
    pXorCoding(text);
    return text;
}

int loadPercent(int step) {
    // Steps 0 and 1 both show 0; from then on each step adds 5, so step 2 gives 5 and step 21
    // gives (21 - 1) * 5 = 100.
    return step == 0 ? 0 : (step - 1) * 5;
}

TEST_F(UpdateTest, ThreeVersionsBehindFetchesEachInOrderReloadsTheTablesAndFindsDownloadsFirstAfterARestart) {
    buildPackage(4, {{"four.txt", "4"}});
    // Version 5 brings a constant table that version 6 must overwrite. Were the packages unpacked
    // in another order, "stale" would remain and the value check below would fail.
    buildPackage(5, {{"five.txt", "5"}, {"tables/constant.json", "stale"}});
    buildPackage(6, {{"tables/constant.json", downloadedConstantTable()}});
    endpoint->setVersion(6);
    // With 3 stored and 6 announced, versions 4, 5 and 6 are due.
    storeVersion(3);

    // The whole road: the splash finds the update due and the login scene runs the layer.
    boot();
    ASSERT_TRUE(stepUntil([&] { return login() && login()->updateLayer; }));
    UpdateLayer* layer = login()->updateLayer;
    EXPECT_EQ(layer->getName(), kUpdateLayerName);
    EXPECT_EQ(layer->getParent(), login());

    std::vector<std::string> counters;
    std::vector<std::string> versions;
    std::vector<std::string> loadPercents;
    // Serves as both the wait condition and the sampler. Counters and versions are kept only when
    // they change, so their lists do not depend on how many frames a download takes; the load
    // percentages are kept on every call, because there the number of frames is itself under test.
    auto record = [&] {
        const std::string counter = layer->getCounterLabel()->getString();
        if (layer->getCounterLabel()->isVisible() && (counters.empty() || counters.back() != counter))
            counters.push_back(counter);
        // Stored versions are sampled along the way, since the final value alone would not show
        // that 4 and 5 were each recorded before the next package.
        if (versions.empty() || versions.back() != storedVersion()) versions.push_back(storedVersion());
        // The frame that posts the notice is left out here and its label is read once after the
        // loop, so the last step is counted exactly once.
        if (layer->getLoadStep() > 0 && !layer->hasPostedFinish())
            loadPercents.push_back(layer->getPercentLabel()->getString());
        return login()->finishCount > 0;
    };
    ASSERT_TRUE(stepUntil(record)) << ::testing::PrintToString(endpoint->requests());
    loadPercents.push_back(layer->getPercentLabel()->getString());

    // A package's signature is asked for right after the package, and the next version only after
    // both.
    EXPECT_EQ(endpoint->packageRequests(),
              (std::vector<std::string>{"data4.zip", "data4.zip.sig", "data5.zip", "data5.zip.sig",
                                        "data6.zip", "data6.zip.sig"}));
    EXPECT_EQ(counters, (std::vector<std::string>{"(1/3)", "(2/3)", "(3/3)"}));
    EXPECT_EQ(versions, (std::vector<std::string>{"3", "4", "5", "6"}));
    EXPECT_EQ(UpdateLayer::totalPackages(), 3);

    // One frame per load step, 0 %, 0 %, 5 %, ... up to 100 % at step 21.
    std::vector<std::string> expected;
    // Runs from step 0 to step 21, so 22 labels are expected, with 0% twice at the start.
    for (int step = 0; step <= kUpdateLastLoadStep; ++step)
        expected.push_back(std::to_string(loadPercent(step)) + "%");
    EXPECT_EQ(loadPercents, expected);
    EXPECT_EQ(layer->getCaptionFrame(), kUpdateCaptionLoading);
    EXPECT_FLOAT_EQ(layer->getProgressTimer()->getPercentage(), 100);

    // Posted once; the stand-in stopped observing and hid the layer.
    driver->step(30);
    EXPECT_EQ(login()->finishCount, 1);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount(kUpdateFinishNotice), 0);

    // Downloads come first, and the reloaded table is the downloaded one.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getSearchPaths().front(), downloads());
    EXPECT_EQ(files->fullPathForFilename("tables/constant.json"), downloads() + "tables/constant.json");
    EXPECT_EQ(files->fullPathForFilename("four.txt"), downloads() + "four.txt");
    // Shows that the tables were loaded again after the packages were unpacked and that the lookup
    // chose the download.
    EXPECT_EQ(TableConstant::getInstance()->getNumById(1), 4242);
    struct stat st {};
    ASSERT_EQ(::stat(downloads().c_str(), &st), 0);
    // The mask keeps the permission bits only; 0700 means that no other user can read or enter the
    // folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A restart with nothing due: the splash's check puts the downloads first again, and its
    // table loading reads the downloaded table.
    restart();
    // The restart must empty the tables first, otherwise the 4242 below could be left over from
    // the run before.
    EXPECT_EQ(TableConstant::getInstance()->getRowCount(), 0u);
    boot();
    driver->step();
    // restart() destroys the driver and makes a new one, so the engine object is fetched again
    // instead of using the old pointer.
    files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getSearchPaths().front(), downloads());
    EXPECT_EQ(files->fullPathForFilename("tables/constant.json"), downloads() + "tables/constant.json");
    ASSERT_TRUE(stepUntil([] { return TableConstant::getInstance()->getRowCount() > 0; }));
    EXPECT_EQ(TableConstant::getInstance()->getNumById(1), 4242);
    EXPECT_FALSE(UserManager::getInstance()->getNeedUpdate());
}

TEST_F(UpdateTest, EqualVersionPostsTheNoticeInTheFirstFrame) {
    // A newer package lies ready but is not announced, so the test also shows that the version
    // number decides, not the files present.
    buildPackage(6, {{"six.txt", "6"}});
    endpoint->setVersion(5);
    storeVersion(5);
    LoginWithUpdate* scene = runLogin();
    // Checked straight after runLogin(), before the test steps any frame itself.
    EXPECT_EQ(scene->finishCount, 1);
    EXPECT_FALSE(scene->updateLayer->isDownloading());
    EXPECT_FALSE(scene->updateLayer->getCounterLabel()->isVisible());
    // More frames than the 22 load steps need at one a frame, so a load started by mistake would
    // have ended and posted again.
    driver->step(25);
    EXPECT_EQ(scene->finishCount, 1);
    EXPECT_TRUE(endpoint->packageRequests().empty());
    EXPECT_EQ(storedVersion(), "5");
    // Even with nothing new the downloads come first.
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().front(), downloads());
}

TEST_F(UpdateTest, AnUpdateGoneBeforeTheLayerAsksStillLoadsTheTablesAndTextsBeforeTheNotice) {
    endpoint->setVersion(4);
    storeVersion(3);
    boot();
    // One frame lets the splash read version 4 and mark the update as due; the login scene must
    // not have asked yet when the version drops.
    driver->step();
    ASSERT_TRUE(UserManager::getInstance()->getNeedUpdate());
    // The server's version drops back between the splash's check and the layer's.
    endpoint->setVersion(3);
    // Stays -1 if the notice never comes, which no row count can be.
    int rowsAtNotice = -1;
    ASSERT_TRUE(stepUntil([&] {
        if (!login() || login()->finishCount == 0) return false;
        // Read inside the wait, when the notice is first seen. Read later, tables loaded after the
        // notice would pass as well.
        rowsAtNotice = static_cast<int>(TableConstant::getInstance()->getRowCount());
        return true;
    }));
    EXPECT_TRUE(endpoint->packageRequests().empty());
    EXPECT_GT(rowsAtNotice, 0);
    // Goes through the whole registry, so a table left out of this path is named by its class.
    for (const auto& entry : TableRegistry::entries())
        EXPECT_GT(entry.table()->getRowCount(), 0u) << entry.className;
    EXPECT_EQ(LanguageManager::getInstance()->getLanguageType(), 1);
    EXPECT_FALSE(LanguageManager::getInstance()->getStrByID(26).empty());
}

// Writes a zip whose entries are (name, content, is-link) in order.
void writeZip(const std::string& path,
              const std::vector<std::tuple<std::string, std::string, bool>>& entries) {
    // The asserts here return from writeZip() only; a caller goes on even when the archive was not
    // written.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content, link] : entries) {
        // The entry's bytes stay alive in `entries` until the archive is written.
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        // On Unix the file mode sits in the upper 16 bits of an entry's external attributes, hence
        // the shift by 16. A link is an entry with the S_IFLNK type whose content is the link's
        // target.
        const zip_uint32_t mode = link ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

TEST_F(UpdateTest, RefusedPackagesShowNetErrorAndUnpackNothing) {
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    // The steps capture by reference and run after SetUp() in the loop, so packagePath() and `dir`
    // give the new case's folder each time. The hand-made archives put a good a.txt before the bad
    // entry, so unpacking entry by entry until the bad one would leave a file behind and fail the
    // check.
    const std::vector<Case> cases = {
        {"bad signature",
         [&] {
             buildPackage(4, {{"a.txt", "a"}});
             std::string sig = readFile(packagePath(4) + ".sig");
             // Flips one bit and keeps the length, so the signature has to fail on its value and
             // not on its size.
             sig[10] ^= 1;
             writeFile(packagePath(4) + ".sig", sig);
         }},
        {"signed with another key",
         [&] {
             buildPackage(4, {{"a.txt", "a"}});
             writeFile(dir + "/other.key", std::string(64, '7'));
             signPackage(4, dir + "/other.key");
         }},
        {"signature of another version",
         [&] {
             buildPackage(5, {{"a.txt", "a"}});
             // Package and signature still belong together and only their version number changes,
             // so accepting them would mean the version is not part of what is signed.
             fs::rename(packagePath(5), packagePath(4));
             fs::rename(packagePath(5) + ".sig", packagePath(4) + ".sig");
         }},
        {"no signature",
         [&] {
             buildPackage(4, {{"a.txt", "a"}}), fs::remove(packagePath(4) + ".sig");
         }},
        {"../ entry",
         [&] {
             writeZip(packagePath(4), {{"a.txt", "a", false}, {"../escape.txt", "x", false}}), signPackage(4);
         }},
        {"nested ../ entry",
         [&] {
             writeZip(packagePath(4), {{"a.txt", "a", false}, {"tables/../../escape.txt", "x", false}}),
                 signPackage(4);
         }},
        {"absolute entry",
         [&] {
             writeZip(packagePath(4), {{"a.txt", "a", false}, {dir + "/escape.txt", "x", false}}),
                 signPackage(4);
         }},
        {"link entry",
         [&] {
             writeZip(packagePath(4), {{"a.txt", "a", false}, {"link", dir, true}}), signPackage(4);
         }},
        {"not a zip", [&] { writeFile(packagePath(4), "not a zip"), signPackage(4); }},
        {"no update key configured",
         [&] {
             buildPackage(4, {{"a.txt", "a"}});
             // The package is properly signed. With no key to check it against it must still be
             // refused, not let through unchecked; useConfig() is called again because SetUp() has
             // already applied the settings.
             config.updateSigningPublicKey.clear();
             useConfig();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp() once, so each case takes that down and builds
        // its own folder, endpoint and engine. The last SetUp() is matched by the framework's own
        // TearDown().
        TearDown();
        SetUp();
        c.serve();
        endpoint->setVersion(4);
        storeVersion(3);
        LoginWithUpdate* scene = runLogin();
        UpdateLayer* layer = scene->updateLayer;
        ASSERT_TRUE(stepUntil([&] { return layer->getRetryButton()->getParent()->isVisible(); }));
        // A few more frames show that the error state stays and no load follows it.
        driver->step(5);
        EXPECT_EQ(layer->getPercentLabel()->getString(), "Net error!");
        EXPECT_EQ(layer->getCounterLabel()->getString(), "(1/1)");
        EXPECT_EQ(storedVersion(), "3");
        EXPECT_EQ(scene->finishCount, 0);
        EXPECT_TRUE(downloadedFiles().empty()) << ::testing::PrintToString(downloadedFiles());
        // Downloads go to writable/downloads/, so "../escape.txt" and "tables/../../escape.txt"
        // would both land here; the absolute entry would land in `dir`, checked next.
        EXPECT_FALSE(fs::exists(writable + "escape.txt"));
        EXPECT_FALSE(fs::exists(dir + "/escape.txt"));
        // A refused package must not put the downloads folder in front of the packaged resources.
        EXPECT_NE(engine::FileUtils::getInstance()->getSearchPaths().front(), downloads());
    }
}

TEST_F(UpdateTest, RetryAfterNetErrorFetchesTheSameVersionAndKeepsTheTotal) {
    // Version 5 is announced while no package exists yet, so the first request fails.
    endpoint->setVersion(5);
    storeVersion(3);
    LoginWithUpdate* scene = runLogin();
    UpdateLayer* layer = scene->updateLayer;
    engine::MenuItem* retry = layer->getRetryButton();
    EXPECT_FALSE(retry->getParent()->isVisible());
    ASSERT_TRUE(stepUntil([&] { return retry->getParent()->isVisible(); }));
    EXPECT_EQ(layer->getPercentLabel()->getString(), "Net error!");
    EXPECT_EQ(layer->getCounterLabel()->getString(), "(1/2)");
    EXPECT_EQ(storedVersion(), "3");

    // The packages appear; the player taps the retry button.
    buildPackage(4, {{"four.txt", "4"}});
    buildPackage(5, {{"five.txt", "5"}});
    // The button's position is relative to its parent, while the tap takes a point on the screen.
    const engine::Vec2 centre = retry->getParent()->convertToWorldSpace(retry->getPosition());
    driver->tap(centre);
    EXPECT_FALSE(retry->getParent()->isVisible());
    // The retry repeats step 1 of 2; it neither skips version 4 nor counts the total afresh.
    EXPECT_EQ(layer->getCounterLabel()->getString(), "(1/2)");
    // Starts with the counter already seen, so counters.back() is valid on the first call.
    std::vector<std::string> counters{"(1/2)"};
    ASSERT_TRUE(stepUntil([&] {
        const std::string c = layer->getCounterLabel()->getString();
        if (counters.back() != c) counters.push_back(c);
        return scene->finishCount > 0;
    }));
    EXPECT_EQ(counters, (std::vector<std::string>{"(1/2)", "(2/2)"}));
    // data4.zip stands twice, for the failed try and the retry. Its signature stands once, because
    // the failed try ended before asking for it.
    EXPECT_EQ(
        endpoint->packageRequests(),
        (std::vector<std::string>{"data4.zip", "data4.zip", "data4.zip.sig", "data5.zip", "data5.zip.sig"}));
    EXPECT_EQ(storedVersion(), "5");
    EXPECT_EQ(scene->finishCount, 1);
}

TEST_F(UpdateTest, VersionsPastTheRangeOfIntAskForTheNextPackageAndCountRight) {
    // Written by hand because setVersion() takes an int and this number does not fit one.
    writeFile(root + "/version.txt", "2147483650\n");
    // The largest 32-bit int. The next version is 2147483648, which would wrap to a negative
    // number in an int, and 2147483650 - 2147483647 gives the total of 3.
    storeVersion(2147483647);
    LoginWithUpdate* scene = runLogin();
    UpdateLayer* layer = scene->updateLayer;
    EXPECT_EQ(layer->getCounterLabel()->getString(), "(1/3)");
    // No package exists for that version, so the layer ends in the error state and the stored
    // version stays.
    ASSERT_TRUE(stepUntil([&] { return layer->getRetryButton()->getParent()->isVisible(); }));
    ASSERT_FALSE(endpoint->packageRequests().empty());
    EXPECT_EQ(endpoint->packageRequests().front(), "data2147483648.zip");
    EXPECT_EQ(storedVersion(), "2147483647");
}

TEST_F(UpdateTest, LeavingTheScreenDuringADownloadDropsItsCallbacks) {
    buildPackage(4, {{"four.txt", std::string(200000, 'x')}});
    endpoint->setVersion(4);
    storeVersion(3);
    LoginWithUpdate* scene = runLogin();
    // Makes sure the removal below happens during the download; without it the test could pass
    // with nothing running.
    ASSERT_TRUE(scene->updateLayer->getAssetsManager()->isDownloading());
    // The layer goes with its manager while the thread may still run; nothing calls back into it.
    scene->removeChild(scene->updateLayer, true);
    // The removal may have freed the layer, so the scene's pointer to it is cleared before more
    // frames run.
    scene->updateLayer = nullptr;
    driver->step(30);
    EXPECT_EQ(scene->finishCount, 0);
}

TEST(UpdatePackageEntries, NamesThatLeaveTheFolderAreRefused) {
    struct Case {
        std::string name;
        bool ok;
    };
    // A name is judged part by part between slashes: a part that is "..", "." or empty is refused,
    // as are a leading slash and backslashes. "..hidden" passes because it only begins with two
    // dots, and "pics/" because one slash at the end marks a folder. "a/.." is refused although it
    // would lead back to the folder itself.
    const std::vector<Case> cases = {
        {"a.txt", true},        {"tables/Boss.json", true},
        {"pics/", true},        {"..hidden", true},
        {"../a", false},        {"a/../../b", false},
        {"a/..", false},        {"..", false},
        {"/etc/passwd", false}, {"a//b", false},
        {"./a", false},         {"a\\..\\..\\b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char templ[] = "/tmp/update-entries-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        const std::string path = std::string(templ) + "/p.zip";
        // The names are written just as given. One that ends in a slash gets no content, as a
        // folder has none.
        writeZip(path, {{c.name, c.name.back() == '/' ? "" : "x", false}});
        std::string why;
        EXPECT_EQ(engine::AssetsManager::checkEntries(readFile(path), why), c.ok) << why;
        fs::remove_all(templ);
    }
}

// The bytes of a zip of (name, content) entries; `deflate` compresses them.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate = false) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_close() gives up the archive's hold on the source. This extra reference keeps the
    // finished bytes readable afterwards and is released by the zip_source_free() at the end.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    zip_error_fini(&err);
    for (const auto& [name, content] : entries) {
        const zip_int64_t index =
            name.back() == '/'
                ? zip_dir_add(z, name.c_str(), ZIP_FL_ENC_RAW)
                : zip_file_add(z, name.c_str(), zip_source_buffer(z, content.data(), content.size(), 0),
                               ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << name;
        // Stored entries keep their content readable in the archive, which lets patched() find and
        // change it; deflated ones do not.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0);
    }
    // The archive is written into `out` here, while the content in `entries` is still alive.
    EXPECT_EQ(zip_close(z), 0);
    zip_stat_t st;
    std::string bytes;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        // Cut to the number of bytes really read. A failed read returns -1, which the max turns
        // into 0, so the result is then empty.
        bytes.resize(
            static_cast<std::size_t>(std::max<zip_int64_t>(0, zip_source_read(out, bytes.data(), st.size))));
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}

// Replaces every `from` in the archive's bytes (its entry names, its stored contents) by `to`.
std::string patched(std::string zip, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` cannot loop for
    // ever. Both must have the same length, because the name lengths, sizes and offsets in the
    // headers are not adjusted; the checksums stay as they were too.
    for (size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + to.size()))
        zip.replace(at, from.size(), to);
    return zip;
}

// Sets the uncompressed size both headers of every entry declare.
std::string declaringSize(std::string zip, std::uint32_t size) {
    auto put = [&](size_t at) {
        // Zip numbers are stored lowest byte first: a size of 10 becomes the bytes 0a 00 00 00.
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    // The uncompressed size lies 22 bytes into an entry's local header and 24 bytes into its
    // record in the central directory. Both are changed, so the two agree and the mismatch appears
    // only when the data is unpacked. The headers are found by their signature, so the data must
    // not contain those four bytes.
    for (size_t at = zip.find("PK\3\4"); at != std::string::npos; at = zip.find("PK\3\4", at + 4))
        put(at + 22);
    for (size_t at = zip.find("PK\1\2"); at != std::string::npos; at = zip.find("PK\1\2", at + 4))
        put(at + 24);
    return zip;
}

TEST(UpdatePackageEntries, NamesThatCollideOrHideAreRefused) {
    struct Case {
        const char* what;
        std::string package;
    };
    // The double name is patched in afterwards, since libzip refuses to add the same name twice.
    // File and folder clashes are tried in both orders, so the check cannot rely on which comes
    // first. In the NUL case code that stops at the zero byte reads "a.txt" and misses the
    // "/../../x" behind it.
    const std::vector<Case> cases = {
        {"a file twice", patched(zipOf({{"a.txt", "1"}, {"b.txt", "2"}}), "b.txt", "a.txt")},
        {"a file, then a folder of that name", zipOf({{"a", "1"}, {"a/b", "2"}})},
        {"a folder, then a file of that name", zipOf({{"a/b", "2"}, {"a", "1"}})},
        {"a folder entry and a file of that name", zipOf({{"a/", ""}, {"a", "1"}})},
        {"the unpacker's own folder", zipOf({{".unpack-abc123/x", "1"}})},
        {"a NUL in the name", patched(zipOf({{"a.txt\x01/../../x", "1"}}), "\x01", std::string(1, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(engine::AssetsManager::checkEntries(c.package, why));
        // A refusal has to give its reason as well.
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    // The counterpart that must pass: a folder entry followed by a file in it is no clash, and
    // "ab" merely starts with the same letter as "a".
    EXPECT_TRUE(engine::AssetsManager::checkEntries(zipOf({{"a/", ""}, {"a/b", "1"}, {"ab", "2"}}), why))
        << why;
}

// What a folder holds: relative path -> content ("/" for a folder).
std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out[fs::relative(e.path(), folder).string()] = e.is_directory() ? "/" : readFile(e.path().string());
    return out;
}

// Works on a folder alone, without engine or server. The folder starts with one file and one
// subfolder, so that packages have something to replace and to collide with.
class UpdateUnpack : public ::testing::Test {
  protected:
    void SetUp() override {
        char templ[] = "/tmp/update-unpack-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        storage = dir + "/downloads/";
        writeFile(storage + "old.txt", "old");
        writeFile(storage + "tables/keep.json", "{}");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
    std::string storage;
};

TEST_F(UpdateUnpack, APackageThatFailsPartWayLeavesTheFolderAsItWas) {
    const std::string big(5000, 'z');
    struct Case {
        const char* what;
        std::string package;
        int code;
    };
    // Each package has a fault that shows only while unpacking. The damaged text keeps its length
    // but no longer matches its checksum, and it comes last, after old.txt has been read. The
    // second declares 10 bytes and unpacks to 5000. In the last two, `tables` is already a folder
    // and old.txt already a file, so the new entry cannot take its place.
    const std::vector<Case> cases = {
        {"the last entry's data is damaged",
         patched(zipOf({{"old.txt", "new"}, {"fresh/a.txt", "a"}, {"b.txt", "DAMAGED"}}), "DAMAGED",
                 "DAMAGEd"),
         engine::AssetsManager::UNCOMPRESS},
        {"an entry unpacks to more than it declares", declaringSize(zipOf({{"fresh/a.txt", big}}, true), 10),
         engine::AssetsManager::UNCOMPRESS},
        {"a file where a folder is", zipOf({{"old.txt", "new"}, {"tables", "x"}}),
         engine::AssetsManager::CREATE_FILE},
        {"a folder where a file is", zipOf({{"fresh/a.txt", "a"}, {"old.txt/x", "x"}}),
         engine::AssetsManager::CREATE_FILE},
    };
    // Taken once for all cases: each must leave the folder as it was, so the next starts from the
    // same state.
    const auto before = contentsOf(storage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(engine::AssetsManager::unpack(c.package, storage, why), c.code);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(contentsOf(storage), before);
    }
}

TEST_F(UpdateUnpack, AGoodPackageReplacesFilesAndLeavesNothingElse) {
    // Left by an unpack that the end of the process cut off.
    writeFile(storage + ".unpack-Ab12Cd/0", "half");
    std::string why;
    // The result -1 stands for success; the failures above return one of the error codes instead.
    ASSERT_EQ(
        engine::AssetsManager::unpack(
            zipOf({{"old.txt", "new"}, {"tables/keep.json", "[1]"}, {"pics/", ""}, {"a/b/c.txt", "c"}}, true),
            storage, why),
        -1)
        << why;
    const std::map<std::string, std::string> expected = {
        {"old.txt", "new"}, {"tables", "/"}, {"tables/keep.json", "[1]"}, {"pics", "/"},
        {"a", "/"},         {"a/b", "/"},    {"a/b/c.txt", "c"},
    };
    // Comparing the whole listing also catches working files that the unpacking leaves behind.
    EXPECT_EQ(contentsOf(storage), expected);
}

TEST(UpdateSigningKey, HostSettingMustBeAnEd25519Key) {
    // Ends inside the opened quotes of the key's value, so each use adds a value and the closing
    // quote and brace.
    const std::string base = R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus",
                                 "loginServer": {"host": "127.0.0.1", "port": 9000}, "updateSigningPublicKey": ")";
    // An Ed25519 public key is 32 bytes, written as 64 hexadecimal digits.
    EXPECT_TRUE(platform::HostConfig::parse(base + std::string(64, 'a') + "\"}").ok());
    // An empty value is accepted and means that no key is set; packages are then refused when they
    // arrive, not when the settings are read.
    EXPECT_TRUE(platform::HostConfig::parse(base + "\"}").ok());
    // One digit short, the right length with a letter that is no hexadecimal digit, and one digit
    // long.
    for (const std::string& bad : {std::string(63, 'a'), std::string(64, 'g'), std::string(65, '0')}) {
        const auto result = platform::HostConfig::parse(base + bad + "\"}");
        EXPECT_FALSE(result.ok()) << bad;
        // The message has to name the setting, so that whoever edits the file knows which value to
        // change.
        EXPECT_NE(result.error.find("updateSigningPublicKey"), std::string::npos);
    }
    engine::AssetsManager manager("http://127.0.0.1:1/data1.zip", "http://127.0.0.1:1/version.txt",
                                  "/tmp/x/");
    EXPECT_FALSE(manager.setPublicKey(std::string(64, 'z')));
    // A key that is turned down must not leave the manager believing it has one.
    EXPECT_FALSE(manager.hasPublicKey());
    // Upper-case digits are accepted as well.
    EXPECT_TRUE(manager.setPublicKey(std::string(64, 'A')));
}

}  // namespace
}  // namespace update_test
