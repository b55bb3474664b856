/*
 * Turns values from servers, tables and files into what the client can show, charge or parse: rune
 * prices, duration texts, frame counts, random numbers, headings, converted text and JSON trees.
 * Prices and duration texts pass their floating-point results through two saturating casts, so an
 * odd input ends as a bounded number. Loading a data file runs in a fixed order: path lookup,
 * reading, unscrambling in place, then parsing, with a null value returned when a step fails. The
 * unscrambling keeps a copy of the host configuration's key per thread, plus one process-wide flag
 * that limits its log line.
 */
#include "Utils/GlobalHelpers.h"

#include <iconv.h>
#include <json/reader.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "Tables/TableConstant.h"
#include "Utils/LogHelper.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Seams.h"
#include "platform/HostConfig.h"

namespace {

// Truncation toward zero as a C cast does, but saturating instead of undefined when a value
// from outside (a server timer, a table amount) does not fit.
int truncInt(double v) {
    // Only NaN differs from itself; it would pass both range tests below and reach an undefined
    // cast.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

long long truncLL(double v) {
    if (!(v == v)) return 0;
    // The limit sits just under 2^63 (about 9.223e18), because LLONG_MAX rounds up to 2^63 as a
    // double.
    if (v >= 9.2e18) return LLONG_MAX;
    // Not LLONG_MIN: callers take the magnitude of the result.
    if (v <= -9.2e18) return -LLONG_MAX;
    return static_cast<long long>(v);
}

}  // namespace

// ---- prices in runes (float arithmetic and truncation exactly as the server computes them)

int gGetRunestoneByTime(long long ms) {
    if (ms <= 0) return 1;
    float h = static_cast<float>(ms) / 3600000;
    // The three rates meet at their borders: 1 hour costs 30, 24 hours 23 * 10 + 30 = 260. For
    // 5,460,000 ms, h is about 1.517 and f about 35.17, so the price is 36.
    float f;
    if (h <= 1)
        f = h * 30;
    else if (h <= 24)
        f = static_cast<float>(static_cast<double>(h - 1) * 10 + 30);
    else
        f = static_cast<float>(static_cast<double>(h - 24) * 5 + 260);
    int n = truncInt(f);
    if (n <= 0) return 1;
    // A saturated price stops here, since n + 1 would overflow.
    if (n == INT_MAX) return n;
    return f > static_cast<float>(n) ? n + 1 : n;
}

int gGetRunestoneByTime_ArmyCDTime(long long ms) {
    if (ms <= 0) return 1;
    float m = static_cast<float>(ms) / 60000;
    // Three runes a minute up to 15 at five minutes, then two a minute: ten minutes give 5 + 5 +
    // 15 = 25. The fraction is cut here, not rounded up as in gGetRunestoneByTime.
    if (m <= 5) return truncInt(m * 3);
    return truncInt((m - 5) + (m - 5) + 15);
}

int gGetRunestoneByTime_BossAtk(long long ms) {
    long long s = ms / 1000;
    float m = static_cast<float>(s) / 60;
    float f = m <= 5 ? m * 3 : (m - 5) + (m - 5) + 15;
    int n = truncInt(f);
    // Below one whole second s is 0 and the price is 0; 19 seconds give 0.95, truncated to 0 and
    // raised to 1.
    if (n == 0) return static_cast<float>(s) > 0 ? 1 : 0;
    // A cool-down already over (clock skew gives negative times) costs nothing, never a refund.
    return n < 0 ? 0 : n;
}

int gToRune(int resourceType, int amount) {
    TableConstant* c = TableConstant::getInstance();
    auto k = [c](int id) { return c->getNumById(id); };
    if (resourceType == 0 || resourceType == 1 || resourceType == 2) {
        // Each resource uses ten consecutive constants: three thresholds, four rates in
        // ten-thousandths, three offsets. For type 2 these are 192-194, 195-198 and 199-201.
        int base = resourceType == 2 ? 192 : 182;
        int t1 = k(base), t2 = k(base + 1), t3 = k(base + 2);
        auto rate = [&](int i) { return static_cast<float>(k(base + 3 + i)) / 10000; };
        auto offset = [&](int i) { return static_cast<float>(k(base + 7 + i)); };
        float a = static_cast<float>(amount);
        // The comparisons are strict, so an amount equal to a threshold is priced by the next
        // band. The first band has no offset.
        if (amount < t1) return truncInt(a * rate(0));
        if (amount < t2) return truncInt(a * rate(1) + offset(0));
        if (amount < t3) return truncInt(a * rate(2) + offset(1));
        return truncInt(a * rate(3) + offset(2));
    }
    if (resourceType == 6) {
        int perPurchase = k(177);
        if (perPurchase == 0) {
            gLogf(eLogJson, "FAILED @ [Utils] --- constant 177 is missing, skill points priced at 0");
            return 0;
        }
        // Dividing as floats keeps rates below one rune: 1 rune per 10 points prices 25 points at
        // 2.5, cut to 2.
        return truncInt(static_cast<float>(k(178)) / static_cast<float>(perPurchase) *
                        static_cast<float>(amount));
    }
    return 0;
}

// ---- durations

std::string gNumToStr(int value) {
    return std::to_string(value);
}

namespace {

std::string numText(long long v) {
    return std::to_string(v);
}

// printf's "%.2d": at least two digits, the sign in front.
std::string twoDigits(long long v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return v < 0 ? "-" + digits : digits;
}

// Works on the finished text, so "5" becomes "05" but "-5" already has two characters and stays,
// unlike in twoDigits.
std::string padOne(std::string text) {
    if (text.size() == 1) text.insert(0, 1, '0');
    return text;
}

}  // namespace

std::string gTimeToStr(float ms) {
    long long s = truncLL(ms / 1000);
    // Units are chosen by magnitude while the texts use the signed s. The negation cannot
    // overflow, because truncLL goes no lower than -LLONG_MAX.
    long long as = s < 0 ? -s : s;
    std::string out;
    if (as >= 86400) {
        out = numText(s / 86400) + "天";
        // A zero second unit is left out and smaller ones are not tried: one day and 30 minutes
        // reads "1天".
        if ((s / 3600) % 24 != 0) out += numText((s / 3600) % 24) + "时";
    } else if (as >= 3600) {
        out = numText(s / 3600) + "时";
        long long rest = s % 3600;
        if ((rest < 0 ? -rest : rest) >= 60) out += numText(rest / 60) + "分";
    } else if (as >= 60) {
        out = numText(s / 60) + "分";
        if (s % 60 != 0) out += numText(s % 60) + "秒";
    } else if (s != 0) {
        out = numText(s) + "秒";
    } else {
        // Time left under a second shows as one second, so 400 ms gives "1秒" and only an exact
        // zero gives "0秒".
        out = ms / 1000 == 0 ? "0秒" : "1秒";
    }
    return out;
}

std::string gTimeToStrEx(float seconds) {
    long long t = truncLL(seconds);
    return twoDigits(t / 3600) + ":" + twoDigits((t / 60) % 60) + ":" + twoDigits(t % 60);
}

std::string gGetSecondStr(float seconds) {
    return padOne(numText(truncLL(seconds) % 60));
}

std::string gGetMinuteStr(float seconds) {
    // Minutes do not wrap at 60: 3725 seconds give "62" here and "05" from gGetSecondStr.
    return padOne(numText(truncLL(seconds) / 60));
}

std::string gTimeXXXXToStr(float seconds) {
    return gGetMinuteStr(seconds) + "分" + gGetSecondStr(seconds) + "秒";
}

int gTimeToFrames(double seconds) {
    double interval = engine::Director::getInstance()->getAnimationInterval();
    if (!(interval > 0)) return 0;
    double frames = seconds / interval;
    // A count that does not fit becomes 0 rather than saturating as truncInt does.
    if (!std::isfinite(frames) || frames >= static_cast<double>(INT_MAX) ||
        frames <= static_cast<double>(INT_MIN))
        return 0;
    return static_cast<int>(frames);
}

// ---- random numbers (the engine's generator: seeded once, fixed by tests)

int gGetRandNumber(int n) {
    if (n == 0) return 0;
    if (n > 0) return engine::Random::next(n);
    // INT_MIN has no positive counterpart in int, so the nearest span is used.
    int span = n == INT_MIN ? INT_MAX : -n;
    return -engine::Random::next(span);
}

int gGetRandNumber(int a, int b) {
    // Subtracted in 64 bits because two ints can lie further apart than an int holds:
    // -2,000,000,000 to 2,000,000,000 spans 4,000,000,000 and takes the scaled path below.
    long long span = static_cast<long long>(b) - a;
    if (span >= INT_MIN && span <= INT_MAX)
        return static_cast<int>(a + static_cast<long long>(gGetRandNumber(static_cast<int>(span))));
    long long r = static_cast<long long>(engine::Random::unit() * static_cast<double>(span));
    return static_cast<int>(a + r);
}

// ---- geometry

float gAngleAnalyse(float x1, float y1, float x2, float y2) {
    const float pi = 3.1415926f;
    float dx = x2 - x1, dy = y2 - y1;
    float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0)) return 0;
    float h = std::fabs(dx);
    float s = x1 > x2 ? -1.0f : 1.0f;
    // s * h restores the sign of dx, so ratio is the cosine of the direction.
    float ratio = s * h / d;
    // Rounding can push |ratio| a hair past 1, where acos/asin give NaN.
    if (ratio > 1) ratio = 1;
    if (ratio < -1) ratio = -1;
    float a;
    // acos covers 0 to 180 and asin + 270 covers 180 to 360, so the sign of dy picks the half
    // circle. From (0,0), a target at (1,0) gives 0, (0,-1) gives 90, (-1,0) gives 180 and (0,1)
    // gives 270.
    if (y1 < y2)
        a = std::acos(ratio) * 180 / pi;
    else
        a = std::asin(ratio) * 180 / pi + 270;
    return 360 - a;
}

// ---- character sets

int gCode_convert(const char* from, const char* to, char* in, size_t inLength, char* out, size_t outLength) {
    if (!out || outLength == 0) return 0;
    std::memset(out, 0, outLength);
    if (!from || !to || !in) return 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        gLogf(eLogJson, "FAILED @ [Utils] --- no converter from {} to {}", from, to);
        return -1;
    }
    // The last byte stays 0 so the output is always a terminated text.
    char* src = in;
    size_t srcLeft = inLength;
    char* dst = out;
    size_t dstLeft = outLength - 1;
    // The result of iconv is not needed: it advances dst past what it wrote, even when it stops
    // early, so dst - out is the length.
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    return static_cast<int>(dst - out);
}

std::string gConvertCharset(const char* from, const char* to, std::string_view in) {
    if (in.empty()) return {};
    // GB2312 <-> UTF-8 grows by at most 3/2; 4x leaves room for any pair of charsets we use.
    std::string buffer(in.size() * 4 + 4, '\0');
    // gCode_convert takes a writable input pointer, hence the copy of the view.
    std::string source(in);
    int written = gCode_convert(from, to, source.data(), source.size(), buffer.data(), buffer.size());
    // A converter that cannot be opened (-1) and a pass that wrote nothing (0) both become an
    // empty string.
    if (written <= 0) return {};
    buffer.resize(static_cast<size_t>(written));
    return buffer;
}

// ---- scrambled data files

namespace {
std::atomic<bool> missingKeyLogged{false};

void logMissingKeyOnce() {
    // exchange is atomic, so only one thread sees false and logs.
    if (!missingKeyLogged.exchange(true))
        gLogAlways("FAILED @ [Json] --- no valid scramble key in the host configuration; data left as it is");
}
}  // namespace

void pXorCoding(char* data, unsigned long length) {
    if (!data || length == 0) return;
    const std::string& key = platform::HostConfig::current().scrambleKey;
    constexpr size_t n = platform::HostConfig::kScrambleKeyLength;
    // The key repeated over a whole number of 8-byte words, kept per thread (the receive thread
    // unscrambles every frame beside the main thread): the loops below run over fixed-size runs
    // of bytes, which the compiler turns into wide xors. Checked again only when the key changes.
    constexpr size_t kRun = n * 8;
    thread_local bool haveKey = false;
    thread_local char validKey[n];
    thread_local unsigned char run[kRun];
    // The size test comes first so that memcmp never reads past a shorter key.
    if (!haveKey || key.size() != n || std::memcmp(key.data(), validKey, n) != 0) {
        if (!platform::HostConfig::isValidScrambleKey(key)) return logMissingKeyOnce();
        std::memcpy(validKey, key.data(), n);
        haveKey = true;
        for (size_t j = 0; j < kRun; ++j) run[j] = static_cast<unsigned char>(key[j % n]);
    }
    unsigned char* bytes = reinterpret_cast<unsigned char*>(data);
    unsigned long i = 0;
    // kRun is a multiple of the key length, so every block restarts at key[0]. Each call does too:
    // data split over several calls must be cut at multiples of the key length to give the same
    // bytes.
    for (; i + kRun <= length; i += kRun) {
        for (size_t j = 0; j < kRun; ++j) bytes[i + j] ^= run[j];
    }
    const size_t rest = length - i;
    for (size_t j = 0; j < rest; ++j) bytes[i + j] ^= run[j];
}

void pXorCoding(std::string& data) {
    pXorCoding(data.data(), data.size());
}

Json::Value gLoadJsonFile(const char* name, const char* dir, bool failuresAlways) {
    if (!name) return Json::Value();
    auto failed = [failuresAlways](const std::string& line) {
        if (failuresAlways) {
            gLogAlways(line);
        } else {
            gLog(eLogJson, line);
        }
    };
    // The two parts are joined as they are, so dir must bring its own trailing separator.
    std::string relative = std::string(dir ? dir : "tables/") + name;
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(relative);

    std::string bytes;
    std::unique_ptr<FILE, int (*)(FILE*)> file(full.empty() ? nullptr : std::fopen(full.c_str(), "rb"),
                                               &std::fclose);
    if (!file) {
        failed(fmt::format("FAILED @ [Json] --- {} is not exist!", relative));
        return Json::Value();
    }
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    if (bytes.empty()) {
        failed(fmt::format("FAILED @ [Json] --- {} is empty!", relative));
        return Json::Value();
    }
    // Only name is compared, without dir. This must happen before parsing, since the parser needs
    // the plain text.
    if (std::strcmp(name, "battleConfig.json") != 0) pXorCoding(bytes);

    Json::Value root;
    if (!gParseJson(bytes.data(), bytes.size(), root)) {
        failed(fmt::format("FAILED @ [Json] --- {} cannot be parsed", relative));
        return Json::Value();
    }
    return root;
}

bool gParseJson(const char* text, size_t length, Json::Value& root, std::string* errors) {
    // Cleared first so that no content from an earlier use of root survives.
    root = Json::Value();
    if (!text) text = "";
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string problems;
    bool ok = false;
    try {
        ok = reader->parse(text, text + length, &root, &problems);
    } catch (const std::exception& e) {
        problems = e.what();
    }
    // A failed parse may leave a half-built tree; callers get null instead.
    if (!ok) root = Json::Value();
    if (errors) *errors = problems;
    return ok;
}
