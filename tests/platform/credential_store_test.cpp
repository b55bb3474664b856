/*
 * Runs the credential store against real files in a temporary directory. Values put through one
 * instance must be readable through another, the key and store files must be private and hold no
 * readable text, and damage to either must show as an absent value with a reason. The two helpers
 * read raw bytes and permission bits from disk, so the files are judged directly and not just
 * through the store's own answers. Each test makes its own directory, so no stored data passes
 * between tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "platform/CredentialStore.h"

using platform::CredentialStore;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    // A failed stat gives 07777, which the 0777 mask below can't produce, so a missing file never
    // compares equal to 0600.
    if (::stat(path.c_str(), &st) != 0) return 07777;
    return st.st_mode & 0777;
}

}  // namespace

TEST(CredentialStore, SecretsSurviveANewInstanceAndCanBeErased) {
    TempDir dir;
    {
        CredentialStore store(dir.path());
        EXPECT_FALSE(store.get("Tbngcrfqbxheu").has_value());
        ASSERT_TRUE(store.put("Tbngcrfqbxheu", "s3cret-pass")) << store.lastError();
        // The length 8 counts the leading NUL, six letters and 0xff. Without it the string would
        // stop at the NUL and be empty.
        ASSERT_TRUE(store.put("other", std::string("\0binary\xff", 8)));
        ASSERT_TRUE(store.put("Tbngcrfqbxheu", "new-pass"));
    }
    // The first instance has been destroyed by now, so these values have to come from disk.
    CredentialStore again(dir.path());
    EXPECT_EQ(again.get("Tbngcrfqbxheu"), "new-pass");
    EXPECT_EQ(again.get("other"), std::string("\0binary\xff", 8));
    EXPECT_TRUE(again.erase("Tbngcrfqbxheu"));
    EXPECT_FALSE(again.get("Tbngcrfqbxheu").has_value());
    EXPECT_EQ(again.get("other"), std::string("\0binary\xff", 8));
}

TEST(CredentialStore, FilesAreOwnerOnlyAndHoldNoClearText) {
    TempDir dir;
    CredentialStore store(dir.path());
    ASSERT_TRUE(store.put("Tbngcrfqbxheu", "clear-text-password"));
    EXPECT_EQ(modeOf(store.keyPath()), 0600u);
    EXPECT_EQ(modeOf(store.storePath()), 0600u);
    std::string bytes = readAll(store.storePath());
    EXPECT_EQ(bytes.find("clear-text-password"), std::string::npos);
    EXPECT_EQ(bytes.find("Tbngcrfqbxheu"), std::string::npos) << "names are encrypted too";
    EXPECT_EQ(readAll(store.keyPath()).size(), 32u);
}

TEST(CredentialStore, LooseModesAreTightenedWhenRead) {
    TempDir dir;
    CredentialStore store(dir.path());
    ASSERT_TRUE(store.put("k", "v"));
    ::chmod(store.keyPath().c_str(), 0644);
    ::chmod(store.storePath().c_str(), 0666);
    // This read must come before the mode checks, because it is the read that has to tighten the
    // files.
    EXPECT_EQ(store.get("k"), "v");
    EXPECT_EQ(modeOf(store.keyPath()), 0600u);
    EXPECT_EQ(modeOf(store.storePath()), 0600u);
}

TEST(CredentialStore, DamagedFilesReadAsAbsentWithAReasonAndCanBeWrittenAgain) {
    struct Case {
        const char* what;
        void (*damage)(const CredentialStore&);
    };
    const Case cases[] = {
        {"flipped byte in the store",
         [](const CredentialStore& s) {
             std::string b = readAll(s.storePath());
             // Flipping the lowest bit of the last byte keeps the length, so the damage shows in
             // the content alone.
             b[b.size() - 1] ^= 1;
             std::ofstream(s.storePath(), std::ios::binary | std::ios::trunc) << b;
         }},
        {"truncated store",
         [](const CredentialStore& s) { std::ofstream(s.storePath(), std::ios::trunc) << "GC"; }},
        {"key of another device",
         [](const CredentialStore& s) {
             // 32 characters is the proper key length, so this case is about a wrong key and not a
             // wrong size.
             std::ofstream(s.keyPath(), std::ios::trunc) << std::string(32, 'x');
         }},
        {"short key", [](const CredentialStore& s) { std::ofstream(s.keyPath(), std::ios::trunc) << "abc"; }},
        {"key removed", [](const CredentialStore& s) { std::remove(s.keyPath().c_str()); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CredentialStore store(dir.path());
        ASSERT_TRUE(store.put("k", "v"));
        c.damage(store);
        EXPECT_FALSE(store.get("k").has_value()) << c.what;
        EXPECT_FALSE(store.lastError().empty()) << c.what;
        // Saving again starts a readable store.
        ASSERT_TRUE(store.put("k", "w")) << c.what << ": " << store.lastError();
        EXPECT_EQ(store.get("k"), "w") << c.what;
        EXPECT_EQ(modeOf(store.keyPath()), 0600u) << c.what;
    }
}
