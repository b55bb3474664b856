/*
 * Keeps a storage folder up to date from a signed zip package fetched over HTTP. A version check
 * compares the number in a server file with the stored one; when nothing newer is due, or the
 * check fails, the storage folder just goes to the front of the search paths. A download runs on a
 * worker thread, which fetches package and signature into memory, verifies, inspects the entry
 * list, unpacks aside and renames the files into place. The worker uses copies of the settings and
 * posts results to the main thread, where they are dropped once the manager is gone. Installing
 * steps return -1 for success.
 */
#include "engine/AssetsManager.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace engine {
namespace {

// Where writeBody puts an answer. `overflow` is kept apart because curl reports a refused chunk as
// a plain write error, which would hide the real reason from fetch.
struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool overflow = false;
};

// curl hands over an answer in several chunks, so the limit is tested against what is already
// held, before appending. With a limit of 1024 and 1000 bytes held, a chunk of 24 is taken and one
// of 25 ends the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->maxBytes) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

// The main thread and the worker can both be first to need curl, and global setup may not run
// twice at once in every curl build, hence call_once.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one cancellable request. `cancel` is borrowed and must outlive the transfer;
// `lastPercent` starts at -1 so that 0 percent is reported as well.
struct Transfer {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int)> progress;
    int lastPercent = -1;
};

int onTransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel && t->cancel->load()) return 1;  // aborts the transfer
    // `total` is 0 as long as the length of the answer is unknown; the test avoids a division by
    // zero, and no progress is reported then.
    if (t->progress && total > 0) {
        // The division rounds down: 1999 of 2000 bytes give 99, so 100 means that everything
        // announced has arrived.
        const int percent = static_cast<int>(std::min<curl_off_t>(100, now * 100 / total));
        // curl calls this many times a second at times, also when nothing moved; passing on
        // changes alone keeps the main thread's queue short.
        if (percent != t->lastPercent) {
            t->lastPercent = percent;
            t->progress(percent);
        }
    }
    return 0;
}

// One HTTP GET. With a transfer it may be cancelled and reports progress; it then has no overall
// time limit but gives up when nothing arrives for `timeoutSeconds`.
bool fetch(const std::string& url, std::string& body, std::size_t maxBytes, unsigned timeoutSeconds,
           std::string& error, Transfer* transfer) {
    initCurlOnce();
    // writeBody appends, so old content would count against the limit and end up in front of the
    // answer. After a failure the string may hold part of an answer.
    body.clear();
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "no HTTP client";
        return false;
    }
    Sink sink{&body, maxBytes};
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Plain web addresses only: a stored address cannot turn the check into a file read.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Stops curl from using signals for its timeouts, which does not work well in a program with
    // several threads; downloads run on the worker.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
    if (transfer) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeoutSeconds));
        // curl leaves the progress callback off by default. Without this line neither progress nor
        // cancelling would work, as both depend on onTransferInfo.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
    } else {
        // A limit for the whole request, connecting included: with a timeout of 10 seconds,
        // connecting may take 10 and everything together 20.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds * 2));
    }
    // Without this a 404 page would count as a success and its text would be returned as the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // Looked at before `code`, since an overflow also makes curl fail, but with a less helpful
    // text.
    if (sink.overflow) {
        error = "answer longer than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (code != CURLE_OK) {
        // curl does not fill the buffer for every error; the general text for the code stands in
        // then.
        error = errorText[0] ? errorText : curl_easy_strerror(code);
        return false;
    }
    error.clear();
    return true;
}

// The last part of the address's path: the name the package was signed under.
std::string packageNameOf(const std::string& url) {
    // Query and fragment are cut off first, so a slash inside them is not taken for the path's
    // last one: "a/pkg.zip?from=x/y" gives "pkg.zip".
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates `dir` and its parents with owner-only access.
bool makeDirectories(const std::string& dir) {
    std::string path;
    size_t pos = 0;
    // Each round makes one longer prefix: "/a/b" gives "", "/a" and "/a/b", the empty one being
    // skipped. An empty `dir` creates nothing and fails at the final check.
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos) next = dir.size();
        path = dir.substr(0, next);
        pos = next + 1;
        if (path.empty()) continue;
        // EEXIST is also what a plain file of that name gives; the check after the loop notices
        // when the full path is not a folder.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folders of `relative` (a checked entry name, parts separated by '/') below `root`,
// adding each one it made to `created`. A part that exists as anything but a real folder (a link
// planted there, a file) fails.
bool makeEntryDirectories(const std::string& root, const std::string& relative,
                          std::vector<std::string>& created) {
    // `root` must end with '/', as the parts are appended to it directly.
    std::string path = root;
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t next = relative.find('/', pos);
        // "a/b.txt" therefore makes "a" alone, while the folder entry "a/b/" makes both "a" and
        // "a/b".
        if (next == std::string::npos) break;  // the last part is the file itself
        path += relative.substr(pos, next - pos) + "/";
        pos = next + 1;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (::mkdir(path.c_str(), 0700) != 0) return false;
        // Parents are listed before their children, and folders that were already there are left
        // out, so unpack can undo the list from its end.
        created.push_back(path);
    }
    return true;
}

// "" when `relative` can be put below `root` as a file (or a folder when it ends with '/')
// without replacing a folder by a file or going through something that is not a folder.
std::string inTheWay(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t next = relative.find('/', pos);
        // A part followed by '/' has to be a folder; a last part without one is the file. For
        // "a/b", "a" is tested as a folder and "a/b" as a file.
        const bool folder = next != std::string::npos;
        if (!folder) next = relative.size();
        path += relative.substr(pos, next - pos);
        pos = next + 1;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return "";  // nothing there yet: nothing below either
        // lstat looks at a link itself and not at its target, so a link is refused here even when
        // it points to a folder.
        if (folder && !S_ISDIR(st.st_mode)) return path + " is not a folder";
        if (!folder && S_ISDIR(st.st_mode)) return path + " is a folder";
        path += '/';
    }
    return "";
}

// Files of a package are unpacked into a fresh folder of this name below the storage folder
// first; entry names starting with it are refused.
constexpr const char* kStagingPrefix = ".unpack-";

// The staging folder; it goes with what is left in it.
struct Staging {
    std::string path;  // ends with '/'; "" when it could not be made
    explicit Staging(const std::string& root) {
        // mkdtemp replaces the X's in place with a unique ending. The folder lies below the
        // storage folder because a rename works within one file system only.
        std::string templ = root + kStagingPrefix + "XXXXXX";
        if (::mkdtemp(templ.data())) path = templ + "/";
    }
    ~Staging() {
        if (path.empty()) return;
        std::error_code ec;
        // After a successful unpack this also removes the replaced files, which were moved in here
        // as backups. The error_code form is used since a destructor must not throw.
        std::filesystem::remove_all(path, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
};

// Opens a zip archive held in memory. The bytes are not copied, so `data` must outlive this
// object. `archive` stays null on failure and `error` then says why.
struct ZipArchive {
    zip_t* archive = nullptr;
    std::string error;
    explicit ZipArchive(const std::string& data) {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &err);
        if (source) {
            archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
            // A successful open takes over the source; after a failed one it still belongs to the
            // caller and has to be freed here.
            if (!archive) zip_source_free(source);
        }
        if (!archive) error = zip_error_strerror(&err);
        zip_error_fini(&err);
    }
    ~ZipArchive() {
        if (archive) zip_discard(archive);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
};

// "" when the entry name stays inside the folder it is unpacked into, else the reason.
std::string checkEntryName(const std::string& name) {
    if (name.empty()) return "an empty name";
    if (name[0] == '/') return "an absolute path";
    if (name.find('\\') != std::string::npos) return "a back-slash";
    size_t pos = 0;
    // A single '/' at the end is accepted, because the loop stops there: "a/b/" has the parts "a"
    // and "b". "a//b" has an empty part and is refused.
    while (pos < name.size()) {
        size_t next = name.find('/', pos);
        if (next == std::string::npos) next = name.size();
        const std::string part = name.substr(pos, next - pos);
        if (part.empty()) return "an empty path part";
        if (part == "..") return "a \"..\" part";
        if (part == ".") return "a \".\" part";
        // Staging folders lie directly below the storage folder, so the first part alone matters.
        if (pos == 0 && part.rfind(kStagingPrefix, 0) == 0) return "a name kept for unpacking";
        pos = next + 1;
    }
    return "";
}

}  // namespace

// Flags shared by the manager and its worker, each holding a reference. `running` is true from the
// start, before the thread exists, and is cleared by finish on the main thread.
struct AssetsManager::Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> running{true};
};

AssetsManager::~AssetsManager() {
    // The order matters: setting the flag first makes a running fetch give up, so the join need
    // not wait for the rest of the download. An install already under way is waited for. Results
    // still queued find `alive_` gone and do nothing, which relies on destruction happening on the
    // main thread.
    if (job_) job_->cancel = true;
    alive_.reset();
    joinWorker();
}

void AssetsManager::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

AssetsManager::AssetsManager(std::string packageUrl, std::string versionFileUrl, std::string storagePath)
    : packageUrl_(std::move(packageUrl)),
      versionFileUrl_(std::move(versionFileUrl)),
      storagePath_(std::move(storagePath)) {
    // With the slash in place, names can be appended directly. An empty path stays empty and does
    // not turn into the root folder "/".
    if (!storagePath_.empty() && storagePath_.back() != '/') storagePath_ += '/';
}

bool AssetsManager::httpGet(const std::string& url, std::string& body, std::size_t maxBytes,
                            unsigned timeoutSeconds, std::string& error) {
    return fetch(url, body, maxBytes, timeoutSeconds, error, nullptr);
}

std::string AssetsManager::getVersion() const {
    return UserDefault::getInstance()->getStringForKey(kVersionKey, "");
}

// Lenient, unlike parseServerVersion: reads the leading digits and stops at anything else, so ""
// gives 0 and "12x" gives 12. With nothing stored, a server version above 0 counts as new.
long long AssetsManager::parseStoredVersion(const std::string& text) {
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Stops before the next digit could overflow and keeps the value read so far.
        if (v > (INT64_MAX - 9) / 10) break;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Strict: apart from white space around it, the whole text must be digits. " 105" followed by a
// line break gives 105; "1.5" and "-3" fail and leave `out` alone.
bool AssetsManager::parseServerVersion(const std::string& text, long long& out) {
    auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    auto last =
        std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    // Text of nothing but white space makes `first` end up behind `last`. Numbers of 18 digits
    // stay below 10^18 and fit a long long, so the loop needs no overflow test.
    if (first >= last || last - first > 18) return false;
    long long v = 0;
    for (auto it = first; it != last; ++it) {
        if (*it < '0' || *it > '9') return false;
        v = v * 10 + (*it - '0');
    }
    out = v;
    return true;
}

// Blocks until the version file has arrived or failed. False covers both "nothing new" and "could
// not find out", and the installed files are put to use in both cases. On true the search paths
// wait for finish. `serverVersion_` stays -1 unless a valid number was read.
bool AssetsManager::checkUpdate() {
    serverVersion_ = -1;
    std::string body;
    std::string error;
    if (!httpGet(versionFileUrl_, body, kMaxVersionFileBytes, timeoutSeconds_, error)) {
        log(LogLevel::Warn, "AssetsManager: cannot read the version file " + versionFileUrl_ + ": " + error);
        putStorageFirst();
        return false;
    }
    long long server = 0;
    if (!parseServerVersion(body, server)) {
        log(LogLevel::Warn,
            "AssetsManager: the version file " + versionFileUrl_ + " holds no version number");
        putStorageFirst();
        return false;
    }
    serverVersion_ = server;
    const long long stored = parseStoredVersion(getVersion());
    if (server <= stored) {
        log("AssetsManager: there is no new version (installed " + std::to_string(stored) + ", server " +
            std::to_string(server) + ")");
        putStorageFirst();
        return false;
    }
    log("AssetsManager: version " + std::to_string(server) + " is due (installed " + std::to_string(stored) +
        ")");
    return true;
}

void AssetsManager::putStorageFirst() {
    if (storagePath_.empty()) return;
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Removing the old place first keeps the folder in the list once, however often this is
    // called.
    paths.erase(std::remove(paths.begin(), paths.end(), storagePath_), paths.end());
    paths.insert(paths.begin(), storagePath_);
    files->setSearchPaths(paths);
}

bool AssetsManager::setPublicKey(const std::string& hex) {
    // Cleared before anything is checked, so a bad key leaves no key at all and not the previous
    // one.
    hasKey_ = false;
    publicKey_.fill(0);
    if (hex.size() != publicKey_.size() * 2) return false;
    std::size_t written = 0;
    // No characters to ignore are given, so separators such as ':' or spaces between the digits
    // make the key invalid.
    if (sodium_hex2bin(publicKey_.data(), publicKey_.size(), hex.data(), hex.size(), nullptr, &written,
                       nullptr) != 0 ||
        written != publicKey_.size()) {
        publicKey_.fill(0);
        return false;
    }
    hasKey_ = true;
    return true;
}

bool AssetsManager::verifySignature(const std::array<unsigned char, 32>& publicKey,
                                    const std::string& packageName, const std::string& package,
                                    const std::string& signature) {
    // The verify call takes no signature length and reads exactly this many bytes.
    if (signature.size() != crypto_sign_BYTES) return false;
    // sodium_init gives 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0) return false;
    std::string message;
    message.reserve(packageName.size() + 1 + package.size());
    // The signed message is the name, a zero byte and the package. The zero byte marks where the
    // name ends: without it, "ab" with "c" and "a" with "bc" would be the same message. The
    // signing side must build it the same way.
    message.append(packageName).push_back('\0');
    message.append(package);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       publicKey.data()) == 0;
}

// Reads the archive's list of entries without unpacking anything, so a package refused here has
// not touched the storage folder.
bool AssetsManager::checkEntries(const std::string& package, std::string& why) {
    ZipArchive zip(package);
    if (!zip.archive) {
        why = "not a zip archive (" + zip.error + ")";
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        why = "more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    std::uint64_t total = 0;
    // A name may not be a file in one entry and a folder in another, nor a file twice.
    std::set<std::string> files;
    std::set<std::string> folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) {
            why = "entry " + std::to_string(i) + " cannot be read";
            return false;
        }
        const std::string name = st.name;
        const std::string problem = checkEntryName(name);
        if (!problem.empty()) {
            why = "entry \"" + name + "\" has " + problem;
            return false;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.archive, static_cast<zip_uint64_t>(i), 0, &opsys,
                                             &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode. 0120777 has the type
            // 0120000, a link, and is refused; type 0 means none was recorded and passes.
            const unsigned type = (attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                why = "entry \"" + name + "\" is a link or a special file";
                return false;
            }
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            why = "entry \"" + name + "\" is encrypted";
            return false;
        }
        if (!(st.valid & ZIP_STAT_SIZE)) {
            why = "entry \"" + name + "\" has no size";
            return false;
        }
        // Written as a subtraction because `total + st.size` could wrap around for a huge declared
        // size. `total` never exceeds the limit, so the difference cannot go below zero.
        if (st.size > kMaxUnpackedBytes - total) {
            why = "the entries unpack to more than " + std::to_string(kMaxUnpackedBytes) + " bytes";
            return false;
        }
        total += st.size;
        const bool folder = name.back() == '/';
        // Notes each folder the name implies: "a/b/c.txt" adds "a" and "a/b".
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            folders.insert(name.substr(0, slash));
        const std::string plain = folder ? name.substr(0, name.size() - 1) : name;
        if (!folder && !files.insert(plain).second) {
            why = "entry \"" + name + "\" appears twice";
            return false;
        }
        if (files.count(plain) && folders.count(plain)) {
            why = "entry \"" + name + "\" is a file and a folder";
            return false;
        }
    }
    // Needed besides the test in the loop for a file listed before the folder of the same name:
    // with "a" and then "a/b.txt", "a" becomes a folder only after its own entry was checked.
    for (const std::string& file : files) {
        if (folders.count(file)) {
            why = "entry \"" + file + "\" is a file and a folder";
            return false;
        }
    }
    return true;
}

namespace {

// Unpacks entry `index` into the new file `path`, refusing more bytes than it declares.
// -1 on success, else the error code with `why`.
int extract(zip_t* archive, zip_uint64_t index, const std::string& name, zip_uint64_t declared,
            const std::string& path, std::vector<char>& buffer, std::string& why) {
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in) {
        why = "cannot open entry " + name + ": " + zip_strerror(archive);
        return AssetsManager::UNCOMPRESS;
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        zip_fclose(in);
        why = "cannot create " + path + ": " + std::strerror(errno);
        return AssetsManager::CREATE_FILE;
    }
    int failure = -1;
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            why = "cannot unpack " + name + ": " + zip_file_strerror(in);
            failure = AssetsManager::UNCOMPRESS;
            break;
        }
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        // Checked before writing, so the surplus does not reach the disk. This holds entries to
        // their declared sizes, on which the limit for the whole package is based.
        if (written > declared) {
            why = "entry " + name + " unpacks to more than the " + std::to_string(declared) +
                  " bytes it declares";
            failure = AssetsManager::UNCOMPRESS;
            break;
        }
        const char* p = buffer.data();
        zip_int64_t left = n;
        // write may take fewer bytes than asked or be interrupted by a signal; both just continue
        // with the rest.
        while (left > 0) {
            const ssize_t w = ::write(out, p, static_cast<size_t>(left));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            p += w;
            left -= w;
        }
        if (left > 0) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            failure = AssetsManager::CREATE_FILE;
            break;
        }
    }
    zip_fclose(in);
    // Some write errors show up only on closing. An earlier failure keeps its own message.
    if (::close(out) != 0 && failure < 0) {
        why = "cannot write " + path;
        failure = AssetsManager::CREATE_FILE;
    }
    return failure;
}

}  // namespace

// Expects names that passed checkEntries, as ".." is not looked for again here. Two unpacks must
// not run in the same folder at once: each starts by deleting the staging folders it finds.
int AssetsManager::unpack(const std::string& package, const std::string& storagePath, std::string& why) {
    ZipArchive zip(package);
    if (!zip.archive) {
        why = "not a zip archive (" + zip.error + ")";
        return UNCOMPRESS;
    }
    if (!makeDirectories(storagePath)) {
        why = "cannot create " + storagePath;
        return CREATE_FILE;
    }
    std::string root = storagePath;
    // The path cannot be empty at this point, because makeDirectories fails for "".
    if (root.back() != '/') root += '/';
    // Everything is unpacked aside first, so a package that breaks part-way (a damaged entry, a
    // full disk) leaves the storage folder as it was.
    // What an unpack cut off by the end of the process left aside goes first.
    std::error_code listError;
    // Collected first and deleted afterwards, so the folder does not change while it is being
    // listed.
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(root, listError), end; !listError && it != end;
         it.increment(listError))
        if (it->path().filename().string().rfind(kStagingPrefix, 0) == 0) stale.push_back(it->path());
    for (const auto& path : stale) {
        std::error_code removeError;
        std::filesystem::remove_all(path, removeError);
    }
    Staging staging(root);
    if (staging.path.empty()) {
        why = "cannot create a folder to unpack into below " + root + ": " + std::strerror(errno);
        return CREATE_FILE;
    }
    struct Placed {
        std::string name;
        std::string staged;
        std::string backup;  // where the file it replaces went; "" when there was none
    };
    std::vector<Placed> files;
    std::vector<std::string> folders;
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.archive, index, 0, &st) != 0 || !st.name || !*st.name ||
            !(st.valid & ZIP_STAT_SIZE)) {
            why = "entry " + std::to_string(i) + " cannot be read";
            return UNCOMPRESS;
        }
        const std::string name = st.name;
        const std::string blocked = inTheWay(root, name);
        if (!blocked.empty()) {
            why = "cannot put " + name + " in place: " + blocked;
            return CREATE_FILE;
        }
        if (name.back() == '/') {
            folders.push_back(name);
            continue;
        }
        if (st.size > kMaxUnpackedBytes - total) {
            why = "the entries unpack to more than " + std::to_string(kMaxUnpackedBytes) + " bytes";
            return UNCOMPRESS;
        }
        total += st.size;
        // Files are staged under their entry number, so entry 12 becomes "12" whatever its name,
        // and no subfolders are needed. Its backup will be "12.old".
        const std::string staged = staging.path + std::to_string(i);
        const int code = extract(zip.archive, index, name, st.size, staged, buffer, why);
        if (code >= 0) return code;
        files.push_back({name, staged, ""});
    }

    // Then moved in; should a move fail, what was moved is taken back out.
    std::vector<std::string> created;
    // Counts the files fully in place. When a move fails it stays at that file's index, so the
    // undo below covers exactly the files before it.
    size_t placed = 0;
    int failure = -1;
    for (const std::string& folder : folders) {
        if (!makeEntryDirectories(root, folder, created)) {
            why = "cannot create the folders of " + folder;
            failure = CREATE_FILE;
            break;
        }
    }
    for (; failure < 0 && placed < files.size(); ++placed) {
        Placed& f = files[placed];
        const std::string target = root + f.name;
        if (!makeEntryDirectories(root, f.name, created)) {
            why = "cannot create the folders of " + f.name;
            failure = CREATE_FILE;
            break;
        }
        struct stat st {};
        // lstat again, so an existing link is itself moved aside and what it points to stays
        // untouched.
        if (::lstat(target.c_str(), &st) == 0) {
            const std::string backup = f.staged + ".old";
            if (S_ISDIR(st.st_mode) || ::rename(target.c_str(), backup.c_str()) != 0) {
                why = "cannot replace " + target;
                failure = CREATE_FILE;
                break;
            }
            f.backup = backup;
        }
        if (::rename(f.staged.c_str(), target.c_str()) != 0) {
            why = "cannot replace " + target + ": " + std::strerror(errno);
            // This file is not counted in `placed`, so its backup has to be put back here.
            if (!f.backup.empty()) ::rename(f.backup.c_str(), target.c_str());
            failure = CREATE_FILE;
            break;
        }
    }
    if (failure < 0) return -1;
    // Goes backwards: with `placed` at 3 it undoes files 2, 1 and 0. A new file is deleted, a
    // replaced one gets its backup renamed over it.
    while (placed-- > 0) {
        const Placed& f = files[placed];
        const std::string target = root + f.name;
        if (f.backup.empty())
            ::unlink(target.c_str());
        else
            ::rename(f.backup.c_str(), target.c_str());
    }
    // In reverse, children go before their parents; rmdir would fail on a folder that still has
    // something in it.
    for (auto it = created.rbegin(); it != created.rend(); ++it) ::rmdir(it->c_str());
    return failure;
}

// The signature is checked before the zip library sees a single byte of the package. A missing key
// is a refusal, not a reason to skip the check. Failures up to the entry check are reported as
// NETWORK; unpack has its own codes.
int AssetsManager::install(const std::array<unsigned char, 32>* publicKey, const std::string& packageName,
                           const std::string& package, const std::string& signature,
                           const std::string& storagePath, std::string& why) {
    if (!publicKey) {
        why = "no update public key is configured";
        return NETWORK;
    }
    if (!verifySignature(*publicKey, packageName, package, signature)) {
        why = "the signature does not match";
        return NETWORK;
    }
    if (!checkEntries(package, why)) return NETWORK;
    return unpack(package, storagePath, why);
}

// Stays true until finish has run on the main thread, even if the worker is already done, so a new
// download cannot start before the last result was handled.
bool AssetsManager::isDownloading() const {
    return job_ && job_->running.load();
}

bool AssetsManager::downloadPackage() {
    if (isDownloading()) return false;
    // A thread that has ended still has to be joined; assigning a new one to `worker_` without
    // that would terminate the program.
    joinWorker();
    job_ = std::make_shared<Job>();
    if (!alive_) alive_ = std::make_shared<AssetsManager*>(this);

    std::weak_ptr<AssetsManager*> alive = alive_;
    // The weak pointer is locked on the main thread, when the function runs, and not on the
    // worker. That way a manager destroyed in between is noticed.
    auto post = [alive](std::function<void(AssetsManager&)> fn) {
        Director::postToMainThread([alive, fn = std::move(fn)] {
            if (auto self = alive.lock()) fn(**self);
        });
    };
    // Everything is captured by value, so changing a setting during a download affects the next
    // one only, and the worker reads no members of the manager.
    worker_ = std::thread([job = job_, post, url = packageUrl_, storage = storagePath_, key = publicKey_,
                           hasKey = hasKey_, maxBytes = maxPackageBytes_, timeout = timeoutSeconds_] {
        auto fail = [&](int code, const std::string& why) {
            log(LogLevel::Warn, "AssetsManager: package " + url + " not installed: " + why);
            post([code](AssetsManager& m) { m.finish(code); });
        };
        Transfer transfer;
        transfer.cancel = &job->cancel;
        transfer.progress = [&post](int percent) {
            post([percent](AssetsManager& m) {
                if (m.delegate_) m.delegate_->onProgress(percent);
            });
        };
        std::string package;
        std::string error;
        if (!fetch(url, package, maxBytes, timeout, error, &transfer)) return fail(NETWORK, error);
        // Has no progress function, so the small signature file does not make the reported
        // percentage start again from 0.
        Transfer sigTransfer;
        sigTransfer.cancel = &job->cancel;
        std::string signature;
        if (!fetch(url + ".sig", signature, 1024, timeout, error, &sigTransfer))
            return fail(NETWORK, "no signature: " + error);
        // The last look at the flag: from here on the install runs to its end.
        if (job->cancel) return;
        std::string why;
        const int code =
            install(hasKey ? &key : nullptr, packageNameOf(url), package, signature, storage, why);
        if (code >= 0) return fail(code, why);
        log("AssetsManager: package " + url + " installed in " + storage);
        post([](AssetsManager& m) { m.finish(-1); });
    });
    return true;
}

void AssetsManager::finish(int errorCode) {
    // Cleared before the delegate is told, so its callback can start another download. The search
    // paths are likewise set before onSuccess, which can then already load the new files.
    if (job_) job_->running = false;
    if (errorCode < 0) putStorageFirst();
    if (!delegate_) return;
    if (errorCode < 0)
        delegate_->onSuccess();
    else
        delegate_->onError(errorCode);
}

}  // namespace engine
