#pragma once
// The one log switch: every line of the game names a LogType and is written only when the
// switch allows it. Lines go to the engine's log output.

#include <fmt/format.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "Utils/Singleton.h"

enum LogType {
    eLogRes = 2,
    eLogScene = 4,
    eLogLayer = 8,
    eLogDialog = 16,
    eLogTouch = 32,
    eLogState = 64,
    eLogGameObj = 128,
    eLogSocket = 512,
    eLogBuilding = 1024,
    eLogHomeSoldier = 2048,
    eLogJson = 4096,
};

class LogHelper : public Singleton<LogHelper> {
  public:
    LogHelper() = default;
    virtual ~LogHelper() = default;

    // 0: every type on; 1: every type off; anything else: a mask of LogType bits.
    // Atomic because the receive thread reads it while the main thread may set it.
    std::atomic<int> level{0};

    int getLevel() const { return level.load(std::memory_order_relaxed); }
    void setLevel(int value) { level.store(value, std::memory_order_relaxed); }

    bool checkLogSwitch(LogType type) const;

    // Types whose lines are written whatever the level (a mask of LogType bits; 0 by default).
    // Process-wide: it outlives the instance, which a restart of the client rebuilds.
    static void setKeptTypes(int mask) { keptTypes.store(mask, std::memory_order_relaxed); }
    static int getKeptTypes() { return keptTypes.load(std::memory_order_relaxed); }

    // Deletes the instance; a later use builds a fresh one at level 0.
    static void end();

  private:
    static inline std::atomic<int> keptTypes{0};
};

// Writes one line when the switch allows its type.
void gLog(LogType type, std::string_view line);
// Writes one line without asking the switch (the few lines that are always wanted).
void gLogAlways(std::string_view line);

// Checked formatting: the format is a compile-time literal, data only ever fills its fields.
template <class... Args>
void gLogf(LogType type, fmt::format_string<Args...> format, Args&&... args) {
    if (!LogHelper::getInstance()->checkLogSwitch(type)) return;
    gLogAlways(fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void gLogAlwaysf(fmt::format_string<Args...> format, Args&&... args) {
    gLogAlways(fmt::format(format, std::forward<Args>(args)...));
}

// Points the platform's Android log at the engine's log output as "tag: text" lines (called once
// at start-up).
void gRoutePlatformLogToEngine();

// "Assert failed: <expr>" followed by the file, function and line. Never aborts.
void gAssertLog(const char* expression, const char* file, const char* function, int line);

#define GAME_ASSERT(cond)                                             \
    do {                                                              \
        if (!(cond)) gAssertLog(#cond, __FILE__, __func__, __LINE__); \
    } while (0)
