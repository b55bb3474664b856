/*
 * Reads typed values out of parsed JSON without throwing on a wrong shape. Each typed reader looks
 * its key up through field, checks the type and converts or falls back, so a missing key and a
 * null value take the same path.
 */
#include "JsonFields.h"

#include <json/reader.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>

namespace engine::jsonfields {

const Json::Value& field(const Json::Value& v, const char* key) {
    // One shared null outlives each call, so returning a reference to it is valid.
    static const Json::Value kNull;
    if (!v.isObject()) return kNull;
    const Json::Value* found = v.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : kNull;
}

float number(const Json::Value& v, const char* key, float fallback) {
    const Json::Value& x = field(v, key);
    if (!x.isNumeric()) return fallback;
    double d = x.asDouble();
    // Infinity and NaN give the fallback; only finite values reach the clamp below, which keeps
    // the cast to float in range.
    if (!std::isfinite(d)) return fallback;
    return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, d)));
}

int integer(const Json::Value& v, const char* key, int fallback) {
    const Json::Value& x = field(v, key);
    if (x.isInt()) return x.asInt();
    if (!x.isNumeric()) return fallback;
    double d = x.asDouble();
    if (std::isnan(d)) return fallback;
    // The bounds are tested before the cast, since casting an out-of-range double to int is
    // undefined. 3.9 gives 3, -3.9 gives -3, 1e12 gives INT_MAX.
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(d);
}

std::string text(const Json::Value& v, const char* key) {
    const Json::Value& x = field(v, key);
    return x.isString() ? x.asString() : std::string();
}

bool flag(const Json::Value& v, const char* key, bool fallback) {
    const Json::Value& x = field(v, key);
    if (x.isBool()) return x.asBool();
    if (x.isNumeric()) return x.asDouble() != 0;
    return fallback;
}

bool parse(const std::string& json, Json::Value& out, std::string* error) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errs;
    bool ok = false;
    try {
        ok = reader->parse(json.data(), json.data() + json.size(), &out, &errs);
    } catch (const std::exception& e) {
        // The reader throws instead of failing once nesting passes its depth limit.
        errs = e.what();
        // Drops whatever was filled in before the throw.
        out = Json::Value();
    }
    if (!ok && error) *error = errs;
    return ok;
}

}  // namespace engine::jsonfields
