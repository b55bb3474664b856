#pragma once
// Stand-in for the Android log: lines go to the host's log (stderr by default). The game points
// the sink at the engine's log output; tests may capture it.

#include <functional>
#include <string_view>

namespace platform {

enum class AndroidLogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

using AndroidLogSink = std::function<void(AndroidLogPriority, std::string_view tag, std::string_view text)>;

void androidLog(AndroidLogPriority priority, std::string_view tag, std::string_view text);
inline void androidLogDebug(std::string_view tag, std::string_view text) {
    androidLog(AndroidLogPriority::Debug, tag, text);
}

// An empty sink restores the default (stderr). Thread-safe.
void setAndroidLogSink(AndroidLogSink sink);

}  // namespace platform
