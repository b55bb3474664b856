/*
 * Feeds host settings to the parser and loader and checks both the values that come out and the
 * errors for bad input. A result carries a config and an error text: good input is checked for its
 * settings and defaults, bad input for a message that names the source and the faulty setting. The
 * last test covers the process-wide current configuration, which has to be cleared before and
 * after use because it outlives a single test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/HostConfig.h"

using platform::HostConfig;

namespace {

// GAME_SOURCE_DIR must expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::string kDevFile = GAME_SOURCE_DIR "/tools/devserver/dev-host.json";

// Builds the smallest document that parses: the key and the login server, with everything else
// left to defaults. The key is pasted in without JSON escaping, so it must not contain quotes or
// backslashes.
std::string withKey(const std::string& key) {
    return R"({"scrambleKey": ")" + key + R"(", "loginServer": {"host": "127.0.0.1", "port": 9000}})";
}

}  // namespace

TEST(HostConfig, DevelopmentFileLoadsEverySetting) {
    auto r = HostConfig::load(kDevFile);
    ASSERT_TRUE(r.ok()) << r.error;
    const HostConfig& c = r.config;
    EXPECT_TRUE(HostConfig::isValidScrambleKey(c.scrambleKey));
    EXPECT_EQ(c.loginServer.host, "127.0.0.1");
    EXPECT_EQ(c.loginServer.port, 9000);
    EXPECT_EQ(c.updateServer.port, 8080);
    EXPECT_EQ(c.updateServer.path, "/update");
    EXPECT_EQ(c.loginCheckUrl, "http://127.0.0.1:8080/login_check");
    EXPECT_EQ(c.plugins.appKey, "dev-app-key");
    EXPECT_EQ(c.plugins.analyticsAppId, "dev-analytics-id");
    EXPECT_FALSE(c.outerNetwork);
    EXPECT_EQ(c.sourcePath, kDevFile);
}

TEST(HostConfig, OptionalSettingsTakeDefaults) {
    auto r = HostConfig::parse(withKey("38kemubcrdlsbqgbcnnchcrnbsdhuus"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.updateServer.port, 8080);
    EXPECT_EQ(r.config.updateServer.path, "/update");
    EXPECT_EQ(r.config.loginCheckUrl, "");
    EXPECT_FALSE(r.config.outerNetwork);
}

TEST(HostConfig, BrokenFilesGiveAClearErrorNamingTheProblem) {
    struct Case {
        std::string text;
        std::string expected;  // a fragment of the error
    };
    // Each key case breaks one part of the rule: 31 characters, made of two digits and then
    // lower-case letters. The port cases cover text, a fraction and numbers out of range: 70000 is
    // above 65535, and 18446744073709551615 is 2^64 - 1, which would become 65535 if it were cut
    // to 16 bits before the range check.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"scrambleKey\": ", "not valid JSON"},
        {"[1, 2]", "must hold a JSON object"},
        {std::string(5000, '['), "not valid JSON"},  // the parser throws past its nesting limit
        {R"({"loginServer": {"host": "h", "port": 1}})", "\"scrambleKey\" is missing"},
        {withKey("38kemubcrdlsbqgbcnnchcrnbsdhuu"), "\"scrambleKey\" must be 31"},    // 30 chars
        {withKey("38kemubcrdlsbqgbcnnchcrnbsdhuusx"), "\"scrambleKey\" must be 31"},  // 32 chars
        {withKey("3akemubcrdlsbqgbcnnchcrnbsdhuus"), "\"scrambleKey\" must be 31"},   // one digit
        {withKey("38Kemubcrdlsbqgbcnnchcrnbsdhuus"), "\"scrambleKey\" must be 31"},   // upper case
        {withKey("389emubcrdlsbqgbcnnchcrnbsdhuus"), "\"scrambleKey\" must be 31"},   // three digits
        {R"({"scrambleKey": 38})", "\"scrambleKey\" must be a text"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus"})", "\"loginServer\" is missing"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": "9000"}})",
         "\"loginServer.port\" must be a port"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 70000}})",
         "\"loginServer.port\" must be a port"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 18446744073709551615}})",
         "\"loginServer.port\" must be a port"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 9000.5}})",
         "\"loginServer.port\" must be a port"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 1},
             "updateServer": {"port": -9223372036854775808}})",
         "\"updateServer.port\" must be a port"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"port": 9000}})",
         "\"loginServer.host\" is missing"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 1},
             "outerNetwork": "yes"})",
         "\"outerNetwork\" must be true or false"},
        {R"({"scrambleKey": "38kemubcrdlsbqgbcnnchcrnbsdhuus", "loginServer": {"host": "h", "port": 1},
             "plugins": []})",
         "\"plugins\" must be an object"},
    };
    for (const auto& c : cases) {
        // The second argument is the name that the error has to quote, as load does with a real
        // path.
        auto r = HostConfig::parse(c.text, "test.json");
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.text << "\n  gave: " << r.error;
        EXPECT_NE(r.error.find("test.json"), std::string::npos) << r.error;
        EXPECT_TRUE(r.config.scrambleKey.empty()) << "a refused file leaves no half-read settings";
    }
}

TEST(HostConfig, MissingFileIsAnErrorNotACrash) {
    auto r = HostConfig::load("/nonexistent/host.json");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("/nonexistent/host.json"), std::string::npos);
}

TEST(HostConfig, CurrentConfigurationStaysValidWhenReplaced) {
    // The current configuration is shared by the whole process, so an earlier test may have left
    // one behind.
    HostConfig::clearCurrent();
    EXPECT_FALSE(HostConfig::hasCurrent());
    EXPECT_EQ(HostConfig::current().scrambleKey, "");

    // Two digits and 29 letters make the required 31 characters.
    auto a = HostConfig::parse(withKey("11aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    auto b = HostConfig::parse(withKey("22bbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
    ASSERT_TRUE(a.ok() && b.ok());
    HostConfig::setCurrent(a.config);
    // This is a reference and not a copy, so setCurrent must neither overwrite nor free the old
    // object. If it did, the check on held below would read the new key or dead memory.
    const HostConfig& held = HostConfig::current();
    HostConfig::setCurrent(b.config);
    // Another thread may still read the configuration it took before the switch.
    EXPECT_EQ(held.scrambleKey, "11aaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(HostConfig::current().scrambleKey, "22bbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Leaves no configuration behind for tests that run later in the same process.
    HostConfig::clearCurrent();
}
