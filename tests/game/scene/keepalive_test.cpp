// Keep-alive over loopback on the fake clock: pings counted at the peer, the silence and idle
// limits, and the reconnection with its re-send, its bounds and its end.

#include <cmath>

#include "SceneFixture.h"
#include "engine/Director.h"
#include "engine/Seams.h"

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
        // The connect runs off the main thread; frames take its outcome.
        ASSERT_TRUE(frameUntil([&] { return peerCount(9) == 1; }));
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
    EXPECT_TRUE(frameUntil([&] { return peerCount(9) == 1; }));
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
    ASSERT_TRUE(frameUntil([&] { return peerCount(9) == 2; }));
    EXPECT_EQ(home->getReconnectAttempts(), 1);

    // Answered at last: the count starts over and touches come back.
    replyMode(9, "normal");
    driver->advance(25.5);
    ASSERT_TRUE(frameUntil([&] { return !home->isReconnecting() && home->getReconnectAttempts() == 0; }));
    ASSERT_TRUE(frameUntil([] { return NetEngine::isTouchDispatchOn(); }));
}

// Ten failed connects end the attempts with the network box, whose OK restarts. The tries are
// spaced by pauses of game time that grow: a server restarting is given close to a minute, and
// is never hit on every frame.
TEST_F(KeepAliveTest, TenRefusedConnectsShowTheNetworkBox) {
    TestScreen* home = launch(kSceneHome);
    setSessionPort(kRefusedPort);
    dropLink();
    std::vector<double> failedAt;
    const double start = engine::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(waitUntil([&] { return home->isNetworkBoxShown(); }, 60000,
                          [&] {
                              const int before = home->getReconnectAttempts();
                              driver->step();
                              if (home->getReconnectAttempts() != before)
                                  failedAt.push_back(engine::Director::getInstance()->getTotalTime() - start);
                          }));
    ASSERT_EQ(failedAt.size(), static_cast<size_t>(KeepAlive::kMaxReconnectAttempts));
    for (size_t i = 1; i < failedAt.size(); ++i) {
        SCOPED_TRACE(i);
        const double pause = failedAt[i] - failedAt[i - 1];
        const double least = std::min(KeepAlive::kFirstPauseSeconds * std::pow(2.0, i - 1),
                                      static_cast<double>(KeepAlive::kLongestPauseSeconds));
        EXPECT_GE(pause, least);
    }
    EXPECT_GE(failedAt.back(), 50.0);
    EXPECT_FALSE(home->isReLoginShown()) << "no one logged in elsewhere";
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), text(kNetworkBoxTextId));
    EXPECT_EQ(InfoBoxManager::getInstance()->getInfoBoxListener(), home);
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_FALSE(home->getLoadingLayer()->isVisible());

    driver->advance(20);
    EXPECT_EQ(home->getReconnectAttempts(), KeepAlive::kMaxReconnectAttempts) << "no more tries";
    EXPECT_FALSE(home->isConnecting());

    driver->tap(centreOf(box()->getOkButton()));
    driver->step(2);
    EXPECT_EQ(running()->getName(), kSceneSplash);
}

// The pauses between tries: growing, at most the longest, lengthened by up to a quarter at random.
TEST_F(KeepAliveTest, PausesGrowWithJitterFromTheGamesRandomSource) {
    for (uint32_t draw : {0u, 0xFFFFFFFFu}) {
        engine::Random::setSource([draw] { return draw; });
        const double spread = draw == 0 ? 1.0 : 1.25;
        SCOPED_TRACE(spread);
        for (int n = 1; n <= 9; ++n) {
            const double base = std::min(0.5 * std::pow(2.0, n - 1), 10.0);
            EXPECT_NEAR(KeepAlive::pauseAfter(n), base * spread, base * 0.01) << n;
        }
    }
    engine::Random::reset();
}

// Failed connects count up; an answered reconnection starts the count over.
TEST_F(KeepAliveTest, AnsweredReconnectionResetsTheCount) {
    TestScreen* home = launch(kSceneHome);
    const unsigned gamePort = sessionPort();
    setSessionPort(kRefusedPort);
    dropLink();
    ASSERT_TRUE(frameUntil([&] { return home->getReconnectAttempts() == 4; }, 30000));
    setSessionPort(gamePort);
    ASSERT_TRUE(
        frameUntil([&] { return home->getReconnectAttempts() == 0 && manager()->IsConnected(); }, 30000));
    EXPECT_FALSE(home->isReconnecting());
    EXPECT_FALSE(home->isNetworkBoxShown());
}

namespace {
struct OwedCase {
    const char* name;
    int silentTimes;  // 0: never answered
    const char* scene;
    const char* wayBack;  // the scene the box's OK leads to; "" when answered
    int cmd;
};
}  // namespace

class OwedReplyTest : public KeepAliveTest, public ::testing::WithParamInterface<OwedCase> {};

// A request the server never answers, while the link is up: after 15 s of game time the link is
// taken as lost and the reconnection sends the request once more. Answered then, it reaches its
// owner once; silent again, the network box offers the way back to login (from a battle, the
// login scene's reload).
TEST_P(OwedReplyTest, IsSentAgainOnceThenTheNetworkBoxOffersTheWayBack) {
    const OwedCase& c = GetParam();
    TestScreen* screen = launch(c.scene);
    replyMode(c.cmd, "silent", 0, c.silentTimes);
    server->clearRecords();
    send(c.cmd);
    ASSERT_TRUE(server->waitReceived(c.cmd, 1));
    // Well within the silence limit: only the owed reply can start the reconnection.
    driver->advance(14.5);
    EXPECT_EQ(peerCount(9), 0u);
    EXPECT_FALSE(NetEngine::isTouchDispatchOn());
    driver->advance(0.6);
    ASSERT_TRUE(frameUntil([&] { return peerCount(c.cmd) == 2; }));
    EXPECT_EQ(peerCount(9), 1u);

    if (c.silentTimes > 0) {
        ASSERT_TRUE(
            frameUntil([&] { return screen->replies.size() == 1 && NetEngine::isTouchDispatchOn(); }));
        driver->advance(40);
        EXPECT_EQ(screen->replies.size(), 1u);
        EXPECT_EQ(peerCount(c.cmd), 2u);
        EXPECT_FALSE(screen->isNetworkBoxShown());
        return;
    }
    ASSERT_TRUE(frameUntil([&] { return !screen->isReconnecting(); }));
    driver->advance(14);
    EXPECT_FALSE(screen->isNetworkBoxShown());
    driver->advance(1.5);
    ASSERT_TRUE(screen->isNetworkBoxShown());
    EXPECT_FALSE(screen->isReLoginShown());
    EXPECT_EQ(box()->getMessageLabel()->getString(), text(kNetworkBoxTextId));
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_FALSE(screen->getLoadingLayer()->isVisible());
    driver->advance(60);
    EXPECT_EQ(peerCount(c.cmd), 2u) << "sent again once only";
    EXPECT_EQ(peerCount(9), 1u);
    driver->tap(centreOf(box()->getOkButton()));
    ASSERT_TRUE(frameUntil([&] { return running() != screen; }));
    EXPECT_EQ(running()->getName(), c.wayBack);
    if (std::string(c.wayBack) == kSceneLogin) {
        EXPECT_TRUE(static_cast<TestScreen*>(running())->reloadMode()) << "the login scene's reload";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OwedReplyTest,
                         ::testing::Values(OwedCase{"AnsweredAfterTheResend", 1, kSceneHome, "", 1003},
                                           OwedCase{"NeverAnsweredAtHome", 0, kSceneHome, kSceneSplash, 1003},
                                           OwedCase{"BattleResultNeverAnswered", 0, kSceneBattle, kSceneLogin,
                                                    2010}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
struct LoginCase {
    int cmd;
    bool reconnects;
};
}  // namespace

class LoginRoadTest : public KeepAliveTest, public ::testing::WithParamInterface<LoginCase> {};

// On the login scene the road's own requests keep the login scene's rule; any other request
// owes its reply as everywhere.
TEST_P(LoginRoadTest, OwnRequestsKeepTheLoginScenesRule) {
    const LoginCase& c = GetParam();
    TestScreen* login = launch(kSceneLogin);
    login->scheduleKeepAlive(KeepAlive::kPingSeconds);
    replyMode(c.cmd, "silent");
    server->clearRecords();
    send(c.cmd);
    ASSERT_TRUE(server->waitReceived(c.cmd, 1));
    driver->advance(20);
    if (c.reconnects) {
        EXPECT_TRUE(frameUntil([&] { return peerCount(9) == 1; }));
    } else {
        driver->step(30);
        EXPECT_EQ(peerCount(9), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoginRoadTest,
                         ::testing::Values(LoginCase{1, false}, LoginCase{6, false}, LoginCase{1000, true}),
                         [](const auto& info) { return "cmd" + std::to_string(info.param.cmd); });
