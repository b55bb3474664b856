#pragma once
// Protected storage of named secrets (the account password). The store file is encrypted at rest
// (libsodium secretbox) with a per-device random key kept in its own file; both files live in
// the given folder with owner-only permissions (0600). Nothing here ever logs a secret.

#include <optional>
#include <string>

namespace platform {

class CredentialStore {
  public:
    static constexpr const char* kKeyFileName = "device.key";
    static constexpr const char* kStoreFileName = "credentials.bin";

    // folder: the writable folder (with or without a trailing '/'). Nothing is touched until the
    // first call.
    explicit CredentialStore(std::string folder);

    bool put(const std::string& name, const std::string& secret);
    std::optional<std::string> get(const std::string& name);
    bool erase(const std::string& name);
    bool contains(const std::string& name) { return get(name).has_value(); }

    std::string keyPath() const;
    std::string storePath() const;
    // The reason of the last failure ("" after a success); never contains a secret.
    const std::string& lastError() const { return error_; }

  private:
    std::string folder_;
    std::string error_;
};

}  // namespace platform
