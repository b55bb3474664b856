#pragma once
// Shared helpers of every subsystem: prices in runes, duration texts, frames, random numbers,
// headings, character sets and the scrambled data files. The price formulas are the game's
// economy and match the server's arithmetic to the last float truncation.

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

// Price of finishing a timer of ms milliseconds now.
int gGetRunestoneByTime(long long ms);
// Price of clearing the army support cool-down.
int gGetRunestoneByTime_ArmyCDTime(long long ms);
// Price of clearing the world-boss attack cool-down.
int gGetRunestoneByTime_BossAtk(long long ms);
// Rune value of an amount of a resource (FinancesType numbering: 0 gold, 1 crystal, 2 magic
// crystal, 6 skill points; any other type is worth 0).
int gToRune(int resourceType, int amount);

// At most the two largest units in Chinese ("1天1时", "2分5秒", "0秒").
std::string gTimeToStr(float ms);
// "hh:mm:ss", hours not capped.
std::string gTimeToStrEx(float seconds);
std::string gGetSecondStr(float seconds);
std::string gGetMinuteStr(float seconds);
// "mm分ss秒".
std::string gTimeXXXXToStr(float seconds);
std::string gNumToStr(int value);
// Whole frames of the director's animation interval in the given time.
int gTimeToFrames(double seconds);

// Uniform in [0, n) from the engine's random seam; 0 for n == 0; for a negative n a value in (n, 0].
int gGetRandNumber(int n);
// a + gGetRandNumber(b - a): uniform in [a, b).
int gGetRandNumber(int a, int b);

// Heading in degrees from point 1 to point 2 used to turn a flying effect; 0 for equal points.
float gAngleAnalyse(float x1, float y1, float x2, float y2);

// One iconv pass from charset `from` to `to` ("utf-8", "gb2312"). The output is zero-filled
// first and never written past outLength; the pass stops at the first character that cannot be
// converted or when the output is full. Returns the number of bytes written, or -1 when the
// converter cannot be opened.
int gCode_convert(const char* from, const char* to, char* in, size_t inLength, char* out, size_t outLength);
// The same for whole strings (output cut the same way).
std::string gConvertCharset(const char* from, const char* to, std::string_view in);
inline std::string gUtf8ToGb2312(std::string_view in) {
    return gConvertCharset("utf-8", "gb2312", in);
}
inline std::string gGb2312ToUtf8(std::string_view in) {
    return gConvertCharset("gb2312", "utf-8", in);
}
// True when every character of the text has a GB2312 form, so the request builder sends it
// whole (it cuts a text at the first character it cannot convert).
inline bool gCanSendWhole(std::string_view utf8) {
    return utf8.empty() || gGb2312ToUtf8(gUtf8ToGb2312(utf8)) == utf8;
}
// The notice for typed text that gCanSendWhole refuses.
inline constexpr int kUnsendableTextId = 3611;

// XORs data with the host configuration's 31-character scramble key; the same call scrambles and
// unscrambles. Without a valid key it leaves the data unchanged and logs that once.
void pXorCoding(char* data, unsigned long length);
void pXorCoding(std::string& data);

// Parses exactly [text, text + length) as JSON (comments dropped). False, with `root` null, on a
// syntax error and on nesting deeper than the parser takes (which jsoncpp reports by throwing).
bool gParseJson(const char* text, size_t length, Json::Value& root, std::string* errors = nullptr);

// Reads dir + name through the engine's file lookup and parses it. Every file but
// "battleConfig.json" is unscrambled first. Missing, empty or unparsable files give a null value
// (with a log line of the JSON type, or written at every level when `failuresAlways` is set).
Json::Value gLoadJsonFile(const char* name, const char* dir = "tables/", bool failuresAlways = false);
