#pragma once
// The resource-update client: asks the update server for its current resource version and tells
// whether a newer one than the installed version is there. The fetch blocks the calling thread
// (main thread) for at most the connection and transfer time-outs.
//
// Versions are whole numbers compared as numbers: a version file with a trailing newline, or a
// stored version above the server's, is no reason to download. A version file that cannot be
// fetched or does not hold a whole number means "no update".
//
// Whenever the check finds no newer version, the storage folder goes to the front of the search
// paths, so files installed by earlier updates are found before the packaged ones.

#include <cstdint>
#include <string>

namespace engine {

class AssetsManager {
  public:
    // Stored settings (plain, in UserDefault).
    static constexpr const char* kVersionKey = "current-version-code";
    // The longest version file read; anything longer is not a version.
    static constexpr std::size_t kMaxVersionFileBytes = 64;

    AssetsManager(std::string packageUrl, std::string versionFileUrl, std::string storagePath);
    AssetsManager(const AssetsManager&) = delete;
    AssetsManager& operator=(const AssetsManager&) = delete;

    // Fetches the version file; true when the server's version is greater than the stored one.
    bool checkUpdate();

    // The installed version as stored ("" when none).
    std::string getVersion() const;
    // The installed version as a number: its leading digits, 0 for none.
    static long long parseStoredVersion(const std::string& text);
    // A whole number with optional surrounding white space; false for anything else.
    static bool parseServerVersion(const std::string& text, long long& out);

    // The version the last check read; -1 when it read none.
    long long getServerVersion() const { return serverVersion_; }
    const std::string& getPackageUrl() const { return packageUrl_; }
    const std::string& getVersionFileUrl() const { return versionFileUrl_; }
    const std::string& getStoragePath() const { return storagePath_; }

    void setConnectionTimeout(unsigned seconds) { timeoutSeconds_ = seconds; }

    // One HTTP GET: true with the body on a 2xx answer. At most maxBytes are accepted.
    static bool httpGet(const std::string& url, std::string& body, std::size_t maxBytes,
                        unsigned timeoutSeconds, std::string& error);

  private:
    void putStorageFirst();

    std::string packageUrl_;
    std::string versionFileUrl_;
    std::string storagePath_;
    long long serverVersion_ = -1;
    unsigned timeoutSeconds_ = 5;
};

}  // namespace engine
