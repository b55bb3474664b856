// Feeds arbitrary bytes, cut into arbitrary chunks, through the frame reader and files every
// message it yields the way the receive thread does; then delivers the replies.

#include <cstddef>
#include <cstdint>

#include "Net/FrameReader.h"
#include "Net/ZQSocket.h"
#include "Utils/LogHelper.h"
#include "engine/Ref.h"

namespace {

class Owner : public engine::Ref {
  public:
    void onReply(int, const Json::Value& reply) { sink += reply.size(); }
    unsigned sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        LogHelper::getInstance()->setLevel(1);
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;

    ZQSocket socket;
    socket.useXorCoding(false);
    Owner* owner = new Owner;
    // Rows for a few commands, with and without delivery on error, one without an owner.
    for (int cmd : {0, 1, 1003, 1029, 3002})
        socket.resistFunc(owner, replyCallback(&Owner::onReply), cmd, cmd & 1);
    socket.resistFunc(nullptr, nullptr, 1003, false);

    FrameReader reader;
    // The first byte picks the chunk size so that every split of the stream gets tried.
    const size_t chunk = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t left = size - 1;
    while (left > 0) {
        const size_t n = left < chunk ? left : chunk;
        reader.feed(bytes, n, [&](FrameReader::Outcome outcome, std::string_view segment, unsigned) {
            if (outcome == FrameReader::Outcome::Message) socket.handleSegment(segment);
        });
        bytes += n;
        left -= n;
    }
    socket.PopCallFunc();
    owner->release();
    return 0;
}
