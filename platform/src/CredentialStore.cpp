/*
 * Keeps named secrets in one encrypted file beside a second file that holds the key, both in the
 * folder given to the constructor. An operation loads the key, decrypts the entire store into a
 * map and works on that map; put and erase then encrypt it again and replace the file. The helpers
 * report failure through an error text, which the public methods clear on entry, so error_
 * describes the latest call.
 */
#include "platform/CredentialStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace platform {
namespace {

// Marks the file format; a store that does not start with it is reported as damaged before any
// decryption.
constexpr char kMagic[4] = {'G', 'C', 'S', '1'};
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;

using Entries = std::map<std::string, std::string>;

// Wipes secret bytes when it goes out of scope.
struct SecretBytes {
    std::vector<unsigned char> bytes;
    ~SecretBytes() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
};

void wipe(Entries& entries) {
    // clear() frees the strings without overwriting them, so the values are zeroed first.
    for (auto& [name, value] : entries)
        if (!value.empty()) sodium_memzero(value.data(), value.size());
    entries.clear();
}

bool sodiumReady() {
    // Runs once per process and keeps the result, so a failed start is not retried. sodium_init()
    // returns 1 when the library was already started, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool readFile(const std::string& path, std::vector<unsigned char>& out, bool& exists) {
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A missing file is a success with exists left false, so callers can tell it from a file that
    // cannot be opened. O_NOFOLLOW makes a symbolic link at this path fail here.
    if (fd < 0) return errno == ENOENT;
    exists = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Owner-only, even when an older copy was made with a looser mode.
    if ((st.st_mode & 0077) != 0) ::fchmod(fd, 0600);
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

// Writes through a temporary file and a rename, so a crash leaves the old file or the new one.
bool writeFileAtomically(const std::string& path, const unsigned char* data, size_t size) {
    // The temporary file sits in the target's folder because rename() works only within one file
    // system.
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing name, so a leftover from an interrupted write has to be unlinked
    // first.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    size_t put = 0;
    while (put < size) {
        ssize_t n = ::write(fd, data + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    // Flushed before the rename; otherwise a crash could leave the final name on content that
    // never reached the disk.
    bool ok = put == size && ::fsync(fd) == 0;
    // close() stands first in the expression so the descriptor is released even when the write
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

void appendU32(std::vector<unsigned char>& out, uint32_t v) {
    // Lowest byte first: 258 is stored as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

bool readU32(const std::vector<unsigned char>& in, size_t& pos, uint32_t& v) {
    // Needs pos <= in.size(), or the unsigned subtraction wraps. Callers start at 0 and advance
    // pos only after a length check, which keeps this true.
    if (in.size() - pos < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    return true;
}

// Writes a count, then name length, name, value length and value for each entry. One entry "ab"
// holding "xyz" takes 4 + 4 + 2 + 4 + 3 = 17 bytes; an empty map takes 4.
void serialize(const Entries& entries, std::vector<unsigned char>& out) {
    appendU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, value] : entries) {
        appendU32(out, static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        appendU32(out, static_cast<uint32_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    }
}

bool deserialize(const std::vector<unsigned char>& in, Entries& entries) {
    size_t pos = 0;
    uint32_t count = 0;
    if (!readU32(in, pos, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = 0;
        // readU32 has already moved pos when the rest is measured, so a length running past the
        // end is rejected before the string is built.
        if (!readU32(in, pos, len) || in.size() - pos < len) return false;
        std::string name(in.begin() + pos, in.begin() + pos + len);
        pos += len;
        if (!readU32(in, pos, len) || in.size() - pos < len) return false;
        std::string value(in.begin() + pos, in.begin() + pos + len);
        pos += len;
        entries[std::move(name)] = std::move(value);
    }
    // Bytes left over mean the count and the data disagree, which counts as damage.
    return pos == in.size();
}

}  // namespace

CredentialStore::CredentialStore(std::string folder) : folder_(std::move(folder)) {
    // "data" becomes "data/", while an empty folder stays empty and gives paths relative to the
    // working directory.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string CredentialStore::keyPath() const {
    return folder_ + kKeyFileName;
}
std::string CredentialStore::storePath() const {
    return folder_ + kStoreFileName;
}

namespace {

// Loads the device key; with `create` a missing or broken key is replaced by a fresh one.
bool loadKey(const std::string& path, bool create, SecretBytes& key, std::string& error) {
    bool exists = false;
    if (!readFile(path, key.bytes, exists)) {
        error = "credential key file cannot be read";
        return false;
    }
    // Length is the only test of a key file; a wrong key of the right length shows up later, when
    // the store fails to decrypt.
    if (exists && key.bytes.size() == kKeyBytes) return true;
    if (!create) {
        error = exists ? "credential key file is damaged" : "no credential key on this device";
        key.bytes.clear();
        return false;
    }
    key.bytes.assign(kKeyBytes, 0);
    randombytes_buf(key.bytes.data(), key.bytes.size());
    if (!writeFileAtomically(path, key.bytes.data(), key.bytes.size())) {
        error = "credential key file cannot be written";
        return false;
    }
    return true;
}

// Reads every entry. A missing store is an empty one.
bool readEntries(const std::string& storePath, const SecretBytes& key, Entries& entries, std::string& error) {
    std::vector<unsigned char> file;
    bool exists = false;
    if (!readFile(storePath, file, exists)) {
        error = "credential store cannot be read";
        return false;
    }
    if (!exists) return true;
    size_t header = sizeof kMagic + kNonceBytes;
    // With a 24-byte nonce and a 16-byte MAC the smallest size accepted is 4 + 24 + 16 = 44. The
    // size test also keeps the subtraction below from wrapping.
    if (file.size() < header + crypto_secretbox_MACBYTES ||
        std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "credential store is damaged";
        return false;
    }
    SecretBytes plain;
    plain.bytes.resize(file.size() - header - crypto_secretbox_MACBYTES);
    // The MAC is checked before anything is decrypted, so a wrong key and altered bytes both end
    // here.
    if (crypto_secretbox_open_easy(plain.bytes.data(), file.data() + header, file.size() - header,
                                   file.data() + sizeof kMagic, key.bytes.data()) != 0) {
        error = "credential store cannot be decrypted with this device's key";
        return false;
    }
    if (!deserialize(plain.bytes, entries)) {
        // deserialize() can fail after adding some entries; none of them may reach the caller.
        wipe(entries);
        error = "credential store is damaged";
        return false;
    }
    return true;
}

bool writeEntries(const std::string& storePath, const SecretBytes& key, const Entries& entries,
                  std::string& error) {
    SecretBytes plain;
    serialize(entries, plain.bytes);
    std::vector<unsigned char> file(sizeof kMagic + kNonceBytes + crypto_secretbox_MACBYTES +
                                    plain.bytes.size());
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    unsigned char* nonce = file.data() + sizeof kMagic;
    // Every write draws a new nonce, because using one twice with the same key breaks the cipher's
    // secrecy.
    randombytes_buf(nonce, kNonceBytes);
    crypto_secretbox_easy(nonce + kNonceBytes, plain.bytes.data(), plain.bytes.size(), nonce,
                          key.bytes.data());
    if (!writeFileAtomically(storePath, file.data(), file.size())) {
        error = "credential store cannot be written";
        return false;
    }
    return true;
}

bool ensureFolder(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Creates only the last folder level, so a missing parent is a failure.
    return ::mkdir(folder.c_str(), 0700) == 0;
}

}  // namespace

bool CredentialStore::put(const std::string& name, const std::string& secret) {
    error_.clear();
    if (!sodiumReady()) {
        error_ = "crypto library cannot start";
        return false;
    }
    if (!ensureFolder(folder_)) {
        error_ = "writable folder is missing";
        return false;
    }
    SecretBytes key;
    Entries entries;
    // Tried without creating first: only a key that was already there can open the existing store,
    // so a fresh key skips reading it.
    bool keyOk = loadKey(keyPath(), false, key, error_);
    if (keyOk && !readEntries(storePath(), key, entries, error_)) {
        // An unreadable store cannot be recovered; start it over rather than refusing to save.
        wipe(entries);
    }
    if (!keyOk && !loadKey(keyPath(), true, key, error_)) return false;
    // Drops messages from problems that were worked around above, so a successful put leaves no
    // error.
    error_.clear();
    entries[name] = secret;
    bool ok = writeEntries(storePath(), key, entries, error_);
    wipe(entries);
    return ok;
}

std::optional<std::string> CredentialStore::get(const std::string& name) {
    error_.clear();
    if (!sodiumReady()) {
        error_ = "crypto library cannot start";
        return std::nullopt;
    }
    struct stat st {};
    // Checked before the key, so a device that never saved anything gets nullopt with an empty
    // error instead of a missing-key message.
    if (::stat(storePath().c_str(), &st) != 0) return std::nullopt;  // nothing stored yet
    SecretBytes key;
    if (!loadKey(keyPath(), false, key, error_)) return std::nullopt;
    Entries entries;
    if (!readEntries(storePath(), key, entries, error_)) return std::nullopt;
    std::optional<std::string> out;
    auto it = entries.find(name);
    // Copies the value, so wiping the map does not touch what is returned. An unknown name gives
    // nullopt with no error.
    if (it != entries.end()) out = it->second;
    wipe(entries);
    return out;
}

bool CredentialStore::erase(const std::string& name) {
    error_.clear();
    if (!sodiumReady()) {
        error_ = "crypto library cannot start";
        return false;
    }
    struct stat st {};
    if (::stat(storePath().c_str(), &st) != 0) return true;
    SecretBytes key;
    if (!loadKey(keyPath(), false, key, error_)) return false;
    Entries entries;
    if (!readEntries(storePath(), key, entries, error_)) return false;
    bool ok = true;
    // The file is rewritten only if the name was present; erasing an unknown name succeeds and
    // leaves it as it was.
    if (entries.erase(name)) ok = writeEntries(storePath(), key, entries, error_);
    wipe(entries);
    return ok;
}

}  // namespace platform
