/*
 * Filters log lines by type and hands those that pass to the engine's log. gLog asks
 * checkLogSwitch first, gLogAlways goes straight to writeLine, and failed asserts and the
 * platform's own lines do not ask the switch either. The reset entry at the end deletes the
 * instance, which takes the level back to 0 but leaves the kept types as they were.
 */
#include "Utils/LogHelper.h"

#include <string>

#include "Utils/ResetRegistry.h"
#include "engine/Log.h"
#include "platform/AndroidLog.h"

namespace {

constexpr int kAllOn = 0;
constexpr int kAllOff = 1;

bool isCategory(int type) {
    switch (type) {
        case eLogRes:
        case eLogScene:
        case eLogLayer:
        case eLogDialog:
        case eLogTouch:
        case eLogState:
        case eLogGameObj:
        case 256:  // a category bit with no user; still honoured by the mask
        case eLogSocket:
        case eLogBuilding:
        case eLogHomeSoldier:
        case eLogJson:
            return true;
        default:
            return false;
    }
}

void writeLine(std::string_view line) {
    engine::log(engine::LogLevel::Info, std::string(line));
}

}  // namespace

bool LogHelper::checkLogSwitch(LogType type) const {
    // Kept types are tested first so that they get through even at level 1. A mask works bit by
    // bit: level 6 admits types 2 and 4, while 6 & 8 is 0 and holds back type 8.
    if (isCategory(type) && (getKeptTypes() & type) != 0) return true;
    int lv = getLevel();
    if (lv == kAllOff) return false;
    if (lv == kAllOn) return true;
    return isCategory(type) && (lv & type) != 0;
}

void LogHelper::end() {
    release();
}

void gLog(LogType type, std::string_view line) {
    if (!LogHelper::getInstance()->checkLogSwitch(type)) return;
    writeLine(line);
}

void gLogAlways(std::string_view line) {
    writeLine(line);
}

void gAssertLog(const char* expression, const char* file, const char* function, int line) {
    engine::log(engine::LogLevel::Error, fmt::format("Assert failed: {}", expression ? expression : ""));
    engine::log(engine::LogLevel::Error,
                fmt::format("{} {} {}", file ? file : "", function ? function : "", line));
}

void gRoutePlatformLogToEngine() {
    platform::setAndroidLogSink([](platform::AndroidLogPriority priority, std::string_view tag,
                                   std::string_view text) {
        // Error is tested before Warn because an error priority passes the Warn test too.
        engine::LogLevel level = priority >= platform::AndroidLogPriority::Error  ? engine::LogLevel::Error
                                 : priority >= platform::AndroidLogPriority::Warn ? engine::LogLevel::Warn
                                                                                  : engine::LogLevel::Info;
        std::string line(tag);
        line += ": ";
        line += text;
        engine::log(level, line);
    });
}

GAME_JOIN_RESET("LogHelper", [] { LogHelper::end(); });
