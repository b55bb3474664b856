/*
 * Sends log lines to one replaceable sink, or to stderr when none is set. A mutex guards the sink
 * itself but is not held while the sink runs. LogCapture installs a recording sink for its
 * lifetime and puts the previous one back at the end, so nested captures must end in reverse
 * order.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {

std::mutex& sinkMutex() {
    // A local static is built on first use, so logging works even from other static initialisers.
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
    // Reached only by a value outside the enumerators.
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
        // Calling a copy after the lock is released lets a sink log or replace the sink without
        // deadlocking.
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

LogCapture::LogCapture(bool forward) : state_(std::make_shared<State>()) {
    state_->forward = forward;
    // The lambda shares ownership of the state, so a copy of the sink still running in another
    // thread stays valid after the capture is gone.
    std::shared_ptr<State> state = state_;
    state_->previous = setLogSink([state](LogLevel level, const std::string& text) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->lines.push_back(text);
        }
        // Forwarding happens outside the lock, so the previous sink may read this capture.
        if (state->forward) {
            if (state->previous) {
                state->previous(level, text);
            } else {
                writeToStderr(level, text);
            }
        }
    });
}

LogCapture::~LogCapture() {
    setLogSink(state_->previous);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& l : state_->lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
