/*
 * Answers the logins recorded by the user plug-in, one answerLogins call after each was noticed.
 * answerLogins compares the recorder's login count with the count it kept, parks the difference as
 * pending and answers what the previous call parked. A success needs an identity: loadOrCreate
 * reads it from a JSON file, or draws a random one and writes it there, once per object. A
 * requested failure is used up by the first answer after it and needs no identity.
 */
#include "PluginUser.h"

#include <fcntl.h>
#include <json/reader.h>
#include <json/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/PluginFramework.h"

namespace host {
namespace {

std::string randomHex(std::mt19937_64& rng, int digits) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < digits; ++i) out += kHex[rng() % 16];
    return out;
}

}  // namespace

// "/data" and "/data/" both lead to "/data/plugin-user.json"; an empty path leaves the bare file
// name, relative to the working directory.
PluginUser::PluginUser(std::string writablePath) : path_(std::move(writablePath)) {
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += kFileName;
}

void PluginUser::loadOrCreate() {
    if (loaded_) return;
    loaded_ = true;
    std::ifstream in(path_);
    Json::Value stored;
    Json::CharReaderBuilder reader;
    std::string errors;
    // isObject is tested before the fields are looked up by name. A file that is absent,
    // unparsable or has a field of the wrong type falls through to a new account.
    if (in && Json::parseFromStream(reader, in, &stored, &errors) && stored.isObject() &&
        stored["name"].isString() && stored["token"].isString() && stored["uid"].isInt64()) {
        name_ = stored["name"].asString();
        token_ = stored["token"].asString();
        uid_ = stored["uid"].asInt64();
        return;
    }
    // The device's platform account: made once, kept owner-only (it holds the login token).
    std::random_device device;
    // Two 32-bit draws form the 64-bit seed, one for each half.
    std::mt19937_64 rng((static_cast<unsigned long long>(device()) << 32) ^ device());
    name_ = "pu" + randomHex(rng, 10);
    token_ = randomHex(rng, 32);
    // Gives 100000000 to 999999999, so the number has nine digits.
    uid_ = 100000000 + static_cast<long long>(rng() % 900000000);
    Json::Value out;
    out["name"] = name_;
    out["token"] = token_;
    out["uid"] = Json::Int64(uid_);
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), out);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
    }
}

std::string PluginUser::answerLogins() {
    using namespace platform::plugin;
    UserPlugin* user = PluginAgent::getInstance()->getUserPlugin();
    std::size_t logins = 0;
    for (const PluginCall& call : PluginRecorder::calls())
        if (call.plugin == "user" && call.method == "login") ++logins;
    // The recorder's list got shorter, so counting restarts at zero; without this the unsigned
    // subtraction below would wrap to a huge number.
    if (logins < seenLogins_) seenLogins_ = 0;
    // Asked during the last frame: answered now, a frame later, as the platform would.
    const std::size_t due = pendingLogins_;
    // With 2 logins seen and 3 recorded, 1 becomes pending here and is answered by the next call.
    pendingLogins_ = logins - seenLogins_;
    seenLogins_ = logins;
    if (due == 0 || !user) return "";
    std::string said;
    for (std::size_t i = 0; i < due; ++i) {
        if (nextFailure_ != 0) {
            const int code = nextFailure_;
            nextFailure_ = 0;
            user->injectActionResult(static_cast<UserActionResultCode>(code), "login failed");
            said += std::string(said.empty() ? "" : "; ") + "plug-in user: login answered with " +
                    std::to_string(code);
            continue;
        }
        loadOrCreate();
        Json::Value msg;
        msg["uid"] = Json::Int64(uid_);
        msg["name"] = name_;
        msg["pass"] = token_;
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        user->setUserID(std::to_string(uid_));
        user->injectActionResult(eSdkActionLoginSuccess, Json::writeString(writer, msg));
        said += std::string(said.empty() ? "" : "; ") + "plug-in user: " + name_ + " logged in";
    }
    return said;
}

}  // namespace host
