/*
 * Turns resource names into full paths and reads, writes and removes files. Lookups try the search
 * paths in order, then the resource root, and remember hits in cache_. Changes to the root, the
 * search paths or the writable path clear that cache, as do removals, since a remembered path
 * could otherwise be out of date. File-system queries use the error_code overloads, so a missing
 * or unreadable path gives a false or empty result instead of an exception.
 */
#include "engine/FileUtils.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

FileUtils* g_files = nullptr;

std::string withSlash(std::string p) {
    // An empty path stays empty; adding the slash would turn it into the file-system root.
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isRegularFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_files) g_files = new FileUtils();
    return g_files;
}

void FileUtils::destroyInstance() {
    delete g_files;
    g_files = nullptr;
}

FileUtils::FileUtils() {
    // An unset or empty variable leaves the root empty, so relative names resolve against the
    // working directory.
    if (const char* root = std::getenv("GAME_RESOURCE_ROOT"); root && *root) resourceRoot_ = withSlash(root);
}

void FileUtils::setResourceRoot(const std::string& dir) {
    resourceRoot_ = dir.empty() ? std::string() : withSlash(dir);
    cache_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
    cache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front) {
        // Earlier entries win, so a path added in front overrides files of the same name further
        // back.
        searchPaths_.insert(searchPaths_.begin(), p);
    } else {
        searchPaths_.push_back(p);
    }
    cache_.clear();
}

std::string FileUtils::resolveDir(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return searchPath;
    return resourceRoot_ + searchPath;
}

// With root "/game/" and search path "hd/", the name "a.png" is tried as "/game/hd/a.png" and then
// as "/game/a.png". The result is empty if neither is a regular file.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) return filename;
    // A hit is returned without looking at the disk again, so a file removed by other means still
    // resolves until the cache is cleared.
    if (auto it = cache_.find(filename); it != cache_.end()) return it->second;
    std::string found;
    for (const auto& sp : searchPaths_) {
        std::string candidate = resolveDir(sp) + filename;
        if (isRegularFile(candidate)) {
            found = candidate;
            break;
        }
    }
    // The resource root is always the last place looked, as the engines do: names that carry their
    // own folder ("1024_768/ani/...") are found whatever the search paths are.
    if (found.empty()) {
        std::string candidate = resourceRoot_ + filename;
        if (isRegularFile(candidate)) found = candidate;
    }
    // Misses are not cached: a download may add the file later.
    if (!found.empty()) cache_[filename] = found;
    return found;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute names need their own check, because fullPathForFilename returns them whether or not
    // they exist.
    if (isAbsolutePath(filename)) return isRegularFile(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code ec;
    return fs::is_directory(isAbsolutePath(path) ? path : resourceRoot_ + path, ec);
}

// An empty string may be a failure or an empty file; only `ok` tells them apart. It is cleared
// first, so each early return reports failure.
std::string FileUtils::getFileData(const std::string& filename, bool* ok) const {
    if (ok) *ok = false;
    std::string path = fullPathForFilename(filename);
    // An absolute name passes the lookup unchecked; a folder there would read as an empty file.
    if (path.empty() || !isRegularFile(path)) {
        log(LogLevel::Warn, "FileUtils: file not found: " + filename);
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log(LogLevel::Warn, "FileUtils: cannot open " + path);
        return {};
    }
    std::ostringstream ss;
    // For an empty file this sets the fail bit on ss, not on in, so the read still counts as a
    // success.
    ss << in.rdbuf();
    if (in.bad()) {
        log(LogLevel::Warn, "FileUtils: read failed: " + path);
        return {};
    }
    if (ok) *ok = true;
    return ss.str();
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        log(LogLevel::Warn, "FileUtils: cannot write " + fullPath);
        return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushing before the test brings out errors from data still buffered, such as a full disk.
    out.flush();
    return static_cast<bool>(out);
}

std::string FileUtils::getWritablePath() const {
    if (writablePath_.empty()) {
        if (const char* env = std::getenv("GAME_WRITABLE_PATH"); env && *env) {
            writablePath_ = withSlash(env);
        } else {
            std::error_code ec;
            fs::path tmp = fs::temp_directory_path(ec);
            if (ec) tmp = "/tmp";
            // The process id gives concurrent runs separate folders. The choice is made once and
            // then kept in writablePath_.
            writablePath_ = withSlash((tmp / ("game-writable-" + std::to_string(::getpid()))).string());
        }
        createDirectory(writablePath_);
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty argument forgets the folder, so the next getWritablePath chooses one afresh.
    writablePath_ = dir.empty() ? std::string() : withSlash(dir);
    if (!writablePath_.empty()) createDirectory(writablePath_);
    cache_.clear();
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false when the folder already exists, so success is judged by
    // whether the folder is there afterwards.
    return fs::is_directory(path, ec);
}

bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    bool removed = fs::remove(path, ec);
    cache_.clear();
    // Removing something that does not exist counts as false here, whereas removeDirectory reports
    // true for a missing path, as remove_all sets no error for it.
    return removed && !ec;
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    fs::remove_all(path, ec);
    cache_.clear();
    return !ec;
}

}  // namespace engine
