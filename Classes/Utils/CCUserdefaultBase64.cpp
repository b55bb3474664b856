/*
 * Stores settings as Base64 text in the engine's UserDefault and secrets in a separate
 * CredentialStore. The plain string and integer methods share one encode and decode path, and
 * writes are flushed at once. Secrets are looked up in the credential store first; one found only
 * in the plain store is decoded, moved over and returned. Writing or erasing a secret also removes
 * a plain entry under the same key.
 */
#include "Utils/CCUserdefaultBase64.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "platform/CredentialStore.h"

namespace {

constexpr char kPad = '=';

// Reverse of the alphabet; -1 for characters outside it.
const std::array<int, 256>& reverseAlphabet() {
    // Built once, on first use; the -1 fill lets the decoder recognise foreign characters by a
    // single lookup.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(CCUserdefaultBase64::kAlphabet[i])] = i;
        return t;
    }();
    return table;
}

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

}  // namespace

CCUserdefaultBase64::CCUserdefaultBase64() = default;
CCUserdefaultBase64::~CCUserdefaultBase64() = default;

std::string CCUserdefaultBase64::base64_encode(const unsigned char* data, unsigned length) {
    std::string out;
    if (!data || length == 0) return out;
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    const char* a = kAlphabet;
    unsigned i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes: 77, 97, 110 become 19, 22, 5, 46.
        unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += a[(v >> 6) & 63];
        out += a[v & 63];
    }
    unsigned rest = length - i;
    // One leftover byte fills two characters, the second padded with four zero bits; two leftover
    // bytes fill three. Pad characters complete the group.
    if (rest == 1) {
        unsigned v = data[i] << 16;
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += kPad;
        out += kPad;
    } else if (rest == 2) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += a[(v >> 6) & 63];
        out += kPad;
    }
    return out;
}

std::string CCUserdefaultBase64::base64_encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned>(bytes.size()));
}

std::string CCUserdefaultBase64::base64_decode(const std::string& text) {
    const auto& rev = reverseAlphabet();
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned acc = 0;
    int bits = 0;
    for (char ch : text) {
        if (ch == kPad) break;
        int v = rev[static_cast<unsigned char>(ch)];
        // Decoding ends at the first foreign character, line breaks included, and keeps the bytes
        // obtained so far.
        if (v < 0) break;
        // Old high bits may shift out of acc harmlessly, as only the newest bits are used. Indexes
        // 19 and 22 give 1238 with 12 bits; shifting right by 4 yields byte 77, and 4 bits wait
        // for the next character.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void CCUserdefaultBase64::setStringForKey_Base64(const char* key, const std::string& value) {
    if (!key) return;
    store()->setStringForKey(key, base64_encode(value));
    store()->flush();
}

std::string CCUserdefaultBase64::getStringForKey_Base64(const char* key) {
    if (!key) return {};
    return base64_decode(store()->getStringForKey(key, ""));
}

std::string CCUserdefaultBase64::getStringForKey_Base64(const char* key, const std::string& defaultValue) {
    if (!key) return {};
    return base64_decode(store()->getStringForKey(key, defaultValue));
}

void CCUserdefaultBase64::setIntegerForKey_Base64(const char* key, int value) {
    setStringForKey_Base64(key, std::to_string(value));
}

int CCUserdefaultBase64::getIntegerForKey_Base64(const char* key, int /*defaultValue*/) {
    std::string text = getStringForKey_Base64(key);
    // Leading digits as atoi reads them, without atoi's overflow.
    errno = 0;
    // Text without leading digits gives 0. Where long is wider than int, the two tests below clamp
    // the result; where it is not, strtol itself saturates.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

platform::CredentialStore* CCUserdefaultBase64::credentialStore() {
    // Created on first need, unless setCredentialStore supplied one earlier; the object keeps
    // ownership.
    if (!credentials_)
        credentials_ =
            std::make_unique<platform::CredentialStore>(engine::FileUtils::getInstance()->getWritablePath());
    return credentials_.get();
}

// Destroys the previous store, so pointers from credentialStore() become invalid. Passing null
// makes the next use create the default one.
void CCUserdefaultBase64::setCredentialStore(std::unique_ptr<platform::CredentialStore> store) {
    credentials_ = std::move(store);
}

bool CCUserdefaultBase64::setSecretForKey(const char* key, const std::string& value) {
    if (!key) return false;
    // The protected write comes first: if it fails, the plain entry is left alone and the value is
    // not lost.
    if (!credentialStore()->put(key, value)) {
        gLogAlwaysf("FAILED @ [Settings] --- secret {} not saved: {}", key, credentialStore()->lastError());
        return false;
    }
    // No readable copy may stay behind in the plain store.
    if (store()->hasKey(key)) {
        store()->deleteValueForKey(key);
        store()->flush();
    }
    return true;
}

std::string CCUserdefaultBase64::getSecretForKey(const char* key) {
    if (!key) return {};
    if (auto secret = credentialStore()->get(key)) return *secret;
    // An empty error text is taken as "no such secret" and is not logged; in both cases the plain
    // store is tried next.
    if (!credentialStore()->lastError().empty())
        gLogAlwaysf("FAILED @ [Settings] --- secret {} unreadable: {}", key, credentialStore()->lastError());
    if (!store()->hasKey(key)) return {};

    // An older build kept it Base64-encoded in the plain store: move it to the protected one.
    std::string legacy = base64_decode(store()->getStringForKey(key, ""));
    // An entry that decodes to nothing is deleted, so later calls stop at the hasKey test.
    if (legacy.empty()) {
        store()->deleteValueForKey(key);
        store()->flush();
        return {};
    }
    // On success setSecretForKey has already removed the plain entry. On failure it remains, and
    // the next call tries the move again; the caller gets the value either way.
    if (!setSecretForKey(key, legacy))
        gLogAlwaysf("FAILED @ [Settings] --- secret {} kept in its old form until it can be protected", key);
    else
        gLogAlwaysf("OK @ [Settings] --- secret {} moved to protected storage", key);
    return legacy;
}

void CCUserdefaultBase64::eraseSecretForKey(const char* key) {
    if (!key) return;
    credentialStore()->erase(key);
    // The plain entry must go too, or getSecretForKey would find it and bring the erased secret
    // back.
    if (store()->hasKey(key)) {
        store()->deleteValueForKey(key);
        store()->flush();
    }
}

GAME_JOIN_RESET("CCUserdefaultBase64", [] { Singleton<CCUserdefaultBase64>::release(); });
