#include "Net/FrameReader.h"

bool FrameReader::lastSegment(std::string_view& out) const {
    // An empty body has no segment: it stands for an empty (unparsable) text.
    out = std::string_view();
    unsigned offset = 0;
    while (offset < expected_) {
        if (expected_ - offset < 2) return false;
        const unsigned m =
            static_cast<unsigned char>(body_[offset]) * 256u + static_cast<unsigned char>(body_[offset + 1]);
        if (m > expected_ - offset - 2) return false;
        out = std::string_view(body_ + offset + 2, m);
        offset += m + 2;
    }
    return true;
}
