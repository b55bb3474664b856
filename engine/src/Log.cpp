#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void writeToStderr(LogLevel level, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", levelTag(level), text.c_str());
}

void log(LogLevel level, const std::string& text) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(level, text);
    } else {
        writeToStderr(level, text);
    }
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

LogCapture::LogCapture(bool forward) : forward_(forward) {
    previous_ = setLogSink([this](LogLevel level, const std::string& text) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(text);
        }
        if (forward_) {
            if (previous_) {
                previous_(level, text);
            } else {
                writeToStderr(level, text);
            }
        }
    });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace engine
