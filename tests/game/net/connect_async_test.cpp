// Connecting off the main thread: frames run while the attempts wait, the main thread takes the
// outcome, and a disconnect or the socket's release ends a pending attempt at once.

#include "NetFixture.h"
#include "Utils/JsonAccess.h"

class ConnectAsyncTest : public NetFixture {
  protected:
    void blackHole(bool on) {
        ASSERT_TRUE(server->call("black_hole", {{"listener", "game"}, {"on", on}})["ok"].asBool());
    }
    unsigned gamePort() const { return static_cast<unsigned>(server->gamePort()); }
    using Outcome = ZQSocketManager::ConnectOutcome;
};

// Against a port that accepts nothing the attempt stays pending while frames go on; once the
// port listens again a new attempt connects, and the new connection carries replies.
TEST_F(ConnectAsyncTest, PendingWhileFramesRunThenConnects) {
    blackHole(true);
    ASSERT_TRUE(manager()->ConnectAsync("127.0.0.1", gamePort()));
    EXPECT_FALSE(manager()->IsConnected());
    EXPECT_FALSE(manager()->ConnectAsync("127.0.0.1", gamePort())) << "one attempt at a time";
    // Frames keep running; the attempt is still waiting on every one of them.
    for (int i = 0; i < 20; ++i) {
        frame();
        ASSERT_EQ(manager()->takeConnectOutcome(), Outcome::Pending) << "frame " << i;
    }

    manager()->Disconnect();
    EXPECT_FALSE(manager()->isConnecting());
    EXPECT_EQ(manager()->takeConnectOutcome(), Outcome::None);
    blackHole(false);
    ASSERT_TRUE(manager()->ConnectAsync("127.0.0.1", gamePort()));
    ASSERT_TRUE(frameUntil([] { return !manager()->isConnecting(); }));
    // Nothing goes out on the new connection before the one who takes the outcome sends.
    EXPECT_FALSE(manager()->IsConnected());
    EXPECT_EQ(manager()->takeConnectOutcome(), Outcome::Succeeded);
    EXPECT_EQ(manager()->takeConnectOutcome(), Outcome::None) << "taken once";
    ASSERT_TRUE(manager()->IsConnected());

    replyMode(1003, "result", 0);
    auto owner = ReplyOwner::make();
    send(1003, owner.get());
    ASSERT_TRUE(frameUntil([&] { return owner->calls.size() == 1; }));
}

// Ten refused attempts: a failure, taken on the main thread, and nothing connected.
TEST_F(ConnectAsyncTest, RefusedAttemptsFail) {
    ASSERT_TRUE(server->call("refuse", {{"listener", "game"}, {"mode", "close"}})["ok"].asBool());
    ASSERT_TRUE(manager()->ConnectAsync("127.0.0.1", gamePort()));
    ASSERT_TRUE(frameUntil([] { return !manager()->isConnecting(); }));
    EXPECT_EQ(manager()->takeConnectOutcome(), Outcome::Failed);
    EXPECT_FALSE(manager()->IsConnected());
}

// The socket's release and the manager's end do not wait for an attempt to time out, and an
// outcome that arrives after a cancel is never applied.
TEST_F(ConnectAsyncTest, ReleaseEndsAPendingAttempt) {
    blackHole(true);
    ASSERT_TRUE(manager()->ConnectAsync("127.0.0.1", gamePort()));
    frame();
    manager()->ReleaseSocket();
    EXPECT_FALSE(manager()->isConnecting());
    manager()->CreateSocket();
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(manager()->IsConnected());
    EXPECT_EQ(manager()->takeConnectOutcome(), Outcome::None);

    ASSERT_TRUE(manager()->ConnectAsync("127.0.0.1", gamePort()));
    ZQSocketManager::release();
    EXPECT_FALSE(ZQSocketManager::exists());
}
