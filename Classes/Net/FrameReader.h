#pragma once
// Cuts a byte stream into frames: 2-byte outer length L, then L body bytes made of segments
// (2-byte length m, m bytes). The last segment of a body is the message. A frame longer than
// the buffer, or one whose segments do not fit its body, is read and thrown away.
// Pure state: no socket, no thread, so it can be fed any bytes in any chunks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

class FrameReader {
  public:
    static constexpr int kBufferSize = 16384;

    enum State { WaitHigh = 0, WaitLow = 1, Body = 2, Complete = 3 };

    enum class Outcome {
        Message,    // a frame's last segment, still scrambled
        Oversize,   // outer length above kBufferSize, bytes skipped
        BadSegment  // a segment length runs past the end of its body
    };

    // Feeds bytes; calls onFrame(Outcome, std::string_view segment, unsigned outerLength) once
    // for each frame completed by them (segment is empty unless Outcome::Message). Returns
    // the number of bytes consumed, always len.
    template <class F>
    size_t feed(const char* data, size_t len, F&& onFrame);

    // Back to waiting for a new length; a half-read frame is forgotten.
    void reset() {
        state_ = WaitHigh;
        high_ = 0;
        expected_ = 0;
        received_ = 0;
    }
    int state() const { return state_; }

  private:
    // Walks the complete body; returns false when a segment overruns it.
    bool lastSegment(std::string_view& out) const;

    int state_ = WaitHigh;
    unsigned high_ = 0;
    unsigned expected_ = 0;
    unsigned received_ = 0;
    char body_[kBufferSize] = {};
};

template <class F>
size_t FrameReader::feed(const char* data, size_t len, F&& onFrame) {
    size_t i = 0;
    while (i < len) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        if (state_ == WaitHigh) {
            high_ = byte;
            state_ = WaitLow;
            ++i;
        } else if (state_ == WaitLow) {
            expected_ = high_ * 256u + byte;
            received_ = 0;
            state_ = Body;
            ++i;
        } else {
            const size_t take = std::min<size_t>(len - i, expected_ - received_);
            if (expected_ <= static_cast<unsigned>(kBufferSize)) {
                for (size_t k = 0; k < take; ++k) body_[received_ + k] = data[i + k];
            }
            received_ += static_cast<unsigned>(take);
            i += take;
        }
        if (state_ == Body && received_ == expected_) {
            state_ = Complete;
            const unsigned outer = expected_;
            if (outer > static_cast<unsigned>(kBufferSize)) {
                reset();
                onFrame(Outcome::Oversize, std::string_view(), outer);
            } else {
                std::string_view seg;
                const bool ok = lastSegment(seg);
                reset();
                onFrame(ok ? Outcome::Message : Outcome::BadSegment, seg, outer);
            }
        }
    }
    return len;
}
