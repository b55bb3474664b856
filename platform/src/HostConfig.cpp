/*
 * Turns JSON text into a checked host configuration and publishes one configuration for the whole
 * process. load() reads a file and hands the text to parse(), which pulls out each key through
 * Reader and stops taking values at the first problem. Separately, setCurrent() stores a copy and
 * swaps an atomic pointer to it, which current() reads without a lock. Parsing does not publish
 * anything; the caller passes a good result to setCurrent() itself.
 */
#include "platform/HostConfig.h"

#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Reads one key of an object with its expected type; records the first problem in `error`.
class Reader {
  public:
    // Holds a reference to the caller's error text, which must outlive the reader. That text
    // doubles as the stop flag: once it is set, find() returns null for every later key.
    Reader(std::string source, std::string& error) : source_(std::move(source)), error_(error) {}

    // Null means absent or already failed, and callers then leave their output alone, so optional
    // keys keep their defaults. A key holding JSON null does count as present and then fails the
    // type check.
    const Json::Value* find(const Json::Value& obj, const std::string& path, const char* key, bool required) {
        if (!error_.empty()) return nullptr;
        if (!obj.isObject() || !obj.isMember(key)) {
            if (required) fail(path + key, "is missing");
            return nullptr;
        }
        return &obj[key];
    }

    void string(const Json::Value& obj, const std::string& path, const char* key, std::string& out,
                bool required) {
        const Json::Value* v = find(obj, path, key, required);
        if (!v) return;
        if (!v->isString()) return fail(path + key, "must be a text");
        out = v->asString();
    }

    void port(const Json::Value& obj, const std::string& path, const char* key, int& out, bool required) {
        const Json::Value* v = find(obj, path, key, required);
        if (!v) return;
        // isInt() first: the as...() readers throw on numbers that do not fit.
        if (!v->isInt() || v->isBool() || v->asInt() < 1 || v->asInt() > 65535)
            return fail(path + key, "must be a port number from 1 to 65535");
        out = v->asInt();
    }

    void boolean(const Json::Value& obj, const std::string& path, const char* key, bool& out) {
        const Json::Value* v = find(obj, path, key, false);
        if (!v) return;
        if (!v->isBool()) return fail(path + key, "must be true or false");
        out = v->asBool();
    }

    const Json::Value* object(const Json::Value& obj, const char* key, bool required) {
        // The path is empty because groups are looked up at the top level only.
        const Json::Value* v = find(obj, "", key, required);
        if (!v) return nullptr;
        if (!v->isObject()) {
            fail(key, "must be an object");
            return nullptr;
        }
        return v;
    }

    void fail(const std::string& key, const std::string& what) {
        // Keeps the first message, since later ones may only follow from it. With source "a.json"
        // it reads: host configuration a.json: "loginServer.port" is missing.
        if (error_.empty()) error_ = "host configuration " + source_ + ": \"" + key + "\" " + what;
    }

  private:
    std::string source_;
    std::string& error_;
};

// Gives current() something to refer to while nothing is set.
const HostConfig& emptyConfig() {
    static const HostConfig empty;
    return empty;
}

// Guards the kept list against two setters at once; readers go through the atomic pointer instead.
std::mutex& keepMutex() {
    static std::mutex m;
    return m;
}

// Every configuration ever made current stays alive, so a reference taken by another thread
// never dangles. A process sets it a handful of times.
std::vector<std::unique_ptr<HostConfig>>& kept() {
    static std::vector<std::unique_ptr<HostConfig>> v;
    return v;
}

// Null or a pointer to an object owned by kept().
std::atomic<const HostConfig*> currentConfig{nullptr};

}  // namespace

bool HostConfig::isValidScrambleKey(std::string_view key) {
    if (key.size() != kScrambleKeyLength) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        // The first two places take digits, the rest a to z: "12ab..." passes here, while "1a..."
        // fails at index 1.
        bool ok = i < 2 ? (c >= '0' && c <= '9') : (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

// Checks the form only, 64 digits for 32 bytes in either letter case, not whether the bytes are a
// usable key.
bool HostConfig::isValidSigningKey(std::string_view key) {
    if (key.size() != kSigningKeyHexLength) return false;
    for (char ch : key) {
        const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!hex) return false;
    }
    return true;
}

HostConfigResult HostConfig::parse(std::string_view jsonText, const std::string& sourceName) {
    HostConfigResult result;
    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(jsonText.data(), jsonText.data() + jsonText.size(), &root, &errors);
    } catch (const std::exception& e) {
        // jsoncpp throws on nesting beyond its limit.
        errors = e.what();
    }
    if (!parsed) {
        result.error = "host configuration " + sourceName + " is not valid JSON: " + errors;
        // jsoncpp ends its messages with a line break, which would otherwise trail the error text.
        while (!result.error.empty() && (result.error.back() == '\n' || result.error.back() == ' '))
            result.error.pop_back();
        return result;
    }
    if (!root.isObject()) {
        result.error = "host configuration " + sourceName + " must hold a JSON object";
        return result;
    }

    HostConfig& c = result.config;
    // Bound to result.error, so a failed read or an r.fail() below makes the whole result a
    // failure.
    Reader r(sourceName, result.error);
    r.string(root, "", "scrambleKey", c.scrambleKey, true);
    if (result.ok() && !isValidScrambleKey(c.scrambleKey))
        r.fail("scrambleKey", "must be 31 characters: two digits then 29 lower-case letters");

    if (const Json::Value* login = r.object(root, "loginServer", true)) {
        r.string(*login, "loginServer.", "host", c.loginServer.host, true);
        r.port(*login, "loginServer.", "port", c.loginServer.port, true);
        // "Required" only asks for the key to be present, so an empty text needs its own check.
        if (result.ok() && c.loginServer.host.empty()) r.fail("loginServer.host", "must not be empty");
    }
    if (const Json::Value* update = r.object(root, "updateServer", false)) {
        r.string(*update, "updateServer.", "host", c.updateServer.host, false);
        r.port(*update, "updateServer.", "port", c.updateServer.port, false);
        r.string(*update, "updateServer.", "path", c.updateServer.path, false);
    }
    r.string(root, "", "loginCheckUrl", c.loginCheckUrl, false);
    if (const Json::Value* plugins = r.object(root, "plugins", false)) {
        r.string(*plugins, "plugins.", "appKey", c.plugins.appKey, false);
        r.string(*plugins, "plugins.", "appSecret", c.plugins.appSecret, false);
        r.string(*plugins, "plugins.", "privateKey", c.plugins.privateKey, false);
        r.string(*plugins, "plugins.", "analyticsAppId", c.plugins.analyticsAppId, false);
    }
    r.string(root, "", "updateSigningPublicKey", c.updateSigningPublicKey, false);
    // The key is optional and an empty text counts as not set, so the form is checked only when
    // there is one.
    if (result.ok() && !c.updateSigningPublicKey.empty() && !isValidSigningKey(c.updateSigningPublicKey))
        r.fail("updateSigningPublicKey", "must be 64 hexadecimal digits (an Ed25519 public key)");
    r.boolean(root, "", "outerNetwork", c.outerNetwork);
    r.boolean(root, "", "pluginBuild", c.pluginBuild);
    // Values read before the failure are thrown away, so a failed result carries defaults and not
    // a half-filled configuration.
    if (!result.ok()) result.config = HostConfig{};
    return result;
}

HostConfigResult HostConfig::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        HostConfigResult result;
        result.error = "host configuration " + path + " cannot be read (missing or not readable)";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    HostConfigResult result = parse(text.str(), path);
    // Set only on success; a failed load names the path in its error text instead.
    if (result.ok()) result.config.sourcePath = path;
    return result;
}

const HostConfig& HostConfig::current() {
    // Acquire pairs with the release store in setCurrent(), so a thread that sees the new pointer
    // also sees the finished object behind it.
    const HostConfig* c = currentConfig.load(std::memory_order_acquire);
    return c ? *c : emptyConfig();
}

bool HostConfig::hasCurrent() {
    return currentConfig.load(std::memory_order_acquire) != nullptr;
}

void HostConfig::setCurrent(const HostConfig& config) {
    std::lock_guard<std::mutex> lock(keepMutex());
    // Stores a copy, so later changes to the caller's object have no effect. The list may move its
    // pointers as it grows, but the objects stay at their addresses.
    kept().push_back(std::make_unique<HostConfig>(config));
    currentConfig.store(kept().back().get(), std::memory_order_release);
}

void HostConfig::clearCurrent() {
    // Frees nothing: references taken earlier stay valid, and current() goes back to the empty
    // configuration.
    currentConfig.store(nullptr, std::memory_order_release);
}

}  // namespace platform
