/*
 * Sends each log message to one installed sink, or to stderr when none is set. androidLog copies
 * the sink under the same mutex that setAndroidLogSink takes.
 */
#include "platform/AndroidLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

AndroidLogSink& sinkSlot() {
    static AndroidLogSink sink;
    return sink;
}

char priorityLetter(AndroidLogPriority priority) {
    switch (priority) {
        case AndroidLogPriority::Verbose:
            return 'V';
        case AndroidLogPriority::Debug:
            return 'D';
        case AndroidLogPriority::Info:
            return 'I';
        case AndroidLogPriority::Warn:
            return 'W';
        case AndroidLogPriority::Error:
            return 'E';
    }
    // Reached only by a value outside the cases above, for instance one made by a cast.
    return '?';
}

}  // namespace

void androidLog(AndroidLogPriority priority, std::string_view tag, std::string_view text) {
    AndroidLogSink sink;
    {
        // Held for the copy only, so a sink may replace itself while it runs without deadlock.
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink) {
        sink(priority, tag, text);
        return;
    }
    std::string line;
    line.reserve(tag.size() + text.size() + 4);
    line += priorityLetter(priority);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    line += '\n';
    // The whole line goes out in one call, such as "I/net: up" and a newline.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void setAndroidLogSink(AndroidLogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

}  // namespace platform
