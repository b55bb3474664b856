/*
 * Checks the Base64 codec of CCUserdefaultBase64 against fixed texts, then the settings and
 * secrets stored through it. The codec tests call static functions and need no fixture, while the
 * SettingsTest cases start and end with a full reset. Ordinary values are written through
 * settings() and read back raw through plain(), which shows the form they are stored in. Secrets
 * go to a credential store instead, and an entry left under the same key in the plain store is
 * moved there on the first read. Restarts are imitated by destroying the singletons between a
 * write and a read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Utils/CCUserdefaultBase64.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "UtilsTestSupport.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "platform/CredentialStore.h"

namespace {

using B64 = CCUserdefaultBase64;

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// As a member, the sandbox is built before SetUp runs and outlives TearDown, so both resets happen
// while it exists.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistry::resetAll(); }
    void TearDown() override { ResetRegistry::resetAll(); }
    utilstest::Sandbox sandbox;
    // Fetches the instance on every call instead of keeping a pointer, so tests can release the
    // singleton halfway and carry on with a new one.
    CCUserdefaultBase64* settings() { return CCUserdefaultBase64::getInstance(); }
    engine::UserDefault* plain() { return engine::UserDefault::getInstance(); }
};

}  // namespace

TEST(Base64, AlphabetIsAFixedPermutation) {
    std::string alphabet = B64::kAlphabet;
    ASSERT_EQ(alphabet.size(), 64u);
    std::set<char> seen(alphabet.begin(), alphabet.end());
    EXPECT_EQ(seen.size(), 64u);
    // Letters, digits, '+' and '/' make 26 + 26 + 10 + 2 = 64 characters, so 64 distinct ones from
    // that set must use each exactly once. '=' stays free for padding.
    for (char c : alphabet) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/');
    // Stored values depend on the order: these texts must never change.
    EXPECT_EQ(B64::base64_encode(std::string("Man")), "ZVYx");
    EXPECT_EQ(B64::base64_encode(std::string("中文")), "5Soz5hqI");
    // The explicit length keeps the leading zero byte, which would otherwise end the string. The
    // 24 bits split into the indices 0, 15, 63 and 62, so both ends of the alphabet are covered.
    EXPECT_EQ(B64::base64_encode(std::string("\x00\xff\xfe", 3)), "QH/+");
}

TEST(Base64, GroupsAndPaddingByLength) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One byte gives two characters and two pads, two bytes give three and one. "M" is 0x4D, whose
    // bits split into the indices 19 and 16, written as Z and J.
    const Case cases[] = {{"", ""}, {"M", "ZJ=="}, {"Ma", "ZVT="}, {"Man", "ZVYx"}};
    for (const auto& c : cases) {
        EXPECT_EQ(B64::base64_encode(c.bytes), c.text) << c.bytes.size() << " bytes";
        EXPECT_EQ(B64::base64_decode(c.text), c.bytes);
    }
    // A null pointer gives empty text even when the length claims five bytes.
    EXPECT_EQ(B64::base64_encode(nullptr, 5), "");
}

TEST(Base64, RoundTripOfEveryLengthAndByte) {
    std::string bytes;
    for (int len = 0; len <= 300; ++len) {
        EXPECT_EQ(B64::base64_decode(B64::base64_encode(bytes)), bytes) << "length " << len;
        // In each round the string holds len bytes, so all three remainders modulo 3 occur. The
        // appended values run 11, 48, 85 and so on; as 37 is odd, the first 256 of them are all
        // different.
        bytes += static_cast<char>((len * 37 + 11) & 0xFF);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(B64::base64_decode(B64::base64_encode(all)), all);
}

TEST(Base64, DecodingStopsAtPaddingOrAForeignCharacter) {
    EXPECT_EQ(B64::base64_decode("ZVYx"
                                 "!"
                                 "ZVYx"),
              "Man");
    EXPECT_EQ(B64::base64_decode("ZVYx=ZVYx"), "Man");
    EXPECT_EQ(B64::base64_decode("ZVY"), "Ma") << "a final partial group yields its complete bytes";
    // A single character carries six bits, less than one byte, so nothing comes out.
    EXPECT_EQ(B64::base64_decode("Z"), "");
    // A line break counts as a foreign character too, so text wrapped over lines is decoded only
    // up to the first break.
    EXPECT_EQ(B64::base64_decode("ZVYx\nZVYx"), "Man");
}

TEST_F(SettingsTest, StringsAndIntegersAreStoredEncoded) {
    settings()->setStringForKey_Base64(SettingsKeys::kAccountName, "玩家one");
    settings()->setIntegerForKey_Base64(SettingsKeys::kIntroVideoSeen, 1);
    EXPECT_EQ(plain()->getStringForKey(SettingsKeys::kAccountName),
              B64::base64_encode(std::string("玩家one")));
    EXPECT_EQ(plain()->getStringForKey(SettingsKeys::kIntroVideoSeen), B64::base64_encode(std::string("1")));

    // Survives a restart of the store (written to the file).
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(settings()->getStringForKey_Base64(SettingsKeys::kAccountName), "玩家one");
    EXPECT_EQ(settings()->getIntegerForKey_Base64(SettingsKeys::kIntroVideoSeen), 1);

    EXPECT_EQ(settings()->getStringForKey_Base64("never-written"), "");
    EXPECT_EQ(settings()->getIntegerForKey_Base64("never-written", 7), 0) << "the default is not used";
    // A string default goes through the decoder like a stored value, so callers must pass it
    // already encoded.
    EXPECT_EQ(settings()->getStringForKey_Base64("never-written", B64::base64_encode(std::string("d"))), "d");

    // Parsing takes the leading digits and stops at the first other character.
    plain()->setStringForKey("digits", B64::base64_encode(std::string("12abc")));
    EXPECT_EQ(settings()->getIntegerForKey_Base64("digits"), 12);
    // A number too large for an int is clamped to the largest one instead of wrapping around.
    plain()->setStringForKey("huge", B64::base64_encode(std::string("99999999999999")));
    EXPECT_EQ(settings()->getIntegerForKey_Base64("huge"), 2147483647);
}

TEST_F(SettingsTest, PasswordLivesOnlyInProtectedStorage) {
    engine::LogCapture log;
    ASSERT_TRUE(settings()->setSecretForKey(SettingsKeys::kPassword, "hunter2-pass"));
    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "hunter2-pass");
    EXPECT_FALSE(plain()->hasKey(SettingsKeys::kPassword));
    // Flushes first, so that the file searched next holds everything the plain store has in
    // memory.
    plain()->flush();
    EXPECT_EQ(bytesOf(plain()->getFilePath()).find(B64::base64_encode(std::string("hunter2-pass"))),
              std::string::npos);

    // A fresh process finds it again through the key kept on the device.
    CCUserdefaultBase64::release();
    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "hunter2-pass");

    // After erasing, a missing secret reads as an empty string, not as an error.
    settings()->eraseSecretForKey(SettingsKeys::kPassword);
    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "");
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(SettingsTest, OldBase64PasswordIsMovedOnceAndLeavesNothingBehind) {
    engine::LogCapture log;
    // Plants the entry directly in the plain store, the way an ordinary encoded setting is kept,
    // and flushes it so that the move has to clean the file as well as the memory.
    plain()->setStringForKey(SettingsKeys::kPassword, B64::base64_encode(std::string("old-pass")));
    plain()->flush();

    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "old-pass");
    EXPECT_FALSE(plain()->hasKey(SettingsKeys::kPassword));
    EXPECT_EQ(bytesOf(plain()->getFilePath()).find(SettingsKeys::kPassword), std::string::npos)
        << "the Base64 entry is gone from the settings file";
    // Asks the credential store itself, since the read above would also succeed if the value had
    // merely been decoded and returned.
    EXPECT_EQ(settings()->credentialStore()->get(SettingsKeys::kPassword), "old-pass");

    // Later reads come from the protected store, even after a restart.
    engine::UserDefault::destroyInstance();
    // Both singletons are dropped, so the next read cannot be answered from memory.
    CCUserdefaultBase64::release();
    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "old-pass");
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("old-pass"), std::string::npos) << line;
}

TEST_F(SettingsTest, UnsavablePasswordKeepsTheOldEntryRatherThanLosingIt) {
    plain()->setStringForKey(SettingsKeys::kPassword, B64::base64_encode(std::string("old-pass")));
    // A store folder that cannot be created (its parent is a file).
    std::ofstream(sandbox.writable() + "blocker") << "x";
    // The failing store has to be in place before the first secret is read, because that read is
    // what triggers the move.
    settings()->setCredentialStore(
        std::make_unique<platform::CredentialStore>(sandbox.writable() + "blocker/sub"));
    engine::LogCapture log;
    EXPECT_EQ(settings()->getSecretForKey(SettingsKeys::kPassword), "old-pass");
    // The old entry may go only once the new store has accepted the value; otherwise the password
    // would exist nowhere.
    EXPECT_TRUE(plain()->hasKey(SettingsKeys::kPassword));
    EXPECT_FALSE(settings()->setSecretForKey(SettingsKeys::kPassword, "new-pass"));
    // The failure must be logged, but without the old or the new password in the text.
    EXPECT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("old-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("new-pass"), std::string::npos) << line;
    }
}
