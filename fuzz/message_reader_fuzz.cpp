// Arbitrary texts through the receive thread's one-pass reader: whatever it accepts, the full
// JSON reader must accept and read as the same value.

#include <json/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Net/MessageReader.h"
#include "Net/ZQSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    Json::Value fast;
    const bool accepted = MessageReader::readCommon(text, size, &fast);
    Json::Value message = ZQSocket::parseMessage(text, size);
    if (!accepted) return 0;
    static std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value full;
    bool ok = false;
    try {
        ok = reader->parse(text, text + size, &full, nullptr);
    } catch (const std::exception&) {
    }
    if (!ok || !(full == fast) || !(message == fast)) std::abort();
    return 0;
}
