#pragma once
// The resource-update client: asks the update server for its current resource version and tells
// whether a newer one than the installed version is there, and downloads, checks and unpacks one
// package. The version fetch blocks the calling thread (main thread) for at most the connection
// and transfer time-outs; the package download runs on a thread of its own.
//
// Versions are whole numbers compared as numbers: a version file with a trailing newline, or a
// stored version above the server's, is no reason to download. A version file that cannot be
// fetched or does not hold a whole number means "no update".
//
// Whenever the check finds no newer version, and after every installed package, the storage
// folder goes to the front of the search paths, so files installed by updates are found before
// the packaged ones.
//
// A package is used only when its detached Ed25519 signature (the package address + ".sig", 64
// bytes) verifies against the update public key over the package's file name, a zero byte and
// its bytes; without a key nothing is accepted. Before any entry is written every entry is
// checked to land inside the storage folder: absolute names, ".." parts, back-slashes, links and
// special files, a name that is a file and a folder, or more bytes or entries than the limits
// below refuse the whole package. Both refusals are reported as NETWORK, like a failed download.
// Entries are unpacked aside and moved in once all of them unpacked, so a package that fails
// part-way leaves the storage folder as it was.
// Folders are created owner-only (0700), files 0600.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace engine {

// Callbacks of a package download, always on the main thread (posted through the director).
class AssetsManagerDelegateProtocol {
  public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(int errorCode) = 0;
    virtual void onProgress(int percent) = 0;
    virtual void onSuccess() = 0;
};

class AssetsManager {
  public:
    enum ErrorCode { CREATE_FILE = 0, NETWORK = 1, NO_NEW_VERSION = 2, UNCOMPRESS = 3 };

    // Stored settings (plain, in UserDefault).
    static constexpr const char* kVersionKey = "current-version-code";
    // The longest version file read; anything longer is not a version.
    static constexpr std::size_t kMaxVersionFileBytes = 64;

    AssetsManager(std::string packageUrl, std::string versionFileUrl, std::string storagePath);
    // Stops a running download (its callbacks are dropped) and waits for its thread.
    ~AssetsManager();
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
    unsigned getConnectionTimeout() const { return timeoutSeconds_; }
    void setPackageUrl(std::string url) { packageUrl_ = std::move(url); }

    // The delegate must outlive the manager or be cleared before it goes.
    void setDelegate(AssetsManagerDelegateProtocol* delegate) { delegate_ = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return delegate_; }
    // 64 hex digits; false (and no key) for anything else.
    bool setPublicKey(const std::string& hex);
    bool hasPublicKey() const { return hasKey_; }
    // Packages above this size are refused while they download.
    void setMaxPackageBytes(std::size_t bytes) { maxPackageBytes_ = bytes; }
    static constexpr std::size_t kDefaultMaxPackageBytes = 64u << 20;
    // The unpacked entries of one package may not add up to more than this.
    static constexpr std::uint64_t kMaxUnpackedBytes = 512ull << 20;
    // Nor hold more entries than this.
    static constexpr std::uint64_t kMaxEntries = 100000;

    // Starts downloading the package on its own thread: progress, then success (the package is
    // checked, unpacked and the storage folder put first) or one error. False when a download
    // is still running.
    bool downloadPackage();
    bool isDownloading() const;

    // The checks a package passes before anything of it is written (also used by the thread).
    static bool verifySignature(const std::array<unsigned char, 32>& publicKey,
                                const std::string& packageName, const std::string& package,
                                const std::string& signature);
    // Every entry of the zip in memory lands inside the storage folder; `why` names the first
    // that does not.
    static bool checkEntries(const std::string& package, std::string& why);
    // Unpacks a checked zip into `storagePath`: all entries or, on failure, none (CREATE_FILE or
    // UNCOMPRESS with `why`; the folder keeps what it held). -1 on success. An entry yielding
    // more bytes than it declares fails.
    static int unpack(const std::string& package, const std::string& storagePath, std::string& why);

    // What the download thread does with the fetched package and signature: verify, check,
    // unpack. -1 when installed; NETWORK for a refused package (no key, bad signature, bad
    // entries), else unpack's code.
    static int install(const std::array<unsigned char, 32>* publicKey, const std::string& packageName,
                       const std::string& package, const std::string& signature,
                       const std::string& storagePath, std::string& why);

    // One HTTP GET: true with the body on a 2xx answer. At most maxBytes are accepted.
    static bool httpGet(const std::string& url, std::string& body, std::size_t maxBytes,
                        unsigned timeoutSeconds, std::string& error);

  private:
    struct Job;
    void putStorageFirst();
    void finish(int errorCode);
    void joinWorker();

    std::string packageUrl_;
    std::string versionFileUrl_;
    std::string storagePath_;
    long long serverVersion_ = -1;
    unsigned timeoutSeconds_ = 5;
    AssetsManagerDelegateProtocol* delegate_ = nullptr;
    std::array<unsigned char, 32> publicKey_{};
    bool hasKey_ = false;
    std::size_t maxPackageBytes_ = kDefaultMaxPackageBytes;
    std::thread worker_;
    std::shared_ptr<Job> job_;
    // Posted callbacks hold it weakly: a callback posted for a manager that is gone is dropped.
    std::shared_ptr<AssetsManager*> alive_;
};

}  // namespace engine
