#pragma once
// The client's own settings in the engine's persistent store, every value written as text in a
// Base64 layout with the program's own alphabet. Secrets (the password) never go there: they
// live in the platform's protected credential store.

#include <memory>
#include <string>

#include "Utils/Singleton.h"

namespace platform {
class CredentialStore;
}

class CCUserdefaultBase64 : public Singleton<CCUserdefaultBase64> {
  public:
    CCUserdefaultBase64();
    virtual ~CCUserdefaultBase64();

    // The 64 characters in the order the stored format uses. Fixed for good: changing it makes
    // every stored value unreadable.
    static constexpr const char* kAlphabet =
        "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm7410258963+/";

    static std::string base64_encode(const unsigned char* data, unsigned length);
    static std::string base64_encode(const std::string& bytes);
    // Stops at the first "=" or at the first character outside the alphabet; a final partial
    // group yields its complete bytes.
    static std::string base64_decode(const std::string& text);

    void setStringForKey_Base64(const char* key, const std::string& value);
    // "" when the key is absent.
    std::string getStringForKey_Base64(const char* key);
    // The default goes to the store as its default text, so it must itself be encoded text.
    std::string getStringForKey_Base64(const char* key, const std::string& defaultValue);

    void setIntegerForKey_Base64(const char* key, int value);
    // Leading decimal digits of the decoded text; 0 when the key is absent (the default is not used).
    int getIntegerForKey_Base64(const char* key, int defaultValue = 0);

    // Secrets in the protected store. A value found only in the older Base64 form under the same
    // key is read once, written back protected and the Base64 entry erased.
    bool setSecretForKey(const char* key, const std::string& value);
    std::string getSecretForKey(const char* key);
    void eraseSecretForKey(const char* key);

    // The protected store, opened on first use in the engine's writable folder. Tests may hand in
    // their own (the object keeps ownership).
    platform::CredentialStore* credentialStore();
    void setCredentialStore(std::unique_ptr<platform::CredentialStore> store);

  private:
    std::unique_ptr<platform::CredentialStore> credentials_;
};
