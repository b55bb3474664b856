// Keep-alive over loopback on the fake clock: pings counted at the peer, the silence and idle
// limits, and the reconnection with its re-send, its bounds and its end.

#include "SceneFixture.h"

using namespace scene_test;

namespace {

struct Interval {
    const char* scene;
    float pingSeconds;
};

struct Limit {
    const char* scene;
    double silenceSeconds;
};

}  // namespace

class KeepAliveTest : public SceneTest {
  protected:
    // Drops the link from the server's side and waits until the client has noticed.
    void dropLink() {
        ASSERT_TRUE(server->call("drop", {{"listener", "game"}})["ok"].asBool());
        ASSERT_TRUE(waitUntil([] { return !manager()->IsConnected(); }));
    }
};

TEST_F(KeepAliveTest, PingsAtTheSceneInterval) {
    const Interval cases[] = {{kSceneHome, 15}, {kSceneBattleTransfer, 15}, {kSceneBattle, 55}};
    for (const Interval& c : cases) {
        SCOPED_TRACE(c.scene);
        launch(c.scene);
        server->clearRecords();
        advancePaced(c.pingSeconds - 0.5);
        EXPECT_EQ(peerCount(7), 0u);
        advancePaced(c.pingSeconds + 1.0);
        ASSERT_TRUE(server->waitReceived(7, 2));
        EXPECT_EQ(peerCount(7), 2u);
        // Pings are never waited for: touches stay on.
        EXPECT_TRUE(NetEngine::isTouchDispatchOn());
        EXPECT_EQ(peerCount(9), 0u) << "the answered pings keep the link alive";
    }
    // Any other screen keeps no connection alive.
    launch("TestScene");
    server->clearRecords();
    advancePaced(20);
    EXPECT_EQ(peerCount(7), 0u);
}

TEST_F(KeepAliveTest, SilenceLimitStartsAReconnection) {
    replyMode(7, "silent");
    const Limit cases[] = {{kSceneHome, 25}, {kSceneBattleTransfer, 60}, {kSceneBattle, 90}};
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.scene);
        launch(c.scene);
        server->clearRecords();
        driver->advance(c.silenceSeconds - 0.5);
        EXPECT_EQ(peerCount(9), 0u);
        driver->advance(0.6);
        ASSERT_TRUE(server->waitReceived(9, 1));
        ASSERT_TRUE(frameUntil([&] { return !running()->isReconnecting(); }));
    }
}

// On the home screen a player who does nothing for 600 s is reconnected although the pings keep
// the server talking; opening a dialog counts as doing something.
TEST_F(KeepAliveTest, HomeIdleLimitStartsAReconnection) {
    TestScreen* home = launch(kSceneHome);
    Scene::registerDialog("HomeRankingDialog", [] { return TraceDialog::create("HomeRankingDialog"); });
    server->clearRecords();
    advancePaced(590);
    home->showDialog("HomeRankingDialog");
    advancePaced(598);
    EXPECT_EQ(peerCount(9), 0u);
    advancePaced(3);
    EXPECT_TRUE(server->waitReceived(9, 1));
}

// The link drops while a request waits: the client reconnects, the peer sees the reconnection
// with the player's keys and then the lost request once; its one reply gives one callback and
// touches come back.
TEST_F(KeepAliveTest, LostRequestIsSentAgainAfterReconnecting) {
    TestScreen* home = launch(kSceneHome);
    replyMode(1003, "silent", 0, 1);
    send(1003);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    EXPECT_FALSE(NetEngine::isTouchDispatchOn());
    server->clearRecords();

    dropLink();
    ASSERT_TRUE(frameUntil([&] { return peerCount(1003) == 1; }));
    const std::vector<Json::Value> messages = server->received();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0]["cmd"].asInt(), 9);
    const Json::Value& keys = messages[0]["message"];
    EXPECT_EQ(keys["name"].asString(), "alice");
    EXPECT_EQ(keys["pass"].asString(), "secret");
    EXPECT_EQ(keys["uid"].asInt64(), 4200000000LL);
    EXPECT_EQ(keys["device"].asInt(), 0);
    EXPECT_EQ(keys["language"].asInt(), 2);
    EXPECT_EQ(messages[1]["cmd"].asInt(), 1003);
    // The re-sent request is the one that was lost, nothing of the reconnection in it.
    EXPECT_FALSE(messages[1]["message"].isMember("name"));

    ASSERT_TRUE(frameUntil([&] { return home->replies.size() == 1 && NetEngine::isTouchDispatchOn(); }));
    driver->step(5);
    EXPECT_EQ(home->replies.size(), 1u);
    EXPECT_EQ(peerCount(1003), 1u);
    EXPECT_FALSE(home->isReconnecting());
    EXPECT_EQ(home->getReconnectAttempts(), 0);
    EXPECT_FALSE(home->getLoadingLayer()->isVisible());
    EXPECT_TRUE(sock()->getSentTexts().empty());
    EXPECT_EQ(sock()->getOutstandingCount(), 0);

    // The next request carries only its own keys.
    manager()->AddCmd(1005)->AddParam("id", 7);
    manager()->SendCommand(home, &TestScreen::onReply, false);
    ASSERT_TRUE(server->waitReceived(1005, 1));
    EXPECT_EQ(server->received(1005)[0]["message"].getMemberNames(), (std::vector<std::string>{"cmd", "id"}));
}

// The link drops again just as the reconnection is answered: what could not be sent stays listed
// and goes out after the next reconnection.
TEST_F(KeepAliveTest, RequestsNotSentAgainStayForTheNextReconnection) {
    TestScreen* home = launch(kSceneHome);
    replyMode(1003, "silent", 0, 1);
    send(1003);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    replyMode(9, "hold");
    server->clearRecords();
    dropLink();
    ASSERT_TRUE(frameUntil([&] { return peerCount(9) == 1; }));

    ASSERT_EQ(server->call("release", {{"cmd", 9}})["released"].asInt(), 1);
    ASSERT_TRUE(waitUntil([] { return sock()->getFilledCount() == 1; }));
    replyMode(9, "normal");
    dropLink();
    driver->step();  // the answer is delivered on a dead link
    EXPECT_EQ(sock()->getSentTexts().size(), 1u);
    EXPECT_TRUE(sock()->getPendingRequest().isNull());
    EXPECT_EQ(peerCount(1003), 0u);

    ASSERT_TRUE(frameUntil([&] { return home->replies.size() == 1; }));
    EXPECT_EQ(peerCount(9), 2u);
    EXPECT_EQ(peerCount(1003), 1u);
    EXPECT_TRUE(sock()->getSentTexts().empty());
}

// A refused reconnection shows the central error reaction and ends the attempts; what was lost
// will never be answered, so the box stays answerable.
TEST_F(KeepAliveTest, RefusedReconnectionEndsTheAttempts) {
    TestScreen* home = launch(kSceneHome);
    replyMode(1003, "silent", 0, 1);
    send(1003);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    replyMode(9, "result", -3);
    server->clearRecords();
    dropLink();
    ASSERT_TRUE(frameUntil([&] { return box()->isVisible(); }));
    EXPECT_EQ(box()->getMessageLabel()->getString(), errorText(-3));
    EXPECT_FALSE(home->isReconnecting());
    EXPECT_EQ(peerCount(9), 1u);
    EXPECT_EQ(peerCount(1003), 0u) << "nothing is sent again on a refused session";
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_FALSE(home->getLoadingLayer()->isVisible());
    driver->advance(0.6);
    driver->tap(centreOf(box()->getOkButton()));
    driver->advance(0.6);
    EXPECT_FALSE(box()->isVisible());

    dropLink();
    driver->advance(30);
    EXPECT_EQ(peerCount(9), 1u);
    EXPECT_FALSE(manager()->IsConnected());
}

// A reconnection whose reply never comes is given up after the silence limit and tried again.
TEST_F(KeepAliveTest, UnansweredReconnectionIsTriedAgain) {
    TestScreen* home = launch(kSceneHome);
    replyMode(9, "silent");
    replyMode(7, "silent");
    server->clearRecords();
    dropLink();
    ASSERT_TRUE(frameUntil([&] { return peerCount(9) == 1; }));
    EXPECT_TRUE(home->isReconnecting());
    driver->advance(24);
    EXPECT_EQ(peerCount(9), 1u);
    EXPECT_TRUE(home->isReconnecting());

    driver->advance(1.5);
    ASSERT_TRUE(server->waitReceived(9, 2));
    EXPECT_EQ(home->getReconnectAttempts(), 1);

    // Answered at last: the count starts over and touches come back.
    replyMode(9, "normal");
    driver->advance(25.5);
    ASSERT_TRUE(frameUntil([&] { return !home->isReconnecting() && home->getReconnectAttempts() == 0; }));
    ASSERT_TRUE(frameUntil([] { return NetEngine::isTouchDispatchOn(); }));
}

// Ten failed connects end the attempts with the re-login question, whose OK restarts.
TEST_F(KeepAliveTest, TenRefusedConnectsAskToLogInAgain) {
    TestScreen* home = launch(kSceneHome);
    setSessionPort(kRefusedPort);
    dropLink();
    driver->step(9);
    EXPECT_EQ(home->getReconnectAttempts(), 9);
    EXPECT_FALSE(home->isReLoginShown());
    driver->step();
    EXPECT_EQ(home->getReconnectAttempts(), KeepAlive::kMaxReconnectAttempts);
    ASSERT_TRUE(home->isReLoginShown());
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), text(kReLoginTextId));
    EXPECT_EQ(InfoBoxManager::getInstance()->getInfoBoxListener(), home);
    EXPECT_EQ(home->getAskType(), ASK_TYPE_RELOGIN);
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());

    driver->step(10);
    EXPECT_EQ(home->getReconnectAttempts(), KeepAlive::kMaxReconnectAttempts) << "no more tries";

    driver->advance(0.6);
    driver->tap(centreOf(box()->getOkButton()));
    driver->step(2);
    EXPECT_EQ(running()->getName(), kSceneSplash);
}

// Failed connects count up; an answered reconnection starts the count over.
TEST_F(KeepAliveTest, AnsweredReconnectionResetsTheCount) {
    TestScreen* home = launch(kSceneHome);
    const unsigned gamePort = sessionPort();
    setSessionPort(kRefusedPort);
    dropLink();
    driver->step(4);
    EXPECT_EQ(home->getReconnectAttempts(), 4);
    setSessionPort(gamePort);
    ASSERT_TRUE(frameUntil([&] { return home->getReconnectAttempts() == 0 && manager()->IsConnected(); }));
    EXPECT_FALSE(home->isReconnecting());
    EXPECT_FALSE(home->isReLoginShown());
}
