// Filing and delivery: outstanding requests, sent texts, the reply registry, the central
// reactions and the push queues, against the development server.

#include <thread>

#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "NetFixture.h"
#include "engine/NotificationCenter.h"
#include "platform/Analytics.h"

// Both helpers work on the network layer as a whole. The touch flag is a static of NetEngine, not
// of one socket, so it outlives a ReleaseSocket and a test that needs a known start value has to
// set it itself.
class RegistryTest : public NetFixture {
  protected:
    // The server answers cmd only when told: each reply is then pushed by the test.
    void reply(const Json::Value& message) { ASSERT_TRUE(push(message)["ok"].asBool()); }
    bool touchesOn() { return NetEngine::isTouchDispatchOn(); }
};

// Pings and notices are not counted; logins and reconnections never enter the sent texts;
// every reply but a ping's leaves the older request counted and its text kept.
TEST_F(RegistryTest, BookkeepingOfPingNoticeLoginAndReconnect) {
    // The deltas are what the command adds to the counts left by one 1003 request that is already
    // waiting. For command 6 that means 1 + 1 = 2 outstanding, 1 + 0 = 1 kept text and 1 + 1 = 2
    // reply rows.
    struct Case {
        int cmd;
        int outstandingDelta;
        int textDelta;
        int rowDelta;
    };
    const Case cases[] = {{7, 0, 1, 0}, {1075, 0, 1, 1}, {6, 1, 0, 1}, {9, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        // Each case ends with its 1003 request still unanswered, so the next one needs a new
        // socket to start its counts from zero.
        manager()->ReleaseSocket();
        manager()->CreateSocket();
        ASSERT_TRUE(connect());
        frame();
        for (int cmd : {1003, c.cmd}) replyMode(cmd, "silent");
        // Touches on and circle hidden is the idle state. Starting from it, any change seen after
        // the send comes from the send alone: a counted command turns touches off and shows the
        // circle, an uncounted one leaves both as they were.
        NetEngine::setTouchDispatch(true);
        reactions.circleVisible = false;

        send(c.cmd);
        EXPECT_EQ(touchesOn(), c.outstandingDelta == 0);
        EXPECT_EQ(reactions.circleVisible, c.outstandingDelta == 1);
        reactions.circleVisible = false;
        // The lone command sent above would add its own row and count to those checked below,
        // hence another new socket. Touches are turned on again because a counted command has just
        // turned them off.
        manager()->ReleaseSocket();
        manager()->CreateSocket();
        ASSERT_TRUE(connect());
        NetEngine::setTouchDispatch(true);

        auto owner = ReplyOwner::make();
        send(1003, owner.get());
        // This is a copy taken before the second send, so it still holds only the 1003 text when
        // it is compared at the end of the case.
        const std::vector<std::string> older = sock()->getSentTexts();
        send(c.cmd, owner.get());
        EXPECT_EQ(sock()->getOutstandingCount(), 1 + c.outstandingDelta);
        EXPECT_EQ(sock()->getSentTexts().size(), 1u + c.textDelta);
        EXPECT_EQ(sock()->getReplyRowCount(), 1u + c.rowDelta);

        reply(obj({{"cmd", c.cmd}, {"result", 0}}));
        // Which condition does the waiting depends on the case. For command 7 the outstanding
        // count is 1 and the calls are 0 from the start, so only the kept texts, falling from 2 to
        // 1, hold it up. For 6 the texts are 1 throughout, and the count and the owner's call
        // decide.
        ASSERT_TRUE(frameUntil([&] {
            return sock()->getOutstandingCount() == 1 && sock()->getSentTexts().size() == 1 &&
                   owner->calls.size() == static_cast<size_t>(c.rowDelta);
        }));
        EXPECT_EQ(sock()->getOutstandingCmds().size(), 1u);
        EXPECT_EQ(sock()->getReplyRowCount(), 1u);
        // A reply drops its own command's text, never the text of the request still waiting
        // (which a reconnection sends again); those of logins and reconnections drop none.
        EXPECT_EQ(sock()->getSentTexts(), older);
    }
}

// A reply names its command but not the request it answers, so the registry can only match by
// order. With rows a, b, a, the replies n = 1, 2, 3 go to a, b and a again.
TEST_F(RegistryTest, RepliesOfOneCommandFillItsRowsInSendingOrder) {
    replyMode(1003, "silent");
    auto a = ReplyOwner::make();
    auto b = ReplyOwner::make();
    send(1003, a.get());
    send(1003, b.get());
    send(1003, a.get());
    for (int n = 1; n <= 3; ++n) reply(obj({{"cmd", 1003}, {"result", 0}, {"n", n}}));
    ASSERT_TRUE(frameUntil([&] { return a->calls.size() == 2 && b->calls.size() == 1; }));
    EXPECT_EQ(a->calls[0].reply["n"].asInt(), 1);
    EXPECT_EQ(b->calls[0].reply["n"].asInt(), 2);
    EXPECT_EQ(a->calls[1].reply["n"].asInt(), 3);
    EXPECT_EQ(a->calls[0].cmd, 1003);
    // Delivered rows must leave the registry and the filled count together, or later passes would
    // look for replies that are gone.
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
    EXPECT_EQ(sock()->getFilledCount(), 0);
}

TEST_F(RegistryTest, CentralReactionsByResultAndCommand) {
    // A null notification means that none may be posted. The called field concerns the owner's
    // callback, which is separate from the central reaction: a row may have either, both or
    // neither.
    struct Case {
        int cmd;
        int result;
        bool deliverOnError;
        std::vector<std::string> reactions;
        const char* notification;
        bool called;
    };
    // In these rows the owner is called exactly when the result is 0 or deliverOnError is set. The
    // reaction mostly ignores that flag, as the two -12 rows show, but for command 1 with -5 the
    // flag suppresses the error. Command 1119 with -3 stays quiet either way, and -44 gives both a
    // reaction and a notification.
    const std::vector<Case> cases = {
        {1003, 0, false, {}, nullptr, true},
        {1003, -7, false, {"buy offer"}, nullptr, false},
        {1003, -8, false, {"buy offer"}, nullptr, false},
        {1003, -9, false, {"buy offer"}, nullptr, false},
        {1003, -93, true, {"buy offer"}, nullptr, true},
        {1003, -10, false, {"lack rune"}, nullptr, false},
        {1003, -12, false, {"notice 524"}, nullptr, false},
        {1003, -12, true, {"notice 524"}, nullptr, true},
        {1003, -16, false, {}, nullptr, false},
        {1003, -24, false, {}, "no enough room", false},
        {1003, -44, false, {"error -44"}, "under attack", false},
        {1003, -55, false, {"restart -55"}, nullptr, false},
        {1003, -81, false, {"notice 1062"}, nullptr, false},
        {1003, -89, false, {}, "not enough worker", false},
        {1003, -90, true, {}, "max workers", true},
        {1003, -5, false, {"error -5"}, nullptr, false},
        {1003, -5, true, {"error -5"}, nullptr, true},
        {1029, -3, false, {}, nullptr, false},
        {1091, -3, true, {}, nullptr, true},
        {1119, -3, false, {}, nullptr, false},
        {1119, -3, true, {}, nullptr, true},
        {1, -5, true, {}, nullptr, true},
        {1, -5, false, {"error -5"}, nullptr, false},
    };
    auto observer = ReplyOwner::make();
    std::vector<std::string> posted;
    // All four names are observed during every case, so a notification posted for the wrong result
    // fails the comparison as well as a missing one. The lambda copies name, which changes with
    // each turn of the loop, and refers to posted, which must outlive the registration.
    for (const char* name : {"no enough room", "under attack", "not enough worker", "max workers"}) {
        engine::NotificationCenter::getInstance()->addObserver(
            observer.get(), [&posted, name](engine::Ref*) { posted.push_back(name); }, name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cmd " << c.cmd << " result " << c.result << " deliverOnError " << c.deliverOnError);
        reactions.calls.clear();
        posted.clear();
        replyMode(c.cmd, "silent");
        auto owner = ReplyOwner::make();
        send(c.cmd, owner.get(), c.deliverOnError);
        reply(obj({{"cmd", c.cmd}, {"result", c.result}}));
        // The wait is for the row to go, not for a call, because a failed reply that is not
        // delivered still has to give up its row.
        ASSERT_TRUE(frameUntil([] { return sock()->getReplyRowCount() == 0; }));
        EXPECT_EQ(reactions.calls, c.reactions);
        EXPECT_EQ(posted,
                  c.notification ? std::vector<std::string>{c.notification} : std::vector<std::string>{});
        // This one is an ASSERT since calls[0] is read next and does not exist when the owner was
        // not called.
        ASSERT_EQ(owner->calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(owner->calls[0].reply["result"].asInt(), c.result);
        }
    }
    // The observers hold a reference to the local posted list, while the notification center is a
    // singleton that lives on. Left registered, they would write to a destroyed vector at the next
    // post of one of these names.
    engine::NotificationCenter::getInstance()->removeAllObservers(observer.get());
}

// Result -55 is the exception to the rule that touches stay off until the last reply. Of the two
// requests 1004 is answered and 1003 still waits, so the count is 1, yet touches are on and the
// circle is hidden.
TEST_F(RegistryTest, RestartRequiredFreesTouchesWhileOtherRequestsWait) {
    replyMode(1003, "silent");
    replyMode(1004, "silent");
    auto owner = ReplyOwner::make();
    send(1003, owner.get());
    send(1004, owner.get());
    reply(obj({{"cmd", 1004}, {"result", -55}}));
    ASSERT_TRUE(frameUntil([] { return sock()->getReplyRowCount() == 1; }));
    EXPECT_EQ(sock()->getOutstandingCount(), 1);
    EXPECT_TRUE(touchesOn());
    EXPECT_FALSE(reactions.circleVisible);
}

TEST_F(RegistryTest, TouchesStayOffUntilTheLastOfThreeReplies) {
    // A scene switch changes only what becomes of the circle. Touches come back with the third
    // reply in both rounds, but during a switch the circle stays visible.
    for (bool switching : {false, true}) {
        SCOPED_TRACE(switching ? "during a scene switch" : "no scene switch");
        reactions.sceneSwitching = switching;
        replyMode(1003, "silent");
        auto owner = ReplyOwner::make();
        for (int i = 0; i < 3; ++i) send(1003, owner.get());
        EXPECT_FALSE(touchesOn());
        EXPECT_TRUE(reactions.circleVisible);
        for (int n = 1; n <= 2; ++n) {
            reply(obj({{"cmd", 1003}, {"result", 0}}));
            ASSERT_TRUE(frameUntil([&] { return owner->calls.size() == static_cast<size_t>(n); }));
            // One more frame after the delivery gives touches that were turned on too early a
            // chance to show up before the check.
            frame();
            EXPECT_FALSE(touchesOn()) << n << " replies";
            EXPECT_TRUE(reactions.circleVisible) << n << " replies";
        }
        reply(obj({{"cmd", 1003}, {"result", 0}}));
        ASSERT_TRUE(frameUntil([&] { return touchesOn(); }));
        EXPECT_EQ(reactions.circleVisible, switching);
        EXPECT_EQ(sock()->getOutstandingCount(), 0);
    }
}

// The reply arrives first and a request is sent before the next frame: touches stay off.
TEST_F(RegistryTest, RequestSentBeforeTheFrameAfterTheLastReplyKeepsTouchesOff) {
    replyMode(1003, "silent");
    auto owner = ReplyOwner::make();
    send(1003, owner.get());
    reply(obj({{"cmd", 1003}, {"result", 0}}));
    // Waiting without frames matters here. The count falls when the receive thread files the
    // reply, and the main thread must not have reacted to that zero before the next request goes
    // out.
    ASSERT_TRUE(waitUntil([] { return sock()->getOutstandingCount() == 0; }));
    send(1003, owner.get());
    frame();
    frame();
    EXPECT_FALSE(touchesOn());
    EXPECT_EQ(sock()->getOutstandingCount(), 1);
}

TEST_F(RegistryTest, ChatPushesRacingTheListCopyAreNeitherLostNorDoubled) {
    constexpr int kPushes = 300;
    Json::Value messages(Json::arrayValue);
    for (int i = 0; i < kPushes; ++i) messages.append(obj({{"cmd", 3002}, {"n", i}}));
    Json::Value args(Json::objectValue);
    args["messages"] = messages;
    // The server call runs on its own thread so that messages keep arriving while the loop below
    // copies and deletes. The lambda refers to args, which therefore has to stay alive until the
    // join.
    std::thread pusher([&] { server->call("push", args); });

    // The chat list's way: copy under the lock, then drop one per shown message.
    std::vector<int> shown;
    waitUntil([&] {
        std::vector<Json::Value> copy;
        {
            // The receive thread appends to this list, so it may only be copied while the lock is
            // held.
            std::lock_guard<std::recursive_mutex> lk(sock()->getDataLock());
            copy = sock()->getRecvChatDatas();
        }
        // The lock is already released here. Arrivals are appended at the back, so the entries at
        // the front are still those in the copy, and one deletion for each copied entry removes
        // just these. If 5 were copied and 2 arrive meanwhile, 5 are deleted and the 2 remain for
        // the next turn.
        for (const auto& m : copy) {
            shown.push_back(m["n"].asInt());
            sock()->deleteFirstChatData();
        }
        return shown.size() >= static_cast<size_t>(kPushes);
    });
    // The join comes before any assertion, because a failing ASSERT returns from the test and
    // destroying a thread that is still joinable terminates the process. A wait that timed out
    // shows in the size check that follows.
    pusher.join();
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPushes));
    for (int i = 0; i < kPushes; ++i) ASSERT_EQ(shown[i], i);
}

TEST_F(RegistryTest, PushesAreKeptForTheMainThread) {
    for (const Json::Value& m :
         {obj({{"cmd", 8}, {"state", 2}}), obj({{"cmd", 10}}), obj({{"cmd", 1072}, {"id", 1}}),
          obj({{"cmd", 1073}, {"id", 2}}), obj({{"cmd", 1107}, {"type", 1}}),
          obj({{"cmd", 1105}, {"itemID", Json::Int64(9007199254740993LL)}, {"rune", 60}, {"rune_r", 6}})})
        push(m);
    // The charge notice is pushed last, so once it is counted the pushes before it have been
    // received as well.
    ASSERT_TRUE(frameUntil([] { return sock()->getChargeNoticeCount() == 1; }));
    EXPECT_EQ(sock()->getUserStatePush()["state"].asInt(), 2);
    EXPECT_TRUE(sock()->checkReLogin());
    EXPECT_EQ(sock()->getRecvNewTaskDatas().size(), 1u);
    EXPECT_EQ(sock()->getRecvFirstTaskProcessNotifyDatas().size(), 1u);
    EXPECT_EQ(sock()->getOutstandingCount(), 0);

    // The second call must find nothing left to credit. The notice is worth 60 + 6 = 66, and the
    // total below would be higher if it were applied twice.
    sock()->procRecvChargeNotifyDatas();
    sock()->procRecvChargeNotifyDatas();
    EXPECT_EQ(sock()->getChargeNoticeCount(), 0u);
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesRune), 66);
    // The ID is 2^53 + 1, the first whole number a double cannot hold. Had it passed through a
    // double, it would come back as 9007199254740992.
    EXPECT_EQ(Charge(obj({{"itemID", Json::Int64(9007199254740993LL)}})).itemID, 9007199254740993LL);

    // The purchase offer waits until its dialog takes it.
    sock()->resourcesBuyInfoProc();
    EXPECT_FALSE(sock()->getResourcesBuyPush().isNull());
    // Until now the dialog has refused the offer, so the push was kept. Once it accepts, the next
    // call clears the push to null.
    reactions.acceptBuyPush = true;
    sock()->resourcesBuyInfoProc();
    EXPECT_TRUE(sock()->getResourcesBuyPush().isNull());
}

// The receive thread files while a callback runs; what it files then waits for the next pass,
// so each pass delivers in registry order what had arrived when it began.
TEST_F(RegistryTest, RepliesFiledDuringACallbackAreDeliveredInTheNextPass) {
    replyMode(1003, "silent");
    auto first = ReplyOwner::make();
    auto second = ReplyOwner::make();
    send(1003, first.get());
    send(1003, second.get());
    bool filedMeanwhile = false;
    // This runs inside the first owner's callback, in the middle of PopCallFunc. Waiting here for
    // the receive thread to file a reply shows that filing is not blocked during a callback; if it
    // were, the wait would time out after 5000 ms and filedMeanwhile would stay false.
    first->whileCalled = [&] {
        reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 2}}));
        filedMeanwhile = waitUntil([&] { return sock()->getFilledCount() == 1; }, 5000);
    };
    reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 1}}));
    ASSERT_TRUE(waitUntil([&] { return sock()->getFilledCount() == 1; }));
    // PopCallFunc is called directly to run exactly one pass, which shows what belongs to it and
    // what is left for the next.
    sock()->PopCallFunc();
    ASSERT_EQ(first->calls.size(), 1u);
    EXPECT_TRUE(filedMeanwhile);
    EXPECT_TRUE(second->calls.empty());
    sock()->PopCallFunc();
    ASSERT_EQ(second->calls.size(), 1u);
    EXPECT_EQ(second->calls[0].reply["n"].asInt(), 2);
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
}

TEST_F(RegistryTest, OwnerDestroyedWhileWaitingIsNeverCalled) {
    replyMode(1003, "silent");
    auto gone = ReplyOwner::make();
    auto stays = ReplyOwner::make();
    // With deliverOnError set, the result -5 below would reach this owner if it still existed.
    send(1003, gone.get(), true);
    send(1003, stays.get());
    gone.reset();
    // The row of the destroyed owner still takes the first reply of its command. If it were
    // skipped, n = 1 would go to the remaining owner and every later reply would be off by one
    // request.
    reply(obj({{"cmd", 1003}, {"result", -5}, {"n", 1}}));
    reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 2}}));
    ASSERT_TRUE(frameUntil([&] { return stays->calls.size() == 1; }));
    EXPECT_EQ(stays->calls[0].reply["n"].asInt(), 2);
    // An error for a vanished owner sets off no central reaction either, although -5 on command
    // 1003 otherwise reports one.
    EXPECT_TRUE(reactions.calls.empty());
    EXPECT_EQ(sock()->getReplyRowCount(), 0u);
    EXPECT_EQ(sock()->getFilledCount(), 0);
}

TEST_F(RegistryTest, ChargeAndBossRewardPushesAreReportedOnTheOuterNetwork) {
    Json::Value rewards(Json::arrayValue);
    rewards.append(obj({{"type", 3}, {"count", 40}}));
    rewards.append(obj({{"type", 4}, {"count", 1}}));
    rewards.append(obj({{"type", 12}, {"count", 1}}));
    for (bool isOuter : {true, false}) {
        SCOPED_TRACE(isOuter ? "outer network" : "inner network");
        UserManager::getInstance()->setOuterNet(isOuter);
        platform::AnalyticsRecorder::clear();
        push(obj({{"cmd", 1105}, {"orderSerial", "order-7"}}));
        push(obj({{"cmd", 2058}, {"rewards", rewards}}));
        // The chat push serves as a marker. It is sent last, so when it shows up the two pushes
        // before it have been received, which also makes it possible to check that nothing was
        // recorded on the inner network.
        push(obj({{"cmd", 3002}}));
        ASSERT_TRUE(frameUntil([] { return !sock()->getRecvChatDatas().empty(); }));
        frame();
        // A chat message left in the list would end the wait of the second round at once.
        sock()->deleteFirstChatData();
        const auto charges = platform::AnalyticsRecorder::callsOf("TDCCVirtualCurrency::onChargeSuccess");
        const auto runes = platform::AnalyticsRecorder::callsOf("TDCCVirtualCurrency::onReward");
        const auto events = platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent");
        if (!isOuter) {
            EXPECT_TRUE(charges.empty() && runes.empty() && events.empty());
            continue;
        }
        ASSERT_EQ(charges.size(), 1u);
        EXPECT_EQ(charges[0].args, std::vector<std::string>{"order-7"});
        ASSERT_EQ(runes.size(), 1u);
        // The recorded amount is the count of the type 3 reward, 40. The rewards of type 4 and 12
        // add no call of this kind.
        EXPECT_EQ(runes[0].args, (std::vector<std::string>{"40", "BOSS排行榜奖励符石"}));
        // There is one event for each of the three rewards, in the order of the array and under
        // the same name. They differ in their parameters, and type 12 has none.
        ASSERT_EQ(events.size(), 3u);
        for (const auto& e : events) EXPECT_EQ(e.args, std::vector<std::string>{"世界BOSS"});
        EXPECT_EQ(events[0].params, (std::map<std::string, std::string>{{"BOSS排行榜奖励符石次数", "1"}}));
        EXPECT_EQ(events[1].params,
                  (std::map<std::string, std::string>{{"BOSS排行榜奖励英雄魂石次数", "1"}}));
        EXPECT_TRUE(events[2].params.empty());
    }
}

// Going back to the login scene from a reply callback replaces the socket in the middle of its
// own delivery pass: the pass ends there and the old socket goes once it has returned.
TEST_F(RegistryTest, CallbackThatReleasesItsSocketEndsThePass) {
    struct Releasing : ReplyOwner {
        void onReply(int cmd, const Json::Value& reply) {
            ReplyOwner::onReply(cmd, reply);
            ZQSocketManager::getInstance()->ReleaseSocket();
            ZQSocketManager::getInstance()->CreateSocket();
        }
    };
    // The RefPtr holds its own reference, so release gives up the one that came with new and
    // leaves the RefPtr as the sole owner.
    engine::RefPtr<Releasing> first(new Releasing);
    first->release();
    auto second = ReplyOwner::make();
    replyMode(1003, "silent");
    manager()->AddCmd(1003);
    manager()->SendCommand(first.get(), &Releasing::onReply, false);
    send(1003, second.get());
    // The raw pointer is needed because the callback makes sock() return another socket, while the
    // pass has to be started on this one.
    ZQSocket* old = sock();
    reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 1}}));
    reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 2}}));
    // Both replies must be filed before the pass starts. Otherwise the second owner could go
    // uncalled simply because its reply had not arrived.
    ASSERT_TRUE(waitUntil([&] { return old->getFilledCount() == 2; }));
    // Keeps the receive thread busy filing while the pass runs.
    push(obj({{"cmd", 3002}}));
    old->PopCallFunc();
    ASSERT_EQ(first->calls.size(), 1u);
    EXPECT_TRUE(second->calls.empty());
    ASSERT_NE(sock(), nullptr);
    EXPECT_NE(sock(), old);
    ASSERT_TRUE(connect());
    // The second owner's earlier row went with the old socket. It registers again, and its first
    // and only call is n = 3, not the n = 2 filed on the old one.
    send(1003, second.get());
    reply(obj({{"cmd", 1003}, {"result", 0}, {"n", 3}}));
    ASSERT_TRUE(frameUntil([&] { return second->calls.size() == 1; }));
    EXPECT_EQ(second->calls[0].reply["n"].asInt(), 3);
}

// Rows delivered behind one still waiting are held until they are the greater part: the count
// and the order of deliveries stay those of the registry throughout, inside a callback too.
TEST_F(RegistryTest, RowsDeliveredBehindAWaitingOneKeepCountAndOrder) {
    // This socket is not connected. Rows are registered with resistFunc and replies filed with
    // SaveBufData directly, so each step happens on this thread in a fixed order.
    ZQSocket socket;
    auto owner = ReplyOwner::make();
    std::vector<std::size_t> countsInCallbacks;
    owner->whileCalled = [&] { countsInCallbacks.push_back(socket.getReplyRowCount()); };
    auto file = [&](int cmd, int n) { socket.SaveBufData(obj({{"cmd", cmd}, {"result", 0}, {"n", n}})); };
    const ReplyCallback callback = replyCallback(&ReplyOwner::onReply);

    socket.resistFunc(owner.get(), callback, 1003, false);
    for (int i = 0; i < 5; ++i) socket.resistFunc(owner.get(), callback, 1004, false);
    file(1004, 1);
    file(1004, 2);
    socket.PopCallFunc();
    // Rows delivered in a pass are counted until it ends, so both callbacks see 1 + 5 = 6. After
    // the pass the two are gone from the count, leaving the waiting 1003 and three of 1004.
    EXPECT_EQ(countsInCallbacks, (std::vector<std::size_t>{6, 6}));
    EXPECT_EQ(socket.getReplyRowCount(), 4u);

    // Three more behind the waiting row: the delivered ones are now the greater part.
    for (int n = 3; n <= 5; ++n) file(1004, n);
    socket.PopCallFunc();
    EXPECT_EQ(socket.getReplyRowCount(), 1u);
    // A row registered after the delivered ones were dropped must still be added behind the
    // waiting 1003.
    socket.resistFunc(owner.get(), callback, 1004, false);
    EXPECT_EQ(socket.getReplyRowCount(), 2u);

    // The replies are filed against the order of their rows. The 1003 row is the older, so 7 is
    // delivered before 6.
    file(1004, 6);
    file(1003, 7);
    socket.PopCallFunc();
    EXPECT_EQ(socket.getReplyRowCount(), 0u);
    EXPECT_EQ(socket.getFilledCount(), 0);
    std::vector<int> order;
    for (const ReplyOwner::Call& call : owner->calls) order.push_back(call.reply["n"].asInt());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 7, 6}));
}

// Filing passes over the filled rows at the front, before and after deliveries, and still finds
// every open row of its command.
TEST_F(RegistryTest, FilingFindsTheOpenRowBehindFilledOnes) {
    ZQSocket socket;
    auto owner = ReplyOwner::make();
    auto file = [&](int cmd, int n) { socket.SaveBufData(obj({{"cmd", cmd}, {"result", 0}, {"n", n}})); };
    const ReplyCallback callback = replyCallback(&ReplyOwner::onReply);
    // Reading the order also empties the list, so each check sees only the deliveries since the
    // one before.
    auto order = [&] {
        std::vector<int> ns;
        for (const ReplyOwner::Call& call : owner->calls) ns.push_back(call.reply["n"].asInt());
        owner->calls.clear();
        return ns;
    };

    // Replies 1 to 4 fill the first, second, third and fifth row, and 5 fills the fourth, which
    // belongs to 1005. Delivery follows the rows, hence 1, 2, 3, 5, 4.
    for (int cmd : {1004, 1004, 1004, 1005, 1004}) socket.resistFunc(owner.get(), callback, cmd, false);
    for (int n = 1; n <= 4; ++n) file(1004, n);
    file(1005, 5);
    EXPECT_EQ(socket.getFilledCount(), 5);
    socket.PopCallFunc();
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_EQ(socket.getReplyRowCount(), 0u);

    // Behind a row still waiting at the front.
    for (int cmd : {1003, 1004, 1004}) socket.resistFunc(owner.get(), callback, cmd, false);
    // Reply 6 is delivered while the 1003 row at the front still waits. Reply 7 must then pass
    // over the delivered row and fill the last one, and the second pass gives 9 for the front row
    // before 7.
    file(1004, 6);
    socket.PopCallFunc();
    file(1004, 7);
    file(1004, 8);  // no open row left: dropped
    file(1003, 9);
    socket.PopCallFunc();
    EXPECT_EQ(order(), (std::vector<int>{6, 9, 7}));
    EXPECT_EQ(socket.getReplyRowCount(), 0u);
    EXPECT_EQ(socket.getFilledCount(), 0);
}

// A pass run from a callback delivers what was filed meanwhile together with what the outer pass
// has still to deliver, in the order of the registry.
TEST_F(RegistryTest, PassFromACallbackDeliversInRegistryOrder) {
    ZQSocket socket;
    auto owner = ReplyOwner::make();
    auto file = [&](int cmd, int n) { socket.SaveBufData(obj({{"cmd", cmd}, {"result", 0}, {"n", n}})); };
    const ReplyCallback callback = replyCallback(&ReplyOwner::onReply);
    socket.resistFunc(owner.get(), callback, 1003, false);
    socket.resistFunc(owner.get(), callback, 1004, false);
    socket.resistFunc(owner.get(), callback, 1003, false);
    socket.resistFunc(owner.get(), callback, 1005, false);
    file(1003, 1);
    file(1003, 3);
    owner->whileCalled = [&] {
        // The hook runs for the deliveries of the inner pass too. The running call is already in
        // the list, so its size is 1 only in the first callback, and the body runs once instead of
        // recursing.
        if (owner->calls.size() != 1) return;
        file(1004, 2);
        // The rows are 1003, 1004, 1003, 1005, and the first is being delivered. The inner pass
        // takes the newly filed 2 and then 3, which the outer pass had still to deliver and must
        // not deliver again.
        socket.PopCallFunc();
        // Filed after the inner pass has ended, this reply is not picked up by the outer one
        // either. It stays as the single filled row until the next pass.
        file(1005, 4);
    };
    socket.PopCallFunc();
    std::vector<int> order;
    for (const ReplyOwner::Call& call : owner->calls) order.push_back(call.reply["n"].asInt());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(socket.getFilledCount(), 1);
    socket.PopCallFunc();
    EXPECT_EQ(owner->calls.back().reply["n"].asInt(), 4);
    EXPECT_EQ(socket.getReplyRowCount(), 0u);
}
