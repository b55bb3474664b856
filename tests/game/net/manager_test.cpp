// The request builder and connection control.

#include "Net/JsonWriter.h"
#include "NetFixture.h"
#include "Utils/JsonAccess.h"

class ManagerTest : public NetFixture {};

TEST_F(ManagerTest, AddParamBuildsMembersAndIndexedArrays) {
    struct Case {
        const char* name;
        std::function<void(ZQSocketManager*)> build;
        const char* expected;  // the written text without its line feed
    };
    // Expected members stand in name order, not in the order they were added, which is why "a"
    // comes before "cmd". Index 2 on a new array fills 0 and 1 with null. The 64-bit id is 2^53 +
    // 1, which a double cannot hold, and 3.0 must keep its decimal point to stay a real.
    const std::vector<Case> cases = {
        {"indexed", [](ZQSocketManager* m) { m->AddParam("setting", 5, 0)->AddParam("setting", 7, 1); },
         R"({"cmd":1003,"setting":[5,7]})"},
        {"last value wins", [](ZQSocketManager* m) { m->AddParam("k", 1)->AddParam("k", 2); },
         R"({"cmd":1003,"k":2})"},
        {"array grows", [](ZQSocketManager* m) { m->AddParam("a", 1, 2); },
         R"({"a":[null,null,1],"cmd":1003})"},
        {"member becomes array", [](ZQSocketManager* m) { m->AddParam("a", 1)->AddParam("a", 3, 0); },
         R"({"a":[3],"cmd":1003})"},
        {"64-bit id", [](ZQSocketManager* m) { m->AddParam("id", 9007199254740993LL); },
         R"({"cmd":1003,"id":9007199254740993})"},
        {"reals", [](ZQSocketManager* m) { m->AddParam("d", 2.5)->AddParam("f", 0.5f)->AddParam("w", 3.0); },
         R"({"cmd":1003,"d":2.5,"f":0.5,"w":3.0})"},
        {"texts",
         [](ZQSocketManager* m) {
             // Both texts are locals that are gone when the lambda returns, while the request is
             // written only afterwards, so AddParam has to keep copies.
             std::string s = "a\"b";
             char buf[] = "c\n";
             m->AddParam("s", s)->AddParam("p", buf)->AddParam("q", "x", 1);
         },
         R"({"cmd":1003,"p":"c\n","q":[null,"x"],"s":"a\"b"})"},
        {"bad index ignored", [](ZQSocketManager* m) { m->AddParam("k", 1, -2); }, R"({"cmd":1003})"},
    };
    for (const Case& c : cases) {
        manager()->AddCmd(1003);
        c.build(manager());
        // Read before the send, because SendCommand leaves the pending request null and the
        // command at -1. That also lets each case start without members of the previous one.
        std::string text = JsonWriter::writeLine(sock()->getPendingRequest());
        EXPECT_EQ(text, std::string(c.expected) + "\n") << c.name;
        manager()->SendCommand(static_cast<ReplyOwner*>(nullptr), &ReplyOwner::onReply, false);
        EXPECT_TRUE(sock()->getPendingRequest().isNull());
        EXPECT_EQ(sock()->getCurrentCmd(), -1);
    }
    // What the server decoded is what was built.
    ASSERT_TRUE(server->waitReceived(1003, cases.size()));
    // Every case sent one 1003 request, so the indexes follow the table: 0 is "indexed" and 4 is
    // "64-bit id". Inserting a case above them shifts these numbers.
    const auto got = server->received(1003);
    EXPECT_EQ(got[0]["message"]["setting"][1].asInt(), 7);
    EXPECT_EQ(got[4]["message"]["id"].asInt64(), 9007199254740993LL);
}

TEST_F(ManagerTest, SetParamsRegistersTheRowForItsCommand) {
    replyMode(2003, "result", 0);
    auto owner = ReplyOwner::make();
    Json::Value request = obj({{"cmd", 2003}, {"lineup", obj({{"slot", 1}})}});
    // SetParams replaces the whole request, so "old" is dropped and the reply row is filed under
    // 2003 from the new object, not under the 1003 given to AddCmd.
    manager()->AddCmd(1003)->AddParam("old", 1)->SetParams(request)->SendCommand(owner.get(),
                                                                                 &ReplyOwner::onReply, false);
    ASSERT_TRUE(frameUntil([&] { return owner->calls.size() == 1; }));
    EXPECT_EQ(owner->calls[0].cmd, 2003);
    EXPECT_EQ(server->received(2003).at(0)["message"], request);
}

TEST_F(ManagerTest, PingIsSentButNeverRegistered) {
    auto owner = ReplyOwner::make();
    send(7, owner.get());
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
    // The owner is checked only once no sent text is left waiting; checked right after the send,
    // its silence would prove little.
    ASSERT_TRUE(frameUntil([] { return sock()->getSentTexts().empty(); }));
    EXPECT_TRUE(owner->calls.empty());
}

TEST_F(ManagerTest, SendWhileDisconnectedSendsAndRegistersNothing) {
    manager()->Disconnect();
    auto owner = ReplyOwner::make();
    send(1003, owner.get());
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
    EXPECT_EQ(sock()->getOutstandingCount(), 0);
    EXPECT_TRUE(sock()->getSentTexts().empty());
    // A reply is what gives touches back, and none will come for a request that was not sent, so
    // touches must stay on.
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_TRUE(sock()->getPendingRequest().isNull());

    ASSERT_TRUE(connect());
    // Frames on one connection arrive in order, so command 7 serves as a marker: a 1003 held back
    // and sent on reconnecting would have reached the server before it.
    send(7);
    ASSERT_TRUE(server->waitReceived(7, 1));
    EXPECT_TRUE(server->received(1003).empty());
}

TEST_F(ManagerTest, WithoutASocketEveryCallIsANoOp) {
    manager()->ReleaseSocket();
    // The builder calls still return the manager without a socket, so a chain needs no check
    // between its links.
    EXPECT_EQ(manager()->AddCmd(1003)->AddParam("k", 1)->SetParams(obj({{"cmd", 2}})), manager());
    manager()->SendCommand(static_cast<ReplyOwner*>(nullptr), &ReplyOwner::onReply, false);
    EXPECT_FALSE(manager()->IsConnected());
    // The server is still listening here, so the failure comes from the lack of a socket, not from
    // the port.
    EXPECT_FALSE(manager()->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort())));
}

TEST_F(ManagerTest, ConnectToAClosedPortFailsAfterTenAttempts) {
    ASSERT_TRUE(server->call("refuse", {{"listener", "game"}, {"mode", "close"}})["ok"].asBool());
    // Taken before the refused attempts so that the count at the end can show that none of them
    // was accepted.
    const int acceptedBefore = server->call("status")["listeners"]["game"]["accepted"].asInt();
    engine::LogCapture log;
    EXPECT_FALSE(connect());
    EXPECT_FALSE(manager()->IsConnected());
    int attempts = 0;
    int summaries = 0;
    // Each failed attempt logs its own line and the whole call adds one summary, hence ten of the
    // first and one of the second.
    for (const std::string& line : log.lines()) {
        if (line.find("Failed @ [Socket] --- Socket connect failed!!!!") != std::string::npos) ++attempts;
        if (line.find("more than 10 times!!!") != std::string::npos) ++summaries;
    }
    EXPECT_EQ(attempts, 10);
    EXPECT_EQ(summaries, 1);
    EXPECT_TRUE(log.contains(fmt::format("Failed @ ##Connect ip = 127.0.0.1, port = {} more than 10 times!!!",
                                         server->gamePort())));

    ASSERT_TRUE(server->call("accept", {{"listener", "game"}})["ok"].asBool());
    EXPECT_TRUE(connect());
    // The server counts the accept on its own thread: wait for it rather than read it at once.
    EXPECT_TRUE(waitUntil([&] {
        // Exactly one more: the ten refused attempts add nothing and the last connect adds one.
        return server->call("status")["listeners"]["game"]["accepted"].asInt() == acceptedBefore + 1;
    }));
}

TEST_F(ManagerTest, LogLinesNeverCarryABody) {
    // Both markers end in "body-marker", so a single search covers the request and the reply.
    replyMode(1003, "result", 0, obj({{"secret", "reply-body-marker"}}));
    engine::LogCapture log;
    auto owner = ReplyOwner::make();
    manager()->AddCmd(1003)->AddParam("pass", "request-body-marker");
    manager()->SendCommand(owner.get(), &ReplyOwner::onReply, false);
    // Waiting for the reply lets the lines logged on receipt be captured as well as those of the
    // send.
    ASSERT_TRUE(frameUntil([&] { return owner->calls.size() == 1; }));
    // Shows that the capture did record this send; with an empty log the loop below would pass
    // without testing anything.
    EXPECT_TRUE(log.contains("Send cmd = 1003"));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("body-marker"), std::string::npos) << line;
    }
}
