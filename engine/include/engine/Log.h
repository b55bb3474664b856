#pragma once
// The one place engine and game log lines go. The default sink writes each line to stderr;
// tests and the game's log switch install their own sink to capture or filter lines.
// Safe from any thread: the receive thread logs too.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, const std::string&)>;

void log(LogLevel level, const std::string& text);
inline void log(const std::string& text) {
    log(LogLevel::Info, text);
}

// Replaces the sink; an empty function restores the stderr sink. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// The stderr sink, for sinks that want to forward as well as record.
void writeToStderr(LogLevel level, const std::string& text);

// Records every line while alive (and still forwards to the sink it replaced when asked to).
class LogCapture {
  public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    void clear();

  private:
    // Shared with the installed sink, so a line logged by another thread while the capture is
    // being destroyed still lands in live memory.
    struct State {
        std::mutex mutex;
        std::vector<std::string> lines;
        LogSink previous;
        bool forward = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
