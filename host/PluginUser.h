#pragma once
// The platform account behind the user plug-in on this device: each login the game asks of the
// plug-in is answered on the next frame, with a login success for the device's one account
// (made the first time and kept in the writable folder, so a later run is the same player) or
// with the failure the input script asked for.

#include <string>

namespace host {

class PluginUser {
  public:
    static constexpr const char* kFileName = "plugin-user.json";

    explicit PluginUser(std::string writablePath);
    // Answers the logins asked since the last call; a short description of each for the
    // transcript ("" when none was due).
    std::string answerLogins();
    // The next login is answered with this result code instead of a success (3, 5 or 6).
    void failNextLogin(int code) { nextFailure_ = code; }

    const std::string& name() const { return name_; }
    long long uid() const { return uid_; }

  private:
    void loadOrCreate();

    std::string path_;
    std::string name_;
    std::string token_;
    long long uid_ = 0;
    bool loaded_ = false;
    std::size_t seenLogins_ = 0;
    std::size_t pendingLogins_ = 0;
    int nextFailure_ = 0;
};

}  // namespace host
