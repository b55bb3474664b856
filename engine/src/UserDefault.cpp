/*
 * Keeps settings as one JSON object in memory and stores it in a file under the writable path. The
 * single instance is created on first use, and its constructor loads the file. After that the
 * getters and setters work only on the object in memory; flush() is the step that writes it out,
 * whole, so a caller must flush to keep its changes.
 */
#include "engine/UserDefault.h"

#include "JsonFields.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
UserDefault* g_store = nullptr;
constexpr const char* kFileName = "UserDefault.json";
}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_store) g_store = new UserDefault();
    return g_store;
}

void UserDefault::destroyInstance() {
    delete g_store;
    g_store = nullptr;
}

UserDefault::UserDefault() : values_(Json::objectValue) {
    // The path is fixed here, so the writable path has to be set before the first getInstance(). A
    // later change takes effect only after destroyInstance().
    path_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    load();
}

void UserDefault::load() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    bool ok = false;
    std::string text = FileUtils::getInstance()->getFileData(path_, &ok);
    if (!ok) return;
    Json::Value root;
    std::string errors;
    // A file that parses but holds something like [1] is refused too, because JsonCpp cannot look
    // up a key in a value that is not an object.
    if (!jsonfields::parse(text, root, &errors) || !root.isObject()) {
        // Keep the broken file for inspection instead of overwriting it on the next flush.
        log(LogLevel::Error, "UserDefault: unreadable settings file kept as " + path_ + ".bad");
        std::filesystem::rename(path_, path_ + ".bad", ec);
        return;
    }
    values_ = root;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    // The const lookup gives a null value for a missing key and inserts nothing, so a missing key
    // and a value of the wrong type both end in def.
    const Json::Value& v = values_[key];
    return v.isString() ? v.asString() : def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) const {
    const Json::Value& v = values_[key];
    // JsonCpp tests the value and not just its type: a stored 3.0 reads as 3, while 3.5 or
    // 3000000000 gives def.
    return v.isInt() ? v.asInt() : def;
}

int64_t UserDefault::getInt64ForKey(const std::string& key, int64_t def) const {
    const Json::Value& v = values_[key];
    return v.isInt64() ? v.asInt64() : def;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
    const Json::Value& v = values_[key];
    return v.isBool() ? v.asBool() : def;
}

float UserDefault::getFloatForKey(const std::string& key, float def) const {
    const Json::Value& v = values_[key];
    // Integers are accepted, so a stored 5 reads as 5.0. Bools are ruled out by name, so that a
    // stored true cannot read as 1 in JsonCpp versions that count it as numeric.
    return v.isNumeric() && !v.isBool() ? v.asFloat() : def;
}

double UserDefault::getDoubleForKey(const std::string& key, double def) const {
    const Json::Value& v = values_[key];
    return v.isNumeric() && !v.isBool() ? v.asDouble() : def;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    values_[key] = value;
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    values_[key] = value;
}
void UserDefault::setInt64ForKey(const std::string& key, int64_t value) {
    // int64_t and Json::Int64 may be different types (long and long long); the cast keeps the
    // choice of Value constructor unambiguous.
    values_[key] = static_cast<Json::Int64>(value);
}
void UserDefault::setBoolForKey(const std::string& key, bool value) {
    values_[key] = value;
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    values_[key] = value;
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    values_[key] = value;
}

bool UserDefault::hasKey(const std::string& key) const {
    return values_.isMember(key);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    values_.removeMember(key);
}

// Writes everything to a temporary file beside the real one and then renames it over that, so a
// failed write leaves the previous settings in place. On false the values are still in memory and
// flush() can be tried again.
bool UserDefault::flush() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    std::string text = Json::writeString(builder, values_);
    std::string tmp = path_ + ".tmp";
    FileUtils::getInstance()->createDirectory(std::filesystem::path(path_).parent_path().string());
    if (!FileUtils::getInstance()->writeStringToFile(text, tmp)) {
        log(LogLevel::Error, "UserDefault: cannot write " + tmp);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
        log(LogLevel::Error, "UserDefault: cannot replace " + path_ + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
