/*
 * Takes over the engine's log sink while the object lives, passing each line to the transcript
 * and, if wanted, to a file and stderr.
 */
#include "LogTap.h"

#include "Transcript.h"
#include "Utils/LogHelper.h"

namespace host {

LogTap::LogTap(Transcript& transcript, const std::string& path, bool echo)
    : transcript_(transcript), echo_(echo) {
    if (!path.empty()) file_.open(path, std::ios::app);
    previousKept_ = LogHelper::getKeptTypes();
    // Adds to the mask, so types already kept stay kept.
    LogHelper::setKeptTypes(previousKept_ | eLogSocket);
    previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
        transcript_.onLogLine(line);
        std::lock_guard<std::mutex> lock(mutex_);
        if (file_.is_open()) file_ << line << '\n';
        if (echo_) engine::writeToStderr(level, line);
    });
}

LogTap::~LogTap() {
    // The sink captures this object, so it is replaced before the members go.
    engine::setLogSink(previous_);
    LogHelper::setKeptTypes(previousKept_);
}

}  // namespace host
