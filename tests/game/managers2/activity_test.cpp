/*
 * Feeds ActivityManager the server's JSON replies and checks what it then reports for login
 * rewards, sign-in, the online timer, the quiz, the first purchase and gift codes. A test usually
 * sets a reply, fetches the record the manager built from it, and reads its fields or calls its
 * counters. Timers are moved by FrameLoop, which passes frame times in seconds to countdowns held
 * in milliseconds. The first purchase takes a longer path: a notice goes through ZQSocket and a
 * hook in Charge before it reaches the manager. ManagersTest resets the shared state around each
 * test, so a test can start before any reply.
 */
#include <climits>

#include "Logic/Home/Managers/ActivityManager.h"
#include "ManagersFixture.h"
#include "Net/Charge.h"
#include "Net/ZQSocket.h"
#include "Tables/TableHeroProperty.h"

namespace managers2 {
namespace {

using ActivityTest = ManagersTest;

// Makes one day per status, each with a single reward. The reward leaves out "rate" on purpose of
// the later check that a missing rate reads as -1.
Json::Value loginReply(int lastLogin, std::initializer_list<int> statuses) {
    Json::Value v;
    v["lastLogin"] = lastLogin;
    v["days"] = Json::Value(Json::arrayValue);
    for (int s : statuses) {
        Json::Value day;
        day["status"] = s;
        day["rewards"].append(json(R"({"type": 3, "typeId": 0, "count": 20})"));
        v["days"].append(day);
    }
    return v;
}

TEST_F(ActivityTest, LoginRewardDayDecidesWhetherTheScreenOpens) {
    struct Case {
        int lastLogin;
        std::initializer_list<int> statuses;
        bool kept;
        bool open;
    };
    // lastLogin counts days from 1. With three days, 4 and -1 are refused, while 0 is kept but
    // opens nothing. Otherwise the status of that day decides: 2 with {1, 0, 0} looks at the
    // second day, finds 0 and opens; 1 finds status 1 and stays closed.
    const Case cases[] = {
        {0, {0, 0, 0}, true, false}, {4, {0, 0, 0}, false, false}, {-1, {0, 0, 0}, false, false},
        {1, {1, 0, 0}, true, false}, {2, {1, 0, 0}, true, true},   {3, {1, 1, 0}, true, true},
    };
    ActivityManager* m = ActivityManager::getInstance();
    for (const Case& c : cases) {
        // The manager is not reset between cases, so a refused reply also has to discard the
        // record of the case before it.
        m->setLoginRewardDetailByJson(loginReply(c.lastLogin, c.statuses));
        EXPECT_EQ(m->getLoginRewardDetail() != nullptr, c.kept) << c.lastLogin;
        EXPECT_EQ(m->getActivityLoginIsOpen(), c.open) << c.lastLogin;
        // The stray 9 shows that the call replaces the list's contents instead of adding to them.
        std::vector<int> list{9};
        m->getOpenActivityList(list);
        // Activity 0 is the login reward. It is listed whenever its record exists, even if the
        // screen would not open by itself.
        EXPECT_EQ(list, c.kept ? std::vector<int>({0, 1, 2}) : std::vector<int>({1, 2})) << c.lastLogin;
    }
    m->setLoginRewardDetailByJson(loginReply(2, {1, 0}));
    const LoginRewardDetail* detail = m->getLoginRewardDetail();
    ASSERT_EQ(detail->days.size(), 2u);
    ASSERT_EQ(detail->days[1]->rewards.size(), 1u);
    EXPECT_EQ(detail->days[1]->rewards[0]->count, 20);
    EXPECT_FLOAT_EQ(detail->days[1]->rewards[0]->rate, -1.0f);
}

TEST_F(ActivityTest, SignInCounts) {
    ActivityManager* m = ActivityManager::getInstance();
    Json::Value reply;
    reply["resignCost"] = 5;
    reply["signed"] = 1;
    reply["month"] = 5;
    // Both month and today count from 0, so this is the tenth day of June; the month is stored as
    // 6.
    reply["today"] = 9;
    for (int i = 0; i < 30; ++i) {
        Json::Value day;
        day["status"] = i < 8 ? 1 : 0;
        day["type"] = 0;
        day["count"] = 100;
        reply["signs"].append(day);
    }
    m->setSignInInfoByJson(reply);
    SignInDetail* sign = m->getSignInDetail();
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->signedToday);
    EXPECT_EQ(sign->month, 6);
    EXPECT_EQ(sign->getSignedNum(), 8);
    EXPECT_EQ(sign->getReSignedNum(), 2);  // 9 + 1 - 8

    // Marks the first unsigned day and returns its index: days 0 to 7 are signed, so it is 8.
    EXPECT_EQ(sign->setAddSigned(), 8);
    EXPECT_EQ(sign->getSignedNum(), 9);
    EXPECT_EQ(sign->getReSignedNum(), 1);
    // Signs the remaining 21 days; the call answers -1 when no unsigned day is left, which ends
    // the loop.
    while (sign->setAddSigned() != -1) {
    }
    EXPECT_EQ(sign->getSignedNum(), 30);
    // The plain sum would be 9 + 1 - 30 = -20.
    EXPECT_EQ(sign->getReSignedNum(), 0);  // never below 0
    EXPECT_EQ(sign->setAddSigned(), -1);

    // The consecutive rewards land in the same record: only status 2 is taken.
    m->setContinuesInfoByJson(json(R"({"rewards": [{"status": 2, "type": 3, "count": 10},
                                                   {"status": 3, "type": 0, "count": 500}]})"));
    // The record is extended in place and not replaced; otherwise the pointer fetched earlier
    // would no longer be the manager's, and the 30 signed days would be gone.
    ASSERT_EQ(m->getSignInDetail(), sign);
    ASSERT_EQ(sign->continues.size(), 2u);
    EXPECT_TRUE(sign->continues[0]->done);
    EXPECT_FALSE(sign->continues[1]->done);
    EXPECT_EQ(sign->continues[1]->status, 3);
    EXPECT_EQ(sign->signs.size(), 30u);
}

TEST_F(ActivityTest, SignInDayOrMonthOutsideTheCalendarIsLeftUnknown) {
    struct Case {
        Json::Value month, today;
        int wantMonth, wantToday;
    };
    // Valid are months 0 to 11 and days 0 to 30; anything else becomes -1. Month 11 is stored as
    // 12, and a month given as text is unknown. INT_MAX is the hard case, because adding 1 to it
    // before the check would overflow.
    for (const Case& c :
         {Case{INT_MAX, 3, -1, 3}, Case{12, 3, -1, 3}, Case{-1, 3, -1, 3}, Case{0, INT_MAX, 1, -1},
          Case{11, 31, 12, -1}, Case{11, -4, 12, -1}, Case{"5", 30, -1, 30}}) {
        SCOPED_TRACE(c.month.toStyledString() + c.today.toStyledString());
        // All cases run inside one test, so the state is cleared by hand, and the manager is
        // fetched again afterwards.
        ResetRegistry::resetAll();
        ActivityManager* m = ActivityManager::getInstance();
        Json::Value reply;
        reply["signed"] = 1;
        reply["month"] = c.month;
        reply["today"] = c.today;
        reply["signs"].append(json(R"({"status": 1})"));
        m->setSignInInfoByJson(reply);
        SignInDetail* sign = m->getSignInDetail();
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->month, c.wantMonth);
        EXPECT_EQ(sign->today, c.wantToday);
        EXPECT_EQ(sign->getSignedNum(), 1) << "the signed days stay";
        // An unknown day must not leak into the count of missed days, which has to stay within a
        // month's 0 to 30.
        EXPECT_GE(sign->getReSignedNum(), 0);
        EXPECT_LE(sign->getReSignedNum(), 30);
    }
}

TEST_F(ActivityTest, OnlineTimerMarksTheRewardDueOnTheClock) {
    ActivityManager* m = ActivityManager::getInstance();
    m->setOnlineRewardDetailByJson(json(R"({"curIndex": 1, "status": 0, "remain": 2000,
        "online": [{"time": 600000, "reward": [{"type": 0, "count": 100, "typeId": 0}]}]})"));
    ASSERT_EQ(m->getOnlineRewardDetail()->steps.size(), 1u);
    EXPECT_FLOAT_EQ(m->getOnlineRewardTime(), 2000.0f);

    // The loop is local to the test, so its frames stop before TearDown resets the manager they
    // call.
    FrameLoop loop([m](float dt) { m->update(dt); });
    loop.driver().advance(1.0);
    EXPECT_FALSE(m->isTimeOver());
    EXPECT_NEAR(m->getOnlineRewardTime(), 1000.0f, 40.0f);
    // Counted down to 0 or below, the next step marks it due and leaves the countdown alone.
    ASSERT_TRUE(loop.driver().stepUntil([m] { return m->isTimeOver(); }, 200));
    const float atDue = m->getOnlineRewardTime();
    EXPECT_LE(atDue, 0.0f);
    loop.driver().advance(1.0);
    // Once due, the value stays exactly where it stopped, even if that is a little below 0.
    EXPECT_FLOAT_EQ(m->getOnlineRewardTime(), atDue);

    // A due reply is never counted down.
    m->setOnlineRewardDetailByJson(json(R"({"status": 1, "remain": 5000})"));
    // The same loop is still calling update, yet status 1 keeps the 5000 untouched.
    loop.driver().advance(1.0);
    EXPECT_FLOAT_EQ(m->getOnlineRewardTime(), 5000.0f);
}

TEST_F(ActivityTest, BeforeAnyReplyTheFirstStepMarksTheOnlineRewardDue) {
    ActivityManager* m = ActivityManager::getInstance();
    EXPECT_FALSE(m->isTimeOver());
    // No countdown has been set, so there is nothing to wait for, and a single step is enough.
    m->update(1.0f / 60);
    EXPECT_TRUE(m->isTimeOver());
}

TEST_F(ActivityTest, QuizCountdownFloorAndMissingQuiz) {
    ActivityManager* m = ActivityManager::getInstance();
    // No quiz reply yet: no record, no tip.
    EXPECT_EQ(m->getQueAndAnsInfo(), nullptr);
    // Index 2 is the quiz; asking for its tip has to work without a record.
    EXPECT_FALSE(m->getActivityIsTip(2));
    EXPECT_FALSE(m->isHaveTip());

    m->setQueAndAnsInfoByJson(json(R"({"start": 1700000000000, "end": 1700003600000, "open": 0,
        "sum": 10, "remain": 1, "sumRune": 100, "curRune": 0, "time": 1})"));
    ASSERT_NE(m->getQueAndAnsInfo(), nullptr);
    // The end time is in milliseconds and needs 64 bits.
    EXPECT_EQ(m->getQueAndAnsInfo()->end, 1700003600000LL);
    EXPECT_TRUE(m->getActivityIsTip(2));
    EXPECT_FALSE(m->getActivityIsTip(0));
    EXPECT_TRUE(m->isHaveTip());

    // The reply gives seconds per question and the countdown wants milliseconds: 1 becomes 1000.
    m->setRemainTime(m->getQueAndAnsInfo()->time * 1000.0f);
    FrameLoop loop([m](float dt) { m->setUpdateRemainTime(dt); });
    ASSERT_TRUE(loop.driver().stepUntil([m] { return m->getRemainTime() < 20.0f; }, 120));
    // Whatever is left below 10 ms reads as 0, and so does an overrun.
    loop.driver().step(2);
    EXPECT_EQ(m->getRemainTime(), 0.0f);
    m->setRemainTime(7.0f);
    EXPECT_EQ(m->getRemainTime(), 0.0f);
    // The floor applies below 10 and not at 10 itself.
    m->setRemainTime(10.0f);
    EXPECT_EQ(m->getRemainTime(), 10.0f);

    // A tip needs both open at 0 and tries remaining. Each reply breaks just one of the two, and
    // open 1 means closed.
    for (const char* closed : {R"({"open": 1, "remain": 3})", R"({"open": 0, "remain": 0})"}) {
        m->setQueAndAnsInfoByJson(json(closed));
        EXPECT_FALSE(m->getActivityIsTip(2)) << closed;
    }
    m->setCurQueInfoByJson(json(R"({"index": 4, "reward": 5, "content": "2 + 2 = 4?"})"));
    EXPECT_EQ(m->getCurQueInfo()->index, 4);
    EXPECT_EQ(m->getCurQueInfo()->content, "2 + 2 = 4?");
}

TEST_F(ActivityTest, ChargeNoticeMarksTheFirstPurchaseOnce) {
    ActivityManager* m = ActivityManager::getInstance();
    m->setFistyPayInfoByJson(
        json(R"({"status": 0, "reward": [{"type": 3, "typeId": 0, "count": 60, "rate": 1.5},
                                                             {"type": 4, "typeId": 2, "count": 5}]})"));
    ASSERT_EQ(m->getFistyPayInfo()->rewards.size(), 2u);
    EXPECT_FLOAT_EQ(m->getFistyPayInfo()->rewards[0]->rate, 1.5f);

    // The connection the lead makes at merge: a purchase notice marks the first purchase.
    Charge::setFirstPurchaseHook([] { ActivityManager::getInstance()->markFirstPayBought(); });
    {
        // The socket only collects the notice in SaveBufData; the hook runs when
        // procRecvChargeNotifyDatas works through what was collected.
        ZQSocket socket;
        const Json::Value notice =
            json(R"({"cmd": 1105, "itemID": 3, "rune": 60, "rune_r": 6, "orderSerial": "x"})");
        socket.SaveBufData(notice);
        socket.procRecvChargeNotifyDatas();
        EXPECT_EQ(m->getFistyPayInfo()->status, 1);
        // The same notice again must leave the status at 1, not push it on to 2, which stands for
        // a reward already taken.
        socket.SaveBufData(notice);
        socket.procRecvChargeNotifyDatas();
        EXPECT_EQ(m->getFistyPayInfo()->status, 1);
        // Handled notices are gone from the socket, so they cannot be processed again.
        EXPECT_EQ(socket.getChargeNoticeCount(), 0u);
    }

    // Taken (2) and not yet read (-1) are left as they are.
    m->setFistyPayInfoByJson(json(R"({"status": 2})"));
    // The false tells the caller that nothing changed.
    EXPECT_FALSE(m->markFirstPayBought());
    EXPECT_EQ(m->getFistyPayInfo()->status, 2);
    // A reply without rewards clears the two read earlier.
    EXPECT_TRUE(m->getFistyPayInfo()->rewards.empty());
}

TEST_F(ActivityTest, GiftCodeRewardsAndIcons) {
    ActivityManager* m = ActivityManager::getInstance();
    m->setCodeRewardDataByJsonData(
        json(R"({"reward": [{"type": 0, "typeId": 0, "count": 1}, {"type": 1}]})"));
    EXPECT_EQ(m->getCodeRewardDate().size(), 2u);
    m->setCodeRewardDataByJsonData(json(R"({"reward": [{"type": 2, "count": 3}]})"));
    // The second code's rewards replace the first one's; they do not pile up to three.
    ASSERT_EQ(m->getCodeRewardDate().size(), 1u);
    EXPECT_EQ(m->getCodeRewardDate()[0]->count, 3);

    ASSERT_TRUE(TableHeroProperty::getInstance()->loadFromJson(
        json(R"([{"Type": 2, "Herosoul": "soul/hero2.png"}])")));
    EXPECT_EQ(ActivityManager::getResPathByType(0, 0), "icon/icon_002.png");
    EXPECT_EQ(ActivityManager::getResPathByType(3, 0), "icon/icon_018.png");
    // For type 4 the typeId picks the hero row and its picture. An id without a row, such as 99,
    // gives an empty path.
    EXPECT_EQ(ActivityManager::getResPathByType(4, 2), "soul/hero2.png");
    EXPECT_EQ(ActivityManager::getResPathByType(4, 99), "");
    EXPECT_EQ(ActivityManager::getResPathByType(7, 0), "");
    // The row was loaded for this test alone, so the table is released to keep it from later ones.
    Singleton<TableHeroProperty>::release();
}

}  // namespace
}  // namespace managers2
