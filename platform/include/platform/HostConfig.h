#pragma once
// Deployment settings handed to the host as a JSON file: server addresses, plug-in keys, the
// scramble key of the wire and the data files, the update signing key. Nothing of it is
// compiled in; the repository carries only the development file tools/devserver/dev-host.json.

#include <string>
#include <string_view>

namespace platform {

struct ServerAddress {
    std::string host;
    int port = 0;
};

struct UpdateServer {
    std::string host;
    int port = 8080;
    std::string path = "/update";
};

struct PluginKeys {
    std::string appKey;
    std::string appSecret;
    std::string privateKey;
    std::string analyticsAppId;
};

struct HostConfigResult;

struct HostConfig {
    static constexpr size_t kScrambleKeyLength = 31;
    static constexpr size_t kSigningKeyHexLength = 64;

    std::string scrambleKey;    // "scrambleKey": two digits then 29 lower-case letters
    ServerAddress loginServer;  // "loginServer": {"host", "port"}
    UpdateServer updateServer;  // "updateServer": {"host", "port", "path"}
    std::string loginCheckUrl;  // "loginCheckUrl"
    PluginKeys plugins;         // "plugins": {"appKey", "appSecret", "privateKey", "analyticsAppId"}
    // "updateSigningPublicKey": the Ed25519 key update packages are signed with, 64 hex digits.
    // Empty: no package is accepted (the client then never installs an update).
    std::string updateSigningPublicKey;
    bool outerNetwork = false;  // "outerNetwork": analytics calls are made only when set
    bool pluginBuild = true;    // "pluginBuild": login, payment and push go through the plug-ins
    std::string sourcePath;     // the file it was read from ("" when parsed from text)

    // A missing file, broken JSON, a wrong type or a missing required key gives a result with
    // ok() false and a message naming the file and the key.
    static HostConfigResult load(const std::string& path);
    static HostConfigResult parse(std::string_view jsonText, const std::string& sourceName = "<text>");

    static bool isValidScrambleKey(std::string_view key);
    static bool isValidSigningKey(std::string_view key);

    // The process-wide configuration read by the connection and the data-file scrambler. Before
    // setCurrent it is an empty configuration (hasCurrent() false, no scramble key). References
    // stay valid for the whole process: a replaced configuration is kept alive.
    static const HostConfig& current();
    static bool hasCurrent();
    static void setCurrent(const HostConfig& config);
    static void clearCurrent();
};

struct HostConfigResult {
    HostConfig config;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

}  // namespace platform
