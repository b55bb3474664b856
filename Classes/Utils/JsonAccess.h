#pragma once
// The one typed way to read JSON that came from outside (server messages, data files).
//
// Nothing here throws, on any thread. A missing key, a wrong type, a value that is not an object
// or array, or a number outside the target's range reads as the given default (0, 0.0, false,
// "" or an empty array/object). Numbers convert between integer and real kinds when the value
// fits; a real is truncated towards zero. Strings are never parsed as numbers.

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace JsonAccess {

inline const Json::Value& nullValue() {
    static const Json::Value v(Json::nullValue);
    return v;
}
inline const Json::Value& emptyArray() {
    static const Json::Value v(Json::arrayValue);
    return v;
}
inline const Json::Value& emptyObject() {
    static const Json::Value v(Json::objectValue);
    return v;
}

// The member under key, or null when v is not an object or has no such member.
inline const Json::Value& member(const Json::Value& v, const char* key) {
    if (!v.isObject() || key == nullptr) return nullValue();
    const Json::Value* found = v.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : nullValue();
}
inline const Json::Value& member(const Json::Value& v, const std::string& key) {
    if (!v.isObject()) return nullValue();
    const Json::Value* found = v.find(key.data(), key.data() + key.size());
    return found ? *found : nullValue();
}

// Element i of an array, or null when v is not an array or i is outside it.
inline const Json::Value& element(const Json::Value& v, long long i) {
    if (!v.isArray() || i < 0 || i >= static_cast<long long>(v.size())) return nullValue();
    return v[static_cast<Json::ArrayIndex>(i)];
}

// Number of elements of an array; 0 for anything else.
inline unsigned size(const Json::Value& v) {
    return v.isArray() ? v.size() : 0u;
}

template <class T>
inline T toIntegral(const Json::Value& v, T def) {
    using Lim = std::numeric_limits<T>;
    if (v.isInt64()) {
        const Json::Int64 x = v.asInt64();
        if (x < static_cast<Json::Int64>(Lim::min()) || x > static_cast<Json::Int64>(Lim::max())) return def;
        return static_cast<T>(x);
    }
    if (v.isUInt64()) {
        const Json::UInt64 x = v.asUInt64();
        if (x > static_cast<Json::UInt64>(Lim::max())) return def;
        return static_cast<T>(x);
    }
    if (v.isDouble()) {
        const double d = std::trunc(v.asDouble());
        // max() as double can round up past the range; 2^digits is exact and just above it.
        if (!std::isfinite(d) || d < static_cast<double>(Lim::min()) || d >= std::ldexp(1.0, Lim::digits))
            return def;
        return static_cast<T>(d);
    }
    return def;
}

inline int toInt(const Json::Value& v, int def = 0) {
    return toIntegral<int>(v, def);
}
inline long long toInt64(const Json::Value& v, long long def = 0) {
    return toIntegral<long long>(v, def);
}
inline double toDouble(const Json::Value& v, double def = 0.0) {
    if (v.isDouble() || v.isInt64() || v.isUInt64()) return v.asDouble();
    return def;
}
inline bool toBool(const Json::Value& v, bool def = false) {
    return v.isBool() ? v.asBool() : def;
}
inline std::string toString(const Json::Value& v, const std::string& def = std::string()) {
    return v.isString() ? v.asString() : def;
}

template <class Key>
inline int getInt(const Json::Value& v, const Key& key, int def = 0) {
    return toInt(member(v, key), def);
}
template <class Key>
inline long long getInt64(const Json::Value& v, const Key& key, long long def = 0) {
    return toInt64(member(v, key), def);
}
template <class Key>
inline double getDouble(const Json::Value& v, const Key& key, double def = 0.0) {
    return toDouble(member(v, key), def);
}
template <class Key>
inline float getFloat(const Json::Value& v, const Key& key, float def = 0.0f) {
    return static_cast<float>(toDouble(member(v, key), def));
}
template <class Key>
inline bool getBool(const Json::Value& v, const Key& key, bool def = false) {
    return toBool(member(v, key), def);
}
template <class Key>
inline std::string getString(const Json::Value& v, const Key& key, const std::string& def = std::string()) {
    return toString(member(v, key), def);
}
// The array under key, or an empty array.
template <class Key>
inline const Json::Value& getArray(const Json::Value& v, const Key& key) {
    const Json::Value& m = member(v, key);
    return m.isArray() ? m : emptyArray();
}
// The object under key, or an empty object.
template <class Key>
inline const Json::Value& getObject(const Json::Value& v, const Key& key) {
    const Json::Value& m = member(v, key);
    return m.isObject() ? m : emptyObject();
}

}  // namespace JsonAccess
