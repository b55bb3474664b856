// Downloaded update bytes, hostile or broken, through the install step the download thread runs
// (signature, entry checks, unpack) into a fresh writable folder per input, and the version file
// text through the version parsers.
//
// A package is either a small zip built here from entries whose names, kinds (file, folder, link,
// special file), sizes, contents and compression the input chooses, then optionally cut short,
// bit-flipped, given lying sizes or a NUL in a name; or raw bytes. After each install: nothing
// outside the storage folder changed; a failed install left the storage folder exactly as it
// was; a reported success put every entry's bytes in place. A violation aborts.

#include <fuzzer/FuzzedDataProvider.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/AssetsManager.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetsManager;

constexpr std::size_t kMaxInput = 4096;
// Also the range from which damage() picks the header to change.
constexpr int kMaxEntries = 6;
constexpr const char* kPackageName = "data4.zip";

// Makes an Ed25519 signing pair when constructed; 32 and 64 bytes are the sizes libsodium writes.
// The pair is random, so signatures differ from process to process, but only whether they verify
// matters here. sodium_init() returns 1 when the library was already set up, so only a negative
// result is fatal.
struct Keys {
    std::array<unsigned char, 32> publicKey{};
    std::array<unsigned char, 64> secretKey{};
    Keys() {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }
};

// Built on first use and then shared, so signing and installing see the same pair.
const Keys& keys() {
    static const Keys k;
    return k;
}

// The signature covers the package name, a zero byte and then the package, so it fits this name
// only. The installer has to check the same layout, or even well-signed packages would be refused.
// The zero is added as a single char because a string literal would end at it.
std::string sign(const std::string& package) {
    std::string message = std::string(kPackageName) + '\0' + package;
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         keys().secretKey.data());
    return sig;
}

// Name parts that matter to an unpacker; the input may also spell its own.
const char* const kParts[] = {"a",     "b",          "tables", "..",       ".",  "",    "old.txt",
                              "a.txt", "a.txt.part", "x\\..",  "\x01",     "~",  "..a", ".unpack-x",
                              "link",  "keep.json",  "C:",     "\xff\xfe", "a ", "con", "-"};

// One name in three is spelled freely by the input; the others join one to four parts with
// slashes. The parts ".." and "old.txt" give "../old.txt", and an empty part between "a" and "b"
// gives "a//b". One joined name in eight starts with a slash, and one in six gets a slash at its
// end.
std::string makeName(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 2) == 0) return in.ConsumeRandomLengthString(40);
    std::string name;
    if (in.ConsumeIntegralInRange(0, 7) == 0) name = "/";
    const int parts = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < parts; ++i) {
        if (i > 0) name += '/';
        name += kParts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kParts) - 1)];
    }
    if (in.ConsumeIntegralInRange(0, 5) == 0) name += '/';
    return name;
}

// The mode and the folder flag are drawn independently and may contradict each other, such as a
// folder entry marked as a link. Content is not used for a folder.
struct Entry {
    std::string name;
    std::string content;
    zip_uint32_t mode = 0;  // Unix mode in the external attributes; 0: none set
    bool deflate = false;
    bool folder = false;
};

// Writes the entries into an in-memory zip; "" when libzip refuses them.
std::string buildZip(const std::vector<Entry>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!out) return "";
    // Takes a second reference, because closing the archive gives up the one it holds. Without it
    // the finished bytes could not be read back after zip_close().
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    zip_error_fini(&err);
    if (!z) {
        zip_source_free(out);
        return "";
    }
    for (const Entry& e : entries) {
        zip_int64_t index = -1;
        if (e.folder) {
            index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // The zero says that libzip borrows the content and does not free it. The data is read
            // during zip_close(), so the entries must stay alive and unchanged until then.
            zip_source_t* src = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
            if (!src) continue;
            index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW);
            // A successful zip_file_add() takes over the source; after a failed one it still
            // belongs to the caller.
            if (index < 0) zip_source_free(src);
        }
        // An entry libzip refuses, such as a second one with the same name, is left out, and the
        // rest of the package is still built.
        if (index < 0) continue;
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(z, i, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // The Unix mode sits in the upper 16 bits of the attributes: S_IFLNK | 0777 is 0xA1FF and
        // is stored as 0xA1FF0000.
        if (e.mode) zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    // The archive is written out only here. A failed close leaves it open, so it has to be
    // discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        zip_source_free(out);
        return "";
    }
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(st.size);
        const zip_int64_t n = zip_source_read(out, bytes.data(), bytes.size());
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        zip_source_close(out);
    }
    zip_source_free(out);
    return bytes;
}

// Writes the number low byte first, as zip headers store it: 0x01020304 becomes 04 03 02 01. A
// field that does not fit wholly inside the string is left alone, which matters after the archive
// was cut short.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    if (at + 4 > s.size()) return;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Breaks a built archive the ways a download or a forger would.
void damage(FuzzedDataProvider& in, std::string& zip) {
    const int steps = in.ConsumeIntegralInRange(0, 3);
    for (int s = 0; s < steps && !zip.empty(); ++s) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0:  // cut short
                // At least one byte goes, and all of them may. The loop then ends on the empty
                // string, because size() - 1 would wrap around in the ranges of the next step.
                zip.resize(in.ConsumeIntegralInRange<std::size_t>(0, zip.size() - 1));
                break;
            case 1: {  // flip a byte
                const auto at = in.ConsumeIntegralInRange<std::size_t>(0, zip.size() - 1);
                // The mask is never 0, so the byte really changes.
                zip[at] = static_cast<char>(zip[at] ^ in.ConsumeIntegralInRange(1, 255));
                break;
            }
            case 2:
            case 3: {  // lie about an entry's sizes in its local and/or central header
                const bool central = in.ConsumeBool();
                const std::string magic = central ? std::string("PK\1\2", 4) : std::string("PK\3\4", 4);
                const int which = in.ConsumeIntegralInRange(0, kMaxEntries - 1);
                std::size_t at = zip.find(magic);
                // Counts matches of the header mark from zero, so 2 means the third one. If the
                // archive has fewer, the step changes nothing.
                for (int i = 0; i < which && at != std::string::npos; ++i) at = zip.find(magic, at + 4);
                if (at == std::string::npos) break;
                const std::uint32_t size = in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>()
                                                            : in.ConsumeIntegralInRange<std::uint32_t>(0, 64);
                // The unpacked size lies 24 bytes into a central header and 22 into a local one;
                // the packed size on the next line lies at 20 and 18. Since one header is changed
                // at a time, the two copies of a size can disagree.
                put32(zip, at + (central ? 24 : 22), size);
                if (in.ConsumeBool()) put32(zip, at + (central ? 20 : 18), size);
                break;
            }
            case 4: {  // a NUL where a name held \x01
                // libzip takes names as C strings, so a zero cannot be put into a name while
                // building. Each \x01 byte of the archive is replaced, in headers and contents
                // too.
                for (char& c : zip)
                    if (c == '\x01') c = '\0';
                break;
            }
        }
    }
}

// One package in six is raw bytes. The others are built from one to six entries and then damaged;
// the caller signs the result afterwards, so the damage does not spoil the signature.
std::string packageFrom(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 5) == 0) return in.ConsumeRandomLengthString(kMaxInput);
    std::vector<Entry> entries(in.ConsumeIntegralInRange(1, kMaxEntries));
    for (Entry& e : entries) {
        e.name = makeName(in);
        // Mostly plain files, so that packages get past the kind check to the unpacking.
        switch (in.ConsumeIntegralInRange(0, 11)) {
            case 0:
                e.mode = S_IFLNK | 0777;
                break;
            case 1:
                e.mode = S_IFDIR | 0755;
                break;
            case 2:
                e.mode = (in.ConsumeBool() ? S_IFIFO : S_IFCHR) | 0644;
                break;
            case 3:
                e.mode = 0;
                break;
            default:
                e.mode = S_IFREG | 0644;
                break;
        }
        e.folder = in.ConsumeIntegralInRange(0, 5) == 0;
        e.deflate = in.ConsumeBool();
        // A run of one repeated letter lets a few input bytes stand for up to 65536 bytes of
        // content that packs very well. The letter follows from the name's length, so a name of 3
        // characters gives 'd'.
        if (in.ConsumeBool())
            e.content.assign(in.ConsumeIntegralInRange<std::size_t>(0, 1 << 16),
                             static_cast<char>('a' + e.name.size() % 26));
        else
            e.content = in.ConsumeRandomLengthString(256);
    }
    std::string zip = buildZip(entries);
    damage(in, zip);
    return zip;
}

// Every path below `root` with its kind and bytes, to compare before and after.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The walk does not enter links to folders, so what lies behind a link is listed once, from
    // its real place.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string rel = fs::relative(p, root, ec).string();
        // Looks at the path itself and not at what a link points to; otherwise a link to a folder
        // would pass for a folder.
        const auto status = fs::symlink_status(p, ec);
        if (fs::is_symlink(status)) {
            out[rel] = "link";
        } else if (fs::is_directory(status)) {
            out[rel] = "folder";
        } else {
            std::ifstream f(p, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            // The prefix keeps a file whose bytes read "folder" or "link" from looking the same as
            // a real folder or link.
            out[rel] = "file:" + ss.str();
        }
    }
    return out;
}

void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

// The abort is what makes libFuzzer report the input and save it. As it never returns, callers may
// go on to use the value they have just checked.
[[noreturn]] void violation(const std::string& what) {
    std::fprintf(stderr, "update_fuzz: %s\n", what.c_str());
    std::abort();
}

// The files a successful install must have put in place, as libzip reads them.
void checkInstalled(const std::string& package, const fs::path& storage) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(package.data(), package.size(), 0, &err);
    // Opens the signed bytes independently of the installer, with libzip's stricter consistency
    // checks on. A package refused here must not have been installed.
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    zip_error_fini(&err);
    if (!z) {
        if (src) zip_source_free(src);
        violation("a package libzip cannot open was installed");
    }
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!name || !*name) violation("an entry without a name was installed");
        const fs::path target = storage / name;
        // A name ending in a slash is a folder entry and has no content to compare. The check does
        // not follow links, so a link to a folder does not count as the folder.
        if (std::string(name).back() == '/') {
            if (!fs::is_directory(fs::symlink_status(target)))
                violation(std::string("folder missing: ") + name);
            continue;
        }
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f) violation(std::string("an unreadable entry was installed: ") + name);
        std::string data;
        char buf[4096];
        // Stops at the end of the data and also on a read error. A read that broke off early then
        // shows up as a size mismatch below.
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;)
            data.append(buf, static_cast<std::size_t>(n));
        zip_fclose(f);
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size != data.size())
            violation(std::string("an entry unpacked to another size than it declares: ") + name);
        std::ifstream in(target, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // A file that is not there reads as empty text, which would equal an empty entry, so the
        // kind is checked along with the bytes.
        if (!fs::is_regular_file(fs::symlink_status(target)) || ss.str() != data)
            violation(std::string("entry not installed as it is: ") + name);
    }
    zip_discard(z);
}

void fuzzPackage(FuzzedDataProvider& in) {
    // 0 flips a bit of the signature, 1 cuts it short and 2 withholds the key; none of these may
    // install. The other 13 of the 16 values go in with a proper key and signature.
    const int keyMode = in.ConsumeIntegralInRange(0, 15);
    std::string package = packageFrom(in);
    std::string signature = sign(package);
    if (keyMode == 0) signature[in.ConsumeIntegralInRange<std::size_t>(0, signature.size() - 1)] ^= 1;
    if (keyMode == 1) signature.resize(in.ConsumeIntegralInRange<std::size_t>(0, signature.size() - 1));

    // mkdtemp() writes the chosen name over the six X characters, so the array has to be writable.
    char templ[] = "/tmp/update_fuzz-XXXXXX";
    if (!::mkdtemp(templ)) std::abort();
    const fs::path base = templ;
    const fs::path storage = base / "writable" / "downloads";
    fs::create_directories(storage / "tables");
    // The sibling folder and the settings file beside the storage folder are there to be hit by an
    // entry that climbs out with "..".
    fs::create_directories(base / "writable" / "sibling");
    writeFile(storage / "old.txt", "old");
    writeFile(storage / "tables" / "keep.json", "{}");
    writeFile(base / "writable" / "settings.xml", "<v>3</v>");
    // Planted by someone else: entries must neither follow it nor go through it.
    std::error_code linkError;
    fs::create_directory_symlink("../sibling", storage / "link", linkError);
    // Taken once everything is planted and before the install, so any difference found later comes
    // from install().
    const auto before = snapshot(base);

    std::string why;
    const int code = AssetsManager::install(keyMode == 2 ? nullptr : &keys().publicKey, kPackageName, package,
                                            signature, storage.string() + "/", why);
    static const bool verbose = std::getenv("UPDATE_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "install %d: %s\n", code, why.c_str());
    const auto after = snapshot(base);
    for (const auto& [path, kind] : after) {
        // Tests for a prefix. "writable/downloads/a" is inside; "writable/downloads" itself lacks
        // the last slash and counts as outside, so it has to remain a folder.
        const bool inStorage = path.rfind("writable/downloads/", 0) == 0;
        if (!inStorage && (!before.count(path) || before.at(path) != kind))
            violation("written outside: " + path);
    }
    // A removed path is missing from the second snapshot, so the loop above cannot notice it.
    for (const auto& [path, kind] : before)
        if (!after.count(path) && path.rfind("writable/downloads/", 0) != 0)
            violation("removed outside: " + path);
    // A negative code is success here, and zero or more is a refusal.
    if (code >= 0) {
        if (why.empty()) violation("a refusal without a reason");
        // Compares the whole trees, so a temporary file or an empty folder left behind counts as a
        // change too.
        if (after != before) violation("a failed install changed the storage folder: " + why);
    } else {
        if (keyMode <= 2) violation("installed with a bad signature or no key");
        checkInstalled(package, storage);
    }
    // Reached only when all checks held. A violation aborts earlier and leaves the folder on disk
    // to be looked at.
    std::error_code ec;
    fs::remove_all(base, ec);
}

void fuzzVersion(FuzzedDataProvider& in) {
    // The download refuses anything longer than a version file may be.
    std::string text = in.ConsumeRemainingBytesAsString();
    if (text.size() > AssetsManager::kMaxVersionFileBytes) text.resize(AssetsManager::kMaxVersionFileBytes);
    long long v = -1;
    if (AssetsManager::parseServerVersion(text, v)) {
        if (v < 0) violation("a negative version read");
        // Collects every digit of the text and drops leading zeros, keeping the last digit: "007"
        // gives "7" and "0" stays "0". An accepted text must therefore hold one number only, as "1
        // 2" read as 1 would be compared with "12".
        std::string digits;
        for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
        while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
        if (std::to_string(v) != digits) violation("the version read is not the file's number");
    }
    if (AssetsManager::parseStoredVersion(text) < 0) violation("a negative stored version");
}

}  // namespace

// Runs once before the first input. It silences the engine's log and makes the keys, which also
// sets up libsodium before any install needs it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Returning -1 tells libFuzzer not to keep the input in its corpus.
    if (size > kMaxInput) return -1;
    // The provider takes numbers from the end of the data and strings from the front, so changing
    // a choice leaves the spelled bytes where they are. One input in eight goes to the version
    // parsers.
    FuzzedDataProvider in(data, size);
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        fuzzVersion(in);
    else
        fuzzPackage(in);
    return 0;
}
