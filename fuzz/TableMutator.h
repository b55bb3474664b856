#pragma once
// Broken table rows made from the real sample tables: the fuzz input picks rows and fields and
// what to put there (missing, null, text, array, object, zero, negative, huge, fraction, odd
// composite ids), or drops, duplicates and replaces whole rows.

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tablefuzz {

// Reads the fuzz input front to back; past its end every read gives 0.
class Bytes {
  public:
    Bytes(const uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    uint8_t next() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    uint32_t next16() { return static_cast<uint32_t>(next()) << 8 | next(); }
    bool empty() const { return n_ == 0; }
    std::string_view rest() const { return {reinterpret_cast<const char*>(p_), n_}; }

  private:
    const uint8_t* p_;
    std::size_t n_;
};

// The plain sample table, parsed once per process; an empty array when the file is unreadable.
inline const Json::Value& sampleTable(const std::string& file) {
    static std::map<std::string, Json::Value> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value rows(Json::arrayValue);
    if (!reader->parse(text.data(), text.data() + text.size(), &rows, nullptr) || !rows.isArray())
        rows = Json::Value(Json::arrayValue);
    return cache.emplace(file, rows).first->second;
}

inline std::string compactJson(const Json::Value& v) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

namespace detail {

inline const long long kInts[] = {0,
                                  1,
                                  -1,
                                  2,
                                  -2,
                                  3,
                                  5,
                                  10,
                                  100,
                                  255,
                                  1000,
                                  9999,
                                  10000,
                                  10001,
                                  65535,
                                  1 << 24,
                                  INT_MAX,
                                  INT_MIN,
                                  INT_MAX - 1,
                                  static_cast<long long>(INT_MAX) + 1,
                                  static_cast<long long>(INT_MIN) - 1,
                                  1LL << 53,
                                  LLONG_MAX,
                                  LLONG_MIN};
inline const double kReals[] = {0.5,          -0.5, 0.0001, 1e-30,  2.5,    -1e5,         1e10,
                                3.4e38,       1e39, -1e39,  1e300,  -1e300, 2147483648.0, -2147483649.0,
                                4294967296.0, 1e19, -1e19,  0.9999, 99.9};

inline std::string numberText(Bytes& in) {
    const uint8_t b = in.next();
    if (b & 0x80) return std::to_string(kInts[b % std::size(kInts)]);
    switch (b % 6) {
        case 0:
            return "";
        case 1:
            return "x";
        case 2:
            return "99999999999999999999";
        case 3:
            return "-";
        case 4:
            return "1.5";
        default:
            return std::to_string(static_cast<int>(in.next()) - 128);
    }
}

// A composite id with numbers the bytes choose: "tag_a_b_c", sometimes with parts missing.
inline std::string compositeText(const Json::Value& old, Bytes& in) {
    std::string tag = "x";
    if (old.isString()) {
        const std::string s = old.asString();
        tag = s.substr(0, s.find('_'));
    }
    const int parts = in.next() % 5;
    std::string out = tag;
    for (int i = 0; i < parts; ++i) out += "_" + numberText(in);
    return out;
}

inline std::string bytesText(Bytes& in) {
    const int len = in.next() % 24;
    std::string s;
    for (int i = 0; i < len && !in.empty(); ++i) s += static_cast<char>(in.next());
    return s;
}

}  // namespace detail

// A value of a broken field, chosen by the bytes; `old` is the field's present value (or null).
inline Json::Value brokenValue(const Json::Value& old, Bytes& in) {
    const uint8_t kind = in.next();
    switch (kind % 16) {
        case 0:
            return Json::Value();
        case 1:
            return Json::Value(detail::bytesText(in));
        case 2:
            return Json::Value(detail::numberText(in));
        case 3:
            return Json::Value(detail::compositeText(old, in));
        case 4: {
            Json::Value a(Json::arrayValue);
            if (in.next() & 1) a.append(old);
            return a;
        }
        case 5: {
            Json::Value o(Json::objectValue);
            if (in.next() & 1) o["x"] = old;
            return o;
        }
        case 6:
            return Json::Value(0);
        case 7:
            return Json::Value(-1);
        case 8:
        case 9: {
            const long long v = detail::kInts[in.next() % std::size(detail::kInts)];
            if (v == LLONG_MAX || v == (1LL << 53)) return Json::Value(static_cast<Json::UInt64>(v) * 2 + 1);
            return Json::Value(static_cast<Json::Int64>(v));
        }
        case 10:
        case 11:
            return Json::Value(detail::kReals[in.next() % std::size(detail::kReals)]);
        case 12:
            return Json::Value((in.next() & 1) != 0);
        case 13:
            // The old number scaled or negated.
            if (old.isNumeric()) {
                const double scale[] = {-1.0, 1000.0, -1000.0, 0.001, 1e6};
                return Json::Value(old.asDouble() * scale[in.next() % std::size(scale)]);
            }
            return Json::Value(detail::compositeText(old, in));
        case 14:
            return Json::Value(static_cast<int>(in.next()) - 128);
        default:
            return Json::Value(static_cast<int>(in.next16()) - 1000);
    }
}

// Applies up to `maxEdits` edits to `rows` (an array). Rows are taken from `focus` (indexes
// into `rows`) most of the time when it is not empty.
inline void mutateRows(Json::Value& rows, Bytes& in, const std::vector<Json::ArrayIndex>& focus,
                       int maxEdits = 6) {
    if (!rows.isArray()) return;
    const int edits = 1 + in.next() % maxEdits;
    for (int e = 0; e < edits && !in.empty(); ++e) {
        if (rows.size() == 0) return;
        const uint8_t op = in.next();
        const uint32_t pick = in.next16();
        Json::ArrayIndex index = pick % rows.size();
        if (!focus.empty() && (op & 0x80) == 0) {
            const Json::ArrayIndex f = focus[pick % focus.size()];
            if (f < rows.size()) index = f;
        }
        Json::Value& row = rows[index];
        switch (op % 16) {
            case 0: {
                // Drop the row.
                Json::Value removed;
                rows.removeIndex(index, &removed);
                break;
            }
            case 1:
                // The same id twice, the copy broken in one field.
                rows.append(row);
                if (rows[rows.size() - 1].isObject() && rows[rows.size() - 1].size() > 0) {
                    Json::Value& copy = rows[rows.size() - 1];
                    const auto names = copy.getMemberNames();
                    const std::string& key = names[in.next() % names.size()];
                    copy[key] = brokenValue(copy[key], in);
                }
                break;
            case 2:
                row = brokenValue(row, in);
                break;
            case 3:
                row = Json::Value(Json::objectValue);
                break;
            case 4:
                // A key nobody reads, or one read under a slightly wrong name.
                if (row.isObject()) row[detail::bytesText(in)] = brokenValue(Json::Value(), in);
                break;
            default: {
                if (!row.isObject() || row.size() == 0) break;
                const auto names = row.getMemberNames();
                const std::string& key = names[in.next() % names.size()];
                if ((op % 16) == 5) {
                    row.removeMember(key);
                } else {
                    row[key] = brokenValue(row[key], in);
                }
                break;
            }
        }
    }
}

}  // namespace tablefuzz
