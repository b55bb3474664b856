#include "engine/AssetsManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace engine {
namespace {

struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool overflow = false;
};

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

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

AssetsManager::AssetsManager(std::string packageUrl, std::string versionFileUrl, std::string storagePath)
    : packageUrl_(std::move(packageUrl)),
      versionFileUrl_(std::move(versionFileUrl)),
      storagePath_(std::move(storagePath)) {
    if (!storagePath_.empty() && storagePath_.back() != '/') storagePath_ += '/';
}

bool AssetsManager::httpGet(const std::string& url, std::string& body, std::size_t maxBytes,
                            unsigned timeoutSeconds, std::string& error) {
    initCurlOnce();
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
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds * 2));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (sink.overflow) {
        error = "answer longer than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (code != CURLE_OK) {
        error = errorText[0] ? errorText : curl_easy_strerror(code);
        return false;
    }
    error.clear();
    return true;
}

std::string AssetsManager::getVersion() const {
    return UserDefault::getInstance()->getStringForKey(kVersionKey, "");
}

long long AssetsManager::parseStoredVersion(const std::string& text) {
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (v > (INT64_MAX - 9) / 10) break;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool AssetsManager::parseServerVersion(const std::string& text, long long& out) {
    auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    auto last =
        std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    if (first >= last || last - first > 18) return false;
    long long v = 0;
    for (auto it = first; it != last; ++it) {
        if (*it < '0' || *it > '9') return false;
        v = v * 10 + (*it - '0');
    }
    out = v;
    return true;
}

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
    paths.erase(std::remove(paths.begin(), paths.end(), storagePath_), paths.end());
    paths.insert(paths.begin(), storagePath_);
    files->setSearchPaths(paths);
}

}  // namespace engine
