#include "Net/MessageReader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace MessageReader {
namespace {

// Deeper texts go to the full reader, which enforces its own limit.
constexpr int kMaxDepth = 200;
// Up to 18 digits an integer cannot overflow a 64-bit signed value.
constexpr std::ptrdiff_t kMaxDigits = 18;

// Member names come from a small vocabulary. Each is kept once for the life of the process and
// objects refer to it instead of copying it into every member (a value may be kept by its
// reader for as long as it likes, so the names are never freed). Bounded: names past the bounds
// are copied as usual.
class KeyPool {
  public:
    static constexpr std::size_t kMaxKeyLength = 48;
    static constexpr std::size_t kMaxKeys = 4096;

    // A lasting copy of the name, or null when it is not kept.
    const char* intern(std::string_view key) {
        // The pooled name is later used as a zero-terminated string, so a name with a zero byte
        // inside would be cut short; it is refused and copied by the caller instead.
        if (key.size() > kMaxKeyLength || key.find('\0') != std::string_view::npos) return nullptr;
        // Each thread remembers the names it has already met, so a repeated name is answered
        // without taking the pool's mutex.
        thread_local std::unordered_map<std::string_view, const char*> seen;
        if (auto it = seen.find(key); it != seen.end()) return it->second;
        const char* kept = keep(key);
        // The map's key must view the pooled copy: the incoming view points into the message or
        // the scratch buffer, which do not last.
        if (kept) seen.emplace(std::string_view(kept, key.size()), kept);
        return kept;
    }

    static KeyPool& instance() {
        static KeyPool* pool = new KeyPool;  // never destroyed, see above
        return *pool;
    }

  private:
    static constexpr std::size_t kBlock = 16384;
    std::mutex mutex_;
    std::unordered_set<std::string_view> keys_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    // Starts as if a block were full, so the first name allocates one and blocks_.back() is never
    // reached on an empty vector.
    std::size_t used_ = kBlock;

    // Looks the name up again under the lock, because another thread may have stored it since.
    // With the pool full, names already stored are still found and new ones give null.
    const char* keep(std::string_view key) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = keys_.find(key); it != keys_.end()) return it->data();
        if (keys_.size() >= kMaxKeys) return nullptr;
        // The extra byte is the terminating zero. With 16380 bytes used, a 3-letter name still
        // fits exactly, while a 4-letter one needs 16385 and opens a new block. A fresh block has
        // room for the longest name, 48 bytes plus the zero.
        if (used_ + key.size() + 1 > kBlock) {
            blocks_.push_back(std::make_unique<char[]>(kBlock));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, key.data(), key.size());
        at[key.size()] = '\0';
        used_ += key.size() + 1;
        // The view points into the block, whose address stays put when the vector of blocks grows.
        keys_.emplace(at, key.size());
        return at;
    }
};

// A cursor over [p_, end_) that moves forward as parts are recognised. Once a method returns false
// the whole parse is abandoned, so nothing restores p_.
class Reader {
  public:
    Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool document(Json::Value& root) {
        skipSpace();
        // A byte order mark is the full reader's to skip.
        if (p_ == end_ || static_cast<unsigned char>(*p_) == 0xEF) return false;
        if (!value(root, 0)) return false;
        skipSpace();
        // Anything but white space after the root value is a failure, so two values in one text
        // are refused.
        return p_ == end_;
    }

  private:
    const char* p_;
    const char* end_;
    // Holds the decoded text of the latest string that had an escape; the next such string
    // overwrites it.
    std::string scratch_;

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
    }

    // Does not look at what follows the word: "truex" matches here and then fails at the x, where
    // a comma, a closing bracket or the end is expected.
    bool literal(const char* word, std::size_t length) {
        if (static_cast<std::size_t>(end_ - p_) < length) return false;
        for (std::size_t i = 0; i < length; ++i)
            if (p_[i] != word[i]) return false;
        p_ += length;
        return true;
    }

    bool value(Json::Value& v, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                // The depth counts open containers, the root being 1, so 200 nested levels pass
                // and the 201st is refused. This bounds the recursion.
                return object(v, depth + 1);
            case '[':
                return array(v, depth + 1);
            case '"': {
                const char* b = nullptr;
                const char* e = nullptr;
                if (!string(b, e)) return false;
                v = Json::Value(b, e);
                return true;
            }
            case 't':
                if (!literal("true", 4)) return false;
                v = Json::Value(true);
                return true;
            case 'f':
                if (!literal("false", 5)) return false;
                v = Json::Value(false);
                return true;
            case 'n':
                if (!literal("null", 4)) return false;
                v = Json::Value();
                return true;
            default:
                // Any other character lands here too and is refused by number() for having no
                // digits.
                return number(v);
        }
    }

    bool object(Json::Value& v, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        v = Json::Value(Json::objectValue);
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            // Also reached after a comma, so a closing brace right behind one is refused.
            if (p_ == end_ || *p_ != '"') return false;
            const char* b = nullptr;
            const char* e = nullptr;
            if (!string(b, e)) return false;
            // The name is kept or copied here, so the scratch buffer is free for the member's own
            // strings.
            const char* kept =
                KeyPool::instance().intern(std::string_view(b, static_cast<std::size_t>(e - b)));
            // A pooled name is referred to through StaticString, any other is copied by demand().
            // Both return the existing member when the name repeats, so the later value replaces
            // the earlier one.
            Json::Value* member = kept ? &v[Json::StaticString(kept)] : v.demand(b, e);
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!value(*member, depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    bool array(Json::Value& v, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;
        v = Json::Value(Json::arrayValue);
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (Json::ArrayIndex i = 0;; ++i) {
            // Indexing one past the last element makes the array grow by one, and the element is
            // then filled in place. In "[1,]" the bracket reaches number() as a value and the text
            // is refused.
            if (!value(v[i], depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    // At an opening quote: [b, e) is the decoded text, within the input when it has no escape.
    bool string(const char*& b, const char*& e) {
        // First pass without copying: a string that closes before any backslash is returned as a
        // view of the input.
        const char* q = p_ + 1;
        while (q != end_ && *q != '"' && *q != '\\') ++q;
        if (q == end_) return false;
        if (*q == '"') {
            b = p_ + 1;
            e = q;
            p_ = q + 1;
            return true;
        }
        // At the first backslash the text so far is copied, and decoding goes on from there into
        // the scratch buffer.
        scratch_.assign(p_ + 1, q);
        while (q != end_) {
            const char c = *q++;
            if (c == '"') {
                b = scratch_.data();
                e = b + scratch_.size();
                p_ = q;
                return true;
            }
            if (c != '\\') {
                scratch_.push_back(c);
                continue;
            }
            if (q == end_) return false;
            switch (const char escaped = *q++) {
                case '"':
                case '/':
                case '\\':
                    scratch_.push_back(escaped);
                    break;
                case 'b':
                    scratch_.push_back('\b');
                    break;
                case 'f':
                    scratch_.push_back('\f');
                    break;
                case 'n':
                    scratch_.push_back('\n');
                    break;
                case 'r':
                    scratch_.push_back('\r');
                    break;
                case 't':
                    scratch_.push_back('\t');
                    break;
                default:
                    return false;  // \u and bad escapes
            }
        }
        return false;
    }

    // Reads plain integers. For "-42," it collects 42 from two digits, stores -42 and leaves the
    // cursor on the comma.
    bool number(Json::Value& v) {
        const char* q = p_;
        const bool negative = *q == '-';
        if (negative) ++q;
        const char* digits = q;
        std::uint64_t n = 0;
        while (q != end_ && *q >= '0' && *q <= '9') {
            n = n * 10 + static_cast<std::uint64_t>(*q - '0');
            ++q;
        }
        // Checked after the loop: a longer run of digits may have wrapped n, which is harmless for
        // an unsigned type because the value is dropped here.
        if (q == digits || q - digits > kMaxDigits) return false;
        if (q != end_ && (*q == '.' || *q == 'e' || *q == 'E')) return false;
        const auto magnitude = static_cast<std::int64_t>(n);
        v = Json::Value(static_cast<Json::Int64>(negative ? -magnitude : magnitude));
        p_ = q;
        return true;
    }
};

}  // namespace

// On false, *out may already hold part of the message, since the tree is built in place.
bool readCommon(const char* text, std::size_t length, Json::Value* out) {
    if (text == nullptr || out == nullptr) return false;
    Reader reader(text, text + length);
    return reader.document(*out);
}

}  // namespace MessageReader
