// The frame, the scrambling and the receive thread, against the development server.

#include <json/reader.h>
#include <sys/socket.h>

#include "Net/JsonWriter.h"
#include "Net/Socket.h"
#include "NetFixture.h"
#include "Utils/GlobalHelpers.h"

namespace {

// Takes the bytes as unsigned char because a plain char may be negative, and shifting it would
// give an index outside the digit table. A line feed, 10, becomes "0a".
std::string hexOf(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Gives the two length bytes with the high one first, so 300 becomes 1 and 44. Values above 65535
// do not fit.
std::string be16(unsigned v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 255)};
}

// The type is checked first because a JSON array cannot be indexed by a name. A missing or
// non-string text gives an empty string instead of a conversion error.
std::string chatText(const Json::Value& m) {
    return m.isObject() && m["text"].isString() ? m["text"].asString() : "";
}

}  // namespace

class WireTest : public NetFixture {
  protected:
    std::vector<std::string> chatTexts() {
        std::vector<std::string> out;
        for (const auto& m : sock()->getRecvChatDatas()) out.push_back(chatText(m));
        return out;
    }
    // The list is not emptied here, so n is the total received since the last deletion, not the
    // number of new messages.
    bool waitChats(size_t n) {
        return frameUntil([&] { return sock()->getRecvChatDatas().size() >= n; });
    }
    // A scrambled segment of text, as the server would write it inside a body.
    std::string segment(const std::string& text) {
        // pXorCoding changes the string in place, so it works on a copy. The length put in front
        // is that of the scrambled bytes.
        std::string s = text;
        pXorCoding(s);
        return be16(static_cast<unsigned>(s.size())) + s;
    }
    Json::Value raw(const std::string& bytes) {
        Json::Value args(Json::objectValue);
        // The bytes travel to the server as hex since a JSON string cannot carry arbitrary ones.
        args["hex"] = hexOf(bytes);
        return server->call("raw", args);
    }
};

TEST_F(WireTest, FrameSplitAtEveryByteIsReassembled) {
    const Json::Value message = obj({{"cmd", 3002}, {"text", "split"}});
    // The 4 bytes are the outer length and the segment length, two bytes each. Splitting at 1 up
    // to frameSize - 1 therefore also cuts inside both lengths and between them.
    const size_t frameSize = 4 + JsonWriter::writeLine(message).size();
    for (size_t at = 1; at < frameSize; ++at) {
        ASSERT_TRUE(server->call("split_next", {{"at", static_cast<int>(at)}, {"gap_ms", 2}})["ok"].asBool());
        ASSERT_TRUE(push(message)["ok"].asBool());
        // Each round adds one message and none is deleted, so after the split at byte at the list
        // holds exactly that many.
        ASSERT_TRUE(waitChats(at)) << "split at " << at;
        EXPECT_EQ(chatText(sock()->getRecvChatDatas().back()), "split") << "split at " << at;
    }
    EXPECT_TRUE(sock()->IsConnected());
}

TEST_F(WireTest, TwoFramesInOneSegmentAreReadInOrder) {
    Json::Value messages(Json::arrayValue);
    messages.append(obj({{"cmd", 3002}, {"text", "first"}}));
    messages.append(obj({{"cmd", 3002}, {"text", "second"}}));
    Json::Value args(Json::objectValue);
    args["messages"] = messages;
    ASSERT_TRUE(server->call("coalesce_next", args)["ok"].asBool());
    ASSERT_TRUE(waitChats(2));
    EXPECT_EQ(chatTexts(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(WireTest, OuterLengthAtTheLimitIsReadAndOneAboveIsThrownAway) {
    // The outer length counts the segment's own two length bytes, so 16384 leaves 16382 for the
    // text.
    ASSERT_EQ(server
                  ->call("send_oversize",
                         {{"outer", 16384}, {"message", obj({{"cmd", 3002}, {"text", "max"}})}})["body"]
                  .asInt(),
              16382);
    ASSERT_TRUE(waitChats(1));
    ASSERT_TRUE(server
                    ->call("send_oversize",
                           {{"outer", 16385}, {"message", obj({{"cmd", 3002}, {"text", "over"}})}})["ok"]
                    .asBool());
    // This message can only be read if the reader skipped the whole oversized frame and stands at
    // the start of the next one.
    push(obj({{"cmd", 3002}, {"text", "next"}}));
    ASSERT_TRUE(waitChats(2));
    EXPECT_EQ(chatTexts(), (std::vector<std::string>{"max", "next"}));
    EXPECT_TRUE(sock()->IsConnected());
}

TEST_F(WireTest, LastSegmentOfABodyIsTheMessageAndAnOverrunningSegmentIsThrownAway) {
    const std::string twoSegments =
        segment("{\"cmd\":3002,\"text\":\"a\"}\n") + segment("{\"cmd\":3002,\"text\":\"b\"}\n");
    // The segment's real length is cut off and replaced by 40, though only 13 bytes of text
    // follow. The outer length stays correct, so the reader can drop this body and still find the
    // frame after it.
    const std::string overrun = be16(40) + segment("{\"cmd\":3002}\n").substr(2);
    std::string bytes = be16(static_cast<unsigned>(twoSegments.size())) + twoSegments;
    bytes += be16(static_cast<unsigned>(overrun.size())) + overrun;
    ASSERT_TRUE(raw(bytes)["ok"].asBool());
    push(obj({{"cmd", 3002}, {"text", "c"}}));
    ASSERT_TRUE(waitChats(2));
    EXPECT_EQ(chatTexts(), (std::vector<std::string>{"b", "c"}));
}

// A message that does not parse, or has no "cmd", is a reply to command 0: it settles one
// outstanding request and one sent text, and no owner is called.
TEST_F(WireTest, BrokenMessagesAreFiledAsCommandZero) {
    struct Case {
        const char* op;
        Json::Value args;
    };
    // The array has no named members at all. In the last case cmd is a string, which does not
    // count as a command number, so the message is not taken for a chat push, and the result lies
    // far outside the range of an int.
    const std::vector<Case> cases = {
        {"send_malformed_json", Json::Value(Json::objectValue)},
        {"send_without_cmd", obj({{"message", obj({{"result", 0}})}})},
        {"push", obj({{"message", Json::Value(Json::arrayValue)}})},
        {"push", obj({{"message", obj({{"cmd", "3002"}, {"result", 1e300}})}})},
    };
    replyMode(1003, "silent");
    auto owner = ReplyOwner::make();
    for (const Case& c : cases) {
        send(1003, owner.get());
        ASSERT_EQ(sock()->getOutstandingCount(), 1) << c.op;
        ASSERT_TRUE(server->call(c.op, c.args)["ok"].asBool()) << c.op;
        ASSERT_TRUE(frameUntil([] { return sock()->getOutstandingCount() == 0; })) << c.op;
        EXPECT_TRUE(sock()->getSentTexts().empty()) << c.op;
        EXPECT_TRUE(owner->calls.empty()) << c.op;
    }
    EXPECT_TRUE(sock()->IsConnected());
}

TEST_F(WireTest, ConnectionLostMidFrameStartsTheNextConnectionWithAFreshFrame) {
    // The three cuts fall inside the outer length, inside the segment length and inside the text.
    for (int at : {1, 3, 10}) {
        ASSERT_TRUE(server
                        ->call("close_mid_frame",
                               {{"at", at}, {"message", obj({{"cmd", 3002}, {"text", "cut"}})}})["ok"]
                        .asBool());
        ASSERT_TRUE(frameUntil([] { return !sock()->IsConnected(); })) << "cut at " << at;
        ASSERT_TRUE(connect());
        // The server must have let go of the old connection first, so that the push below goes to
        // the new one.
        ASSERT_TRUE(frameUntil(
            [&] { return server->call("status")["listeners"]["game"]["connections"].size() == 1; }));
        push(obj({{"cmd", 3002}, {"text", "fresh"}}));
        ASSERT_TRUE(frameUntil([] { return !sock()->getRecvChatDatas().empty(); })) << "cut at " << at;
        EXPECT_EQ(chatTexts(), std::vector<std::string>{"fresh"});
        sock()->deleteFirstChatData();
    }
}

// Connect disconnects first; the read failing on the old descriptor must not mark the new
// connection lost.
TEST_F(WireTest, DisconnectConnectSendInALoopKeepsEveryNewConnection) {
    replyMode(1003, "result", 0);
    auto owner = ReplyOwner::make();
    constexpr int kRounds = 150;
    for (int i = 0; i < kRounds; ++i) {
        // From the second round on the socket is still connected here, so each call closes a live
        // connection while the receive thread may be reading from it.
        ASSERT_TRUE(connect()) << "round " << i;
        send(1003, owner.get());
        ASSERT_TRUE(frameUntil([&] { return owner->calls.size() == static_cast<size_t>(i + 1); }))
            << "round " << i;
        ASSERT_TRUE(sock()->IsConnected()) << "round " << i;
    }
    EXPECT_EQ(server->received(1003).size(), static_cast<size_t>(kRounds));
}

TEST_F(WireTest, WrittenTextUpTo16379BytesIsSentAndLongerIsDropped) {
    replyMode(1003, "silent");
    // This is the length of the written text with an empty pad. Each x adds one byte, so a pad of
    // length - frame brings the text to exactly the wanted length.
    const size_t frame = JsonWriter::writeLine(obj({{"cmd", 1003}, {"pad", ""}})).size();
    auto build = [&](size_t length) {
        manager()->AddCmd(1003)->AddParam("pad", std::string(length - frame, 'x'));
    };
    auto owner = ReplyOwner::make();

    build(16379);
    manager()->SendCommand(owner.get(), &ReplyOwner::onReply, false);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    EXPECT_EQ(server->received(1003)[0]["text"].asString().size(), 16379u);
    EXPECT_EQ(sock()->getOutstandingCount(), 1);
    EXPECT_EQ(sock()->getSentTexts().size(), 1u);
    EXPECT_EQ(sock()->getReplyRowCount(), 1u);

    engine::LogCapture log;
    build(16380);
    manager()->SendCommand(owner.get(), &ReplyOwner::onReply, false);
    // The text is dropped before anything is recorded: the counts below are still those of the
    // first request, and no owner waits for a reply that cannot come.
    EXPECT_TRUE(log.contains("Failed @ [Socket] --- Socket send param is to long!!!"));
    EXPECT_EQ(sock()->getOutstandingCount(), 1);
    EXPECT_EQ(sock()->getOutstandingCmds(), std::vector<int>{1003});
    EXPECT_EQ(sock()->getSentTexts().size(), 1u);
    EXPECT_EQ(sock()->getReplyRowCount(), 1u);
    // A ping sent afterwards arrives; the dropped request never does.
    send(7);
    ASSERT_TRUE(server->waitReceived(7, 1));
    EXPECT_EQ(server->received(1003).size(), 1u);
    // The ping's reply is filed (and logged) before the capture goes.
    ASSERT_TRUE(frameUntil([] { return sock()->getSentTexts().size() == 1; }));
}

// A request handed over whole may hold bytes that are not GB2312; its text would be cut short.
TEST_F(WireTest, TextThatIsNotGb2312IsDroppedAndNothingCounted) {
    engine::LogCapture log;
    auto owner = ReplyOwner::make();
    // Neither 0x80 nor 0xff can be part of a GB2312 character, whose bytes lie between 0xa1 and
    // 0xfe. SetParams takes the finished object, unlike the parameters added one by one in the
    // next test.
    manager()
        ->SetParams(obj({{"cmd", 2003}, {"name", "ok\x80\xff"}}))
        ->SendCommand(owner.get(), &ReplyOwner::onReply, false);
    EXPECT_TRUE(log.contains("Failed @ [Socket] --- Socket send text is not GB2312, cmd = 2003"));
    EXPECT_EQ(sock()->getOutstandingCount(), 0);
    EXPECT_TRUE(sock()->getSentTexts().empty());
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
    // A dropped request must not turn touches off, as there would be no reply to turn them on
    // again.
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    send(7);
    ASSERT_TRUE(server->waitReceived(7, 1));
    EXPECT_TRUE(server->received(2003).empty());
    EXPECT_TRUE(server->call("status")["rejected"].empty());
    ASSERT_TRUE(frameUntil([] { return sock()->getSentTexts().empty(); }));
}

TEST_F(WireTest, ChineseParameterArrivesAsUtf8AndIsCutAtACharacterGb2312Lacks) {
    replyMode(1003, "silent");
    const std::string name = "\xe4\xb8\xad\xe6\x96\x87\xe5\x90\x8d";           // 中文名
    // The text is cut at the emoji, not merely freed of it: the last character exists in GB2312
    // but is lost too.
    const std::string withEmoji = name + "\xf0\x9f\x98\x80" + "\xe5\x90\x8e";  // 中文名😀后
    manager()->AddCmd(1003)->AddParam("name", name)->AddParam("cut", withEmoji.c_str());
    // The request has no owner to call. The cast gives the null pointer the class that the
    // callback belongs to.
    manager()->SendCommand(static_cast<ReplyOwner*>(nullptr), &ReplyOwner::onReply, false);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    const Json::Value got = server->received(1003)[0]["message"];
    EXPECT_EQ(got["name"].asString(), name);
    EXPECT_EQ(got["cut"].asString(), name);
    // The kept text holds the GB2312 bytes themselves, not escapes.
    ASSERT_EQ(sock()->getSentTexts().size(), 1u);
    EXPECT_NE(sock()->getSentTexts()[0].find("\xd6\xd0\xce\xc4"), std::string::npos);

    // A kept text sent once more (as after a reconnection) arrives unchanged.
    manager()->SetParams(
        ZQSocket::parseMessage(sock()->getSentTexts()[0].data(), sock()->getSentTexts()[0].size()));
    ASSERT_TRUE(sock()->SendData());
    ASSERT_TRUE(server->waitReceived(1003, 2));
    EXPECT_EQ(server->received(1003)[1]["message"], got);
}

// A peer that has closed must not end the process with SIGPIPE: the write just fails.
TEST_F(WireTest, WritingToAClosedPeerFailsWithoutASignal) {
    Socket raw(-1);
    ASSERT_TRUE(raw.Create(AF_INET, SOCK_STREAM, 0));
    ASSERT_TRUE(raw.Connect("127.0.0.1", static_cast<unsigned short>(server->gamePort()), 2000));
    // Two connections are the fixture's own and this one. Without the wait, the drop could come
    // before the server has accepted the second.
    ASSERT_TRUE(
        frameUntil([&] { return server->call("status")["listeners"]["game"]["connections"].size() == 2; }));
    ASSERT_TRUE(server->call("drop", {{"listener", "game"}})["ok"].asBool());
    const std::string bytes(1024, 'x');
    // The first write after the peer has closed may still succeed, because the kernel just takes
    // the bytes. Only when the peer's reset has arrived does a write fail, so the send is repeated
    // until it returns -1.
    EXPECT_TRUE(waitUntil([&] { return raw.Send(bytes.data(), static_cast<int>(bytes.size()), 0) == -1; }));
}
