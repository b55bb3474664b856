#pragma once
// Log lines go to the log file and to the transcript's wire reader; the receive thread logs too.
// The connection's lines are kept whatever log level the game sets (the update lowers it for the
// rest of the process), so the transcript never loses the wire.

#include <fstream>
#include <mutex>
#include <string>

#include "engine/Log.h"

namespace host {

class Transcript;

class LogTap {
  public:
    // An empty path writes no file.
    LogTap(Transcript& transcript, const std::string& path, bool echo);
    ~LogTap();
    LogTap(const LogTap&) = delete;
    LogTap& operator=(const LogTap&) = delete;

  private:
    Transcript& transcript_;
    std::mutex mutex_;
    std::ofstream file_;
    bool echo_;
    engine::LogSink previous_;
    int previousKept_ = 0;
};

}  // namespace host
